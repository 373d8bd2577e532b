// The dive planner end to end: the built interface served by the real
// account service, a signed-in diver, headless Chromium.
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { api, createAccount, type Service } from './service-harness';
import { seedSession, sessionOf, type StoredSession } from './signed-in';
import { buildEngineInput, addBottomGas, newDocument, setBottomTimeText, setDepthText } from '../src/planner/plan-document';
import { calculateDivePlan } from '../src/engine';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
let diver: StoredSession;

withBrowserAndService((up) => ({ browser, service } = up), { engine: true });
beforeAll(async () => {
  diver = await sessionOf(service, await createAccount(service, { email: 'planner@example.com' }));
});

/** The planner with the diver's session restored from the local store. */
export async function openPlanner(path = '/dive-planner', locale = 'en-US'): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ baseURL: service.origin, locale, viewport: { width: 1280, height: 900 } });
  await seedSession(context, diver, 'every-load');
  // A busy two-core machine builds beside these tests: allow slow steps.
  context.setDefaultTimeout(60_000);
  const page = await context.newPage();
  await page.goto(path);
  // The planner's heading is in the page even while a dialog hides it from assistive technology.
  await page.locator('#planner-title').waitFor({ timeout: 90_000 });
  return { context, page };
}

const main = (page: Page) => page.getByRole('region', { name: 'Dive Planner' });

async function addTank(page: Page, card: string, fields: { o2?: string; volume?: string; count?: number }) {
  await page.getByRole('button', { name: card }).click();
  const dialog = page.getByRole('dialog');
  if (fields.o2) await dialog.getByLabel('O₂ %').fill(fields.o2);
  for (let i = 1; i < (fields.count ?? 1); i++) await dialog.getByRole('button', { name: '+' }).click();
  if (fields.volume) await dialog.getByLabel('Volume').fill(fields.volume);
  await dialog.getByRole('button', { name: 'Add', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}

/** The decompression stops of the run-time table, each as its depth cell and its gas. */
async function stops(page: Page): Promise<{ depth: string; gas: string }[]> {
  const table = page.getByRole('region', { name: 'Dive Plan', exact: true }).getByRole('table');
  await table.waitFor();
  const rows = await table.getByRole('row').evaluateAll((trs) =>
    trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => (td.textContent ?? '').trim())),
  );
  return rows.filter((cells) => cells[0]?.startsWith('Stop @')).map((cells) => ({ depth: cells[1]!, gas: cells[4]! }));
}
const stopDepths = async (page: Page) => (await stops(page)).map((s) => s.depth);

/** The total run time as the summary tile shows it, e.g. "77 min". */
const runtime = async (page: Page) => {
  const tile = page.getByRole('region', { name: 'Plan Summary' }).getByRole('group', { name: 'Total Runtime' });
  return /\d+ min/.exec((await tile.textContent()) ?? '')?.[0] ?? '';
};

async function typeDive(page: Page, depth: string, time: string) {
  await main(page).getByLabel('Maximum Depth').fill(depth);
  await main(page).getByLabel('Bottom Time').fill(time);
}

describe('open-circuit plans', () => {
  it('40 m for 20 min on air shows stops 18 … 3 m and 77 min; EAN 50 and oxygen shorten it', async () => {
    const { context, page } = await openPlanner();
    await typeDive(page, '40', '20');
    await addTank(page, 'Add Bottom Gas', { count: 2, volume: '15' });
    await expect.poll(() => stopDepths(page)).toEqual(['18 m', '15 m', '12 m', '9 m', '6 m', '3 m']);
    expect(await runtime(page)).toBe('77 min');

    await addTank(page, 'Add Deco Gas', {});
    await addTank(page, 'Add Deco Gas', { o2: '100' });
    const gases = async () => [...new Set((await stops(page)).map((s) => s.gas))].sort();
    await expect.poll(gases).toEqual(['EAN 50', 'Oxygen']);
    expect(Number(/\d+/.exec((await runtime(page))!)![0])).toBeLessThan(77);
    await context.close();
  });
});

