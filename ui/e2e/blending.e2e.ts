// Nitrox and trimix blending in headless Chromium against the real service:
// the worked examples in bar and psi, the shared pressure unit, the errors.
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
const group = (region: Locator, name: string) => region.getByRole('group', { name, exact: true });

/** Each step's amount and reached pressure as shown, then the footer. */
async function steps(region: Locator): Promise<string[]> {
  const panel = region.getByRole('group', { name: 'Blending Steps' });
  const items = await panel.getByRole('listitem').all();
  const shown = [];
  for (const item of items) {
    const numbers = (await item.innerText()).split('\n').filter((line) => /^\+?-?\d/.test(line) && !/^\d$/.test(line));
    shown.push(numbers.join(' '));
  }
  return [...shown, (await panel.locator('p').last().innerText()).replace(/\s+/g, ' ')];
}

async function nitrox(region: Locator, current: [string, string], target: [string, string]) {
  await group(region, 'Current Tank').getByLabel('Current Pressure').fill(current[0]);
  await group(region, 'Current Tank').getByLabel('Current O₂').fill(current[1]);
  await group(region, 'Target').getByLabel('Target Pressure').fill(target[0]);
  await group(region, 'Target').getByLabel('Target O₂').fill(target[1]);
}

async function trimix(region: Locator, current: string[], target: string[]) {
  for (const [name, values] of [['Current Tank', current], ['Target', target]] as const) {
    const fields = group(region, name);
    await fields.getByLabel('Pressure').fill(values[0]);
    await fields.getByLabel('O₂', { exact: true }).fill(values[1]);
    await fields.getByLabel('He', { exact: true }).fill(values[2]);
  }
}

