// The bridge to the desktop host. Inside the desktop window the page has a
// script message handler named "halvora" whose postMessage answers with a
// promise; in a plain browser there is none and the fallbacks below apply.

export type HostReply = { ok: true; value?: string } | { ok: false; error: string };
export type CredentialKey = 'authToken' | 'authBackup';

type HostCommand =
  | { command: 'open'; path: string }
  | { command: 'credentials.get'; key: CredentialKey }
  | { command: 'credentials.set'; key: CredentialKey; value: string }
  | { command: 'credentials.delete'; key: CredentialKey };

interface MessageHandler {
  postMessage(message: HostCommand): unknown;
}

function handler(): MessageHandler | undefined {
  const w = globalThis as { webkit?: { messageHandlers?: { halvora?: MessageHandler } } };
  return w.webkit?.messageHandlers?.halvora;
}

export function isDesktopHost(): boolean {
  return handler() !== undefined;
}

function asReply(answer: unknown): HostReply {
  if (typeof answer === 'object' && answer !== null && 'ok' in answer) {
    const a = answer as { ok: unknown; value?: unknown; error?: unknown };
    if (a.ok === true) return typeof a.value === 'string' ? { ok: true, value: a.value } : { ok: true };
    return { ok: false, error: typeof a.error === 'string' ? a.error : 'refused' };
  }
  return { ok: false, error: 'the host sent no answer' };
}

async function send(message: HostCommand): Promise<HostReply> {
  const h = handler();
  if (!h) return { ok: false, error: 'not running in the desktop host' };
  try {
    return asReply(await h.postMessage(message));
  } catch (error) {
    return { ok: false, error: error instanceof Error ? error.message : String(error) };
  }
}

/** Hands a web, "mailto:" or "tel:" address to the system's default program. */
export function hostOpen(path: string): Promise<HostReply> {
  return send({ command: 'open', path });
}

// Credentials live in the operating system's protected storage inside the
// desktop host. A browser (the interface served by the service, tests) has no
// such storage and keeps them in the local store under the same key.

export async function credentialGet(key: CredentialKey): Promise<string | null> {
  if (!isDesktopHost()) {
    try {
      return localStorage.getItem(key);
    } catch {
      return null;
    }
  }
  const reply = await send({ command: 'credentials.get', key });
  return reply.ok && reply.value !== undefined ? reply.value : null;
}

export async function credentialSet(key: CredentialKey, value: string): Promise<HostReply> {
  if (!isDesktopHost()) {
    try {
      localStorage.setItem(key, value);
      return { ok: true };
    } catch (error) {
      return { ok: false, error: String(error) };
    }
  }
  return send({ command: 'credentials.set', key, value });
}

export async function credentialDelete(key: CredentialKey): Promise<HostReply> {
  if (!isDesktopHost()) {
    try {
      localStorage.removeItem(key);
    } catch {
      // Nothing stored.
    }
    return { ok: true };
  }
  return send({ command: 'credentials.delete', key });
}

// Printing: the browser's print function. Inside the desktop window the host
// answers it with the system print dialog on A4.
export function printPage(): void {
  window.print();
}

/** What the desktop host reports when a download has finished (or failed). */
export type HostDownload = { ok: true; path: string } | { ok: false; error: string };
export const HOST_DOWNLOAD_EVENT = 'halvora-download';

export function parseHostDownload(detail: unknown): HostDownload | null {
  if (typeof detail !== 'object' || detail === null) return null;
  const d = detail as { ok?: unknown; path?: unknown; error?: unknown };
  if (d.ok === true && typeof d.path === 'string' && d.path !== '') return { ok: true, path: d.path };
  if (d.ok === false) return { ok: false, error: typeof d.error === 'string' ? d.error : 'failed' };
  return null;
}

/** Calls `listener` for every download the desktop host finished; returns the unsubscribe. */
export function onHostDownload(listener: (download: HostDownload) => void): () => void {
  const handle = (event: Event) => {
    const download = parseHostDownload((event as CustomEvent).detail);
    if (download) listener(download);
  };
  window.addEventListener(HOST_DOWNLOAD_EVENT, handle);
  return () => window.removeEventListener(HOST_DOWNLOAD_EVENT, handle);
}
