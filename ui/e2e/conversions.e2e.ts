// The conversion view in headless Chromium against the real service: the
// worked examples both ways, and the imperial order of the fields.
import { describe, expect, it, vi } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { type Service } from './service-harness';
import { diverWith, openSignedIn } from './tools-harness';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
withBrowserAndService((up) => ({ browser, service } = up));

const card = (page: Page, title: string) => page.getByRole('region', { name: title });

describe('conversions', () => {
  it('converts each way from what was typed, and from the rounded partner back', async () => {
    const { context, page, errors } = await openSignedIn(browser, service, await diverWith(service), '/conversions');
    const rows = [
      { card: 'Depth', from: 'Meters (m)', to: 'Feet (ft)', typed: '10', shown: '32.81' },
      { card: 'Depth', from: 'Feet (ft)', to: 'Meters (m)', typed: '32.81', shown: '10.00' },
      { card: 'Temperature', from: 'Celsius (°C)', to: 'Fahrenheit (°F)', typed: '0', shown: '32.00' },
      { card: 'Temperature', from: 'Fahrenheit (°F)', to: 'Celsius (°C)', typed: '-40', shown: '-40.00' },
      { card: 'Pressure', from: 'Bars (bar)', to: 'PSI (psi)', typed: '200', shown: '2900.76' },
      { card: 'Volume', from: 'Liters (L)', to: 'Cubic Feet (cu ft)', typed: '12', shown: '0.4238' },
      { card: 'Volume', from: 'Cubic Feet (cu ft)', to: 'Liters (L)', typed: '0.4238', shown: '12.00' },
      { card: 'Weight', from: 'Kilograms (kg)', to: 'Pounds (lb)', typed: '10', shown: '22.05' },
      { card: 'Speed', from: 'Meters/min (m/min)', to: 'Feet/min (ft/min)', typed: '18', shown: '59.06' },
    ];
    for (const row of rows) {
      const region = card(page, row.card);
      await region.getByLabel(row.from, { exact: true }).fill('');
      await region.getByLabel(row.from, { exact: true }).fill(row.typed);
      expect(await region.getByLabel(row.to, { exact: true }).inputValue(), `${row.typed} ${row.from}`).toBe(row.shown);
    }
    // A partial entry leaves the partner; emptying a field empties it.
    const depth = card(page, 'Depth');
    await depth.getByLabel('Meters (m)').fill('-');
    expect(await depth.getByLabel('Feet (ft)').inputValue()).toBe('32.81');
    await depth.getByLabel('Meters (m)').fill('');
    expect(await depth.getByLabel('Feet (ft)').inputValue()).toBe('');
    expect(errors).toEqual([]);
    await context.close();
  });

  it('with an imperial profile every card shows its imperial field first', async () => {
    const diver = await diverWith(service, { measurement_system: 'imperial' });
    const { context, page } = await openSignedIn(browser, service, diver, '/conversions');
    const firsts = { Depth: 'Feet (ft)', Temperature: 'Fahrenheit (°F)', Pressure: 'PSI (psi)', Volume: 'Cubic Feet (cu ft)', Weight: 'Pounds (lb)', Speed: 'Feet/min (ft/min)' };
    await card(page, 'Depth').getByLabel('Feet (ft)').waitFor();
    for (const [title, label] of Object.entries(firsts)) {
      await expect.poll(() => card(page, title).getByRole('textbox').first().getAttribute('id')).toBe(
        await card(page, title).getByLabel(label, { exact: true }).getAttribute('id'),
      );
    }
    await context.close();
  });
});
