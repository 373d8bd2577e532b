// @vitest-environment node
import { createServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { i18n, initI18n } from '../i18n';
import { setServiceBaseUrl, setSessionExpiredHandler, serviceRequest, TransportError } from './client';
import { serviceErrorText } from './errors';
import { resolveServiceUrl } from './base-url';
import { deleteSavedTank, getSharedPlan, listDivePlans } from './data';
import { getMe, login, logout, signup } from './auth';
import { adminListUsers } from './admin';

// A real HTTP server on loopback answers each request from the script below
// and remembers what it received.
interface Seen {
  method: string;
  url: string;
  headers: IncomingMessage['headers'];
  body: string;
}
type Answer = { status: number; body?: string; type?: string } | 'hang';
let next: Answer = { status: 200, body: '{}' };
let seen: Seen[] = [];
let server: Server;
let base: string;
const hanging: ServerResponse[] = [];

beforeAll(async () => {
  server = createServer((req, res) => {
    const chunks: Buffer[] = [];
    req.on('data', (c: Buffer) => chunks.push(c));
    req.on('end', () => {
      seen.push({ method: req.method!, url: req.url!, headers: req.headers, body: Buffer.concat(chunks).toString() });
      if (next === 'hang') {
        hanging.push(res);
        return;
      }
      res.writeHead(next.status, next.body === undefined ? {} : { 'Content-Type': next.type ?? 'application/json' });
      res.end(next.body);
    });
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}/api`;
  await initI18n(null, ['en']);
});
afterAll(async () => {
  for (const res of hanging) res.destroy();
  server.closeAllConnections();
  await new Promise((done) => server.close(done));
  setSessionExpiredHandler(null);
});

let expired = 0;
beforeEach(() => {
  setServiceBaseUrl(base);
  seen = [];
  expired = 0;
  setSessionExpiredHandler(() => expired++);
});

const settle = () => new Promise((done) => setTimeout(done, 10));
const textOf = (promise: Promise<unknown>) =>
  promise.then(
    () => 'success',
    (error: unknown) => serviceErrorText(error, i18n.t),
  );
const UNKNOWN = 'An unexpected error occurred. Please try again';

describe('answers and their texts', () => {
  it.each([
    { name: 'login refused', call: () => login('a@b.co', 'x', true), answer: { status: 401, body: '{"detail":"invalid_credentials"}' }, text: 'Invalid email or password', signal: 0 },
    { name: 'data call 403 with a token', call: () => listDivePlans('t'), answer: { status: 403, body: '{"detail":"forbidden"}' }, text: UNKNOWN, signal: 1 },
    { name: 'admin call 403 with a token', call: () => adminListUsers('t'), answer: { status: 403, body: '{"detail":"forbidden"}' }, text: UNKNOWN, signal: 1 },
    { name: 'account call 403 does not expire', call: () => getMe('t'), answer: { status: 403, body: '{"detail":"forbidden"}' }, text: UNKNOWN, signal: 0 },
    { name: 'account call 401 expires', call: () => getMe('t'), answer: { status: 401, body: '{"detail":"not_authenticated"}' }, text: UNKNOWN, signal: 1 },
    { name: 'empty error body', call: () => login('a@b.co', 'x', true), answer: { status: 500, body: '' }, text: UNKNOWN, signal: 0 },
    { name: 'HTML error body', call: () => login('a@b.co', 'x', true), answer: { status: 502, body: '<html>Bad gateway</html>', type: 'text/html' }, text: UNKNOWN, signal: 0 },
    { name: 'empty detail', call: () => login('a@b.co', 'x', true), answer: { status: 400, body: '{"detail":""}' }, text: UNKNOWN, signal: 0 },
    { name: 'unknown code', call: () => login('a@b.co', 'x', true), answer: { status: 418, body: '{"detail":"teapot"}' }, text: UNKNOWN, signal: 0 },
    { name: 'rate limited', call: () => login('a@b.co', 'x', true), answer: { status: 429, body: '{"detail":"too_many_requests"}' }, text: 'Too many attempts. Please wait a few minutes and try again', signal: 0 },
    { name: 'all password checks busy', call: () => login('a@b.co', 'x', true), answer: { status: 503, body: '{"detail":"service_busy"}' }, text: 'The service is busy. Please try again in a moment', signal: 0 },
    { name: 'account switched off', call: () => login('a@b.co', 'x', true), answer: { status: 403, body: '{"detail":"account_disabled"}' }, text: 'This account has been deactivated', signal: 0 },
    { name: 'wrong code', call: () => login('a@b.co', 'x', true), answer: { status: 400, body: '{"detail":"invalid_verification_token"}' }, text: 'Invalid or expired verification code', signal: 0 },
    { name: 'expired code', call: () => login('a@b.co', 'x', true), answer: { status: 400, body: '{"detail":"link_expired"}' }, text: 'This verification code has expired', signal: 0 },
    { name: 'delete answered 204', call: () => deleteSavedTank('t', 7), answer: { status: 204 }, text: 'success', signal: 0 },
    { name: 'success that is not JSON', call: () => getMe('t'), answer: { status: 200, body: 'hello', type: 'text/plain' }, text: UNKNOWN, signal: 0 },
  ])('$name', async ({ call, answer, text, signal }) => {
    next = answer;
    expect(await textOf(call())).toBe(text);
    await settle();
    expect(expired).toBe(signal);
  });

  it('the signal is queued: the caller sees its error before the session ends', async () => {
    next = { status: 401, body: '{"detail":"not_authenticated"}' };
    const order: string[] = [];
    setSessionExpiredHandler(() => order.push('signal'));
    await getMe('t').catch(() => order.push('caller'));
    await settle();
    expect(order).toEqual(['caller', 'signal']);
  });
});

describe('requests', () => {
  it('JSON calls carry the content type and the token; the shared plan never a token', async () => {
    next = { status: 200, body: '{}' };
    await logout('tok').catch(() => {});
    await getSharedPlan('abc');
    expect(seen.map((s) => [s.method, s.url, s.headers['content-type'], s.headers.authorization ?? null])).toEqual([
      ['POST', '/api/auth/logout', 'application/json', 'Bearer tok'],
      ['GET', '/api/shared-plans/abc', 'application/json', null],
    ]);
    expect(seen.every((s) => s.headers.cookie === undefined && s.headers['x-app-platform'] === undefined)).toBe(true);
  });

  it('sign-up is a multipart form naming the desktop build, crop fields only with a picture', async () => {
    next = { status: 201, body: '{"message":"verification_code_sent"}' };
    await signup({ email: 'a@b.co', name: 'Ann', password: 'secret123', language: 'en' });
    await signup({
      email: 'a@b.co',
      name: 'Ann',
      password: 'secret123',
      avatar: { file: new Blob([new Uint8Array([1, 2, 3])], { type: 'image/png' }), fileName: 'me.png', crop: { x: 1.4, y: 2, width: 30, height: 30 } },
    });
    const [plain, withPicture] = seen;
    expect(plain.headers['content-type']).toMatch(/^multipart\/form-data; boundary=/);
    expect(plain.headers['x-app-platform']).toBe('desktop');
    expect(plain.body).toContain('name="language"');
    expect(plain.body).not.toContain('crop_x');
    expect(withPicture.body).not.toContain('name="language"');
    for (const [field, value] of [['crop_x', '1'], ['crop_y', '2'], ['crop_width', '30'], ['crop_height', '30']]) {
      expect(withPicture.body).toMatch(new RegExp(`name="${field}"\\r\\n\\r\\n${value}\\r\\n`));
    }
    expect(withPicture.body).toContain('filename="me.png"');
  });

  it('query values are encoded, page is a whole number', async () => {
    next = { status: 200, body: '{}' };
    await adminListUsers('t', { search: 'a b&c' });
    expect(seen[0].url).toBe('/api/admin/users?page=1&search=a+b%26c');
  });
});

describe('transport failures', () => {
  it('a stalled call fails as a network error after the time-out', async () => {
    next = 'hang';
    const call = serviceRequest('GET', '/auth/me', { token: 't', timeoutMs: 200 });
    await expect(call).rejects.toBeInstanceOf(TransportError);
    expect(await textOf(call)).toBe('Network error. Please check your connection');
  });

  it('an unreachable service is a network error', async () => {
    setServiceBaseUrl('http://127.0.0.1:1/api');
    expect(await textOf(login('a@b.co', 'x', true))).toBe('Network error. Please check your connection');
  });
});

describe('service address', () => {
  it.each([
    { setting: 'http://127.0.0.1:8470/api', page: { protocol: 'halvora:', origin: 'null' }, url: 'http://127.0.0.1:8470/api' },
    { setting: 'https://svc.example/api/', page: null, url: 'https://svc.example/api' },
    { setting: 'http://127.0.0.1:8470/api', page: { protocol: 'http:', origin: 'http://127.0.0.1:40000' }, url: 'http://127.0.0.1:40000/api' },
    { setting: '/api', page: { protocol: 'https:', origin: 'https://app.example' }, url: 'https://app.example/api' },
  ])('$setting from $page.protocol', ({ setting, page, url }) => {
    expect(resolveServiceUrl(setting, page)).toBe(url);
  });
});
