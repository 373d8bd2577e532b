// Saved plans end to end: the built interface served by the real account
// service, signed-in divers, headless Chromium. A plan saved, listed and
// loaded again must plan exactly as it did when it was saved.
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import type { Browser, BrowserContext, Page } from 'playwright-core';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from './browser';
import { api, createAccount, startService, type Service } from './service-harness';
import { seedSession, sessionOf, type StoredSession } from './signed-in';
import {
  addBailoutTank,
  addBottomGas,
  addDecoGas,
  addLevel,
  buildEngineInput,
  environmentOf,
  newDocument,
  setBailout,
  setBottomTimeText,
  setDepthText,
  setDiluent,
  setPreviousDive,
  toggleMultiLevel,
  type PlanDocument,
  type TankSpec,
} from '../src/planner/plan-document';
import { buildStoredPlan, type StoredPlan } from '../src/planner/library/stored-plan-form';
import { calculateBailoutPlan, calculateDivePlan, loadEngine, type DivePlanResult } from '../src/engine';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

type Diver = StoredSession;
let browser: Browser;
let service: Service;
let diver: Diver;
let stranger: Diver;

const account = async (email: string): Promise<Diver> => sessionOf(service, await createAccount(service, { email }));

beforeAll(async () => {
  [browser, service] = await Promise.all([
    launchBrowser(),
    startService(),
    loadEngine({ wasmBinary: readFileSync(fileURLToPath(new URL('../src/engine/wasm/engine.wasm', import.meta.url))) }),
  ]).then(([b, s]) => [b, s] as const);
  diver = await account('keeper@example.com');
  stranger = await account('stranger@example.com');
});
afterAll(async () => {
  await browser?.close();
  await service?.stop();
});

/** A page with the diver's session restored from the local store. */
export async function openAs(who: Diver, path: string, locale = 'en-US'): Promise<{ context: BrowserContext; page: Page }> {
  const context = await browser.newContext({ baseURL: service.origin, locale, viewport: { width: 1280, height: 900 } });
  await seedSession(context, who, 'every-load');
  const page = await context.newPage();
  await page.goto(path);
  return { context, page };
}

const openPlanner = async (who: Diver, path = '/dive-planner') => {
  const opened = await openAs(who, path);
  await opened.page.getByRole('heading', { name: 'Dive Planner', level: 2 }).waitFor();
  return opened;
};

const main = (page: Page) => page.getByRole('region', { name: 'Dive Planner' });

// ---- Plans made as the planner makes them, stored as the service keeps them ----------

const words = { backGas: 'Back Gas', stage: 'Stage' };
const tankOf = (type: TankSpec['type'], o2: number, he = 0, volume = 11.1, tankCount = 1): TankSpec => ({
  type,
  o2,
  he,
  volume,
  startPressure: 200,
  reservePressure: 50,
  tankCount,
});

function resultOf(doc: PlanDocument): DivePlanResult {
  const input = buildEngineInput(doc);
  const result = calculateDivePlan(input);
  if (!input.bailoutConfig || !result.isValid) return result;
  const bailout = calculateBailoutPlan({ result, bailoutConfig: input.bailoutConfig, diverProfile: doc.diverProfile, environment: environmentOf(doc) });
  return { ...result, bailoutResult: bailout };
}

function openCircuit(): PlanDocument {
  const doc = addBottomGas(setBottomTimeText(setDepthText(newDocument(false), '45'), '25'), tankOf('bottom', 21, 35, 12, 2), words);
  return addDecoGas(doc, tankOf('deco', 50), words);
}

function multiLevel(): PlanDocument {
  let doc = addBottomGas(setBottomTimeText(setDepthText(newDocument(false), '40'), '20'), tankOf('bottom', 21, 0, 12, 2), words);
  doc = toggleMultiLevel(addDecoGas(doc, tankOf('deco', 50), words));
  return addLevel(doc, { depth: 21, duration: 5, gasId: doc.tanks.find((t) => t.gas.isDecoGas)?.gas.id });
}

