// The diver profile against the real service: edits are kept on the service,
// come back after a reload, and the measurement system reaches the whole app.
import { describe, expect, it, vi } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { api, type Service } from './service-harness';
import { newAccount, openSignedIn } from './signed-in';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
withBrowserAndService((up) => ({ browser, service } = up));

const field = (page: Page, label: string) => page.getByLabel(label, { exact: true });
const region = (page: Page, name: string) => page.getByRole('region', { name });

describe('diver profile', () => {
  it('keeps gradient factors and the measurement system across a reload, and guards unsaved edits', async () => {
    const diver = await newAccount(service, 'profile');
    const { context, page } = await openSignedIn(browser, service, diver, '/diver-profile');
    await region(page, 'Gradient Factors').waitFor();
    expect(await field(page, 'GF Low (%)').inputValue()).toBe('30');

    await field(page, 'GF Low (%)').fill('35');
    await field(page, 'GF High (%)').fill('80');
    // Out of range while typing changes nothing; leaving writes the planner's maximum.
    await field(page, 'SAC Rate (L/min)').fill('150');
    await field(page, 'SAC Rate (L/min)').blur();
    expect(await field(page, 'SAC Rate (L/min)').inputValue()).toBe('40');
    await field(page, 'Active PPO₂ (bar)').fill('1,2');
    await field(page, 'Active PPO₂ (bar)').blur();
    expect(await field(page, 'Active PPO₂ (bar)').inputValue()).toBe('1.2');

    // Gas-switch strategies exclude each other.
    const onMod = page.getByRole('switch', { name: 'Switch deco gas on MOD' });
    const atFirst = page.getByRole('switch', { name: 'Switch deco gas at first stop' });
    await atFirst.click();
    expect([await onMod.getAttribute('aria-checked'), await atFirst.getAttribute('aria-checked')]).toEqual(['false', 'true']);

    // In imperial, speeds and depths are shown and typed in feet; the metric
    // values behind them move only where the diver typed a new figure.
    await page.getByRole('radio', { name: /Imperial/ }).click();
    expect(await field(page, 'Descent Speed (ft/min)').inputValue()).toBe('59'); // 18 m/min
    expect(await field(page, 'Last Stop Depth (ft)').inputValue()).toBe('10'); // 3 m
    await page.getByText('Range 10–20').first().waitFor();
    await field(page, 'Deco Stops Distance (ft)').fill('10'); // what it shows: 3 m stays 3 m
    await field(page, 'Deco Stops Distance (ft)').blur();
    await field(page, 'Last Stop Depth (ft)').fill('20');
    await field(page, 'Last Stop Depth (ft)').blur();
    expect(await field(page, 'Last Stop Depth (ft)').inputValue()).toBe('20');

    // A sidebar link with unsaved edits asks first; staying keeps everything.
    await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('link', { name: 'Dashboard' }).click();
    const dialog = page.getByRole('dialog', { name: 'Unsaved Changes' });
    await dialog.getByRole('button', { name: 'Stay and Save' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(new URL(page.url()).pathname).toBe('/diver-profile');
    expect(await field(page, 'GF Low (%)').inputValue()).toBe('35');

    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByText('Diver profile updated successfully').waitFor();
    const stored = await api<Record<string, unknown>>(service, 'GET', '/auth/profile/diver', { token: diver.token });
    expect(stored.body).toMatchObject({
      measurement_system: 'imperial',
      gf_low: 35,
      gf_high: 80,
      sac_rate: 40,
      active_ppo2: 1.2,
      switch_deco_gas_on_mod: false,
      switch_deco_gas_at_first_stop: true,
      descent_speed: 18,
      ascent_speed: 9,
      deco_stops_distance: 3,
    });
    expect((stored.body as { last_stop_depth: number }).last_stop_depth).toBeCloseTo(20 / 3.28084, 3);

    await page.reload();
    await region(page, 'Gradient Factors').waitFor();
    expect(await field(page, 'GF Low (%)').inputValue()).toBe('35');
    expect(await field(page, 'GF High (%)').inputValue()).toBe('80');
    expect(await page.getByRole('radio', { name: /Imperial/ }).getAttribute('aria-checked')).toBe('true');
    expect(await field(page, 'Last Stop Depth (ft)').inputValue()).toBe('20');
    expect(await field(page, 'Ascent Speed (ft/min)').inputValue()).toBe('30'); // 9 m/min

    // Saved and clean: leaving asks nothing, and the planner now enters pressures in psi.
    await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('link', { name: 'Dive Planner' }).click();
    await page.getByRole('button', { name: 'Add Bottom Gas' }).click();
    const tank = page.getByRole('dialog');
    expect(await tank.getByLabel('Pressure (psi)').inputValue()).toBe('2901');
    await context.close();

    // A fresh start reads the measurement system from the profile again.
    const again = await openSignedIn(browser, service, diver, '/dive-planner');
    await again.page.getByRole('button', { name: 'Add Bottom Gas' }).click();
    await again.page.getByRole('dialog').getByLabel('Pressure (psi)').waitFor();
    await again.context.close();
  });

  it('leaving without saving drops the edits and keeps the app metric', async () => {
    const diver = await newAccount(service, 'leaver');
    const { context, page } = await openSignedIn(browser, service, diver, '/diver-profile');
    await field(page, 'GF High (%)').fill('90');
    await page.getByRole('radio', { name: /Imperial/ }).click();
    await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('link', { name: 'Rock Bottom' }).click();
    await page.getByRole('dialog', { name: 'Unsaved Changes' }).getByRole('button', { name: 'Leave Without Saving' }).click();
    await page.getByRole('heading', { level: 1, name: 'Rock Bottom' }).waitFor();
    expect((await api<{ gf_high: number }>(service, 'GET', '/auth/profile/diver', { token: diver.token })).body.gf_high).toBe(70);
    await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('link', { name: 'Dive Planner' }).click();
    await page.getByRole('button', { name: 'Add Bottom Gas' }).click();
    expect(await page.getByRole('dialog').getByLabel('Pressure (bar)').inputValue()).toBe('200');
    await context.close();
  });
});
