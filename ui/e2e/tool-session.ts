// A signed-in diver for the calculator views: an account made through the
// real service, its diver profile set as given, and a page whose stored
// session is that account's (restored at start, as after a restart).
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { api, createAccount, type Service } from './service-harness';

let accounts = 0;

export async function openAsDiver(
  browser: Browser,
  service: Service,
  { profile = {}, locale = 'en-US', path = '/' }: { profile?: Record<string, unknown>; locale?: string; path?: string } = {},
): Promise<{ context: BrowserContext; page: Page; token: string }> {
  const email = `tool-diver-${process.pid}-${++accounts}@example.com`;
  const { token } = await createAccount(service, { email });
  if (!token) throw new Error('no session token');
  await api(service, 'POST', '/auth/accept-responsibility', { token });
  const saved = await api(service, 'PUT', '/auth/profile/diver', { token, body: profile });
  if (saved.status !== 200) throw new Error(`profile not saved: ${JSON.stringify(saved.body)}`);
  const context = await browser.newContext({ baseURL: service.origin, locale, viewport: { width: 1200, height: 900 } });
  await context.addInitScript(
    (stored) => {
      for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
    },
    {
      authToken: token,
      authUser: JSON.stringify({ name: 'Test Diver', email, is_superuser: false, accepted_responsibility: true }),
      authTokenExpiry: new Date(Date.now() + 86_400_000).toISOString(),
      disclaimer_accepted: 'true',
    },
  );
  const page = await context.newPage();
  await page.goto(path);
  return { context, page, token };
}

/** The text of a region's content, whitespace collapsed. */
export async function regionText(page: Page, name: string): Promise<string> {
  const text = await page.getByRole('region', { name, exact: true }).innerText();
  return text.replace(/\s+/g, ' ').trim();
}
