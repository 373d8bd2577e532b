import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { getMe, login as loginCall, logout as logoutCall, refreshToken } from '../service/auth';
import { forgetOfflineCopies, setOfflineOwner } from '../service/offline-copy';
import { setSessionExpiredHandler } from '../service/client';
import type { SessionAnswer } from '../service/types';
import { readEntry, removeEntry, STORE_KEYS, writeEntry } from '../state/local-store';
import type { User } from '../service/types';
import {
  clearSession,
  expiryTime,
  readBackup,
  readStoredSession,
  writeSession,
  writeStoredEntries,
  writeUser,
} from './session-store';

/** What every view reads about the signed-in session. */
export interface SessionContextValue {
  user: User | null;
  token: string | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  /** Signs in and answers the account's user record. */
  login: (email: string, password: string, remember: boolean, code?: string) => Promise<User>;
  loginWithToken: (token: string, user: User, expiresAt: string) => void;
  logout: () => Promise<void>;
  updateUser: (user: User) => void;
}

const signedOut: SessionContextValue = {
  user: null,
  token: null,
  isAuthenticated: false,
  isLoading: false,
  login: () => Promise.reject(new Error('No session provider')),
  loginWithToken: () => {},
  logout: () => Promise.resolve(),
  updateUser: () => {},
};

export const SessionContext = createContext<SessionContextValue>(signedOut);

/** Renewal: checked every 5 minutes, renewed when less than 10 minutes remain. */
export const RENEWAL_CHECK_MS = 300_000;
export const RENEWAL_WINDOW_MS = 600_000;

interface Session {
  token: string;
  user: User;
}

/** Start-up restoration: the session kept from the last run, if it is still good. */
export async function restoreSession(now = Date.now()): Promise<Session | null> {
  try {
    // Ask the platform not to evict the local store (the answer does not matter).
    void navigator.storage?.persist?.().catch(() => {});
  } catch {
    // Not offered here.
  }
  let stored = await readStoredSession();
  if (!stored.token) {
    const backup = await readBackup(now);
    if (backup) {
      stored = { token: backup.token, userText: JSON.stringify(backup.user), expiresAt: backup.expiresAt };
      await writeStoredEntries(stored);
    }
  }
  const expiry = expiryTime(stored.expiresAt);
  if (stored.expiresAt !== null && (expiry === null || now >= expiry)) {
    await clearSession();
    return null;
  }
  if (stored.token && stored.userText) {
    try {
      const user = JSON.parse(stored.userText) as unknown;
      if (typeof user !== 'object' || user === null || Array.isArray(user)) throw new Error('not a user record');
      return { token: stored.token, user: user as User };
    } catch {
      await clearSession();
      return null;
    }
  }
  if (stored.token) {
    try {
      const user = await getMe(stored.token);
      writeEntry(STORE_KEYS.authUser, JSON.stringify(user));
      return { token: stored.token, user };
    } catch {
      await clearSession();
      return null;
    }
  }
  return null;
}

/**
 * Holds the session: restores it at start, renews the token before it
 * expires, and ends it on sign-out or when the service rejects the token.
 */
export function SessionProvider({ children }: { children: ReactNode }) {
  const [session, setSession] = useState<Session | null>(null);
  const [isLoading, setIsLoading] = useState(true);
  // Every start and end of a session moves the generation on, so an answer
  // that arrives for an earlier session (a renewal, a user record) is dropped.
  const generation = useRef(0);
  const current = useRef<Session | null>(null);

  const begin = useCallback((next: Session | null) => {
    generation.current += 1;
    current.current = next;
    setOfflineOwner(next?.user.email ?? null);
    setSession(next);
  }, []);

  const endLocally = useCallback(async () => {
    begin(null);
    await Promise.all([clearSession(), forgetOfflineCopies()]);
  }, [begin]);

  // Restoration, once; the expiry handler lives as long as the provider.
  const started = useRef(false);
  useEffect(() => {
    setSessionExpiredHandler(() => void endLocally());
    if (!started.current) {
      started.current = true;
      const startGeneration = generation.current;
      void restoreSession()
        .then((restored) => {
          // A sign-in made while restoring wins over the stored session.
          if (restored && generation.current === startGeneration) begin(restored);
        })
        .finally(() => setIsLoading(false));
    }
    return () => setSessionExpiredHandler(null);
  }, [begin, endLocally]);

  const loginWithToken = useCallback(
    (token: string, user: User, expiresAt: string) => {
      begin({ token, user });
      void writeSession(token, user, expiresAt);
    },
    [begin],
  );

  const login = useCallback(
    async (email: string, password: string, remember: boolean, code?: string) => {
      const answer = await loginCall(email, password, remember, code);
      loginWithToken(answer.token, answer.user, answer.expires_at);
      return answer.user;
    },
    [loginWithToken],
  );

  const logout = useCallback(async () => {
    const token = current.current?.token;
    if (token) {
      try {
        await logoutCall(token);
      } catch (error) {
        console.error('Logout error:', error);
      }
    }
    // The safety notice was accepted by the person who is leaving; whoever
    // signs in next on this machine reads it again before the service records
    // their acceptance.
    removeEntry(STORE_KEYS.disclaimerAccepted);
    await endLocally();
  }, [endLocally]);

  const updateUser = useCallback((user: User) => {
    const active = current.current;
    if (!active) return;
    // An answer about another account (sent before a sign-out and a new
    // sign-in) must not replace the record of the one signed in now.
    if (active.user.id !== undefined && user.id !== undefined && active.user.id !== user.id) return;
    const next = { token: active.token, user };
    current.current = next;
    setSession(next);
    void writeUser(user, active.token, readEntry(STORE_KEYS.authTokenExpiry));
  }, []);

  // Renewal while a session is active and restoration has finished.
  const token = session?.token ?? null;
  useEffect(() => {
    if (!token || isLoading) return;
    const check = () => {
      const expiry = expiryTime(readEntry(STORE_KEYS.authTokenExpiry));
      if (expiry === null) return;
      const remaining = expiry - Date.now();
      if (remaining <= 0 || remaining >= RENEWAL_WINDOW_MS) return;
      const renewing = generation.current;
      refreshToken(token).then(
        (answer: SessionAnswer) => {
          if (generation.current !== renewing) return; // the session ended meanwhile
          loginWithToken(answer.token, answer.user, answer.expires_at);
        },
        (error: unknown) => console.error('Failed to refresh token:', error),
      );
    };
    check();
    const timer = setInterval(check, RENEWAL_CHECK_MS);
    return () => clearInterval(timer);
  }, [token, isLoading, loginWithToken]);

  const value = useMemo<SessionContextValue>(
    () => ({
      user: session?.user ?? null,
      token: session?.token ?? null,
      isAuthenticated: session !== null,
      isLoading,
      login,
      loginWithToken,
      logout,
      updateUser,
    }),
    [session, isLoading, login, loginWithToken, logout, updateUser],
  );
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

export function useSession(): SessionContextValue {
  return useContext(SessionContext);
}
