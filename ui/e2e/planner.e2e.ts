// The dive planner end to end: the built interface served by the real
// account service, a signed-in diver, headless Chromium.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { launchBrowser } from './browser';
import { api, createAccount, startService, type Service } from './service-harness';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
let diver: { token: string; user: unknown };

beforeAll(async () => {
  [browser, service] = await Promise.all([launchBrowser(), startService()]);
  const account = await createAccount(service, { email: 'planner@example.com' });
  const me = await api(service, 'GET', '/auth/me', { token: account.token });
  diver = { token: account.token!, user: me.body };
});
afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

/** The planner with the diver's session restored from the local store. */
export async function openPlanner(path = '/dive-planner', locale = 'en-US'): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ baseURL: service.origin, locale, viewport: { width: 1280, height: 900 } });
  await context.addInitScript(
    ({ token, user }) => {
      localStorage.setItem('authToken', token);
      localStorage.setItem('authUser', JSON.stringify(user));
      localStorage.setItem('authTokenExpiry', new Date(Date.now() + 86_400_000).toISOString());
      localStorage.setItem('disclaimer_accepted', 'true');
    },
    { token: diver.token, user: diver.user },
  );
  const page = await context.newPage();
  await page.goto(path);
  await page.getByRole('heading', { name: 'Dive Planner', level: 2 }).waitFor();
  return { context, page };
}

const main = (page: Page) => page.getByRole('region', { name: 'Dive Planner' });

async function addTank(page: Page, card: string, fields: { o2?: string; volume?: string; count?: number }) {
  await page.getByRole('button', { name: card }).click();
  const dialog = page.getByRole('dialog');
  if (fields.o2) await dialog.getByLabel('O₂ %').fill(fields.o2);
  for (let i = 1; i < (fields.count ?? 1); i++) await dialog.getByRole('button', { name: '+' }).click();
  if (fields.volume) await dialog.getByLabel('Volume').fill(fields.volume);
  await dialog.getByRole('button', { name: 'Add', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

async function stops(page: Page): Promise<string[]> {
  const list = page.getByRole('list', { name: 'Decompression stops' });
  await list.waitFor();
  return list.getByRole('listitem').allTextContents();
}

const runtime = (page: Page) => page.getByText(/Total Runtime: \d+ min/).textContent();

async function typeDive(page: Page, depth: string, time: string) {
  await main(page).getByLabel('Maximum Depth').fill(depth);
  await main(page).getByLabel('Bottom Time').fill(time);
}

describe('open-circuit plans', () => {
  it('40 m for 20 min on air shows stops 18 … 3 m and 77 min; EAN 50 and oxygen shorten it', async () => {
    const { context, page } = await openPlanner();
    await typeDive(page, '40', '20');
    await addTank(page, 'Add Bottom Gas', { count: 2, volume: '15' });
    expect((await stops(page)).map((s) => s.split(' ·')[0])).toEqual(['18m', '15m', '12m', '9m', '6m', '3m']);
    expect(await runtime(page)).toBe('Total Runtime: 77 min');

    await addTank(page, 'Add Deco Gas', {});
    await addTank(page, 'Add Deco Gas', { o2: '100' });
    const gases = async () => [...new Set((await stops(page)).map((s) => s.split(' · ')[2]))].sort();
    await expect.poll(gases).toEqual(['EAN 50', 'Oxygen']);
    expect(Number(/\d+/.exec((await runtime(page))!)![0])).toBeLessThan(77);
    await context.close();
  });
});
