import { afterEach, describe, expect, it, vi } from 'vitest';
import { credentialDelete, credentialGet, credentialSet, hostOpen, isDesktopHost } from './host';
import { openExternal } from './open-external';

type Globals = { webkit?: unknown };

// Stands in for the desktop host's script message handler.
function installHost(reply: (message: Record<string, unknown>) => unknown) {
  const postMessage = vi.fn(reply);
  (globalThis as Globals).webkit = { messageHandlers: { halvora: { postMessage } } };
  return postMessage;
}

afterEach(() => {
  delete (globalThis as Globals).webkit;
});

describe('in a browser', () => {
  it('opens external addresses in a new tab', async () => {
    const open = vi.spyOn(window, 'open').mockReturnValue(null);
    expect(isDesktopHost()).toBe(false);
    await openExternal('https://halvora.app/docs');
    expect(open).toHaveBeenCalledWith('https://halvora.app/docs', '_blank', 'noopener');
  });

  it('keeps credentials in the local store', async () => {
    expect(await credentialGet('authToken')).toBeNull();
    expect(await credentialSet('authToken', 'secret')).toEqual({ ok: true });
    expect(await credentialGet('authToken')).toBe('secret');
    await credentialDelete('authToken');
    expect(await credentialGet('authToken')).toBeNull();
  });
});

describe('in the desktop host', () => {
  it('open-external goes through the host command', async () => {
    const post = installHost(async () => ({ ok: true }));
    const open = vi.spyOn(window, 'open');
    await openExternal('mailto:team@halvora.app');
    expect(post).toHaveBeenCalledWith({ command: 'open', path: 'mailto:team@halvora.app' });
    expect(open).not.toHaveBeenCalled();
  });

  it.each([
    { name: 'success', reply: async () => ({ ok: true }), expected: { ok: true } },
    { name: 'refusal', reply: async () => ({ ok: false, error: 'not allowed' }), expected: { ok: false, error: 'not allowed' } },
    { name: 'rejected promise', reply: () => Promise.reject(new Error('gone')), expected: { ok: false, error: 'gone' } },
    { name: 'no answer', reply: () => undefined, expected: { ok: false, error: 'the host sent no answer' } },
  ])('hostOpen: $name', async ({ reply, expected }) => {
    installHost(reply);
    expect(await hostOpen('https://example.org')).toEqual(expected);
  });

  it('a refused open is not reported to the user', async () => {
    installHost(async () => ({ ok: false, error: 'refused' }));
    await expect(openExternal('file:///etc/passwd')).resolves.toBeUndefined();
  });

  it('credentials go to the host', async () => {
    const store = new Map<string, string>();
    const post = installHost(async (m) => {
      const key = m.key as string;
      if (m.command === 'credentials.set') store.set(key, m.value as string);
      if (m.command === 'credentials.delete') store.delete(key);
      return m.command === 'credentials.get' && store.has(key) ? { ok: true, value: store.get(key) } : { ok: true };
    });
    await credentialSet('authBackup', '{"token":"t"}');
    expect(await credentialGet('authBackup')).toBe('{"token":"t"}');
    await credentialDelete('authBackup');
    expect(await credentialGet('authBackup')).toBeNull();
    expect(post.mock.calls.map(([m]) => m.command)).toEqual([
      'credentials.set',
      'credentials.get',
      'credentials.delete',
      'credentials.get',
    ]);
    expect(localStorage.getItem('authBackup')).toBeNull();
  });
});
