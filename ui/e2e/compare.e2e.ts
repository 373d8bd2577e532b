// Two plans compared in headless Chromium against the built interface and the
// real service: the 60 m trimix plan kept as plan A, plan B planned at other
// gradient factors (and under VPM-B), both schedules, the differences, the
// printout, and leaving with plan B. With HALVORA_SCREENSHOTS set to a folder,
// each view is also saved there.
import { describe, expect, it, vi } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { join } from 'node:path';
import { withBrowserAndService } from './browser-and-service';
import { type Service } from './service-harness';
import { openAsDiver } from './tool-session';
import { rebreather, savePlan } from './plans';

vi.setConfig({ testTimeout: 180_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;

withBrowserAndService((up) => ({ browser, service } = up), { engine: true });

async function snapshot(page: Page, name: string) {
  const folder = process.env.HALVORA_SCREENSHOTS;
  if (!folder) return;
  await page.screenshot({ path: join(folder, `${name}.png`), fullPage: true });
}

/** A cylinder by its water volume, or in the imperial dialog by its rated capacity. */
async function addTank(
  page: Page,
  button: string,
  { o2, he = 0, count = 1, volume, cubicFeet }: { o2: number; he?: number; count?: number; volume: number; cubicFeet: number },
) {
  await page.getByRole('button', { name: button }).click();
  const dialog = page.getByRole('dialog');
  if (he) await dialog.getByRole('switch', { name: 'Trimix' }).click();
  await dialog.getByLabel('O₂ %', { exact: true }).fill(String(o2));
  if (he) await dialog.getByLabel('He %', { exact: true }).fill(String(he));
  for (let i = 1; i < count; i++) await dialog.getByRole('button', { name: '+' }).click();
  const litres = dialog.getByLabel('Volume');
  if ((await litres.count()) > 0) await litres.fill(String(volume));
  else await dialog.getByLabel('Rated capacity (cu ft)').fill(String(cubicFeet));
  await dialog.getByRole('button', { name: 'Add', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

/** 60 m (197 ft) for 20 min on twin 15 L (100 cu ft) of trimix 18/45 with EAN 50 and oxygen. */
async function planTrimix60(page: Page, depth: string) {
  const planner = page.getByRole('main');
  await planner.getByLabel('Maximum Depth').first().fill(depth);
  await planner.getByLabel('Bottom Time').first().fill('20');
  await addTank(page, 'Add Bottom Gas', { o2: 18, he: 45, count: 2, volume: 15, cubicFeet: 100 });
  await addTank(page, 'Add Deco Gas', { o2: 50, volume: 11, cubicFeet: 80 });
  await addTank(page, 'Add Deco Gas', { o2: 100, volume: 6, cubicFeet: 40 });
}

const comparison = (page: Page) => page.getByRole('region', { name: 'Comparison', exact: true });
const summaryRuntime = async (page: Page) =>
  Number(/(\d+) min/.exec((await page.getByRole('region', { name: 'Plan Summary' }).getByRole('group', { name: /Total Runtime/ }).textContent()) ?? '')?.[1]);
/**
 * The summary's run time once the plan has settled: the same figure read twice
 * a recalculation apart (each added cylinder replans after a short delay, so an
 * early read can catch the plan before the last one).
 */
async function settledRuntime(page: Page): Promise<number> {
  let last = Number.NaN;
  await expect
    .poll(
      async () => {
        const now = await summaryRuntime(page);
        const settled = now === last && now > 60;
        last = now;
        return settled;
      },
      { timeout: 20_000, interval: 800 },
    )
    .toBe(true);
  return last;
}
/** The run time under a run-time table: its footer's bold figure. */
const tableRuntime = async (table: Locator) => Number(/(\d+) min/.exec((await table.locator('tfoot td.font-bold').textContent()) ?? '')?.[1]);
const cells = async (page: Page, row: RegExp) =>
  comparison(page).getByRole('region', { name: 'Differences' }).getByRole('row', { name: row }).getByRole('cell').allTextContents();

async function openSettings(page: Page) {
  if ((await page.getByLabel('GF High').count()) === 0) await page.getByRole('button', { name: /Plan Settings/ }).click();
}

async function setGf(page: Page, low: string, high: string) {
  await openSettings(page);
  for (const [label, value] of [['GF High', high], ['GF Low', low]] as const) {
    const field = page.getByLabel(label, { exact: true });
    await field.fill(value);
    await field.blur();
  }
}

describe('compare two plans', () => {
  it.each([
    { system: 'metric', theme: 'light', depth: '60', depthText: '60 m', gas: / L$/ },
    { system: 'imperial', theme: 'dark', depth: '197', depthText: '197 ft', gas: / cu ft$/ },
  ])('60 m trimix, GF 30/70 against 50/80 ($system, $theme)', async ({ system, theme, depth, depthText, gas }) => {
    const { context, page } = await openAsDiver(browser, service, {
      path: '/dive-planner',
      profile: { measurement_system: system, gf_low: 30, gf_high: 70 },
    });
    await context.addInitScript((chosen) => localStorage.setItem('theme', chosen), theme);
    await page.reload();
    await page.getByRole('button', { name: 'Add Bottom Gas' }).waitFor();
    await openSettings(page);
    await expect.poll(() => page.getByLabel('GF High', { exact: true }).inputValue()).toBe('70');
    await planTrimix60(page, depth);
    const runtimeA = await settledRuntime(page);

    await page.getByRole('button', { name: 'Compare', exact: true }).click();
    await comparison(page).waitFor();
    await setGf(page, '50', '80');
    // Plan B as computed at 50/80 (not on the way there, at 30/80).
    await expect.poll(async () => (await cells(page, /^Decompression Model/))[1], { timeout: 20_000 }).toBe('Bühlmann ZH-L16C 50/80');
    const runtimeB = await summaryRuntime(page);
    expect(runtimeB).toBeLessThan(runtimeA);

    // Both schedules, each with its own run time; plan A as it was kept.
    const tableA = comparison(page).getByRole('region', { name: 'Plan A', exact: true }).getByRole('table');
    const tableB = comparison(page).getByRole('region', { name: 'Plan B', exact: true }).getByRole('table');
    await expect.poll(() => tableRuntime(tableB)).toBe(runtimeB);
    expect(await tableRuntime(tableA)).toBe(runtimeA);
    expect((await tableA.getByRole('row').allTextContents()).filter((row) => row.startsWith('Stop @')).length).toBeGreaterThan(3);
    expect(await comparison(page).getByRole('figure', { name: 'Depth over time of plan A and plan B' }).locator('.recharts-line').count()).toBe(2);

    // The differences: run time B − A of the two plans' run times, in the diver's units.
    expect(await cells(page, /^Total Runtime/)).toEqual([`${runtimeA} min`, `${runtimeB} min`, `−${runtimeA - runtimeB} min`]);
    expect(await cells(page, /^Decompression Model/)).toEqual(['Bühlmann ZH-L16C 30/70', 'Bühlmann ZH-L16C 50/80', '']);
    expect((await cells(page, /^Maximum Depth/)).slice(0, 2)).toEqual([depthText, depthText]);
    const gasRows = comparison(page).getByRole('region', { name: 'Differences' }).getByRole('row', { name: /^Gas used: / });
    expect(await gasRows.count()).toBeGreaterThanOrEqual(3);
    for (const text of (await gasRows.first().getByRole('cell').allTextContents()).slice(0, 2)) expect(text).toMatch(gas);
    await snapshot(page, `compare-${system}-${theme}`);

    // The printout holds the comparison.
    await page.emulateMedia({ media: 'print' });
    const print = page.locator('#dive-plan-print');
    await print.getByRole('heading', { name: 'Comparison', exact: true }).waitFor();
    expect(await print.getByRole('heading', { name: 'Plan A: Dive Plan' }).count()).toBe(1);
    expect(await print.locator('[data-section="comparison"]').innerText()).toContain(`−${runtimeA - runtimeB} min`);
    await snapshot(page, `compare-print-${system}-${theme}`);
    await page.emulateMedia({ media: 'screen' });

    // Plan B under VPM-B: the comparison names both models.
    await page.getByRole('combobox', { name: 'Decompression Model' }).selectOption('vpmb');
    await expect.poll(async () => (await cells(page, /^Decompression Model/))[1], { timeout: 20_000 }).toMatch(/^VPM-B \+\d$/);
    await expect.poll(async () => (await cells(page, /^Total Runtime/))[1], { timeout: 20_000 }).toBe(`${await summaryRuntime(page)} min`);
    await page.getByRole('combobox', { name: 'Decompression Model' }).selectOption('buhlmann');
    await expect.poll(() => summaryRuntime(page), { timeout: 20_000 }).toBe(runtimeB);

    // Leaving keeps plan B.
    await page.getByRole('button', { name: 'Leave Compare' }).click();
    expect(await comparison(page).count()).toBe(0);
    expect(await page.getByLabel('GF Low', { exact: true }).inputValue()).toBe('50');
    expect(await page.getByLabel('GF High', { exact: true }).inputValue()).toBe('80');
    expect(await summaryRuntime(page)).toBe(runtimeB);
    await page.emulateMedia({ media: 'print' });
    expect(await page.locator('#dive-plan-print').getByRole('heading', { name: 'Comparison' }).count()).toBe(0);
    await context.close();
  });

  it('a rebreather with bailout: the loop plans and their bailout run times compared', async () => {
    const { context, page, token } = await openAsDiver(browser, service, { path: '/dashboard', profile: { measurement_system: 'metric' } });
    const id = await savePlan(service, token, rebreather(), 'Loop 60');
    await page.goto(`/dive-planner?loadPlan=${id}`);
    await page.getByRole('region', { name: 'Bailout Analysis' }).waitFor();
    await page.getByRole('button', { name: 'Compare', exact: true }).click();
    await setGf(page, '50', '80');
    await expect.poll(async () => (await cells(page, /^Decompression Model/))[1], { timeout: 20_000 }).toBe('Bühlmann ZH-L16C 50/80, CCR');
    const minutes = (text: string) => Number(/^[+−]?(\d+) min$/.exec(text)?.[1]) * (text.startsWith('−') ? -1 : 1);
    for (const row of [/^Total Runtime/, /^Bailout Runtime/]) {
      const [a, b, difference] = (await cells(page, row)).map(minutes);
      expect(difference).toBe(b - a);
      expect(b).toBeLessThanOrEqual(a);
    }
    expect(await comparison(page).getByRole('region', { name: 'Differences' }).getByRole('row', { name: /^Gas used: / }).count()).toBeGreaterThanOrEqual(2);
    expect(await comparison(page).getByRole('region', { name: 'Plan A', exact: true }).getByRole('columnheader', { name: 'Setpoint' }).count()).toBe(1);
    await snapshot(page, 'compare-rebreather');
    await context.close();
  });

  it('on a phone the two tables stack and nothing scrolls sideways', async () => {
    const { context, page } = await openAsDiver(browser, service, { path: '/dive-planner', profile: { measurement_system: 'metric', gf_low: 30, gf_high: 70 } });
    await page.setViewportSize({ width: 390, height: 844 });
    await planTrimix60(page, '60');
    await settledRuntime(page);
    await page.getByRole('button', { name: 'Compare', exact: true }).click();
    await setGf(page, '50', '80');
    const a = comparison(page).getByRole('region', { name: 'Plan A', exact: true });
    const b = comparison(page).getByRole('region', { name: 'Plan B', exact: true });
    await expect.poll(async () => (await cells(page, /^Total Runtime/))[2]).toMatch(/^−\d+ min$/);
    const [boxA, boxB] = [await a.boundingBox(), await b.boundingBox()];
    expect(boxB!.y).toBeGreaterThan(boxA!.y + boxA!.height - 1);
    await snapshot(page, 'compare-phone');
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(390);
    await context.close();
  });
});
