// Calculator views against the real account service: an account whose diver
// profile the test sets, signed in through the stored session, so the views
// read the profile (measurement system, ppO2) from the service itself.
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { api, createAccount, type Service } from './service-harness';

let accounts = 0;

export interface Diver {
  token: string;
  user: unknown;
}

/** A verified account with the given diver-profile fields. */
export async function diverWith(service: Service, profile: Record<string, unknown> = {}): Promise<Diver> {
  const { token } = await createAccount(service, { email: `tools-${process.pid}-${++accounts}@example.com` });
  if (!token) throw new Error('no session token');
  if (Object.keys(profile).length) {
    const saved = await api(service, 'PUT', '/auth/profile/diver', { token, body: profile });
    if (saved.status !== 200) throw new Error(`profile not saved: ${JSON.stringify(saved.body)}`);
  }
  const me = await api(service, 'GET', '/auth/me', { token });
  return { token, user: me.body };
}

/** A page signed in as `diver` (the session restored from the local store) at `path`. */
export async function openSignedIn(
  browser: Browser,
  service: Service,
  diver: Diver,
  path: string,
  { locale = 'en-US', width = 1280, height = 900, beforeGoto }: { locale?: string; width?: number; height?: number; beforeGoto?: (context: BrowserContext) => Promise<unknown> } = {},
): Promise<{ context: BrowserContext; page: Page; errors: string[] }> {
  const context = await browser.newContext({ baseURL: service.origin, locale, viewport: { width, height } });
  await context.addInitScript(
    (stored) => {
      for (const [key, value] of Object.entries(stored)) if (localStorage.getItem(key) === null) localStorage.setItem(key, value);
    },
    {
      authToken: diver.token,
      authUser: JSON.stringify(diver.user),
      authTokenExpiry: new Date(Date.now() + 86_400_000).toISOString(),
      disclaimer_accepted: 'true',
    },
  );
  await beforeGoto?.(context);
  const page = await context.newPage();
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(path);
  await page.getByRole('navigation', { name: 'Main navigation' }).waitFor();
  return { context, page, errors };
}

/** The text of an output named `name` inside `scope`. */
export const outputText = (scope: ReturnType<Page['getByRole']>, name: string) =>
  scope.getByRole('status', { name, exact: true }).textContent();
