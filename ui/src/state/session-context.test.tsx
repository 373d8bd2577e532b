import { act, render } from '@testing-library/react';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { setServiceBaseUrl } from '../service/client';
import { startScriptedServer, type ScriptedServer } from '../test/scripted-server';
import { SessionProvider, useSession, type SessionContextValue } from './session-context';
import type { User } from '../service/types';

// The real provider against a scripted service on loopback; the browser
// keeps the credentials in its local store (no desktop host here).

let service: ScriptedServer;
beforeAll(async () => {
  service = await startScriptedServer();
});
afterAll(() => service.close());
beforeEach(() => {
  service.reset();
  setServiceBaseUrl(service.base);
});
afterEach(() => vi.useRealTimers());

const user = (name = 'Ann Diver'): User => ({ name, email: 'ann@example.com', is_superuser: false, accepted_responsibility: true });
const minutes = (n: number) => new Date(Date.now() + n * 60_000).toISOString();
const store = () => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)]));

let session: SessionContextValue;
function Probe() {
  session = useSession();
  return null;
}
async function start() {
  render(
    <SessionProvider>
      <Probe />
    </SessionProvider>,
  );
  await vi.waitFor(() => expect(session.isLoading).toBe(false));
}

describe('restoration at start', () => {
  it.each([
    {
      name: 'an expired session is removed without a call',
      stored: { authToken: 't1', authUser: JSON.stringify(user()), authTokenExpiry: minutes(-1), authBackup: JSON.stringify({ token: 't1', user: user(), expiresAt: minutes(-1) }) },
      active: false,
      calls: [],
      left: {},
    },
    {
      name: 'a valid backup restores the missing entries without a call',
      stored: { authBackup: JSON.stringify({ token: 't2', user: user('Backup'), expiresAt: minutes(60) }) },
      active: true,
      calls: [],
      left: { authToken: 't2', authUser: JSON.stringify(user('Backup')), authTokenExpiry: expect.any(String), authBackup: expect.any(String) },
    },
    {
      name: 'a backup past its expiry counts as absent',
      stored: { authBackup: JSON.stringify({ token: 't3', user: user(), expiresAt: minutes(-5) }) },
      active: false,
      calls: [],
      left: { authBackup: expect.any(String) },
    },
    {
      name: 'a token alone is checked with the service once',
      stored: { authToken: 't4' },
      me: { status: 200, body: user('From service') },
      active: true,
      calls: ['GET /auth/me'],
      left: { authToken: 't4', authUser: JSON.stringify(user('From service')) },
    },
    {
      name: 'a token the service rejects is removed',
      stored: { authToken: 't5', authBackup: JSON.stringify({ token: 't5', user: user(), expiresAt: minutes(60) }) },
      me: { status: 401, body: { detail: 'not_authenticated' } },
      active: false,
      calls: ['GET /auth/me'],
      left: {},
    },
    {
      name: 'an unreadable user record is removed',
      stored: { authToken: 't6', authUser: '{not json', authTokenExpiry: minutes(60) },
      active: false,
      calls: [],
      left: {},
    },
  ])('$name', async ({ stored, me, active, calls, left }) => {
    for (const [k, v] of Object.entries(stored)) localStorage.setItem(k, v);
    if (me) service.answer('GET /auth/me', me);
    await start();
    expect(session.isAuthenticated).toBe(active);
    expect(service.seen.map((r) => `${r.method} ${r.path}`)).toEqual(calls);
    expect(store()).toEqual(left);
  });
});

describe('renewal', () => {
  it.each([
    { name: '9 minutes left: renewed at once', left: 9, renewedAtStart: true },
    { name: '11 minutes left: renewed at the next check', left: 11, renewedAtStart: false },
  ])('$name', async ({ left, renewedAtStart }) => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval', 'Date'] });
    localStorage.setItem('authToken', 'old');
    localStorage.setItem('authUser', JSON.stringify(user()));
    localStorage.setItem('authTokenExpiry', minutes(left));
    service.answer('POST /auth/refresh', { status: 200, body: { token: 'new', user: user('Renewed'), expires_at: minutes(600) } });
    await start();
    const refreshes = () => service.seen.filter((r) => r.path === '/auth/refresh').length;
    await new Promise((done) => setTimeout(done, 50));
    expect(refreshes()).toBe(renewedAtStart ? 1 : 0);
    if (!renewedAtStart) {
      await act(async () => vi.advanceTimersByTime(300_000));
      await vi.waitFor(() => expect(refreshes()).toBe(1));
    }
    await vi.waitFor(() => expect(session.token).toBe('new'));
    expect(localStorage.getItem('authToken')).toBe('new');
    expect(JSON.parse(localStorage.getItem('authBackup')!)).toMatchObject({ token: 'new', user: { name: 'Renewed' } });
  });
});

describe('ending a session', () => {
  beforeEach(() => {
    localStorage.setItem('authToken', 'tok');
    localStorage.setItem('authUser', JSON.stringify(user()));
    localStorage.setItem('authTokenExpiry', minutes(600));
    localStorage.setItem('disclaimer_accepted', 'true');
    localStorage.setItem('theme', 'light');
  });

  it.each([
    { name: 'sign-out the service accepts', answer: { status: 204 } },
    { name: 'sign-out the service fails', answer: { status: 500, body: '<html>' } },
  ])('$name clears the session and the notice acceptance', async ({ answer }) => {
    service.answer('POST /auth/logout', answer);
    await start();
    expect(session.isAuthenticated).toBe(true);
    await act(() => session.logout());
    expect(session.isAuthenticated).toBe(false);
    expect(service.seen.map((r) => `${r.method} ${r.path} ${r.headers.authorization}`)).toEqual(['POST /auth/logout Bearer tok']);
    expect(store()).toEqual({ theme: 'light' });
  });

  it('a 401 on any call with the token ends the session without a logout call', async () => {
    service.answer('GET /dive-plans', { status: 401, body: { detail: 'not_authenticated' } });
    await start();
    const { listDivePlans } = await import('../service/data');
    await act(async () => {
      await listDivePlans('tok').catch(() => {});
      await new Promise((done) => setTimeout(done, 20));
    });
    expect(session.isAuthenticated).toBe(false);
    expect(service.seen.map((r) => r.path)).toEqual(['/dive-plans']);
    expect(store()).toEqual({ theme: 'light', disclaimer_accepted: 'true' });
  });

  it('updateUser keeps the stored record and the backup current', async () => {
    await start();
    act(() => session.updateUser(user('Renamed')));
    expect(session.user?.name).toBe('Renamed');
    expect(JSON.parse(localStorage.getItem('authUser')!).name).toBe('Renamed');
    await vi.waitFor(() => expect(JSON.parse(localStorage.getItem('authBackup') ?? '{}').user?.name).toBe('Renamed'));
  });
});