/** A plan stored through the service as another client would, with the tissue state the engine gives it. */
async function storePlan(name: string, depth: number, time: number, extra: Record<string, unknown> = {}) {
  let doc = setBottomTimeText(setDepthText(newDocument(false), String(depth)), String(time));
  doc = addBottomGas(doc, { type: 'bottom', o2: 21, he: 0, volume: 15, startPressure: 200, reservePressure: 50, tankCount: 2 }, { backGas: 'Back Gas', stage: 'Stage' });
  const result = calculateDivePlan(buildEngineInput(doc));
  const body = {
    name,
    max_depth: depth,
    bottom_time: time,
    environment: { water_type: 'salt', altitude: 0 },
    diver_profile: { gf_low: 30, gf_high: 70, use_imperial: false },
    tanks: doc.tanks.map((t) => ({ name: t.name, gas: { name: t.gas.name, o2: 21, he: 0, is_bottom_gas: true, is_deco_gas: false }, volume: 15, start_pressure: 200, reserve_pressure: 50 })),
    total_runtime: result.totalRuntime,
    final_tissue_state: result.finalTissueState,
    circuit_type: 'open',
    ...extra,
  };
  const answer = await api<{ id: number }>(service, 'POST', '/dive-plans', { token: diver.token, body });
  if (answer.status !== 201 && answer.status !== 200) throw new Error(`storing the plan failed: ${JSON.stringify(answer.body)}`);
  return answer.body.id;
}

const minutesOf = async (page: Page) => Number(/\d+/.exec((await runtime(page)) ?? '')?.[0]);