function rebreather(): PlanDocument {
  let doc = setDiluent({ ...setBottomTimeText(setDepthText(newDocument(false), '60'), '30'), circuitType: 'closed' }, 18, 45);
  doc = setBailout(doc, { enabled: true, stressFactor: 2.5 });
  return addBailoutTank(addBailoutTank(doc, tankOf('bottom', 18, 45, 11.1)), tankOf('deco', 50, 0, 7));
}

async function store(who: Diver, doc: PlanDocument, name: string, folderId: number | null = null) {
  const body = buildStoredPlan(doc, resultOf(doc), { kind: 'new', name, folderId });
  if (!body) throw new Error(`${name} has no valid result`);
  const answer = await api<{ id: number }>(service, 'POST', '/dive-plans', { token: who.token, body });
  if (answer.status !== 201) throw new Error(`storing ${name} failed: ${JSON.stringify(answer.body)}`);
  return answer.body.id;
}

const stored = async (id: number, who = diver) => (await api<StoredPlan>(service, 'GET', `/dive-plans/${id}`, { token: who.token })).body;

/** What a diver relies on: the inputs and the schedule the engine gave them. */
function plannedAs(plan: StoredPlan) {
  const bailout = plan.bailout_result as { totalBailoutRuntime?: number; isAdequate?: boolean } | null | undefined;
  return {
    inputs: [plan.max_depth, plan.bottom_time, plan.levels, plan.tanks, plan.diver_profile, plan.environment, plan.circuit_type, plan.ccr_config, plan.bailout_config],
    previous: [plan.previous_plan_id, plan.previous_dive_tissues, plan.surface_interval_minutes],
    schedule: [plan.deco_stops, plan.segments, plan.total_runtime, plan.total_deco_time, plan.cns_oxygen_percent, plan.final_tissue_state],
    bailout: bailout ? [bailout.totalBailoutRuntime, bailout.isAdequate] : null,
  };
}

// ---- The dialogs --------------------------------------------------------------------------

async function loadFromMenu(page: Page, name: string, folder?: string) {
  await page.getByRole('button', { name: 'Load Plan' }).click();
  const menu = page.getByRole('region', { name: 'Saved Plans' });
  if (folder) await menu.getByRole('button', { name: new RegExp(`^${folder}`) }).click();
  await menu.getByRole('button', { name: new RegExp(`^${name}`) }).click();
  await menu.waitFor({ state: 'detached' });
}

async function openSaveDialog(page: Page) {
  await page.getByRole('button', { name: 'Save Plan' }).click();
  return page.getByRole('dialog', { name: 'Save Dive Plan' });
}

async function submit(dialog: ReturnType<Page['getByRole']>, label: 'Save' | 'Update') {
  await dialog.locator('button[type="submit"]', { hasText: label }).click();
  await dialog.waitFor({ state: 'detached' });
}

describe('save, list and load give back the same plan', () => {
  it.each([
    { kind: 'open circuit with a deco gas', make: openCircuit, inFolder: false },
    { kind: 'multi-level, the second level on EAN 50', make: multiLevel, inFolder: false },
    { kind: 'rebreather with bottom and deco bailout', make: rebreather, inFolder: false },
    { kind: 'open circuit in a folder', make: openCircuit, inFolder: true },
  ])('$kind', async ({ kind, make, inFolder }) => {
    const folder = inFolder ? (await api<{ id: number }>(service, 'POST', '/dive-plan-folders', { token: diver.token, body: { name: 'Red Sea' } })).body.id : null;
    const id = await store(diver, make(), kind, folder);
    const before = await stored(id);
    const { context, page } = await openPlanner(diver);
    await loadFromMenu(page, kind, inFolder ? 'Red Sea' : undefined);
    const dialog = await openSaveDialog(page);
    await dialog.getByText(`Will overwrite: ${kind}`).waitFor();
    if (inFolder) expect(await dialog.getByRole('button', { name: /^Folder \(optional\)/ }).textContent()).toContain('Red Sea');
    await submit(dialog, 'Update');
    const after = await stored(id);
    expect(plannedAs(after)).toEqual(plannedAs(before));
    expect(after.folder_id).toBe(folder);
    await context.close();
  });

  it('a repetitive dive keeps its earlier dive and plans with its residual loading', async () => {
    const first = openCircuit();
    const firstId = await store(diver, first, 'Morning 45');
    let second = addBottomGas(setBottomTimeText(setDepthText(newDocument(false), '30'), '30'), tankOf('bottom', 32, 0, 12, 2), words);
    second = setPreviousDive(second, { enabled: true, plan: { id: firstId, name: 'Morning 45' }, tissues: resultOf(first).finalTissueState ?? null, surfaceIntervalMinutes: 90 });
    const id = await store(diver, second, 'Afternoon 30');
    const before = await stored(id);
    const { context, page } = await openPlanner(diver, `/dive-planner?loadPlan=${id}`);
    const panel = page.getByRole('region', { name: 'Previous Dive' });
    await panel.getByText('Morning 45').waitFor();
    expect(await panel.getByRole('switch', { name: 'This dive follows another' }).getAttribute('aria-checked')).toBe('true');
    await submit(await openSaveDialog(page), 'Update');
    expect(plannedAs(await stored(id))).toEqual(plannedAs(before));
    await context.close();
  });
});

