// Engine messages and bounded fields in the diver's words, in headless
// Chromium against the built interface and the real service: German and
// French plans with engine messages and successive-dives findings hold no
// English sentence, and the tank dialog says the range of a field, what
// leaving it changed, and refuses a mix it cannot hold.
import { describe, expect, it, vi } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { type Service } from './service-harness';
import { openAsDiver } from './tool-session';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
withBrowserAndService((up) => ({ browser, service } = up));

// Words of the engine's English messages that none of the other languages uses.
const ENGLISH = /\b(Insufficient|Missing|requested|available|exceeds|requires|reserve:|Dive \d)\b/;

const LANGUAGES = [
  {
    locale: 'de-DE',
    depth: 'Maximale Tiefe',
    time: 'Grundzeit',
    addBottom: 'Bodengas hinzufügen',
    add: 'Hinzufügen',
    errors: 'Fehler',
    dive: 'Tauchgang',
    diveDepth: 'Tiefe',
    diveTime: 'Zeit',
    warnings: 'Warnungen',
    ndl: 'Tauchgang 1 überschreitet die Nullzeit: 30 min geplant',
    decimal: /\d,\d/,
    summary: 'Planübersicht',
    air: 'Luft',
  },
  {
    locale: 'fr-FR',
    depth: 'Profondeur maximale',
    time: 'Temps au fond',
    addBottom: 'Ajouter le gaz fond',
    add: 'Ajouter',
    errors: 'Erreurs',
    dive: 'Plongée',
    diveDepth: 'Profondeur',
    diveTime: 'Durée',
    warnings: 'Avertissements',
    ndl: 'La plongée 1 dépasse la courbe de sécurité : 30 min prévues',
    decimal: /\d,\d/,
    summary: 'Résumé du plan',
    air: 'Air',
  },
];

async function messagesText(page: Page, title: string): Promise<string> {
  const region = page.getByRole('region', { name: title, exact: true });
  await region.waitFor();
  return (await region.innerText()).replace(/\s+/g, ' ');
}

describe('engine messages in the diver language', () => {
  it.each(LANGUAGES)('a bottom gas unsafe at depth and a day over its NDL in $locale', async (l) => {
    const { context, page } = await openAsDiver(browser, service, { locale: l.locale, path: '/dive-planner', profile: { measurement_system: 'metric' } });
    const planner = page.getByRole('main');
    await planner.getByLabel(l.depth).first().fill('60');
    await planner.getByLabel(l.time).first().fill('30');
    await page.getByRole('button', { name: l.addBottom }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: l.add, exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    const errors = await messagesText(page, l.errors);
    expect(errors).not.toMatch(ENGLISH);
    expect(errors).toMatch(l.decimal);

    await page.goto('/successive-dives');
    const dive = (n: number) => page.getByRole('region', { name: `${l.dive} ${n}`, exact: true });
    await dive(1).getByLabel(l.diveDepth, { exact: true }).fill('30');
    await dive(1).getByLabel(l.diveTime, { exact: true }).fill('30');
    const warnings = page.getByRole('list', { name: l.warnings });
    await warnings.waitFor();
    const lines = (await warnings.innerText()).replace(/\s+/g, ' ');
    expect(lines).toContain(l.ndl);
    expect(lines).not.toMatch(ENGLISH);
    // The whole successive-dives view: no English sentence, the gas named in the language.
    const day = (await page.getByRole('main').innerText()).replace(/\s+/g, ' ');
    expect(day).not.toMatch(ENGLISH);
    expect(day).not.toMatch(/No-Deco|Sequence|Analysis/);
    expect(day).toContain(l.air);
    await context.close();
  });

  it.each(LANGUAGES)('a planned dive shows its figures with the decimal sign of $locale', async (l) => {
    const { context, page } = await openAsDiver(browser, service, { locale: l.locale, path: '/dive-planner', profile: { measurement_system: 'metric' } });
    const planner = page.getByRole('main');
    await planner.getByLabel(l.depth).first().fill('30');
    await planner.getByLabel(l.time).first().fill('25');
    await page.getByRole('button', { name: l.addBottom }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: l.add, exact: true }).click();
    await dialog.waitFor({ state: 'detached' });
    const summary = await messagesText(page, l.summary);
    // ppO2 0,84 bar on air at 30 m, never "0.84".
    expect(summary).toContain('0,84');
    expect(summary).not.toMatch(/\d\.\d\d/);
    const results = (await planner.innerText()).replace(/\s+/g, ' ');
    expect(results).not.toMatch(/\b\d+\.\d+ (bar|min|g\/L|L\/min)\b/);
    await context.close();
  });
});

describe('the tank dialog answers every entry', () => {
  it.each([
    { field: 'Volume', typed: '99', range: 'Enter a number from 1 L to 30 L', left: 'Set to 30 L, the largest allowed', kept: '30' },
    { field: 'Volume', typed: '0', range: 'Enter a number from 1 L to 30 L', left: 'Set to 1 L, the smallest allowed', kept: '1' },
    { field: 'Volume', typed: 'abc', range: 'Enter a number from 1 L to 30 L', left: 'Set to 1 L, the smallest allowed', kept: '1' },
    { field: 'O₂ %', typed: '-5', range: 'Enter a number from 10 to 100', left: 'Set to 10, the smallest allowed', kept: '10' },
  ])('$field "$typed"', async ({ field, typed, range, left, kept }) => {
    const { context, page } = await openAsDiver(browser, service, { path: '/dive-planner', profile: { measurement_system: 'metric' } });
    await page.getByRole('button', { name: 'Add Bottom Gas' }).click();
    const dialog = page.getByRole('dialog');
    const input = dialog.getByLabel(field, { exact: true });
    await input.fill(typed);
    expect(await input.getAttribute('aria-invalid')).toBe('true');
    expect(await dialog.getByText(range).count()).toBe(1);
    await input.blur();
    expect(await dialog.getByText(left, { exact: true }).count()).toBe(1);
    expect(await input.inputValue()).toBe(kept);
    expect(await input.getAttribute('aria-invalid')).toBeNull();
    await context.close();
  });

  it('refuses O₂ 60 % with He 50 % instead of making another mix', async () => {
    const { context, page } = await openAsDiver(browser, service, { path: '/dive-planner', profile: { measurement_system: 'metric' } });
    await page.getByRole('button', { name: 'Add Bottom Gas' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('switch', { name: 'Trimix' }).click();
    await dialog.getByLabel('O₂ %', { exact: true }).fill('60');
    await dialog.getByLabel('He %', { exact: true }).fill('50');
    await dialog.getByLabel('O₂ %', { exact: true }).focus();
    expect(await dialog.getByRole('alert').innerText()).toBe('O₂ and helium together must not exceed 90 %');
    expect(await dialog.getByLabel('He %', { exact: true }).inputValue()).toBe('50');
    expect(await dialog.getByRole('button', { name: 'Add', exact: true }).isDisabled()).toBe(true);
    // The mix line changes when a percentage is left, never at a keystroke ("Tx 60/3" on the way to 30).
    await dialog.getByLabel('He %', { exact: true }).fill('3');
    expect(await dialog.getByRole('alert').count()).toBe(1);
    await dialog.getByLabel('He %', { exact: true }).fill('30');
    await dialog.getByLabel('He %', { exact: true }).press('Enter');
    await expect.poll(() => dialog.getByRole('alert').count()).toBe(0);
    expect(await dialog.getByText('Tx 60/30').count()).toBe(1);
    await context.close();
  });
});