describe('levels, units and loaded plans', () => {
  it('a multi-level plan breathes a deco gas on its second level', async () => {
    const { context, page } = await openPlanner();
    await addTank(page, 'Add Bottom Gas', { count: 2, volume: '15' });
    await addTank(page, 'Add Deco Gas', {});
    await main(page).getByRole('button', { name: 'Multi-Level Dive' }).click();
    const levels = page.getByRole('region', { name: 'Depth Levels' });
    await levels.getByRole('button', { name: 'Add Level' }).click();
    let dialog = page.getByRole('dialog', { name: 'Add Level' });
    await dialog.getByLabel('Depth (m)').fill('40');
    await dialog.getByLabel('Duration (min)').fill('15');
    expect(await dialog.getByLabel('Gas for this level').count()).toBe(0);
    await dialog.getByRole('button', { name: 'Add', exact: true }).click();
    await levels.getByRole('button', { name: 'Add Level' }).click();
    dialog = page.getByRole('dialog', { name: 'Add Level' });
    await dialog.getByLabel('Depth (m)').fill('21');
    await dialog.getByLabel('Duration (min)').fill('10');
    await dialog.getByLabel('Gas for this level').selectOption({ label: 'EAN 50 (MOD 22 m)' });
    await dialog.getByRole('button', { name: 'Add', exact: true }).click();
    const rows = levels.getByRole('listitem');
    await expect.poll(() => rows.allTextContents()).toEqual([expect.stringContaining('40 m'), expect.stringContaining('EAN 50')]);
    expect(await levels.getByText('2 levels • 40 m max • 25 min total').count()).toBe(1);
    await expect.poll(() => minutesOf(page)).toBeGreaterThan(25);
    await context.close();
  });

  it('imperial levels: the level dialog reads and writes feet, the list shows feet', async () => {
    const { context, page } = await openPlanner();
    await addTank(page, 'Add Bottom Gas', { count: 2, volume: '15' });
    await addTank(page, 'Add Deco Gas', {});
    await main(page).getByRole('button', { name: 'Multi-Level Dive' }).click();
    await main(page).getByRole('button', { name: 'm', exact: true }).first().click();
    const levels = page.getByRole('region', { name: 'Depth Levels' });
    await levels.getByRole('button', { name: 'Add Level' }).click();
    let dialog = page.getByRole('dialog', { name: 'Add Level' });
    await dialog.getByLabel('Depth (ft)').fill('131');
    await dialog.getByLabel('Duration (min)').fill('15');
    await dialog.getByRole('button', { name: 'Add', exact: true }).click();
    await levels.getByRole('button', { name: 'Add Level' }).click();
    dialog = page.getByRole('dialog', { name: 'Add Level' });
    await dialog.getByLabel('Depth (ft)').fill('69');
    await dialog.getByLabel('Duration (min)').fill('10');
    await dialog.getByLabel('Gas for this level').selectOption({ label: 'EAN 50 (MOD 72 ft)' });
    await dialog.getByRole('button', { name: 'Add', exact: true }).click();
    const rows = levels.getByRole('listitem');
    await expect.poll(() => rows.allTextContents()).toEqual([expect.stringContaining('131 ft'), expect.stringContaining('69 ft')]);
    expect(await levels.getByText('2 levels • 131 ft max • 25 min total').count()).toBe(1);
    // The first level reopens at the depth it was given, in feet.
    await rows.first().getByRole('button', { name: /Edit/ }).click();
    dialog = page.getByRole('dialog', { name: 'Edit Level' });
    expect(await dialog.getByLabel('Depth (ft)').inputValue()).toBe('131');
    await context.close();
  });

  it('imperial display: depths typed and shown in feet, the plan unchanged', async () => {
    const { context, page } = await openPlanner();
    await typeDive(page, '40', '20');
    await addTank(page, 'Add Bottom Gas', { count: 2, volume: '15' });
    await expect.poll(() => runtime(page)).toBe('77 min');
    await main(page).getByRole('button', { name: 'm', exact: true }).first().click();
    expect(await main(page).getByLabel('Maximum Depth').inputValue()).toBe('131');
    await page.getByRole('button', { name: /Plan Settings/ }).click();
    expect(await page.getByRole('switch', { name: 'Imperial Units' }).getAttribute('aria-checked')).toBe('true');
    expect(await page.getByLabel('Ascent Speed').inputValue()).toBe('30');
    await expect.poll(() => stopDepths(page)).toEqual(['59 ft', '49 ft', '39 ft', '30 ft', '20 ft', '10 ft']);
    expect(await runtime(page)).toBe('77 min');
    await context.close();
  });

  it('?loadPlan= shows the stored plan and its figures', async () => {
    const id = await storePlan('Stored 40/20', 40, 20, { diver_profile: { gf_low: 30, gf_high: 70, deco_ppo2: 1.6 } });
    const { context, page } = await openPlanner(`/dive-planner?loadPlan=${id}`);
    await expect.poll(() => main(page).getByLabel('Maximum Depth').inputValue()).toBe('40');
    expect(await main(page).getByLabel('Bottom Time').inputValue()).toBe('20');
    await expect.poll(() => runtime(page)).toBe('77 min');
    expect(new URL(page.url()).search).toBe('');
    await context.close();
  });

  it('a previous dive from a stored plan lengthens the schedule', async () => {
    await storePlan('Morning dive', 40, 20);
    const { context, page } = await openPlanner();
    await typeDive(page, '30', '20');
    await addTank(page, 'Add Bottom Gas', { count: 2, volume: '15' });
    await expect.poll(() => minutesOf(page)).toBeGreaterThan(0);
    const alone = await minutesOf(page);
    const panel = page.getByRole('region', { name: 'Previous Dive' });
    await panel.getByRole('switch', { name: 'This dive follows another' }).click();
    await panel.getByRole('button', { name: /Select a previous dive/ }).click();
    await panel.getByRole('option', { name: /Morning dive/ }).click();
    await panel.getByText('The calculations will account for residual nitrogen/helium from the previous dive.').waitFor();
    await expect.poll(() => minutesOf(page)).toBeGreaterThan(alone);
    await context.close();
  });
});

