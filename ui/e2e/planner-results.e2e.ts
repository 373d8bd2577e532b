// The planner's result panels in the real page: a signed-in diver plans a
// dive in headless Chromium against the built interface and the real service.
// With HALVORA_SCREENSHOTS set to a folder, each view is also saved there.
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { join } from 'node:path';
import { withBrowserAndService } from './browser-and-service';
import { createAccount, type Service } from './service-harness';
import { seedSession, sessionOf, type StoredSession } from './signed-in';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
let diver: StoredSession;

withBrowserAndService((up) => ({ browser, service } = up));
beforeAll(async () => {
  diver = await sessionOf(service, await createAccount(service, { email: 'results@example.com' }));
});

async function openPlanner(locale = 'en-US'): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ baseURL: service.origin, locale, viewport: { width: 1280, height: 900 } });
  await seedSession(context, diver, 'every-load');
  const page = await context.newPage();
  await page.goto('/dive-planner');
  await page.locator('h2').first().waitFor();
  return { context, page };
}

async function snapshot(page: Page, name: string) {
  const folder = process.env.HALVORA_SCREENSHOTS;
  if (!folder) return;
  await page.screenshot({ path: join(folder, `${name}.png`), fullPage: true });
}

async function planAir40(page: Page, labels: { depth: string; time: string; addBottom: string; add: string }) {
  const planner = page.getByRole('main');
  await planner.getByLabel(labels.depth).first().fill('40');
  await planner.getByLabel(labels.time).first().fill('20');
  await page.getByRole('button', { name: labels.addBottom }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: '+' }).click();
  await dialog.getByLabel('Volume').fill('15');
  await dialog.getByRole('button', { name: labels.add, exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

/** The result area, which holds the panels by their titles. */
const results = (page: Page, name = 'Results') => page.getByRole('region', { name, exact: true });

const EN = { depth: 'Maximum Depth', time: 'Bottom Time', addBottom: 'Add Bottom Gas', add: 'Add' };

describe('result panels', () => {
  it('40 m / 20 min on air: summary, chart, stops 18 … 3 m, gas and emergency panels', async () => {
    const { context, page } = await openPlanner();
    await planAir40(page, EN);
    const summary = results(page).getByRole('region', { name: 'Plan Summary' });
    await expect.poll(() => summary.getByRole('group', { name: 'Total Runtime' }).textContent()).toContain('77 min');
    const chart = results(page).getByRole('region', { name: 'Dive Profile' });
    await chart.locator('svg path').first().waitFor();
    expect(await chart.locator('.profile-band').count()).toBeGreaterThan(5);
    const table = results(page).getByRole('region', { name: 'Dive Plan' }).getByRole('table');
    const stops = (await table.getByRole('row').allTextContents()).filter((t) => t.startsWith('Stop @')).map((t) => /@ (\d+) m/.exec(t)?.[1]);
    expect(stops).toEqual(['18', '15', '12', '9', '6', '3']);
    await results(page).getByRole('region', { name: 'Gas Consumption' }).waitFor();
    const emergency = results(page).getByRole('region', { name: 'Emergency Gas Analysis' });
    await emergency.getByRole('combobox', { name: 'Stress Factor' }).selectOption('3');
    await expect.poll(() => emergency.getByRole('combobox', { name: 'Stress Factor' }).inputValue()).toBe('3');
    await snapshot(page, 'results-metric');
    await summary.getByRole('button', { name: 'Learn more about these stops' }).click();
    await page.getByRole('dialog', { name: 'Why Decompression Stops?' }).waitFor();
    await snapshot(page, 'results-explanation');
    await context.close();
  });

  it('imperial units show feet, psi and cubic feet', async () => {
    const { context, page } = await openPlanner();
    await planAir40(page, EN);
    await page.getByRole('button', { name: /Plan Settings/ }).click();
    await page.getByRole('switch', { name: 'Imperial Units' }).click();
    const summary = results(page).getByRole('region', { name: 'Plan Summary' });
    await expect.poll(() => summary.getByRole('group', { name: 'Maximum Depth' }).textContent()).toContain('131 ft');
    expect(await results(page).getByRole('region', { name: 'Gas Consumption' }).textContent()).toContain('cu ft');
    await snapshot(page, 'results-imperial');
    await context.close();
  });

  it('another language', async () => {
    const { context, page } = await openPlanner('fr-FR');
    await planAir40(page, { depth: 'Profondeur maximale', time: 'Temps au fond', addBottom: 'Ajouter le gaz fond', add: 'Ajouter' });
    const summary = results(page, 'Résultats').getByRole('region', { name: 'Résumé du plan' });
    await expect.poll(() => summary.getByRole('group', { name: 'Durée totale' }).textContent()).toContain('77 min');
    await snapshot(page, 'results-fr');
    await context.close();
  });
});
