// The local key–value store: the only values the interface keeps on the
// user's machine besides the credentials held by the operating system.

export const STORE_KEYS = {
  authUser: 'authUser',
  authTokenExpiry: 'authTokenExpiry',
  theme: 'theme',
  uiLanguage: 'uiLanguage',
  /** "true" once the diver picked the language on this machine (not detected, not taken from the account). */
  uiLanguageChosen: 'uiLanguageChosen',
  disclaimerAccepted: 'disclaimer_accepted',
} as const;

export type StoreKey = (typeof STORE_KEYS)[keyof typeof STORE_KEYS];

/**
 * Entries that survive the start-up clean-up. "authToken" and "authBackup" are
 * listed because a browser without the desktop host keeps the credentials here
 * (see lib/host.ts), and the safety-notice acceptance is kept so the notice
 * does not return after every restart.
 */
export const KEEP_LIST: readonly string[] = [
  'authToken',
  'authBackup',
  STORE_KEYS.authUser,
  STORE_KEYS.authTokenExpiry,
  STORE_KEYS.theme,
  STORE_KEYS.uiLanguage,
  STORE_KEYS.uiLanguageChosen,
  STORE_KEYS.disclaimerAccepted,
];

// Storage can be missing or refuse access (private modes, sandboxed frames);
// the interface then runs with defaults and loses nothing else.
function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

export function readEntry(key: StoreKey): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

export function writeEntry(key: StoreKey, value: string): void {
  try {
    storage()?.setItem(key, value);
  } catch (error) {
    console.error(`Failed to write ${key}:`, error);
  }
}

export function removeEntry(key: StoreKey): void {
  try {
    storage()?.removeItem(key);
  } catch {
    // Nothing to undo.
  }
}

/** Removes every entry whose key is not on the keep-list; returns the keys removed. */
export function cleanupLocalStore(store: Storage | null = storage()): string[] {
  if (!store) return [];
  const removed: string[] = [];
  try {
    const keys: string[] = [];
    for (let i = 0; i < store.length; i++) {
      const key = store.key(i);
      if (key !== null) keys.push(key);
    }
    for (const key of keys) {
      if (!KEEP_LIST.includes(key)) {
        store.removeItem(key);
        removed.push(key);
      }
    }
  } catch (error) {
    console.error('Failed to clean up the local store:', error);
  }
  return removed;
}

export function isDisclaimerAccepted(): boolean {
  return readEntry(STORE_KEYS.disclaimerAccepted) === 'true';
}

export function acceptDisclaimer(): void {
  writeEntry(STORE_KEYS.disclaimerAccepted, 'true');
}
