// The SAC / RMV view in Chromium against the real service: the worked
// examples typed in metric and imperial, and the unit buttons.
import { describe, expect, it, vi } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { type Service } from './service-harness';
import { openAsDiver, regionText } from './tool-session';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
withBrowserAndService((up) => ({ browser, service } = up));

const card = (page: Page) => page.getByRole('region', { name: 'SAC / RMV', exact: true });

async function fill(page: Page, values: Record<string, string>) {
  for (const [label, value] of Object.entries(values)) await card(page).getByLabel(label, { exact: true }).fill(value);
}

describe('SAC / RMV', () => {
  it('metric: the worked examples, their bands, the environment and the pressure unit', async () => {
    const { context, page } = await openAsDiver(browser, service, { profile: { measurement_system: 'metric' }, path: '/sac-calculator' });
    await card(page).waitFor();
    await fill(page, { 'Tank Volume': '12', 'Start Pressure': '200', 'End Pressure': '50', 'Average Depth': '15', 'Dive Time': '45' });
    expect(await regionText(page, 'Your SAC Rate')).toContain('16.0 L/min 0.57 cu ft/min Interpretation: Good - Average recreational diver');

    await page.getByRole('button', { name: 'Fresh Water' }).click();
    await page.getByLabel('Altitude').fill('1000');
    expect(await regionText(page, 'Your SAC Rate')).toContain('17.0 L/min');
    expect(await regionText(page, 'Your SAC Rate')).toContain('Average - Room for improvement');
    await page.getByRole('button', { name: 'Salt Water' }).click();
    await page.getByLabel('Altitude').fill('0');

    await card(page).getByRole('button', { name: 'bar' }).first().click();
    expect(await card(page).getByLabel('Start Pressure', { exact: true }).inputValue()).toBe('2901');
    expect(await card(page).getByLabel('End Pressure', { exact: true }).inputValue()).toBe('725');
    expect(await regionText(page, 'Your SAC Rate')).toContain('16.0 L/min');

    await fill(page, { 'End Pressure': '2901' });
    expect(await page.getByRole('region', { name: 'Your SAC Rate' }).count()).toBe(0);
    await context.close();
  });

  it('imperial: psi, feet and a water volume in cubic feet', async () => {
    const { context, page } = await openAsDiver(browser, service, { profile: { measurement_system: 'imperial' }, path: '/sac-calculator' });
    await card(page).getByRole('button', { name: 'psi' }).first().waitFor();
    expect(await card(page).getByRole('button', { name: 'cuft' }).count()).toBe(1);
    expect(await card(page).getByText('not the rated capacity', { exact: false }).count()).toBe(1);
    await fill(page, { 'Tank Volume': '0.4', 'Start Pressure': '2901', 'End Pressure': '725', 'Average Depth': '49.2', 'Dive Time': '45' });
    expect(await regionText(page, 'Your SAC Rate')).toContain('15.1 L/min 0.53 cu ft/min');

    await card(page).getByRole('button', { name: 'cuft' }).click();
    expect(await card(page).getByLabel('Tank Volume', { exact: true }).inputValue()).toBe('11.3');
    await fill(page, { 'Tank Volume': '12' });
    await card(page).getByRole('button', { name: 'L', exact: true }).click();
    expect(await card(page).getByLabel('Tank Volume', { exact: true }).inputValue()).toBe('0.4');
    await context.close();
  });
});
