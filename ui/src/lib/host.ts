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