describe('the save dialog', () => {
  it('a typed plan is saved under a checked name, listed, and the copy saved as new becomes the loaded plan', async () => {
    await store(diver, openCircuit(), 'Blue Hole');
    const { context, page } = await openPlanner(diver);
    await main(page).getByLabel('Maximum Depth').fill('40');
    await main(page).getByLabel('Bottom Time').fill('20');
    await page.getByRole('button', { name: 'Add Bottom Gas' }).click();
    const tank = page.getByRole('dialog');
    await tank.getByRole('button', { name: '+' }).click();
    await tank.getByLabel('Volume').fill('15');
    await tank.getByRole('button', { name: 'Add', exact: true }).click();
    await tank.waitFor({ state: 'detached' });

    let dialog = await openSaveDialog(page);
    expect(await dialog.getByRole('button', { name: 'New Plan' }).count()).toBe(0);
    const name = dialog.getByLabel('Plan Name');
    await name.fill(' a ');
    await dialog.locator('button[type="submit"]').click();
    await dialog.getByText('Plan name must be at least 2 characters').waitFor();
    await name.fill('blue HOLE');
    await dialog.locator('button[type="submit"]').click();
    await dialog.getByText('A plan with this name already exists').waitFor();
    await name.fill('  Reef 40  ');
    await submit(dialog, 'Save');

    const list = (await api<{ id: number; name: string; max_depth: number; bottom_time: number }[]>(service, 'GET', '/dive-plans', { token: diver.token })).body;
    const reef = list.find((p) => p.name === 'Reef 40');
    expect([reef?.max_depth, reef?.bottom_time]).toEqual([40, 20]);

    // Saved as new, the copy is the loaded plan: the next save updates the copy.
    dialog = await openSaveDialog(page);
    await dialog.getByText('Will overwrite: Reef 40').waitFor();
    await dialog.getByRole('button', { name: 'New Plan' }).click();
    await dialog.getByLabel('Plan Name').fill('Reef 40 copy');
    await submit(dialog, 'Save');
    const reefBefore = await stored(reef!.id);
    dialog = await openSaveDialog(page);
    await dialog.getByText('Will overwrite: Reef 40 copy').waitFor();
    await submit(dialog, 'Update');
    expect((await stored(reef!.id)).updated_at).toBe(reefBefore.updated_at);
    await context.close();
  });

  it('a folder made in the dialog holds the plan, and a duplicate folder name is refused', async () => {
    await api(service, 'POST', '/dive-plan-folders', { token: diver.token, body: { name: 'wrecks' } });
    const id = await store(diver, openCircuit(), 'Wreck 45');
    const { context, page } = await openPlanner(diver, `/dive-planner?loadPlan=${id}`);
    await expect.poll(() => main(page).getByLabel('Maximum Depth').inputValue()).toBe('45');
    const dialog = await openSaveDialog(page);
    await dialog.getByRole('button', { name: 'Create new folder' }).click();
    await dialog.getByLabel('New folder name').fill('Wrecks');
    await dialog.getByRole('button', { name: 'Create folder' }).click();
    await dialog.getByText('A folder with this name already exists').waitFor();
    await dialog.getByLabel('New folder name').fill('Malta wrecks');
    await dialog.getByRole('button', { name: 'Create folder' }).click();
    await expect.poll(() => dialog.getByRole('button', { name: /^Folder \(optional\)/ }).textContent()).toContain('Malta wrecks');
    await submit(dialog, 'Update');
    const plan = await stored(id);
    expect(plan.folder_name).toBe('Malta wrecks');
    await context.close();
  });
});

