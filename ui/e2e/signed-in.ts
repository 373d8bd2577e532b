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
  const me = await api(service, 'GET', '/auth/me', { token: account.token });
  const context = await browser.newContext({ baseURL: service.origin, locale, viewport: { width, height } });
  await context.addInitScript(
    (stored) => {
      // Only on the first load: a later reload must find what the page itself kept.
      if (sessionStorage.getItem('seeded')) return;
      sessionStorage.setItem('seeded', '1');
      for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    },
    {
      authToken: account.token,
      authUser: JSON.stringify(me.body),
      authTokenExpiry: new Date(Date.now() + 86_400_000).toISOString(),
      disclaimer_accepted: 'true',
    },
  );
  const page = await context.newPage();
  await page.goto(path);
  await page.getByRole('navigation', { name: navigation }).waitFor();
  return { context, page };
}