describe('gas blending', () => {
  it('nitrox: the worked examples in bar, then in psi through the shared unit', async () => {
    const { context, page, errors } = await openSignedIn(browser, service, await diverWith(service), '/blending');
    const region = card(page, 'Nitrox Blending');
    await nitrox(region, ['50', '21'], ['200', '32']);
    expect(await steps(region)).toEqual(['+27.8 77.8', '+122.2 200', 'Final mix: 200 bar @ 32% O₂']);
    await nitrox(region, ['50', '32'], ['200', '32']);
    expect(await steps(region)).toEqual(['+20.9 70.9', '+129.1 200', 'Final mix: 200 bar @ 32% O₂']);
    await nitrox(region, ['0', '21'], ['200', '100']);
    expect(await steps(region)).toEqual(['+200 200', '+0 200', 'Final mix: 200 bar @ 100% O₂']);

    // Switching the unit converts the typed pressures of both cards.
    await nitrox(region, ['50', '21'], ['200', '32']);
    const tx = card(page, 'Trimix Blending');
    await group(tx, 'Target').getByLabel('Pressure').fill('200');
    await group(region, 'Target').getByRole('button', { name: 'bar', exact: true }).click();
    expect(await group(region, 'Current Tank').getByLabel('Current Pressure').inputValue()).toBe('725');
    expect(await group(region, 'Target').getByLabel('Target Pressure').inputValue()).toBe('2901');
    expect(await group(tx, 'Target').getByLabel('Pressure').inputValue()).toBe('2901');
    expect(await group(tx, 'Target').getByRole('button', { name: 'psi', exact: true }).count()).toBe(1);
    await nitrox(region, ['0', '21'], ['3000', '32']);
    expect(await steps(region)).toEqual(['+417.7 417.7', '+2581.7 3000', 'Final mix: 3000 psi @ 32% O₂']);
    // And back.
    await group(tx, 'Current Tank').getByRole('button', { name: 'psi', exact: true }).click();
    expect(await group(region, 'Target').getByLabel('Target Pressure').inputValue()).toBe('207');
    expect(await group(tx, 'Target').getByLabel('Pressure').inputValue()).toBe('200');
    expect(errors).toEqual([]);
    await context.close();
  });

  it('nitrox: impossible blends and numbers it cannot use as shown are refused', async () => {
    const { context, page } = await openSignedIn(browser, service, await diverWith(service), '/blending');
    const region = card(page, 'Nitrox Blending');
    for (const { current, target, message } of [
      { current: ['200', '21'], target: ['200', '32'], message: 'Target pressure must be higher than current pressure' },
      { current: ['100', '50'], target: ['200', '32'], message: 'Cannot achieve target mix - current O₂ is too high' },
      { current: ['50', '21'], target: ['200', '100'], message: 'Target O₂ is too high to top up with air - use pure O₂ only' },
      { current: ['50', '15'], target: ['200', '32'], message: 'Current O₂ must be between 21 and 100%' },
      { current: ['0', '21'], target: ['200', '18'], message: 'Target O₂ must be between 21 and 100%' },
    ] as { current: [string, string]; target: [string, string]; message: string }[]) {
      await nitrox(region, current, target);
      expect((await region.getByRole('alert').innerText()).replace(/\n+/g, '\n')).toBe(`Cannot calculate blend\n${message}`);
      expect(await region.getByRole('group', { name: 'Blending Steps' }).count()).toBe(0);
    }
    // Topping air with air is not refused by rounding noise.
    await nitrox(region, ['190', '21'], ['200', '21']);
    expect(await steps(region)).toEqual(['+0 190', '+10 200', 'Final mix: 200 bar @ 21% O₂']);
    await context.close();
  });

  it('trimix: the worked examples, nitrogen, errors, and psi for an imperial diver', async () => {
    const { context, page } = await openSignedIn(browser, service, await diverWith(service), '/blending');
    const region = card(page, 'Trimix Blending');
    const rows = [
      { current: ['0', '0', '0'], target: ['200', '21', '35'], shown: ['+18.6 18.6', '+70 88.6', '+111.4 200'] },
      { current: ['50', '21', '35'], target: ['200', '21', '35'], shown: ['+14 64', '+52.5 116.5', '+83.5 200'] },
      { current: ['0', '0', '0'], target: ['200', '18', '45'], shown: ['+16.3 16.3', '+90 106.3', '+93.7 200'] },
      { current: ['100', '21', '35'], target: ['200', '18', '45'], shown: ['+7 107', '+55 162', '+38 200'] },
      { current: ['0', '0', '0'], target: ['200', '10', '70'], shown: ['+9.4 9.4', '+140 149.4', '+50.6 200'] },
      { current: ['0', '0', '0'], target: ['200', '50', '50'], shown: ['+100 100', '+100 200', '+0 200'] },
      { current: ['0', '0', '0'], target: ['200', '44', '56'], shown: ['+88 88', '+112 200', '+0 200'] },
    ];
    for (const row of rows) {
      await trimix(region, row.current, row.target);
      const shown = await steps(region);
      expect(shown.slice(0, 3), row.target.join('/')).toEqual(row.shown);
      expect(shown[3]).toBe(`Final mix: 200 bar @ ${row.target[1]}/${row.target[2]} (O₂/He)`);
    }
    await trimix(region, ['0', '0', '0'], ['200', '21', '35']);
    expect(await group(region, 'Target').getByLabel('N₂').inputValue()).toBe('44');
    for (const { current, target, message } of [
      { current: ['0', '0', '0'], target: ['200', '50', '51'], message: 'O₂ + He cannot exceed 100%' },
      { current: ['100', '21', '35'], target: ['200', '10', '70'], message: 'Cannot top with air - gas percentages are too high' },
      { current: ['150', '10', '70'], target: ['200', '21', '35'], message: 'Cannot achieve target He - current He is too high' },
      { current: ['100', '18', '45'], target: ['150', '18', '25'], message: 'Cannot achieve target O₂ - current O₂ is too high' },
      { current: ['50', '60', '60'], target: ['200', '21', '35'], message: 'Current O₂ + He cannot exceed 100%' },
    ]) {
      await trimix(region, current, target);
      expect((await region.getByRole('alert').innerText()).replace(/\n+/g, '\n')).toBe(`Cannot calculate blend\n${message}`);
    }
    expect(await group(region, 'Current Tank').getByLabel('N₂').inputValue()).toBe('0');
    await context.close();

    const imperial = await openSignedIn(browser, service, await diverWith(service, { measurement_system: 'imperial' }), '/blending');
    const tx = card(imperial.page, 'Trimix Blending');
    await group(tx, 'Target').getByRole('button', { name: 'psi', exact: true }).waitFor();
    await trimix(tx, ['0', '0', '0'], ['3000', '21', '35']);
    expect(await steps(tx)).toEqual(['+278.5 278.5', '+1050.1 1328.5', '+1670.8 3000', 'Final mix: 3000 psi @ 21/35 (O₂/He)']);
    await imperial.context.close();
  });
});
