// The tissue pictures under the profile chart in headless Chromium against the
// built interface and the real service: the 60 m trimix plan's heat map, bars
// and table, the pointer shared with the chart, light and dark, metric and
// imperial. With HALVORA_SCREENSHOTS set to a folder, each view is also saved
// there.
import { describe, expect, it, vi } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { join } from 'node:path';
import { withBrowserAndService } from './browser-and-service';
import { api, type Service } from './service-harness';
import { openAsDiver } from './tool-session';

vi.setConfig({ testTimeout: 180_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;

withBrowserAndService((up) => ({ browser, service } = up));

async function snapshot(page: Page, name: string) {
  const folder = process.env.HALVORA_SCREENSHOTS;
  if (!folder) return;
  await page.screenshot({ path: join(folder, `${name}.png`), fullPage: true });
}

/** 60 m for 25 min on trimix 18/45 with EAN 50 and oxygen, as the service keeps it. */
function trimix60(imperial: boolean) {
  const tank = (name: string, gasName: string, o2: number, he: number, bottom: boolean, volume: number) => ({
    name,
    gas: { name: gasName, o2, he, is_bottom_gas: bottom, is_deco_gas: !bottom },
    volume,
    start_pressure: 200,
    reserve_pressure: 50,
  });
  return {
    name: 'Trimix 60',
    max_depth: 60,
    bottom_time: 25,
    circuit_type: 'open',
    environment: { water_type: 'salt', altitude: 0 },
    diver_profile: { use_imperial: imperial, gf_low: 30, gf_high: 70 },
    tanks: [
      tank('Back Gas', 'Tx 18/45', 18, 45, true, 30),
      tank('Stage EAN 50', 'EAN 50', 50, 0, false, 11.1),
      tank('Stage Oxygen', 'Oxygen', 100, 0, false, 7),
    ],
  };
}

const tissues = (page: Page) => page.getByRole('region', { name: 'Tissues', exact: true });
const caption = (card: Locator) => card.getByRole('table').locator('caption').textContent();

/** Loading and limit (% of limit, % of M-value) of each compartment row of the table. */
async function rows(card: Locator): Promise<{ name: string; loading: number; limit: number }[]> {
  const body = card.getByRole('table').locator('tbody tr');
  const out: { name: string; loading: number; limit: number }[] = [];
  for (const row of await body.all()) {
    const name = (await row.getByRole('rowheader').textContent()) ?? '';
    const cells = await row.getByRole('cell').allTextContents();
    out.push({ name, loading: Number(cells[2]), limit: Number(cells[3]) });
  }
  return out;
}

describe('tissue pictures', () => {
  it.each([
    { system: 'metric', theme: 'light', depthText: '60 m' },
    { system: 'imperial', theme: 'dark', depthText: '197 ft' },
    { system: 'metric', theme: 'dark', depthText: '60 m' },
    { system: 'imperial', theme: 'light', depthText: '197 ft' },
  ])('60 m trimix: heat map, bars and table follow the pointer ($system, $theme)', async ({ system, theme, depthText }) => {
    const { context, page, token } = await openAsDiver(browser, service, { profile: { measurement_system: system } });
    const saved = await api<{ id: number }>(service, 'POST', '/dive-plans', { token, body: trimix60(system === 'imperial') });
    expect([200, 201]).toContain(saved.status);
    await context.addInitScript((chosen) => localStorage.setItem('theme', chosen), theme);
    await page.goto(`/dive-planner?loadPlan=${saved.body.id}`);
    const card = tissues(page);
    await card.waitFor();
    // Closed until asked for: the plan alone is computed on every edit.
    expect(await card.getByRole('img').count()).toBe(0);
    await card.getByRole('button', { name: 'Show tissues' }).click();
    await card.getByRole('img', { name: /Heat map of the 16 compartments/ }).waitFor();

    // By default the end of the bottom phase: every compartment within its limit,
    // the fast ones fuller than the slow ones, one marked as leading.
    await expect.poll(() => caption(card)).toMatch(new RegExp(`^Tissues at 2\\d(\\.\\d)? min, ${depthText}$`));
    const atBottom = await rows(card);
    expect(atBottom).toHaveLength(16);
    for (const row of atBottom) {
      expect(row.loading).toBeGreaterThan(0);
      expect(row.loading).toBeLessThan(100);
      expect(row.limit).toBeGreaterThan(0);
      expect(row.limit).toBeLessThanOrEqual(100);
    }
    expect(atBottom[0].loading).toBeGreaterThan(atBottom[15].loading);
    expect(atBottom.filter((row) => row.name.includes('(leading)'))).toHaveLength(1);
    expect(await card.getByTestId('tissue-bars').locator('[data-leading]').count()).toBe(1);

    // Surfacing: at gradient factor high, the leading compartment close to its line.
    await card.getByLabel('Surfacing').check();
    await expect.poll(() => caption(card)).toMatch(/min, 0 (m|ft)$/);
    const surfaced = await rows(card);
    const leading = surfaced.find((row) => row.name.includes('(leading)'));
    expect(leading?.loading).toBeGreaterThan(70);
    expect(leading?.loading).toBeLessThanOrEqual(100);
    await snapshot(page, `tissues-${system}-${theme}`);

    // The pointer over the chart moves the heat map's marker and the moment shown.
    const chart = page.getByRole('region', { name: 'Dive Profile' }).getByRole('figure');
    const box = (await chart.boundingBox())!;
    await page.mouse.move(box.x + 50 + (box.width - 55) * 0.2, box.y + box.height / 2);
    await card.getByTestId('heat-map-marker').waitFor();
    await expect.poll(() => caption(card)).not.toMatch(/min, 0 (m|ft)$/);
    const underChart = await caption(card);

    // And the pointer over the heat map marks the chart.
    const map = card.getByRole('img', { name: /Heat map/ });
    const mapBox = (await map.boundingBox())!;
    const markers = page.getByRole('region', { name: 'Dive Profile' }).locator('.profile-marker');
    expect(await markers.count()).toBe(0);
    await page.mouse.move(mapBox.x + 50 + (mapBox.width - 55) * 0.7, mapBox.y + mapBox.height / 2);
    await markers.first().waitFor({ state: 'attached' });
    await expect.poll(() => caption(card)).not.toBe(underChart);
    await snapshot(page, `tissues-pointer-${system}-${theme}`);
    await page.mouse.move(0, 0);
    await expect.poll(() => markers.count()).toBe(0);
    await context.close();
  });
});
