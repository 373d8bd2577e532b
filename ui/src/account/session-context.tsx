import { createContext, useContext, type ReactNode } from 'react';
import type { User } from './types';

/** What every view reads about the signed-in session. */
export interface SessionContextValue {
  user: User | null;
  token: string | null;
  isAuthenticated: boolean;
  isLoading: boolean;
  login: (email: string, password: string, remember: boolean) => Promise<void>;
  loginWithToken: (token: string, user: User, expiresAt: string) => void;
  logout: () => Promise<void>;
  updateUser: (user: User) => void;
}

const signedOut: SessionContextValue = {
  user: null,
  token: null,
  isAuthenticated: false,
  isLoading: false,
  login: () => Promise.reject(new Error('Signing in is not available in this build')),
  loginWithToken: () => {},
  logout: () => Promise.resolve(),
  updateUser: () => {},
};

export const SessionContext = createContext<SessionContextValue>(signedOut);

/**
 * Holds the session. Restoration, sign-in and renewal are not part of this
 * build yet, so the provider reports a finished restoration without a session.
 */
export function SessionProvider({ children }: { children: ReactNode }) {
  return <SessionContext.Provider value={signedOut}>{children}</SessionContext.Provider>;
}

export function useSession(): SessionContextValue {
  return useContext(SessionContext);
}
