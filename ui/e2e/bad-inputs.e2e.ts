// Bad entries in headless Chromium against the built interface and the real
// service: every field answers a value it cannot use with its range, marked
// invalid for assistive technology, and the last good result stays on screen
// marked out of date until the entry is good again.
import { describe, expect, it, vi } from 'vitest';
import type { Browser, Locator, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { type Service } from './service-harness';
import { openAsDiver } from './tool-session';

vi.setConfig({ testTimeout: 180_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
withBrowserAndService((up) => ({ browser, service } = up));

/** The field says its range where it was typed, and assistive technology hears that it is invalid. */
async function expectRange(scope: Locator, label: string, typed: string, message: string) {
  const input = scope.getByLabel(label, { exact: true });
  await input.fill(typed);
  expect(await input.getAttribute('aria-invalid'), `${label} "${typed}"`).toBe('true');
  const note = await input.getAttribute('aria-describedby');
  expect(note, `${label} "${typed}" is described by its note`).toBeTruthy();
  expect((await scope.page().locator(`[id="${note}"]`).innerText()).trim()).toBe(message);
}

const summary = (page: Page) => page.getByRole('region', { name: 'Plan Summary' });
const stale = (page: Page) => page.getByRole('status', { name: 'Results out of date' });

describe('the planner', () => {
  it('answers every bad depth and time, and keeps the last plan marked out of date', async () => {
    const { context, page } = await openAsDiver(browser, service, { path: '/dive-planner', profile: { measurement_system: 'metric' } });
    const main = page.getByRole('region', { name: 'Dive Planner' });
    await main.getByLabel('Maximum Depth').fill('30');
    await main.getByLabel('Bottom Time').fill('20');
    await page.getByRole('button', { name: 'Add Bottom Gas' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Add', exact: true }).click();
    await summary(page).waitFor();

    for (const row of [
      { label: 'Maximum Depth', typed: '-10', message: 'Enter a number from 1 m to 150 m', good: '30' },
      { label: 'Maximum Depth', typed: 'abc', message: 'Enter a number from 1 m to 150 m', good: '30' },
      { label: 'Maximum Depth', typed: '0', message: 'Enter a number from 1 m to 150 m', good: '30' },
      { label: 'Maximum Depth', typed: '', message: 'Enter a number from 1 m to 150 m', good: '30' },
      { label: 'Maximum Depth', typed: '1e9', message: 'Enter a number from 1 m to 150 m', good: '30' },
      { label: 'Bottom Time', typed: '100000', message: 'Enter a number from 1 min to 999 min', good: '20' },
      { label: 'Bottom Time', typed: '-10', message: 'Enter a number from 1 min to 999 min', good: '20' },
      { label: 'Bottom Time', typed: '', message: 'Enter a number from 1 min to 999 min', good: '20' },
      { label: 'Altitude', typed: '99999', message: 'Enter a number from 0 m to 4000 m', good: '0' },
    ]) {
      await expectRange(main, row.label, row.typed, row.message);
      // The plan of the last good entries stays, marked out of date.
      await stale(page).waitFor();
      expect(await summary(page).count()).toBe(1);
      expect(await page.locator('[data-stale]').count()).toBe(1);
      await main.getByLabel(row.label, { exact: true }).fill(row.good);
      await stale(page).waitFor({ state: 'detached' });
      expect(await main.getByLabel(row.label, { exact: true }).getAttribute('aria-invalid')).toBeNull();
    }
    // Nothing absurd reached the engine.
    expect(await page.getByText('21000000').count()).toBe(0);
    await context.close();
  });

  it('answers a bad level depth and time in the level dialog', async () => {
    const { context, page } = await openAsDiver(browser, service, { path: '/dive-planner', profile: { measurement_system: 'metric' } });
    await page.getByRole('button', { name: 'Multi-Level Dive' }).click();
    await page.getByRole('region', { name: 'Depth Levels' }).getByRole('button', { name: 'Add Level' }).click();
    const dialog = page.getByRole('dialog');
    for (const [label, typed, message] of [
      ['Depth (m)', '-10', 'Enter a number from 1 to 150'],
      ['Depth (m)', 'abc', 'Enter a number from 1 to 150'],
      ['Depth (m)', '1e9', 'Enter a number from 1 to 150'],
      ['Duration (min)', '100000', 'Enter a number from 1 to 999'],
      ['Duration (min)', '0', 'Enter a number from 1 to 999'],
    ]) {
      await expectRange(dialog, label!, typed!, message!);
    }
    await context.close();
  });
});

describe('the calculators', () => {
  it('rock bottom: 99999 m is refused at the field and the last reserve is kept, marked out of date', async () => {
    const { context, page } = await openAsDiver(browser, service, { path: '/rock-bottom', profile: { measurement_system: 'metric', sac_rate: 20 } });
    const card = page.getByRole('region', { name: 'Rock Bottom', exact: true });
    for (const [label, value] of Object.entries({ 'Maximum Depth': '30', 'Tank Volume': '12', 'Ascent Rate': '9', 'Stop depth': '5', Duration: '3' })) {
      await card.getByLabel(label, { exact: true }).fill(value);
    }
    const reserve = page.getByRole('region', { name: 'Minimum Gas Reserve' });
    expect(await reserve.innerText()).toContain('1284');
    for (const [label, typed, message] of [
      ['Maximum Depth', '99999', 'Enter a number from 1 m to 200 m'],
      ['Maximum Depth', '-5', 'Enter a number from 1 m to 200 m'],
      ['Maximum Depth', 'abc', 'Enter a number from 1 m to 200 m'],
      ['Tank Volume', '99999', 'Enter a number from 1 L to 50 L'],
      ['Your SAC Rate', '-5', 'Enter a number from 5 L/min to 60 L/min'],
      ['Ascent Rate', '99999', 'Enter a number from 1 m/min to 30 m/min'],
    ]) {
      const before = await card.getByLabel(label!, { exact: true }).inputValue();
      await expectRange(card, label!, typed!, message!);
      expect(await reserve.getAttribute('data-stale')).toBe('true');
      expect(await reserve.innerText()).toContain('1284');
      expect(await reserve.innerText()).toContain('Out of date');
      await card.getByLabel(label!, { exact: true }).fill(before);
      expect(await reserve.getAttribute('data-stale')).toBeNull();
    }
    await context.close();
  });

  it('SAC, MOD/EAD/END, conversions, blending and the GF explorer name their ranges', async () => {
    const { context, page } = await openAsDiver(browser, service, { path: '/sac-calculator', profile: { measurement_system: 'metric' } });
    const sac = page.getByRole('region', { name: 'SAC / RMV', exact: true });
    for (const [label, typed, message] of [
      ['Tank Volume', '-5', 'Enter a number from 1 L to 50 L'],
      ['Start Pressure', '99999', 'Enter a number from 0 bar to 350 bar'],
      ['Average Depth', 'abc', 'Enter a number from 0 m to 200 m'],
      ['Dive Time', '100000', 'Enter a number from 1 min to 999 min'],
    ]) {
      await expectRange(sac, label!, typed!, message!);
    }

    const go = async (path: string) => {
      await page.evaluate((to) => {
        window.history.pushState({}, '', to);
        window.dispatchEvent(new PopStateEvent('popstate'));
      }, path);
    };
    await go('/mod-calculator');
    const mod = page.getByRole('region', { name: 'MOD', exact: true });
    await mod.waitFor();
    await expectRange(mod, 'Oxygen Percentage (%)', '-5', 'Enter a number from 5 % to 100 %');
    await expectRange(mod, 'Oxygen Percentage (%)', '99999', 'Enter a number from 5 % to 100 %');
    await expectRange(mod, 'Max PPO₂ (bar)', 'abc', 'Enter a number from 0.1 bar to 3 bar');
    await expectRange(page.getByRole('region', { name: 'EAD', exact: true }), 'Depth', '99999', 'Enter a number from 0 m to 200 m');
    await expectRange(page.getByRole('region', { name: 'END', exact: true }), 'Depth', '-5', 'Enter a number from 0 m to 200 m');

    await go('/conversions');
    const depth = page.getByRole('region', { name: 'Depth' });
    await depth.waitFor();
    await expectRange(depth, 'Meters (m)', '99999', 'Enter a number from 0 m to 1000 m');
    expect(await depth.getByLabel('Feet (ft)', { exact: true }).inputValue()).toBe('');
    await expectRange(page.getByRole('region', { name: 'Weight' }), 'Kilograms (kg)', '-5', 'Enter a number from 0 kg to 1000 kg');

    await go('/blending');
    const nitrox = page.getByRole('region', { name: 'Nitrox Blending', exact: true });
    await nitrox.waitFor();
    await expectRange(nitrox, 'Target Pressure', '99999', 'Enter a number from 0 bar to 350 bar');
    await expectRange(nitrox, 'Current Pressure', '-5', 'Enter a number from 0 bar to 350 bar');

    await go('/gradient-factors');
    const explorer = page.getByRole('region', { name: 'Gradient Factors', exact: true });
    await explorer.waitFor();
    await expectRange(explorer, 'Depth', '99999', 'Enter a number from 1 m to 200 m');
    await expectRange(explorer, 'O₂ %', 'abc', 'Enter a number from 21 % to 100 %');
    await context.close();
  });
});

describe('the successive-dives view', () => {
  const dive = (page: Page, n: number) => page.getByRole('region', { name: `Dive ${n}`, exact: true });
  const interval = (page: Page) => page.getByRole('region', { name: 'Surface Interval Dive 1 → Dive 2' });
  const analysis = (page: Page) => page.getByRole('region', { name: 'Analysis', exact: true });

  it('answers every bad depth, time, interval and O₂, and keeps the last analysis marked out of date', async () => {
    const { context, page } = await openAsDiver(browser, service, { path: '/successive-dives', profile: { measurement_system: 'metric' } });
    await dive(page, 1).getByLabel('Depth', { exact: true }).fill('18');
    await dive(page, 1).getByLabel('Time', { exact: true }).fill('25');
    await dive(page, 2).getByLabel('Depth', { exact: true }).fill('18');
    await dive(page, 2).getByLabel('Time', { exact: true }).fill('25');
    await interval(page).getByLabel('Hours', { exact: true }).fill('1');
    expect(await analysis(page).innerText()).toContain('Sequence Feasible');

    for (const row of [
      { scope: dive(page, 1), label: 'Depth', typed: '-10', message: 'Enter a number from 1 m to 200 m', good: '18' },
      { scope: dive(page, 1), label: 'Depth', typed: 'abc', message: 'Enter a number from 1 m to 200 m', good: '18' },
      { scope: dive(page, 1), label: 'Depth', typed: '0', message: 'Enter a number from 1 m to 200 m', good: '18' },
      { scope: dive(page, 1), label: 'Depth', typed: '', message: 'Enter a number from 1 m to 200 m', good: '18' },
      { scope: dive(page, 1), label: 'Depth', typed: '1e9', message: 'Enter a number from 1 m to 200 m', good: '18' },
      { scope: dive(page, 1), label: 'Time', typed: '100000', message: 'Enter a number from 1 min to 999 min', good: '25' },
      { scope: dive(page, 1), label: 'Time', typed: '0', message: 'Enter a number from 1 min to 999 min', good: '25' },
      { scope: dive(page, 1), label: 'Time', typed: '', message: 'Enter a number from 1 min to 999 min', good: '25' },
      { scope: dive(page, 2), label: 'Depth', typed: '-10', message: 'Enter a number from 1 m to 200 m', good: '18' },
      { scope: dive(page, 2), label: 'Time', typed: 'abc', message: 'Enter a number from 1 min to 999 min', good: '25' },
      { scope: dive(page, 2), label: 'O₂ %', typed: '5', message: 'Enter a number from 21 % to 100 %', good: '21' },
      { scope: interval(page), label: 'Hours', typed: '99', message: 'Enter a number from 0 to 24', good: '1' },
      { scope: interval(page), label: 'Minutes', typed: '-10', message: 'Enter a number from 0 to 59', good: '' },
    ]) {
      await expectRange(row.scope, row.label, row.typed, row.message);
      // The analysis of the last good entries stays, marked out of date.
      expect(await analysis(page).getAttribute('data-stale'), `${row.label} "${row.typed}"`).toBe('true');
      expect(await analysis(page).innerText()).toContain('Sequence Feasible');
      expect(await analysis(page).innerText()).toContain('Out of date');
      await row.scope.getByLabel(row.label, { exact: true }).fill(row.good);
      expect(await analysis(page).getAttribute('data-stale')).toBeNull();
    }
    // Nothing absurd reached the engine.
    expect(await page.getByText('1000000000').count()).toBe(0);

    // Leaving a field that was held to its range says what it became.
    for (const [scope, label, typed, left, kept] of [
      [dive(page, 2), 'O₂ %', '5', 'Set to 21 %, the smallest allowed', '21'],
      [dive(page, 2), 'O₂ %', '', 'Set to 21 %, the smallest allowed', '21'],
      [dive(page, 2), 'O₂ %', '120', 'Set to 100 %, the largest allowed', '100'],
      [interval(page), 'Hours', '30', 'Set to 24, the largest allowed', '24'],
      [interval(page), 'Minutes', '12.5', 'Rounded to 12', '12'],
    ] as const) {
      const input = scope.getByLabel(label, { exact: true });
      await input.fill(typed);
      await input.blur();
      const note = await input.getAttribute('aria-describedby');
      expect(await page.locator(`[id="${note}"][role="status"]`).innerText()).toBe(left);
      expect(await input.inputValue()).toBe(kept);
      expect(await input.getAttribute('aria-invalid')).toBeNull();
    }
    await context.close();
  });
});

describe('the level dialog', () => {
  it.each([
    { label: 'Depth (m)', typed: '-10', message: 'Enter a number from 1 to 150' },
    { label: 'Depth (m)', typed: '1e9', message: 'Enter a number from 1 to 150' },
    { label: 'Duration (min)', typed: '100000', message: 'Enter a number from 1 to 999' },
    { label: 'Duration (min)', typed: '', message: 'Enter a number from 1 to 999' },
  ])('refuses to save $label "$typed": the dialog stays open with the text and its range', async ({ label, typed, message }) => {
    const { context, page } = await openAsDiver(browser, service, { path: '/dive-planner', profile: { measurement_system: 'metric' } });
    await page.getByRole('button', { name: 'Multi-Level Dive' }).click();
    const levels = page.getByRole('region', { name: 'Depth Levels' });
    await levels.getByRole('button', { name: 'Add Level' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('Depth (m)', { exact: true }).fill('30');
    await dialog.getByLabel('Duration (min)', { exact: true }).fill('20');
    await expectRange(dialog, label, typed, message);
    await dialog.getByRole('button', { name: 'Add', exact: true }).click();
    // Still open, the typed text kept and its range named; nothing was added.
    expect(await dialog.isVisible()).toBe(true);
    const input = dialog.getByLabel(label, { exact: true });
    expect(await input.inputValue()).toBe(typed);
    expect(await input.getAttribute('aria-invalid')).toBe('true');
    expect(await dialog.getByText(message, { exact: true }).count()).toBe(1);
    expect(await levels.getByRole('listitem').count()).toBe(0);
    // Corrected, it saves.
    await input.fill(label.startsWith('Depth') ? '30' : '20');
    await dialog.getByRole('button', { name: 'Add', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(await levels.getByRole('listitem').count()).toBe(1);
    expect(await levels.innerText()).toContain('30 m');
    await context.close();
  });
});
