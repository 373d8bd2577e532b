import { credentialDelete, credentialGet, credentialSet } from '../lib/host';
import { readEntry, removeEntry, STORE_KEYS, writeEntry } from '../state/local-store';
import type { User } from '../service/types';

// Where a session is kept between starts: the token (and a backup copy of the
// whole session) in the credential storage of the desktop host, the user
// record and the expiry in the local store.

export interface StoredSession {
  token: string | null;
  userText: string | null;
  expiresAt: string | null;
}

interface BackupRecord {
  token: string;
  user: User;
  expiresAt: string;
}

/** A date-time text as milliseconds, or null when it does not parse. */
export function expiryTime(expiresAt: string | null): number | null {
  if (!expiresAt) return null;
  const time = Date.parse(expiresAt);
  return Number.isNaN(time) ? null : time;
}

export async function readStoredSession(): Promise<StoredSession> {
  return {
    token: await credentialGet('authToken'),
    userText: readEntry(STORE_KEYS.authUser),
    expiresAt: readEntry(STORE_KEYS.authTokenExpiry),
  };
}

/** The backup record, or null when it is missing, unreadable or past its expiry. */
export async function readBackup(now = Date.now()): Promise<BackupRecord | null> {
  const text = await credentialGet('authBackup');
  if (!text) return null;
  try {
    const record = JSON.parse(text) as Partial<BackupRecord>;
    if (typeof record.token !== 'string' || !record.token || typeof record.user !== 'object' || !record.user) return null;
    if (typeof record.expiresAt !== 'string') return null;
    const expiry = expiryTime(record.expiresAt);
    if (expiry !== null && now >= expiry) return null;
    return record as BackupRecord;
  } catch {
    return null;
  }
}

/** Writes the three entries and the backup record. */
export async function writeSession(token: string, user: User, expiresAt: string): Promise<void> {
  writeEntry(STORE_KEYS.authUser, JSON.stringify(user));
  writeEntry(STORE_KEYS.authTokenExpiry, expiresAt);
  const results = await Promise.all([
    credentialSet('authToken', token),
    credentialSet('authBackup', JSON.stringify({ token, user, expiresAt } satisfies BackupRecord)),
  ]);
  for (const result of results) if (!result.ok) console.error('Failed to store the session:', result.error);
}

export async function writeStoredEntries(stored: StoredSession): Promise<void> {
  if (stored.userText !== null) writeEntry(STORE_KEYS.authUser, stored.userText);
  if (stored.expiresAt !== null) writeEntry(STORE_KEYS.authTokenExpiry, stored.expiresAt);
  if (stored.token !== null) await credentialSet('authToken', stored.token);
}

/** Keeps the user record of the stored session current. */
export async function writeUser(user: User, token: string, expiresAt: string | null): Promise<void> {
  writeEntry(STORE_KEYS.authUser, JSON.stringify(user));
  if (expiresAt) await credentialSet('authBackup', JSON.stringify({ token, user, expiresAt } satisfies BackupRecord));
}

/** Removes the three entries and the backup record. */
export async function clearSession(): Promise<void> {
  removeEntry(STORE_KEYS.authUser);
  removeEntry(STORE_KEYS.authTokenExpiry);
  await Promise.all([credentialDelete('authToken'), credentialDelete('authBackup')]);
}
