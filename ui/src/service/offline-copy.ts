import { openDB, type IDBPDatabase } from 'idb';
import { TransportError } from './client';

// The saved plans, folders and tanks a diver last saw, kept in the browser's
// own database so they can be read without the network. Copies belong to
// one account: they are filed under its address and all dropped when a session
// ends, so the next person at the browser never sees them.

const DATABASE = 'halvora-offline';
const STORE = 'answers';

let owner: string | null = null;
let database: Promise<IDBPDatabase> | null = null;

function open(): Promise<IDBPDatabase> | null {
  if (typeof indexedDB === 'undefined') return null;
  database ??= openDB(DATABASE, 1, { upgrade: (db) => void db.createObjectStore(STORE) });
  return database;
}

/** The account (its address) whose answers are kept; null while nobody is signed in. */
export function setOfflineOwner(account: string | null) {
  owner = account;
}

/** The account whose answers are kept now (null while nobody is signed in). */
export const offlineOwner = () => owner;

/** Drops every kept answer (at sign-out and when a session ends). */
export async function forgetOfflineCopies(): Promise<void> {
  try {
    await (await open())?.clear(STORE);
  } catch {
    // Nothing kept, or the browser refuses storage: nothing to drop.
  }
}

/**
 * The service's answer for `path`, kept for later; when the network is gone,
 * the answer kept last time. Any other failure is passed on as it came.
 * `then` runs on a fresh answer once it is kept (not on a kept copy).
 */
export async function readThrough<T>(path: string, fetch: () => Promise<T>, then?: (answer: T) => void): Promise<T> {
  const account = owner;
  try {
    const answer = await fetch();
    if (account !== null) void keep(account, path, answer).then(() => then?.(answer));
    return answer;
  } catch (failure) {
    if (!(failure instanceof TransportError) || account === null) throw failure;
    const copy = await keptCopy(path, account);
    if (copy === undefined) throw failure;
    return copy as T;
  }
}

/** The answer kept for `path` of the current account, if any. */
export async function keptCopy(path: string, account = owner): Promise<unknown> {
  if (account === null) return undefined;
  try {
    return await (await open())?.get(STORE, `${account}:${path}`);
  } catch {
    return undefined;
  }
}

/** Drops the current account's copies under `prefix` whose path is not in `keepPaths`. */
export async function dropCopiesExcept(prefix: string, keepPaths: ReadonlySet<string>): Promise<void> {
  const account = owner;
  if (account === null) return;
  try {
    const db = await open();
    if (!db) return;
    const start = `${account}:${prefix}`;
    const keys = await db.getAllKeys(STORE, IDBKeyRange.bound(start, `${start}\uffff`));
    await Promise.all(
      keys.filter((key) => !keepPaths.has(String(key).slice(account.length + 1))).map((key) => db.delete(STORE, key)),
    );
  } catch {
    // Storage refused: nothing was kept to drop.
  }
}

/** Keeps `answer` as the current account's copy for `path` (an item already read within a list). */
export async function keepCopy(path: string, answer: unknown): Promise<void> {
  if (owner !== null) await keep(owner, path, answer);
}

async function keep(account: string, path: string, answer: unknown) {
  // A session that ended while the answer was on its way keeps nothing.
  if (owner !== account) return;
  try {
    await (await open())?.put(STORE, answer, `${account}:${path}`);
  } catch {
    // A browser without room or in a private mode keeps nothing.
  }
}
