// MOD, best mix, EAD and END in headless Chromium against the real service:
// the worked examples, unit flips, the environment, the ppO2 warnings, and
// the diver's ppO2 arriving after the diver typed.
import { describe, expect, it, vi } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { type Service } from './service-harness';
import { diverWith, openSignedIn } from './tools-harness';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
withBrowserAndService((up) => ({ browser, service } = up));

const card = (page: Page, title: string) => page.getByRole('region', { name: title, exact: true });
const figures = async (region: Locator) => [
  await region.getByRole('status', { name: 'Meters (m)' }).textContent(),
  await region.getByRole('status', { name: 'Feet (ft)' }).textContent(),
];
const bestMixText = (page: Page) => card(page, 'Best Mix').getByRole('group', { name: 'Recommended Oxygen Percentage' }).textContent();

describe('MOD / EAD / END', () => {
  it('shows the worked examples, in metres and feet', async () => {
    const { context, page, errors } = await openSignedIn(browser, service, await diverWith(service), '/mod-calculator');
    const mod = card(page, 'MOD');
    await mod.getByLabel('Oxygen Percentage (%)').fill('21');
    expect(await mod.getByLabel('Max PPO₂ (bar)').inputValue()).toBe('1.4');
    expect(await figures(mod)).toEqual(['56.7', '185.9']);
    await mod.getByLabel('Oxygen Percentage (%)').fill('32');
    expect(await figures(mod)).toEqual(['33.8', '110.7']);

    const best = card(page, 'Best Mix');
    await best.getByLabel('Depth').fill('30');
    expect(await bestMixText(page)).toBe('Recommended Oxygen PercentageEAN 3535.0% O₂');
    // The unit flip keeps the rounded value, both ways.
    await best.getByRole('button', { name: 'm', exact: true }).click();
    expect(await best.getByLabel('Depth').inputValue()).toBe('98.4');
    await best.getByRole('button', { name: 'ft', exact: true }).click();
    expect(await best.getByLabel('Depth').inputValue()).toBe('30.0');
    await best.getByLabel('Depth').fill('0');
    expect(await bestMixText(page)).toContain('EAN 100100.0% O₂');

    const ead = card(page, 'EAD');
    await ead.getByLabel('Depth').fill('30');
    await ead.getByLabel('Oxygen Percentage (%)').fill('32');
    expect(await figures(ead)).toEqual(['24.4', '80.2']);
    // Below nitrox the field names its range; the last figures stay, marked out of date.
    await ead.getByLabel('Oxygen Percentage (%)').fill('20');
    expect(await ead.getByLabel('Oxygen Percentage (%)').getAttribute('aria-invalid')).toBe('true');
    await ead.getByText('Enter a number from 21', { exact: false }).waitFor();
    expect(await figures(ead)).toEqual(['24.4', '80.2']);
    await ead.getByLabel('Oxygen Percentage (%)').fill('32');

    const end = card(page, 'END');
    await end.getByLabel('Depth').fill('60');
    await end.getByLabel('Oxygen Percentage (%)').fill('21');
    expect(await figures(end)).toEqual(['60.0', '196.9']);
    await end.getByRole('switch', { name: 'Trimix (with Helium)' }).click();
    await end.getByLabel('He %').fill('35');
    expect(await figures(end)).toEqual(['35.5', '116.5']);
    await end.getByRole('switch', { name: 'Consider O₂ as narcotic' }).click();
    expect(await figures(end)).toEqual(['29.0', '95.1']);

    // The environment changes every result at once.
    await card(page, 'Dive Parameters').getByRole('button', { name: 'Fresh Water' }).click();
    await card(page, 'Dive Parameters').getByLabel('Altitude').fill('1000');
    expect(await figures(mod)).toEqual(['35.8', '117.3']);
    expect(await figures(ead)).toEqual(['24.6', '80.6']);
    expect(await figures(end)).toEqual(['29.4', '96.4']);
    expect(errors).toEqual([]);
    await context.close();
  });

  it('names the richest nitrox that stays within the limit: 100 ft at 1.4 is EAN 34', async () => {
    const diver = await diverWith(service, { measurement_system: 'imperial' });
    const { context, page } = await openSignedIn(browser, service, diver, '/mod-calculator');
    const best = card(page, 'Best Mix');
    await best.getByRole('button', { name: 'ft', exact: true }).waitFor();
    await best.getByLabel('Depth').fill('100');
    expect(await bestMixText(page)).toBe('Recommended Oxygen PercentageEAN 3434.6% O₂');
    await context.close();
  });

  it('warns about a ppO2 above 1.6 or below 0.21 and still computes', async () => {
    const { context, page } = await openSignedIn(browser, service, await diverWith(service), '/mod-calculator');
    const mod = card(page, 'MOD');
    await mod.getByLabel('Oxygen Percentage (%)').fill('100');
    for (const { ppo2, warning, metres } of [
      { ppo2: '1.6', warning: null, metres: '6.0' },
      { ppo2: '1.61', warning: 'PPO₂ above 1.6 exceeds safe limits for most diving', metres: '6.1' },
      { ppo2: '0.2', warning: 'PPO₂ below 0.21 is hypoxic and extremely dangerous', metres: '-8.0' },
    ]) {
      await mod.getByLabel('Max PPO₂ (bar)').fill(ppo2);
      expect(await mod.getByLabel('Max PPO₂ (bar)').getAttribute('aria-invalid')).toBe(warning ? 'true' : null);
      const line = mod.getByText(/^PPO₂ (above|below)/);
      expect((await line.count()) ? await line.textContent() : null, ppo2).toBe(warning);
      expect((await figures(mod))[0]).toBe(metres);
    }
    await context.close();
  });

  it("the diver's ppO2 arriving after typing replaces the fields and the results follow", async () => {
    const diver = await diverWith(service, { active_ppo2: 1.3 });
    let release = () => {};
    const held = new Promise<void>((done) => (release = done));
    const { context, page } = await openSignedIn(browser, service, diver, '/mod-calculator', {
      beforeGoto: (ctx) =>
        ctx.route('**/api/auth/profile/diver', async (route) => {
          await held;
          await route.continue();
        }),
    });
    const mod = card(page, 'MOD');
    await mod.getByLabel('Oxygen Percentage (%)').fill('32');
    await mod.getByLabel('Max PPO₂ (bar)').fill('1.6');
    expect(await figures(mod)).toEqual(['40.0', '131.2']);
    release();
    await expect.poll(() => mod.getByLabel('Max PPO₂ (bar)').inputValue()).toBe('1.3');
    expect(await figures(mod)).toEqual(['30.6', '100.5']);
    expect(await card(page, 'Best Mix').getByLabel('Max PPO₂ (bar)').inputValue()).toBe('1.3');
    await context.close();
  });
});
