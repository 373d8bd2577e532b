// The successive-dives view in Chromium against the real service: the
// default profile's worked examples (interval and time suggestions), adding
// and removing dives, an unlimited NDL shown as "∞", and feet.
import { describe, expect, it, vi } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { type Service } from './service-harness';
import { openAsDiver, regionText } from './tool-session';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
withBrowserAndService((up) => ({ browser, service } = up));

const dive = (page: Page, n: number) => page.getByRole('region', { name: `Dive ${n}`, exact: true });
const interval = (page: Page, n: number) => page.getByRole('region', { name: `Surface Interval Dive ${n - 1} → Dive ${n}` });
const text = async (locator: Locator) => (await locator.innerText()).replace(/\s+/g, ' ');

async function fillDive(page: Page, n: number, depth: string, time: string) {
  await dive(page, n).getByLabel('Depth', { exact: true }).fill(depth);
  await dive(page, n).getByLabel('Time', { exact: true }).fill(time);
}

describe('Successive Dives', () => {
  it('suggests the interval and the time of a second dive (default profile, metric)', async () => {
    const { context, page } = await openAsDiver(browser, service, { profile: { measurement_system: 'metric' }, path: '/successive-dives' });
    await page.getByText('Enter dive data to see analysis').waitFor();
    await fillDive(page, 1, '18', '25');
    await fillDive(page, 2, '18', '25');
    expect(await text(interval(page, 2))).toContain('Recommended: 0h 45min');
    expect(await text(interval(page, 2))).toContain('Theoretical min: 0h 31min');
    const summary = await regionText(page, 'Analysis');
    expect(summary).toContain('Sequence Feasible');
    expect(summary).toContain('Mode: Interval Suggestion (GF High: 70%)');
    expect(summary).toContain('Minimum interval before dive 2: 0h 45min');
    expect(await text(dive(page, 1))).toContain('NDL Available: 27 min');
    expect(await text(dive(page, 1))).toContain('NDL Used: 25 min (93%)');

    await interval(page, 2).getByLabel('Hours', { exact: true }).fill('1');
    await dive(page, 2).getByLabel('Time', { exact: true }).fill('');
    expect(await text(dive(page, 2))).toContain('Recommended max: 23 min');
    expect(await text(dive(page, 2))).toContain('Theoretical: 27 min');
    expect(await regionText(page, 'Analysis')).toContain('Maximum time for dive 2: 23 min');

    await page.getByRole('button', { name: 'Add Dive' }).click();
    expect(await dive(page, 3).count()).toBe(1);
    await page.getByRole('button', { name: 'Remove dive 3' }).click();
    expect(await dive(page, 3).count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Remove dive 2' }).count()).toBe(0);
    await context.close();
  });

  it('shows an unlimited NDL as ∞ and a day with no NDL left without a percentage', async () => {
    const { context, page } = await openAsDiver(browser, service, { profile: { measurement_system: 'metric' }, path: '/successive-dives' });
    await fillDive(page, 1, '5', '60');
    await interval(page, 2).getByLabel('Minutes', { exact: true }).fill('30');
    await dive(page, 2).getByLabel('Depth', { exact: true }).fill('5');
    expect(await text(dive(page, 1))).toContain('NDL Available: ∞ ');
    expect(await text(dive(page, 1))).toContain('(0%)');
    expect(await text(dive(page, 2))).toContain('Recommended max: ∞ ');
    expect(await regionText(page, 'Analysis')).not.toContain('Infinity');

    await fillDive(page, 1, '30', '25');
    await interval(page, 2).getByLabel('Minutes', { exact: true }).fill('1');
    await fillDive(page, 2, '30', '10');
    expect(await text(dive(page, 2))).toContain('NDL Available: 0 min');
    expect(await text(dive(page, 2))).toContain('(exceeded)');
    expect(await text(dive(page, 2))).toContain('Requires Decompression');
    expect(await regionText(page, 'Analysis')).toContain('Sequence Not Feasible');
    await context.close();
  });

  it('imperial: depths in feet', async () => {
    const { context, page } = await openAsDiver(browser, service, { profile: { measurement_system: 'imperial' }, path: '/successive-dives' });
    await dive(page, 1).getByText('ft', { exact: true }).first().waitFor();
    await fillDive(page, 1, '60', '25');
    await interval(page, 2).getByLabel('Hours', { exact: true }).fill('1');
    await dive(page, 2).getByLabel('Time', { exact: true }).fill('25');
    expect(await text(dive(page, 2))).toContain('Recommended max: 52 ft');
    expect(await regionText(page, 'Analysis')).toContain('Dive 1: 60 ft, 25 min, Air');
    await context.close();
  });
});
