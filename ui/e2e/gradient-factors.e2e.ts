// The gradient-factor explorer in Chromium: the estimate for typed dives,
// the GF pair rules, the oxygen clamp, the ppO2 warning, imperial depth, and
// another language.
import { describe, expect, it, vi } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { type Service } from './service-harness';
import { openAsDiver, regionText } from './tool-session';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
withBrowserAndService((up) => ({ browser, service } = up));

const card = (page: Page) => page.getByRole('region', { name: 'Gradient Factors', exact: true });
const estimate = (page: Page) => regionText(page, 'Estimated No Decompression Limit');

describe('Gradient Factors', () => {
  it('metric: worked examples, presets, the GF pair and the oxygen field', async () => {
    const { context, page } = await openAsDiver(browser, service, { profile: { measurement_system: 'metric' }, path: '/gradient-factors' });
    await card(page).getByLabel('Depth', { exact: true }).fill('30');
    await card(page).getByLabel('O₂ %', { exact: true }).fill('21');
    expect(await estimate(page)).toBe('Estimated No Decompression Limit 11 minutes');
    expect(await card(page).getByRole('button', { name: '45/85' }).getAttribute('aria-pressed')).toBe('true');

    await card(page).getByRole('button', { name: '30/70' }).click();
    expect(await estimate(page)).toContain('7 minutes');
    await card(page).getByLabel('Low Gradient Factor').fill('80');
    expect(await card(page).getByLabel('High Gradient Factor').inputValue()).toBe('80');
    await card(page).getByLabel('High Gradient Factor').fill('40');
    expect(await card(page).getByLabel('Low Gradient Factor').inputValue()).toBe('40');
    expect(await card(page).getByText('GF Settings: 40/40').count()).toBe(1);
    expect(await card(page).getByRole('button', { name: '40/80' }).getAttribute('aria-pressed')).toBe('false');

    await card(page).getByRole('button', { name: '45/85' }).click();
    await card(page).getByLabel('Depth', { exact: true }).fill('12');
    expect(await estimate(page)).toContain('101 minutes');
    await card(page).getByLabel('Depth', { exact: true }).fill('5');
    expect(await estimate(page)).toBe('Estimated No Decompression Limit ∞ Unlimited');

    // Below its range the oxygen field says so and keeps what was typed.
    await card(page).getByLabel('O₂ %', { exact: true }).fill('15');
    await card(page).getByLabel('Depth', { exact: true }).click();
    expect(await card(page).getByLabel('O₂ %', { exact: true }).inputValue()).toBe('15');
    expect(await card(page).getByLabel('O₂ %', { exact: true }).getAttribute('aria-invalid')).toBe('true');
    expect(await card(page).getByText('Enter a number from 21 % to 100 %').count()).toBe(1);
    await card(page).getByLabel('O₂ %', { exact: true }).fill('21.7');
    await card(page).getByLabel('Depth', { exact: true }).click();
    expect(await card(page).getByLabel('O₂ %', { exact: true }).inputValue()).toBe('21');

    await card(page).getByLabel('O₂ %', { exact: true }).fill('80');
    await card(page).getByLabel('Depth', { exact: true }).fill('60');
    expect(await page.getByRole('alert').filter({ hasText: 'ppO₂ of 5.60 bar' }).count()).toBe(1);

    // A depth outside the range keeps the last estimate, marked out of date; an empty one clears it.
    await card(page).getByLabel('Depth', { exact: true }).fill('0');
    const estimateRegion = page.getByRole('region', { name: 'Estimated No Decompression Limit' });
    expect(await estimateRegion.getAttribute('data-stale')).toBe('true');
    expect(await estimateRegion.getAttribute('aria-describedby')).toBeTruthy();
    expect(await card(page).getByText('Enter a number from 1 m to 200 m').count()).toBe(1);
    await card(page).getByLabel('Depth', { exact: true }).fill('');
    expect(await estimateRegion.count()).toBe(0);
    await context.close();
  });

  it('imperial depth in feet, and the view in German', async () => {
    const { context, page } = await openAsDiver(browser, service, {
      profile: { measurement_system: 'imperial' },
      path: '/gradient-factors',
      locale: 'de-DE',
    });
    const gf = page.getByRole('region', { name: 'Gradientenfaktoren', exact: true });
    await gf.getByRole('button', { name: 'ft' }).waitFor();
    await gf.getByLabel('Tiefe', { exact: true }).fill('98.4');
    await gf.getByLabel('O₂ in %', { exact: true }).fill('21');
    expect(await regionText(page, 'Geschätzte Nullzeit')).toBe('Geschätzte Nullzeit 11 Minuten');
    await gf.getByRole('button', { name: 'ft' }).click();
    expect(await gf.getByLabel('Tiefe', { exact: true }).inputValue()).toBe('30.0');
    await context.close();
  });
});
