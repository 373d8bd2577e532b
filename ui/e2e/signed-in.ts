// Opens the built interface already signed in as an account made through the
// real service: the session entries are put where a sign-in leaves them, so
// each test spends no time on password hashing in the browser.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { api, createAccount, type Service } from './service-harness';

export interface Account {
  email: string;
  password: string;
  token: string;
}

let made = 0;

/** A verified account with a fresh address. */
export async function newAccount(service: Service, label: string): Promise<Account> {
  const email = `${label}-${++made}-${Date.now()}@example.com`;
  const account = await createAccount(service, { email });
  return { email, password: account.password, token: account.token! };
}

/** A session as a sign-in leaves it: the token and the user record the service sent. */
export interface StoredSession {
  token: string;
  user: unknown;
}

/**
 * Puts `session` in the local store before the page's own scripts run, with
 * the safety notice accepted. 'first-load' seeds each tab once, so a reload
 * finds what the page itself kept; 'every-load' seeds before every document.
 */
export async function seedSession(
  context: BrowserContext,
  session: StoredSession,
  seeding: 'first-load' | 'every-load' = 'first-load',
): Promise<void> {
  await context.addInitScript(
    ({ stored, everyLoad }) => {
      if (!everyLoad) {
        if (sessionStorage.getItem('seeded')) return;
        sessionStorage.setItem('seeded', '1');
      }
      for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    },
    {
      stored: {
        authToken: session.token,
        authUser: JSON.stringify(session.user),
        authTokenExpiry: new Date(Date.now() + 86_400_000).toISOString(),
        disclaimer_accepted: 'true',
      },
      everyLoad: seeding === 'every-load',
    },
  );
}

/** A verified account's session (its user record read back from the service). */
export async function sessionOf(service: Service, account: { token?: string }): Promise<StoredSession> {
  if (!account.token) throw new Error('the account has no session token');
  const me = await api(service, 'GET', '/auth/me', { token: account.token });
  return { token: account.token, user: me.body };
}

export async function openSignedIn(
  browser: Browser,
  service: Service,
  account: Account,
  path: string,
  {
    locale = 'en-US',
    width = 1280,
    height = 900,
    navigation = 'Main navigation',
  }: { locale?: string; width?: number; height?: number; /** The sidebar's name in the interface language. */ navigation?: string } = {},
): Promise<{ context: BrowserContext; page: Page }> {
  const session = await sessionOf(service, account);
  const context = await browser.newContext({ baseURL: service.origin, locale, viewport: { width, height } });
  await seedSession(context, session);
  const page = await context.newPage();
  await page.goto(path);
  await page.getByRole('navigation', { name: navigation }).waitFor();
  return { context, page };
}
