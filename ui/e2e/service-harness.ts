// Starts the real account service for browser tests: a fresh SQLite data
// folder per run, a free loopback port, and the built interface served by the
// service itself (`--ui`), so the page and the API share one origin.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const uiRoot = fileURLToPath(new URL('..', import.meta.url));

/** The service program: HALVORA_SERVER (set by ctest), else the default build folder. */
export function serverProgram(): string {
  const program = process.env.HALVORA_SERVER || join(uiRoot, '../build/bin/halvora-server');
  if (!existsSync(program)) {
    throw new Error(`halvora-server not found at ${program}: build it or set HALVORA_SERVER`);
  }
  return program;
}

/** The built interface the service serves: HALVORA_UI_DIST, else ui/dist. */
export function uiDist(): string {
  const dist = process.env.HALVORA_UI_DIST || join(uiRoot, 'dist');
  if (!existsSync(join(dist, 'index.html'))) throw new Error(`${dist}/index.html is missing: run \`npm run build\` first`);
  return dist;
}

export interface Service {
  /** http://127.0.0.1:PORT — the interface's origin. */
  origin: string;
  /** origin + "/api". */
  api: string;
  dataDir: string;
  /** What the service printed on its console (standard output) so far. */
  console(): string;
  stop(): Promise<void>;
}

/**
 * `extraArgs`: further service options, e.g. a wider sign-up limit for tests
 * that make many accounts. `dist`: the built interface to serve.
 */
export async function startService(extraArgs: string[] = [], dist = uiDist()): Promise<Service> {
  const dataDir = mkdtempSync(join(tmpdir(), 'halvora-e2e-'));
  const child = spawn(serverProgram(), ['--listen', '127.0.0.1:0', '--data', dataDir, '--ui', dist, ...extraArgs], {
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  // Never outlive the test run, whatever way it ends.
  const orphan = () => child.kill('SIGKILL');
  process.once('exit', orphan);
  let log = '';
  let printed = '';
  child.stdout!.on('data', (chunk: Buffer) => (printed += chunk.toString()));
  const exited = new Promise<void>((done) => child.once('exit', () => done()));
  child.stderr!.on('data', (chunk: Buffer) => (log += chunk.toString()));
  const origin = await new Promise<string>((resolve, reject) => {
    let out = '';
    const timer = setTimeout(() => reject(new Error(`the service did not start:\n${log}`)), 30_000);
    child.stdout!.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      const m = /listening on (http:\/\/[\d.]+:\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`the service ended (${code}) before listening:\n${log}`));
    });
  });
  let stopped = false;
  return {
    origin,
    api: `${origin}/api`,
    dataDir,
    console: () => printed,
    async stop() {
      if (!stopped) {
        stopped = true;
        await terminate(child, exited);
        process.off('exit', orphan);
      }
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}

async function terminate(child: ChildProcess, exited: Promise<void>) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const killer = setTimeout(() => child.kill('SIGKILL'), 10_000);
  await exited;
  clearTimeout(killer);
}

type MailKind = 'verification' | 'password_reset' | 'email_change' | 'sign_in_code';

/** The code of the newest message of `kind` the service wrote for `email`. */
export async function codeFromMail(service: Service, email: string, kind: MailKind): Promise<string> {
  const dir = join(service.dataDir, 'mail');
  for (let attempt = 0; attempt < 300; attempt++) {
    const files = existsSync(dir) ? readdirSync(dir).filter((f) => f.endsWith(`-${kind}.eml`)).sort().reverse() : [];
    for (const file of files) {
      const text = readFileSync(join(dir, file), 'utf8');
      const to = /^To: (.*)$/m.exec(text)?.[1]?.trim().toLowerCase();
      const code = /^ {4}(\d{6})\r?$/m.exec(text)?.[1];
      if (to === email.toLowerCase() && code) return code;
    }
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error(`no ${kind} message for ${email}`);
}

/** Calls the service directly, as another client would. */
export async function api<T = unknown>(
  service: Service,
  method: string,
  path: string,
  { token, body }: { token?: string; body?: unknown } = {},
): Promise<{ status: number; body: T }> {
  const response = await fetch(service.api + path, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, body: (text ? JSON.parse(text) : null) as T };
}

/** An account made through the service: signed up and, unless asked otherwise, verified. */
export async function createAccount(
  service: Service,
  { email, name = 'Test Diver', password = 'deep-blue-42', verified = true }: { email: string; name?: string; password?: string; verified?: boolean },
): Promise<{ email: string; password: string; token?: string }> {
  const signup = await api(service, 'POST', '/auth/signup', { body: { email, name, password, language: 'en' } });
  if (signup.status !== 201) throw new Error(`sign-up failed: ${JSON.stringify(signup.body)}`);
  if (!verified) return { email, password };
  const code = await codeFromMail(service, email, 'verification');
  const answer = await api<{ token: string }>(service, 'POST', '/auth/verify-email', { body: { email, code } });
  if (answer.status !== 200) throw new Error(`verification failed: ${JSON.stringify(answer.body)}`);
  return { email, password, token: answer.body.token };
}

/** Gives an account administrator rights with the service's own command. */
export async function grantAdmin(service: Service, email: string): Promise<void> {
  await new Promise<void>((resolve, reject) => {
    const child = spawn(serverProgram(), ['admin', 'grant', email, '--data', service.dataDir], { stdio: 'ignore' });
    child.once('exit', (code) => (code === 0 ? resolve() : reject(new Error(`admin grant ended with ${code}`))));
  });
}
