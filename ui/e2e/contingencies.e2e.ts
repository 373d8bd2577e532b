// The planner's contingency plans end to end: each row is the plan a diver
// gets by typing its dive. The built interface against the real service,
// headless Chromium.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from './browser';
import { createAccount, startService, type Service } from './service-harness';
import { seedSession, sessionOf, type StoredSession } from './signed-in';
import { loadTestEngine, savePlan, sharePlan, twinAir } from './plans';
import {
  addBailoutTank,
  addBottomGas,
  addDecoGas,
  addLevel,
  buildEngineInput,
  newDocument,
  setBailout,
  setBottomTimeText,
  setDepthText,
  toggleMultiLevel,
  type PlanDocument,
} from '../src/planner/plan-document';
import { calculateContingencies, type ContingencyResult } from '../src/engine';

vi.setConfig({ testTimeout: 180_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
let diver: StoredSession;

beforeAll(async () => {
  [browser, service] = await Promise.all([launchBrowser(), startService(), loadTestEngine()]).then(([b, s]) => [b, s] as const);
  diver = await sessionOf(service, await createAccount(service, { email: 'contingencies@example.com' }));
});
afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

async function openPlanner(locale = 'en-US') {
  const context = await browser.newContext({ baseURL: service.origin, locale, viewport: { width: 1400, height: 1000 } });
  await seedSession(context, diver, 'every-load');
  context.setDefaultTimeout(60_000);
  const page = await context.newPage();
  await page.goto('/dive-planner');
  await page.locator('#planner-title').waitFor({ timeout: 90_000 });
  return { context, page };
}

// A busy two-core machine builds beside these tests: figures may take seconds to settle.
const SLOW = { timeout: 60_000, interval: 250 };

const main = (page: Page) => page.getByRole('region', { name: 'Dive Planner' });
const panel = (page: Page) => page.getByRole('region', { name: 'Contingencies' });

async function addTank(page: Page, card: string, fields: { o2?: string; volume?: string; count?: number }) {
  await page.getByRole('button', { name: card }).click();
  const dialog = page.getByRole('dialog');
  if (fields.o2) await dialog.getByLabel('O₂ %').fill(fields.o2);
  for (let i = 1; i < (fields.count ?? 1); i++) await dialog.getByRole('button', { name: '+' }).click();
  if (fields.volume) await dialog.getByLabel('Volume').fill(fields.volume);
  await dialog.getByRole('button', { name: 'Add', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

async function typeDive(page: Page, depth: string, time: string) {
  await main(page).getByLabel('Maximum Depth').fill(depth);
  await main(page).getByLabel('Bottom Time').fill(time);
}

/** The run time and decompression the run-time table's totals show, e.g. "57 min|23 min". */
async function typedPlan(page: Page): Promise<string> {
  const table = page.getByRole('region', { name: 'Dive Plan', exact: true });
  const runtime = (await table.getByRole('group', { name: 'Total Runtime' }).textContent()) ?? '';
  const deco = (await table.getByRole('group', { name: 'Deco Time' }).textContent()) ?? '';
  return `${/\d+ min/.exec(runtime)?.[0]}|${/\d+ min/.exec(deco)?.[0]}`;
}

/** A contingency row's run time and decompression, without their differences. */
async function row(page: Page, name: string): Promise<string> {
  const cells = panel(page)
    .getByRole('row')
    .filter({ has: page.getByRole('rowheader', { name, exact: true }) })
    .getByRole('cell');
  const runtime = (await cells.nth(0).textContent()) ?? '';
  const deco = (await cells.nth(1).textContent()) ?? '';
  return `${/\d+ min/.exec(runtime)?.[0]}|${/\d+ min/.exec(deco)?.[0]}`;
}

describe('contingency plans', () => {
  it('40 m / 20 min on air with EAN 50: each row equals the dive typed directly', async () => {
    const { context, page } = await openPlanner();
    await typeDive(page, '40', '20');
    await addTank(page, 'Add Bottom Gas', { count: 2, volume: '15' });
    await addTank(page, 'Add Deco Gas', {});
    await panel(page).waitFor();
    await expect.poll(() => panel(page).getByRole('rowheader').allTextContents(), SLOW).toEqual([
      'As planned',
      '3 m deeper',
      '3 min longer',
      '3 m deeper and 3 min longer',
      'EAN 50 lost',
    ]);
    const rows = {
      plan: await row(page, 'As planned'),
      deeper: await row(page, '3 m deeper'),
      longer: await row(page, '3 min longer'),
      both: await row(page, '3 m deeper and 3 min longer'),
      lost: await row(page, 'EAN 50 lost'),
    };
    expect(await typedPlan(page)).toBe(rows.plan);

    // A row opens to its own run-time table.
    await panel(page).getByRole('button', { name: /^Show run-time table\s*: 3 m deeper$/ }).click();
    await expect
      .poll(() => panel(page).getByRole('region', { name: 'Run-time table: 3 m deeper' }).getByRole('table').isVisible(), SLOW)
      .toBe(true);

    // Types a dive and waits for its new plan (the panel recomputes with it).
    let shown = rows.plan;
    const typed = async (depth: string, time: string) => {
      const before = shown;
      await typeDive(page, depth, time);
      // The same new figures on two looks in a row, in the table and the panel.
      let seen = '';
      await expect
        .poll(async () => {
          const now = await typedPlan(page);
          const settled = now !== before && now === seen && (await row(page, 'As planned')) === now;
          seen = now;
          return settled;
        }, SLOW)
        .toBe(true);
      shown = seen;
      return shown;
    };
    expect(await typed('43', '20')).toBe(rows.deeper);
    expect(await typed('40', '23')).toBe(rows.longer);
    expect(await typed('43', '23')).toBe(rows.both);

    // The 6 m and 5 min choices redo the rows.
    await typed('40', '20');
    await panel(page).getByLabel('Deeper by').selectOption({ label: '6 m' });
    await panel(page).getByLabel('Longer by').selectOption({ label: '5 min' });
    await expect.poll(() => panel(page).getByRole('rowheader').nth(3).textContent(), SLOW).toBe('6 m deeper and 5 min longer');
    const bigger = await row(page, '6 m deeper and 5 min longer');
    expect(await typed('46', '25')).toBe(bigger);

    // Without the EAN 50 stage: the lost-gas row, which says why it cannot be dived.
    await typed('40', '20');
    await page.getByRole('article', { name: /EAN 50/ }).getByRole('button', { name: 'Delete' }).click();
    const confirm = page.getByRole('dialog');
    if (await confirm.isVisible().catch(() => false)) await confirm.getByRole('button', { name: 'Delete' }).click();
    await expect.poll(() => panel(page).getByRole('rowheader').allTextContents(), SLOW).toHaveLength(4);
    expect(await typedPlan(page)).toBe(rows.lost);
    await context.close();
  });

});

// ---- The contingency slate on paper and on the shared page ------------------------------

/**
 * 40 m / 20 min on a twin set of 12 L of air with an EAN 50 stage, 6 m deeper
 * and 5 min longer: without the stage the back gas runs short.
 */
function slatePlan(imperial = false): PlanDocument {
  const words = { backGas: 'Back Gas', stage: 'Stage' };
  let doc = addBottomGas(setBottomTimeText(setDepthText(newDocument(false), '40'), '20'), { ...twinAir, volume: 12 }, words);
  doc = addDecoGas(doc, { type: 'deco', o2: 50, he: 0, volume: 11.1, startPressure: 200, reservePressure: 50, tankCount: 1 }, words);
  doc = { ...doc, contingency: { deeper: 6, longer: 5 } };
  return imperial ? { ...doc, depthUnit: 'feet', diverProfile: { ...doc.diverProfile, useImperial: true } } : doc;
}

const engineAnswer = (doc: PlanDocument): ContingencyResult => calculateContingencies({ input: buildEngineInput(doc), deeper: 6, longer: 5 });

/** The slate's summary rows as [name, depth / time, run time, deco, first stop, status] texts. */
async function slateRows(page: Page, scope: string) {
  return page.locator(`${scope} table[data-slate="summary"] tbody tr`).evaluateAll((rows) =>
    rows.map((row) => [...row.querySelectorAll('th, td')].map((cell) => (cell.textContent ?? '').trim())),
  );
}

/** The slate's stop rows: depth, then "stop / leave" per plan. */
async function slateStops(page: Page, scope: string) {
  return page.locator(`${scope} table[data-slate="stops"] tbody tr`).evaluateAll((rows) =>
    rows.map((row) => [...row.querySelectorAll('th, td')].map((cell) => (cell.textContent ?? '').trim())),
  );
}

describe('the contingency slate', () => {
  it('a saved plan reopens with its amounts; print and PDF carry the slate, each row the engine answer', async () => {
    const doc = slatePlan();
    const id = await savePlan(service, diver.token, doc, 'Slate forty');
    const { context, page } = await openPlanner();
    await page.goto(`/dive-planner?loadPlan=${id}`);
    await panel(page).waitFor();
    // The amounts the plan was saved with come back.
    await expect.poll(() => panel(page).getByLabel('Deeper by').inputValue(), SLOW).toBe('6');
    expect(await panel(page).getByLabel('Longer by').inputValue()).toBe('5');

    const answer = engineAnswer(doc);
    const print = '#dive-plan-print [data-section="contingencies"]';
    await page.locator(`${print} h2`).waitFor({ state: 'attached' });
    expect(await page.locator(`${print} h2`).textContent()).toBe('Contingencies');
    const rows = await slateRows(page, print);
    expect(rows.map((r) => r[0])).toEqual(['As planned', '6 m deeper', '5 min longer', '6 m deeper and 5 min longer', 'EAN 50 lost']);
    expect(rows.map((r) => r[1])).toEqual(['40 m / 20 min', '46 m / 20 min', '40 m / 25 min', '46 m / 25 min', '40 m / 20 min']);
    expect(rows.map((r) => r[2])).toEqual([answer.base, ...answer.variants].map((v) => `${v.totalRuntime} min`));
    expect(rows.map((r) => r[4])).toEqual(
      [answer.base, ...answer.variants].map((v) => (v.decoStops.length > 0 ? `${Math.round(v.decoStops[0].depth)} m` : '–')),
    );
    for (const [index, variant] of answer.variants.entries()) {
      expect(rows[index + 1][5].startsWith(variant.isDiveable ? '✓ Gas enough' : '✗ Not diveable')).toBe(true);
    }
    // Without its stage the back gas runs short: the row says which cylinder and by how much.
    expect(answer.variants[3].isDiveable).toBe(false);
    expect(rows[4][5]).toMatch(/^✗ Not diveable: .*Back Gas/);

    // Stops side by side, deepest first: each plan's stop time and the run time on leaving it.
    const stops = await slateStops(page, print);
    const deepest = Math.max(...answer.variants.map((v) => v.decoStops[0]?.depth ?? 0));
    expect(stops[0][0]).toBe(`${deepest} m`);
    expect(stops.at(-1)?.[0]).toBe('3 m');
    const lastLostStop = answer.variants[3].decoStops.at(-1)!;
    expect(stops.at(-1)?.[5]).toMatch(new RegExp(`^${lastLostStop.duration} / \\d+$`));

    // On paper the section is there, and it is in the PDF as text.
    await page.emulateMedia({ media: 'print' });
    expect(await page.locator(print).isVisible()).toBe(true);
    await page.emulateMedia({ media: 'screen' });
    await page.getByRole('button', { name: 'Share / Export' }).click();
    const dialog = page.getByRole('dialog', { name: 'Share / Export' });
    await dialog.getByRole('tab', { name: 'Export PDF' }).click();
    expect(await dialog.getByRole('switch', { name: 'Contingencies' }).getAttribute('aria-checked')).toBe('true');
    const [download] = await Promise.all([
      page.waitForEvent('download', { timeout: 150_000 }),
      dialog.getByRole('button', { name: 'Export PDF', exact: true }).click(),
    ]);
    const text = execFileSync('pdftotext', ['-raw', await download.path(), '-'], { encoding: 'utf8' });
    expect(text).toContain('Contingencies');
    expect(text).toMatch(/6 m deeper and 5 min longer 46 m \/ 25 min \d+ min/);
    expect(text).toContain('Each stop: stop time / run time on leaving it (min).');

    // Switched off, the section leaves the print view.
    await page.getByRole('button', { name: 'Share / Export' }).click();
    await dialog.getByRole('tab', { name: 'Print' }).click();
    await dialog.getByRole('switch', { name: 'Contingencies' }).click();
    await expect.poll(() => page.locator(print).count(), SLOW).toBe(0);
    await context.close();
  });

  it('the shared page shows the slate in the units of the plan and the language of the reader', async () => {
    const doc = slatePlan(true);
    const token = await sharePlan(service, diver.token, doc, 'Slate imperial');
    const context = await browser.newContext({ baseURL: service.origin, locale: 'de-DE', viewport: { width: 1280, height: 1000 } });
    context.setDefaultTimeout(60_000);
    const page = await context.newPage();
    await page.goto(`/shared/${token}`);
    const card = page.getByRole('region', { name: 'Notfallpläne' });
    await card.waitFor({ timeout: 90_000 });
    const answer = engineAnswer(doc);
    const rows = await slateRows(page, '#root');
    expect(rows.map((r) => r[0])).toEqual(['Wie geplant', '20 ft tiefer', '5 min länger', '20 ft tiefer und 5 min länger', 'EAN 50 verloren']);
    expect(rows.map((r) => r[1])).toEqual(['131 ft / 20 min', '151 ft / 20 min', '131 ft / 25 min', '151 ft / 25 min', '131 ft / 20 min']);
    expect(rows.map((r) => r[2])).toEqual([answer.base, ...answer.variants].map((v) => `${v.totalRuntime} min`));
    // Not diveable, and why, in German.
    expect(rows[4][5]).toMatch(/^✗ Nicht tauchbar: .+/);
    const stops = await slateStops(page, '#root');
    expect(stops.at(-1)?.[0]).toBe('10 ft');
    await context.close();
  });
});

// ---- A rebreather's worst bailout point ------------------------------------------------

/** 45 m for 10 min, 30 m for 30 min, 21 m for 30 min on a rebreather, bailout on 21/35 and EAN 50. */
function threeLevelRebreather(): PlanDocument {
  let doc = setBottomTimeText(setDepthText(newDocument(false), '45'), '10');
  doc = toggleMultiLevel({ ...doc, circuitType: 'closed' });
  doc = addLevel(doc, { depth: 30, duration: 30 });
  doc = addLevel(doc, { depth: 21, duration: 30 });
  doc = setBailout(doc, { enabled: true });
  const cylinder = { startPressure: 200, reservePressure: 50, tankCount: 1 };
  doc = addBailoutTank(doc, { type: 'bottom', o2: 21, he: 35, volume: 11.1, ...cylinder });
  return addBailoutTank(doc, { type: 'deco', o2: 50, he: 0, volume: 7, ...cylinder });
}

describe("a rebreather's worst bailout point", () => {
  it('the panel names the point the engine and halvora-plan find, which is not the deepest level', async () => {
    const doc = threeLevelRebreather();
    const input = buildEngineInput(doc);
    const engine = calculateContingencies({ input, deeper: 3, longer: 3 }).variants.find((v) => v.kind === 'bailout_worst');
    // The same input through the command-line planner.
    const cli = fileURLToPath(new URL('../../build/bin/halvora-plan', import.meta.url));
    let out = '';
    try {
      out = execFileSync(cli, ['--contingency', '--json', '-'], { input: JSON.stringify(input), encoding: 'utf8' });
    } catch (error) {
      // Status 1: some plan is not diveable as planned; the document is still written.
      out = (error as { stdout?: string }).stdout ?? '';
    }
    const fromCli = (JSON.parse(out) as { contingencies: ContingencyResult }).contingencies.variants.find((v) => v.kind === 'bailout_worst');
    expect(fromCli?.bailoutPoint).toEqual(engine?.bailoutPoint);
    const point = engine!.bailoutPoint!;
    expect(point.where === 'level_end' && point.levelIndex === 0).toBe(false);

    const id = await savePlan(service, diver.token, doc, 'Three levels on the loop');
    const { context, page } = await openPlanner();
    await page.goto(`/dive-planner?loadPlan=${id}`);
    await panel(page).waitFor();
    const where = point.where === 'ascent_start' ? 'start of the ascent' : `end of level ${point.levelIndex + 1}`;
    const name = `Worst bailout: ${Math.round(point.depth)} m at ${Math.round(point.runTime)} min, ${where}`;
    await expect.poll(() => panel(page).getByRole('rowheader').allTextContents(), SLOW).toContain(name);
    const cells = panel(page).getByRole('row').filter({ has: page.getByRole('rowheader', { name, exact: true }) }).getByRole('cell');
    expect(await cells.nth(0).textContent()).toMatch(new RegExp(`^${engine!.totalRuntime} min`));
    expect(await cells.nth(1).textContent()).toMatch(new RegExp(`^${Math.round(engine!.totalDecoTime)} min`));
    // The printed slate names the same point.
    const rows = await slateRows(page, '#dive-plan-print [data-section="contingencies"]');
    expect(rows.some((r) => r[0] === name)).toBe(true);
    await context.close();
  });
});
