// The rock-bottom view in Chromium against the real service: the diver
// profile's SAC fills its field, the worked examples in metric and imperial,
// and a negative stop refused.
import { describe, expect, it, vi } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { type Service } from './service-harness';
import { openAsDiver, regionText } from './tool-session';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
withBrowserAndService((up) => ({ browser, service } = up));

const card = (page: Page) => page.getByRole('region', { name: 'Rock Bottom', exact: true });
const result = (page: Page) => regionText(page, 'Minimum Gas Reserve');

async function fill(page: Page, values: Record<string, string>) {
  for (const [label, value] of Object.entries(values)) await card(page).getByLabel(label, { exact: true }).fill(value);
}

describe('Rock Bottom', () => {
  it('metric: the profile SAC, the worked examples and the stop rules', async () => {
    const { context, page } = await openAsDiver(browser, service, {
      profile: { measurement_system: 'metric', sac_rate: 20 },
      path: '/rock-bottom',
    });
    const sac = card(page).getByLabel('Your SAC Rate', { exact: true });
    await expect.poll(() => sac.inputValue(), { timeout: 15_000 }).toBe('20');
    await fill(page, { 'Maximum Depth': '30', 'Tank Volume': '12', 'Ascent Rate': '9', 'Stop depth': '5', Duration: '3' });
    expect(await result(page)).toBe('Minimum Gas Reserve 1284 liters Gas volume 107 bar (1552 psi) Turn pressure 6.3 min Ascent time');

    await card(page).getByLabel('Stress Factor').selectOption({ label: '3x - Extreme stress' });
    expect(await result(page)).toContain('1540 liters');
    await card(page).getByRole('switch', { name: 'Share air with buddy' }).click();
    expect(await card(page).getByLabel('Stress Factor').count()).toBe(0);
    expect(await result(page)).toContain('257 liters');
    await card(page).getByRole('switch', { name: 'Share air with buddy' }).click();
    await card(page).getByLabel('Stress Factor').selectOption('2.5');

    // A negative stop is refused at the field; the last reserve stays, marked out of date.
    await fill(page, { Duration: '-3' });
    expect(await card(page).getByText('Must be 0 or more').count()).toBe(1);
    expect(await card(page).getByLabel('Duration', { exact: true }).getAttribute('aria-invalid')).toBe('true');
    expect(await page.getByRole('region', { name: 'Minimum Gas Reserve' }).getAttribute('data-stale')).toBe('true');
    await card(page).getByRole('switch', { name: 'Include safety stop' }).click();
    expect(await result(page)).toContain('834 liters');
    expect(await result(page)).toContain('3.3 min');

    await card(page).getByRole('switch', { name: 'Include safety stop' }).click();
    await fill(page, { Duration: '3' });
    await card(page).getByRole('button', { name: 'm', exact: true }).click();
    expect(await card(page).getByLabel('Maximum Depth', { exact: true }).inputValue()).toBe('98');
    expect(await card(page).getByLabel('Stop depth', { exact: true }).inputValue()).toBe('16');
    await card(page).getByRole('button', { name: 'ft', exact: true }).click();
    expect(await card(page).getByLabel('Maximum Depth', { exact: true }).inputValue()).toBe('30');
    expect(await card(page).getByLabel('Stop depth', { exact: true }).inputValue()).toBe('5');
    await context.close();
  });

  it('imperial: feet and feet per minute', async () => {
    const { context, page } = await openAsDiver(browser, service, {
      profile: { measurement_system: 'imperial', sac_rate: 20 },
      path: '/rock-bottom',
    });
    await card(page).getByRole('button', { name: 'ft/min' }).waitFor();
    await fill(page, { 'Maximum Depth': '98', 'Tank Volume': '12', 'Ascent Rate': '30', 'Stop depth': '16', Duration: '3' });
    await fill(page, { 'Your SAC Rate': '20' });
    expect(await result(page)).toBe('Minimum Gas Reserve 1261 liters Gas volume 106 bar (1524 psi) Turn pressure 6.3 min Ascent time');
    await context.close();
  });
});
