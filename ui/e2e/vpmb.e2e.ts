// VPM-B end to end: the built interface served by the real account service,
// a signed-in diver, headless Chromium. The diver chooses VPM-B +2 in Plan
// Settings for a 60 m trimix dive with EAN 50 and oxygen, saves the plan,
// opens it again and sees the same schedule the engine plans; a model chosen
// in the diver profile is the one a new plan starts with.
import { beforeAll, describe, expect, it, vi } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { withBrowserAndService } from './browser-and-service';
import { api, createAccount, type Service } from './service-harness';
import { seedSession, sessionOf, type StoredSession } from './signed-in';
import { addBottomGas, addDecoGas, buildEngineInput, newDocument, setBottomTimeText, setDepthText, type PlanDocument, type TankSpec } from '../src/planner/plan-document';
import { buildStoredPlan, type StoredPlan } from '../src/planner/library/stored-plan-form';
import { calculateDivePlan } from '../src/engine';

vi.setConfig({ testTimeout: 120_000, hookTimeout: 120_000 });

let browser: Browser;
let service: Service;
let diver: StoredSession;

withBrowserAndService((up) => ({ browser, service } = up), { engine: true });
beforeAll(async () => {
  diver = await sessionOf(service, await createAccount(service, { email: 'bubbles@example.com' }));
});

const words = { backGas: 'Back Gas', stage: 'Stage' };
const tank = (type: TankSpec['type'], o2: number, he: number, volume: number, tankCount = 1): TankSpec => ({
  type, o2, he, volume, startPressure: 200, reservePressure: 50, tankCount,
});

/** 60 m for 25 min on twin 18 L of Tx 18/45 with EAN 50 and oxygen, as the planner builds it. */
function trimix60(): PlanDocument {
  let doc = addBottomGas(setBottomTimeText(setDepthText(newDocument(false), '60'), '25'), tank('bottom', 18, 45, 18, 2), words);
  doc = addDecoGas(doc, tank('deco', 50, 0, 11.1), words);
  return addDecoGas(doc, tank('deco', 100, 0, 7), words);
}

async function openPlanner(path: string) {
  const context = await browser.newContext({ baseURL: service.origin, locale: 'en-US', viewport: { width: 1280, height: 900 } });
  await seedSession(context, diver, 'every-load');
  const page = await context.newPage();
  await page.goto(path);
  await page.getByRole('heading', { name: 'Dive Planner', level: 2 }).waitFor();
  return { context, page };
}

/** The stops of the run-time table as depth and time cells. */
async function tableStops(page: Page): Promise<string[]> {
  const table = page.getByRole('region', { name: 'Dive Plan', exact: true }).getByRole('table');
  await table.waitFor();
  const rows = await table.getByRole('row').evaluateAll((trs) =>
    trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => (td.textContent ?? '').trim())),
  );
  return rows.filter((cells) => cells[0]?.startsWith('Stop @')).map((cells) => `${cells[1]} ${cells[2]}`);
}

const summaryText = async (page: Page) => (await page.getByRole('region', { name: 'Plan Summary' }).textContent()) ?? '';
const stored = async (id: number) => (await api<StoredPlan>(service, 'GET', `/dive-plans/${id}`, { token: diver.token })).body;

