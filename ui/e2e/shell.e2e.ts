// The signed-in shell with a stored session (restored without a service call),
// and open-external inside and outside the desktop host. Service calls are cut
// off: these tests need no service.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchBrowser, newPage } from './browser';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

const user = { name: 'Ann Diver', email: 'ann@example.com', is_superuser: false, accepted_responsibility: true };

async function signedIn(options: { desktopHost?: boolean } = {}): Promise<{ context: BrowserContext; page: Page }> {
  const { context, page } = await newPage(browser);
  await context.route('**/api/**', (route) => route.abort());
  await context.addInitScript(
    ({ stored, desktopHost }) => {
      for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
      if (desktopHost) {
        // Stands in for the desktop host's message handler; records the commands.
        const sent: unknown[] = [];
        (window as unknown as { hostCommands: unknown[] }).hostCommands = sent;
        (window as unknown as { webkit: unknown }).webkit = {
          messageHandlers: {
            halvora: {
              postMessage: (message: { command: string; key?: string }) => {
                sent.push(message);
                if (message.command === 'credentials.get') {
                  return Promise.resolve({ ok: true, value: localStorage.getItem(message.key ?? '') ?? undefined });
                }
                return Promise.resolve({ ok: true });
              },
            },
          },
        };
      }
    },
    {
      stored: {
        authToken: 'stored-token',
        authUser: JSON.stringify(user),
        authTokenExpiry: new Date(Date.now() + 86_400_000).toISOString(),
        disclaimer_accepted: 'true',
      },
      desktopHost: options.desktopHost ?? false,
    },
  );
  return { context, page };
}

describe('signed-in shell', () => {
  it('/ moves to the dashboard, and the sidebar moves between tools', async () => {
    const { context, page } = await signedIn();
    await page.goto('/');
    await page.getByRole('heading', { level: 1, name: 'Dashboard' }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/dashboard');

    await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('link', { name: 'Rock Bottom' }).click();
    await page.getByRole('heading', { level: 1, name: 'Rock Bottom' }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/rock-bottom');
    await context.close();
  });

  it('an unknown path below a section shows the not-found page inside the shell', async () => {
    const { context, page } = await signedIn();
    await page.goto('/dashboard/nothing-here');
    await page.getByTestId('not-found-area').waitFor();
    expect(await page.getByRole('navigation', { name: 'Main navigation' }).count()).toBe(1);
    await context.close();
  });

  it('in a browser, footer links open a new tab with the website address for the language', async () => {
    const { context, page } = await signedIn();
    // The website is not reachable from here: answer for it.
    await context.route(/^https?:\/\/(?!127\.0\.0\.1)/, (route) => route.fulfill({ status: 200, body: 'website' }));
    await page.goto('/dashboard');
    await page.getByRole('button', { name: 'Language' }).click();
    await page.getByRole('option', { name: 'Polski' }).click();
    const [popup] = await Promise.all([
      context.waitForEvent('page'),
      page.getByRole('link', { name: 'Dokumentacja' }).click(),
    ]);
    expect(popup.url()).toMatch(/\/docs\/pl\/$/);
    await context.close();
  });

  it('in the desktop host, footer links go to the host command and no tab opens', async () => {
    const { context, page } = await signedIn({ desktopHost: true });
    let popups = 0;
    context.on('page', () => popups++);
    await page.goto('/dashboard');
    await page.getByRole('link', { name: 'Terms of Service' }).click();
    await page.getByRole('button', { name: 'Contact' }).click();
    await page.waitForFunction(() => (window as unknown as { hostCommands: unknown[] }).hostCommands.filter((c) => (c as { command: string }).command === 'open').length === 2);
    const opened = await page.evaluate(() =>
      (window as unknown as { hostCommands: { command: string; path?: string }[] }).hostCommands
        .filter((c) => c.command === 'open')
        .map((c) => new URL(c.path ?? '').pathname),
    );
    expect(opened).toEqual(['/en/terms', '/en/contact']);
    expect(popups).toBe(0);
    expect(new URL(page.url()).pathname).toBe('/dashboard');
    await context.close();
  });
});