describe('presets and shared plans', () => {
  it('a saved tank fills the tank dialog', async () => {
    const saved = await api(service, 'POST', '/saved-tanks', {
      token: diver.token,
      body: { name: 'My twin 15', o2: 32, he: 0, volume: 15, start_pressure: 230, reserve_pressure: 60, tank_count: 2, is_bottom_gas: true, is_deco_gas: false },
    });
    expect(saved.status).toBe(201);
    const { context, page } = await openPlanner();
    await page.getByRole('button', { name: 'Add Bottom Gas' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('button', { name: 'Select from saved tanks' }).click();
    await dialog.getByRole('option', { name: /My twin 15/ }).click();
    await expect.poll(() => dialog.getByLabel('O₂ %').inputValue()).toBe('32');
    expect(await dialog.getByLabel('Pressure (bar)').inputValue()).toBe('230');
    expect(await dialog.getByText('Total gas available: 6900 L').count()).toBe(1);
    await dialog.getByRole('button', { name: 'Add', exact: true }).click();
    await page.getByRole('article', { name: 'Bottom EAN 32' }).waitFor();
    await context.close();
  });

  it('?loadSharedPlan= loads the shared plan and says who shared it', async () => {
    const shared = await api<{ share_token: string }>(service, 'POST', '/shared-plans', {
      token: diver.token,
      body: {
        name: 'Club dive',
        max_depth: 25,
        bottom_time: 30,
        diver_profile: { gf_low: 35, gf_high: 80 },
        tanks: [{ name: 'Back Gas', gas: { o2: 28, he: 0, is_bottom_gas: true, is_deco_gas: false }, volume: 12, start_pressure: 200, reserve_pressure: 50 }],
      },
    });
    expect(shared.status).toBe(201);
    const { context, page } = await openPlanner(`/dive-planner?loadSharedPlan=${shared.body.share_token}`);
    const dialog = page.getByRole('dialog', { name: 'Shared Plan Loaded' });
    await dialog.getByText('This plan was shared by Test Diver.').waitFor();
    await dialog.getByText('Any changes you make will not affect the original shared plan. Save the plan to keep your own copy.').waitFor();
    await dialog.getByRole('button', { name: 'Got it' }).click();
    expect(await main(page).getByLabel('Maximum Depth').inputValue()).toBe('25');
    await page.getByRole('article', { name: 'Bottom EAN 28' }).waitFor();
    expect(new URL(page.url()).search).toBe('');
    await context.close();
  });
});

describe('rebreather', () => {
  it('a rebreather plan with bailout computes the bailout', async () => {
    const { context, page } = await openPlanner();
    await page.getByRole('button', { name: 'Closed Circuit' }).click();
    await typeDive(page, '40', '20');
    await expect.poll(() => minutesOf(page)).toBeGreaterThan(0);
    const bailout = page.getByRole('region', { name: 'Bailout Planning' });
    await bailout.getByRole('switch', { name: 'Bailout' }).click();
    await bailout.getByRole('button', { name: 'Add Bailout Tank' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByLabel('O₂ %').fill('21');
    await dialog.getByLabel('Volume').fill('15');
    await dialog.getByRole('button', { name: 'Add', exact: true }).click();
    await addTankIn(page, bailout, 'Add Bailout Tank');
    await bailout.getByRole('article', { name: 'BAILOUT EAN 50' }).waitFor();
    // The bailout ascends on open circuit from the end of the bottom time.
    const tile = page.getByRole('region', { name: 'Bailout Analysis' }).getByRole('group', { name: 'Bailout Runtime' });
    await expect.poll(async () => Number(/(\d+) min/.exec((await tile.textContent()) ?? '')?.[1])).toBeGreaterThan(20);
    await context.close();
  });
});

async function addTankIn(page: Page, scope: ReturnType<Page['getByRole']>, card: string) {
  await scope.getByRole('button', { name: card }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('button', { name: 'Add', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
}