describe('VPM-B in the planner', () => {
  it('a 60 m trimix dive under VPM-B +2 is saved and opened again with the same schedule', async () => {
    const doc = trimix60();
    const body = buildStoredPlan(doc, calculateDivePlan(buildEngineInput(doc)), { kind: 'new', name: 'Trimix 60', folderId: null });
    const created = await api<{ id: number }>(service, 'POST', '/dive-plans', { token: diver.token, body });
    expect(created.status).toBe(201);
    const id = created.body.id;

    const { context, page } = await openPlanner(`/dive-planner?loadPlan=${id}`);
    await expect.poll(() => page.getByLabel('Maximum Depth').first().inputValue()).toBe('60');
    const buhlmann = await tableStops(page);
    expect(await summaryText(page)).toContain('Bühlmann ZH-L16C');

    await page.getByRole('button', { name: /Plan Settings/ }).click();
    const settings = page.getByRole('group', { name: 'Decompression Model' });
    expect(await page.getByLabel('GF Low').count()).toBe(1);
    await settings.getByLabel('Decompression Model').selectOption('vpmb');
    // The gradient factors belong to Bühlmann, the conservatism to VPM-B.
    await expect.poll(() => page.getByLabel('GF Low').count()).toBe(0);
    const conservatism = settings.getByLabel('Conservatism');
    await conservatism.fill('2');
    await conservatism.blur();
    await expect.poll(() => summaryText(page)).toContain('VPM-B');
    expect(await summaryText(page)).toContain('+2');
    // The safety notice names the model the plan is made with.
    const notice = page.getByRole('region', { name: 'Safety Notice' });
    expect(await notice.textContent()).toContain('VPM-B bubble model');
    expect(await notice.textContent()).not.toContain('Bühlmann');

    const vpmb = { ...doc, diverProfile: { ...doc.diverProfile, decompressionModel: 'vpmb' as const, conservatism: 2 } };
    const expected = calculateDivePlan(buildEngineInput(vpmb));
    expect(expected.isValid).toBe(true);
    const shown = await tableStops(page);
    expect(shown).not.toEqual(buhlmann);
    expect(shown).toHaveLength(expected.decoStops.length);

    await page.getByRole('button', { name: 'Save Plan' }).click();
    const dialog = page.getByRole('dialog', { name: 'Save Dive Plan' });
    await dialog.locator('button[type="submit"]', { hasText: 'Update' }).click();
    await dialog.waitFor({ state: 'detached' });
    const saved = await stored(id);
    const profile = saved.diver_profile as Record<string, unknown>;
    expect([profile.decompression_model, profile.conservatism]).toEqual(['vpmb', 2]);
    expect(saved.total_runtime).toBe(expected.totalRuntime);
    expect((saved.deco_stops as { depth: number; duration: number }[]).map((s) => [s.depth, s.duration])).toEqual(
      expected.decoStops.map((s) => [s.depth, s.duration]),
    );
    await context.close();

    const reopened = await openPlanner(`/dive-planner?loadPlan=${id}`);
    await expect.poll(() => reopened.page.getByLabel('Maximum Depth').first().inputValue()).toBe('60');
    expect(await tableStops(reopened.page)).toEqual(shown);
    expect(await summaryText(reopened.page)).toContain('VPM-B');
    await reopened.context.close();
  });

  it('the model chosen in the diver profile plans a new dive', async () => {
    const context = await browser.newContext({ baseURL: service.origin, locale: 'en-US', viewport: { width: 1280, height: 900 } });
    await seedSession(context, diver, 'every-load');
    const page = await context.newPage();
    await page.goto('/diver-profile');
    const section = page.getByRole('region', { name: 'Decompression Model' });
    await section.getByLabel('Decompression Model').selectOption('vpmb');
    const conservatism = section.getByLabel('Conservatism');
    await conservatism.fill('3');
    await conservatism.blur();
    await page.getByRole('button', { name: 'Save', exact: true }).click();
    await page.getByText('Diver profile updated successfully').waitFor();
    const profile = (await api<Record<string, unknown>>(service, 'GET', '/auth/profile/diver', { token: diver.token })).body;
    expect([profile.decompression_model, profile.conservatism]).toEqual(['vpmb', 3]);

    await page.getByRole('navigation', { name: 'Main navigation' }).getByRole('link', { name: 'Dive Planner' }).click();
    await page.getByRole('heading', { name: 'Dive Planner', level: 2 }).waitFor();
    await page.getByLabel('Maximum Depth').first().fill('60');
    await page.getByLabel('Bottom Time').first().fill('25');
    await page.getByRole('button', { name: 'Add Bottom Gas' }).click();
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('switch', { name: 'Trimix' }).click();
    await dialog.getByLabel('O₂ %').fill('18');
    await dialog.getByLabel('He %').fill('45');
    await dialog.getByRole('button', { name: 'Add', exact: true }).click();
    await dialog.waitFor({ state: 'detached' });

    await expect.poll(() => summaryText(page)).toContain('VPM-B');
    expect(await summaryText(page)).toContain('+3');
    await page.getByRole('button', { name: /Plan Settings/ }).click();
    const settings = page.getByRole('group', { name: 'Decompression Model' });
    expect(await settings.getByLabel('Decompression Model').inputValue()).toBe('vpmb');
    expect(await settings.getByLabel('Conservatism').inputValue()).toBe('3');
    expect(await page.getByLabel('GF Low').count()).toBe(0);
    await context.close();
  });
});