describe('another diver', () => {
  it('neither sees nor loads the plan', async () => {
    const id = await store(diver, openCircuit(), 'Private 45');
    expect((await stored(id, stranger)).detail).toBe('plan_not_found');
    const { context, page } = await openPlanner(stranger, `/dive-planner?loadPlan=${id}`);
    await expect.poll(() => new URL(page.url()).search).toBe('');
    expect(await main(page).getByLabel('Maximum Depth').inputValue()).toBe('');
    await page.getByRole('button', { name: 'Load Plan' }).click();
    await page.getByRole('region', { name: 'Saved Plans' }).getByText('No saved plans yet').waitFor();
    await context.close();
  });
});

describe('the dashboard card', () => {
  it('creates and renames folders, moves a plan by dragging, and asks before every deletion', async () => {
    const owner = await account('dashboard@example.com');
    const id = await store(owner, openCircuit(), 'Loose plan');
    const { context, page } = await openAs(owner, '/dashboard');
    const card = page.getByRole('region', { name: 'Saved Dive Plans' });
    await card.getByText('Loose plan').waitFor();
    expect(await card.getByText(/^45 m • 25min • \d+min total$/).count()).toBe(1);

    await card.getByRole('button', { name: 'Create Folder' }).click();
    await card.getByLabel('Folder name').fill('Gozo');
    await card.getByRole('button', { name: 'Create', exact: true }).click();
    await card.getByRole('button', { name: /^Gozo/ }).waitFor();

    await card.getByRole('button', { name: 'Actions for Gozo' }).click();
    await page.getByRole('menuitem', { name: 'Edit' }).click();
    await card.getByLabel('Folder name').fill('Gozo wrecks');
    await card.getByLabel('Folder name').press('Enter');
    await card.getByRole('button', { name: /^Gozo wrecks/ }).waitFor();

    await card.getByRole('img', { name: 'Drag Loose plan to a folder' }).dragTo(card.getByRole('button', { name: /^Gozo wrecks/ }));
    await expect.poll(async () => (await stored(id, owner)).folder_name).toBe('Gozo wrecks');

    await card.getByRole('button', { name: /^Gozo wrecks/ }).click();
    await card.getByRole('button', { name: 'Actions for Loose plan' }).click();
    await page.getByRole('menuitem', { name: 'Delete' }).click();
    const confirm = page.getByRole('dialog', { name: 'Confirm Deletion' });
    await confirm.getByText('Are you sure you want to delete the plan "Loose plan"? This action cannot be undone.').waitFor();
    await confirm.getByRole('button', { name: 'Cancel' }).click();
    expect((await stored(id, owner)).name).toBe('Loose plan');

    // A plan outside any folder is asked about too.
    await api(service, 'PUT', `/dive-plans/${id}`, { token: owner.token, body: { folder_id: null } });
    await page.reload();
    await card.getByRole('button', { name: 'Actions for Loose plan' }).click();
    await page.getByRole('menuitem', { name: 'Delete' }).click();
    await page.getByRole('dialog', { name: 'Confirm Deletion' }).getByRole('button', { name: 'Delete' }).click();
    await expect.poll(async () => (await stored(id, owner)).detail).toBe('plan_not_found');
    await card.getByRole('button', { name: /^Gozo wrecks/ }).click();
    await card.getByText('Empty folder').waitFor();
    await context.close();
  });
});
