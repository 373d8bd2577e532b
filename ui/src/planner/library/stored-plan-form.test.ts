// The stored form of a plan, built and read back on the real engine (loaded in
// test/setup.ts): every kind of plan must plan the same after a save and a load.
import { describe, expect, it } from 'vitest';
import type { DivePlanInput, DivePlanResult, GasMix, Tank } from '../../engine';
import {
  addBailoutTank,
  addBottomGas,
  addDecoGas,
  addLevel,
  buildEngineInput,
  changeSetting,
  contingencyAmounts,
  editCcrCylinder,
  newDocument,
  replaceSettings,
  setAltitudeText,
  setBailout,
  setBottomTimeText,
  setDepthText,
  setDiluent,
  setPreviousDive,
  setSetpoints,
  toggleMultiLevel,
  type PlanDocument,
  type TankSpec,
} from '../plan-document';
import { buildStoredPlan, type StoredPlan, type StoredPlanVariant } from './stored-plan-form';
import { applyPreviousDiveAnswer, applySharedPlan, applyStoredPlan } from './stored-plan';
import { computePlan } from '../use-dive-planner';
import { DEFAULT_PROFILE } from '../plan-settings';

const words = { backGas: 'Back Gas', stage: 'Stage' };
const tankSpec = (type: TankSpec['type'], o2: number, he = 0, volume = 11.1, tankCount = 1): TankSpec => ({
  type,
  o2,
  he,
  volume,
  startPressure: 200,
  reservePressure: 50,
  tankCount,
});

function openCircuit(): PlanDocument {
  let doc = setBottomTimeText(setDepthText(newDocument(false), '45'), '25');
  doc = addBottomGas(doc, tankSpec('bottom', 21, 35, 12, 2), words);
  doc = addDecoGas(doc, tankSpec('deco', 50), words);
  doc = addDecoGas(doc, tankSpec('deco', 100, 0, 7), words);
  // Settings away from their defaults, false switches and zeros among them.
  doc = changeSetting(doc, 'gfLow', 40);
  doc = changeSetting(doc, 'gfHigh', 80);
  doc = changeSetting(doc, 'switchDecoGasOnMod', false);
  doc = changeSetting(doc, 'roundStopsToMinutes', false);
  doc = changeSetting(doc, 'gasSwitchDuration', 0);
  doc = changeSetting(doc, 'emergencyAnalysisEnabled', false);
  return { ...setAltitudeText(doc, '300'), waterType: 'fresh' };
}

function multiLevel(): PlanDocument {
  let doc = setBottomTimeText(setDepthText(newDocument(false), '40'), '20');
  doc = addBottomGas(doc, tankSpec('bottom', 21, 0, 12, 2), words);
  doc = addDecoGas(doc, tankSpec('deco', 50), words);
  doc = toggleMultiLevel(doc);
  const ean50 = doc.tanks.find((tank) => tank.gas.isDecoGas)?.gas.id;
  return addLevel(doc, { depth: 21, duration: 5, gasId: ean50 });
}

function rebreather(): PlanDocument {
  let doc = setBottomTimeText(setDepthText(newDocument(false), '60'), '30');
  doc = { ...doc, circuitType: 'closed' };
  doc = setDiluent(doc, 18, 45);
  doc = setSetpoints(doc, { lowSetpoint: 0.7, highSetpoint: 1.2, switchDepth: 15 });
  doc = editCcrCylinder(doc, 'o2Tank', { volume: 2, startPressure: 180 });
  doc = { ...doc, metabolicRate: 1.1 };
  doc = setBailout(doc, { enabled: true, stressFactor: 2.5 });
  doc = addBailoutTank(doc, tankSpec('bottom', 18, 45, 11.1));
  return addBailoutTank(doc, tankSpec('deco', 50, 0, 7));
}

function imperial(): PlanDocument {
  // As the planner holds it once the diver profile is in: settings in the imperial ranges.
  const start = replaceSettings(newDocument(true), { ...DEFAULT_PROFILE, useImperial: true });
  const doc = setBottomTimeText(setDepthText(start, '100'), '25');
  return addBottomGas(doc, tankSpec('bottom', 32, 0, 12, 2), words);
}

function repetitive(): PlanDocument {
  const first = computePlan(openCircuit());
  let doc = setBottomTimeText(setDepthText(newDocument(false), '30'), '30');
  doc = addBottomGas(doc, tankSpec('bottom', 32, 0, 12, 2), words);
  doc = setPreviousDive({ ...doc, previousDive: { ...doc.previousDive, enabled: true } }, {
    plan: { id: 17, name: 'Morning dive' },
    tissues: first?.finalTissueState ?? null,
    surfaceIntervalMinutes: 95,
  });
  return doc;
}

/** What the engine is given, without the ids a load makes afresh. */
function comparable(input: DivePlanInput) {
  const gas = (g: GasMix) => ({ ...g, id: '' });
  const tank = (t: Tank) => ({ ...t, id: '', gas: gas(t.gas) });
  const gasById = new Map(input.tanks.map((t) => [t.gas.id, `${t.gas.o2}/${t.gas.he}`]));
  const ccr = input.ccrConfig;
  return {
    ...input,
    tanks: input.tanks.map(tank),
    levels: input.levels?.map((l) => ({ depth: l.depth, duration: l.duration, order: l.order, gas: l.gasId ? gasById.get(l.gasId) : null })),
    ccrConfig: ccr && { ...ccr, diluent: ccr.diluent && gas(ccr.diluent), diluentTank: ccr.diluentTank && tank(ccr.diluentTank), o2Tank: ccr.o2Tank && tank(ccr.o2Tank) },
    bailoutConfig: input.bailoutConfig && { ...input.bailoutConfig, bailoutTanks: input.bailoutConfig.bailoutTanks?.map(tank) },
  };
}

/** The schedule a diver follows, and what the plan reports about it. */
function schedule(result: DivePlanResult | null) {
  if (!result) return null;
  return {
    stops: result.decoStops.map((s) => [s.depth, s.duration, s.gasName, s.runTime]),
    runtime: result.totalRuntime,
    deco: result.totalDecoTime,
    cns: result.cnsOxygenPercent,
    gas: result.tankConsumption.map((c) => [c.tankName, c.gasUsed]),
    tissues: result.finalTissueState,
    bailout: result.bailoutResult && [result.bailoutResult.totalBailoutRuntime, result.bailoutResult.isAdequate],
  };
}

/** A stored form without the ids the engine makes afresh on every calculation. */
function withoutIds(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(withoutIds);
  if (typeof value !== 'object' || value === null) return value;
  return Object.fromEntries(Object.entries(value).filter(([key]) => !/^(id|\w+Id)$/.test(key)).map(([key, v]) => [key, withoutIds(v)]));
}

/** Save as the service would keep it (JSON text) and load into a fresh planner. */
function roundTrip(doc: PlanDocument, variant: StoredPlanVariant = { kind: 'new', name: 'Plan', folderId: null }) {
  const result = computePlan(doc);
  const stored = buildStoredPlan(doc, result, variant);
  expect(stored).not.toBeNull();
  const wire = JSON.parse(JSON.stringify({ id: 5, ...stored })) as StoredPlan;
  const loaded = applyStoredPlan(newDocument(false), wire, 5, null);
  return { result, stored: stored as StoredPlan, loaded };
}

describe('save and load give back the same plan', () => {
  it.each([
    { kind: 'open circuit with three gases and changed settings', make: openCircuit },
    { kind: 'multi-level, the second level on EAN 50', make: multiLevel },
    { kind: 'rebreather with bottom and deco bailout', make: rebreather },
    { kind: 'imperial', make: imperial },
    { kind: 'repetitive dive', make: repetitive },
  ])('$kind', ({ make }) => {
    const doc = make();
    const { result, loaded } = roundTrip(doc);
    expect(result?.isValid).toBe(true);
    expect(comparable(buildEngineInput(loaded))).toEqual(comparable(buildEngineInput(doc)));
    expect(schedule(computePlan(loaded))).toEqual(schedule(result));
    expect([loaded.depthUnit, loaded.depthText]).toEqual([doc.depthUnit, doc.depthText]);
    expect(loaded.tanks.map((t) => t.name)).toEqual(doc.tanks.map((t) => t.name));
    // The loaded plan saves to the same stored form (its result digest included).
    const again = buildStoredPlan(loaded, computePlan(loaded), { kind: 'update', folderId: null });
    expect(withoutIds(JSON.parse(JSON.stringify(again)))).toEqual(withoutIds(JSON.parse(JSON.stringify(roundTrip(doc).stored))));
  });

  it('a multi-level plan lists with its deepest depth and its whole bottom time', () => {
    const { stored, loaded } = roundTrip(multiLevel());
    expect([stored.max_depth, stored.bottom_time]).toEqual([40, 25]);
    expect(stored.levels).toEqual([
      { depth: 40, duration: 20, order: 0 },
      { depth: 21, duration: 5, order: 1, gas: { o2: 50, he: 0 } },
    ]);
    expect(loaded.multiLevel).toBe(true);
    expect(loaded.levels[1].gasId).toBe(loaded.tanks[2].gas.id);
  });

  it('a repetitive dive keeps its earlier dive, tissue state and interval', () => {
    const doc = repetitive();
    const { stored, loaded } = roundTrip(doc);
    expect([stored.previous_plan_id, stored.previous_plan_name, stored.surface_interval_minutes]).toEqual([17, 'Morning dive', 95]);
    expect(loaded.previousDive).toEqual({ ...doc.previousDive, missingTissues: false });
    const clean = computePlan({ ...loaded, previousDive: newDocument(false).previousDive });
    expect(computePlan(loaded)?.totalDecoTime).toBeGreaterThan(clean?.totalDecoTime ?? Infinity);
  });
});

describe('building the stored form', () => {
  const loadedDoc = () => ({ ...openCircuit(), loadedPlanId: 8, loadedPlanName: 'Wreck', loadedPlanFolderId: 3 });

  it.each<{ variant: StoredPlanVariant; name: string; folder: unknown }>([
    { variant: { kind: 'new', name: '  ab  ', folderId: 4 }, name: 'ab', folder: 4 },
    { variant: { kind: 'new', name: 'Reef', folderId: null }, name: 'Reef', folder: null },
    { variant: { kind: 'update', folderId: 3 }, name: 'Wreck', folder: 3 },
    { variant: { kind: 'update', folderId: '12' }, name: 'Wreck', folder: 12 },
  ])('$variant.kind: name $name, folder $folder', ({ variant, name, folder }) => {
    const doc = loadedDoc();
    const stored = buildStoredPlan(doc, computePlan(doc), variant);
    expect([stored?.name, stored?.folder_id]).toEqual([name, folder]);
    expect(Object.keys(stored ?? {}).slice(0, 4)).toEqual(['name', 'folder_id', 'max_depth', 'bottom_time']);
  });

  it('an update without a loaded name is an "Unnamed Plan"', () => {
    const doc = openCircuit();
    expect(buildStoredPlan(doc, computePlan(doc), { kind: 'update', folderId: null })?.name).toBe('Unnamed Plan');
  });

  it('the shared form has no folder, no emergency settings and no earlier dive, but the whole rebreather set-up', () => {
    const doc = { ...rebreather(), loadedPlanName: 'Deep CCR', previousDive: repetitive().previousDive };
    const shared = buildStoredPlan(doc, computePlan(doc), { kind: 'share', printName: '' }) ?? {};
    expect(shared.name).toBe('Deep CCR');
    for (const key of ['folder_id', 'previous_plan_id', 'previous_dive_tissues', 'surface_interval_minutes']) expect(shared).not.toHaveProperty(key);
    expect(shared.diver_profile).not.toHaveProperty('emergency_analysis_enabled');
    expect(shared.diver_profile).not.toHaveProperty('emergency_stress_factor');
    expect(shared).toHaveProperty('ccr_config');
    expect(shared.bailout_config).toMatchObject({ enabled: true, stressFactor: 2.5 });
    expect(shared.bailout_result).not.toBeNull();
  });

  it('a shared rebreather plan opens as a rebreather plan with its set-up and its bailout', () => {
    const original = rebreather();
    const shared = JSON.parse(JSON.stringify(buildStoredPlan(original, computePlan(original), { kind: 'share', printName: 'CCR 60' })));
    const doc = applySharedPlan(openCircuit(), { ...shared, shared_by_name: 'Ann' });
    expect(doc.circuitType).toBe('closed');
    expect([doc.diluent.o2, doc.diluent.he, doc.setpointConfig, doc.metabolicRate]).toEqual([
      original.diluent.o2,
      original.diluent.he,
      original.setpointConfig,
      original.metabolicRate,
    ]);
    expect(doc.bailoutConfig.bailoutTanks.map((t) => [t.gas.o2, t.gas.he, t.volume])).toEqual(
      original.bailoutConfig.bailoutTanks.map((t) => [t.gas.o2, t.gas.he, t.volume]),
    );
    expect(computePlan(doc)?.totalRuntime).toBe(computePlan(original)?.totalRuntime);
    expect([doc.loadedPlanId, doc.loadedPlanName, doc.sharedByName]).toEqual([null, 'CCR 60', 'Ann']);
  });

  it('an open-circuit plan carries no rebreather keys; bailout off stores null', () => {
    const open = openCircuit();
    const stored = buildStoredPlan(open, computePlan(open), { kind: 'new', name: 'x', folderId: null }) ?? {};
    for (const key of ['ccr_config', 'bailout_config', 'bailout_result']) expect(stored).not.toHaveProperty(key);
    const ccr = setBailout(rebreather(), { enabled: false });
    const closed = buildStoredPlan(ccr, computePlan(ccr), { kind: 'new', name: 'x', folderId: null }) ?? {};
    expect([closed.bailout_config, closed.bailout_result]).toEqual([null, null]);
  });

  it('nothing is built without a scheduled result; a plan that is not diveable is saved, never shared', () => {
    const doc = openCircuit();
    const variant = { kind: 'new', name: 'x', folderId: null } as const;
    expect(buildStoredPlan(doc, null, variant)).toBeNull();
    const planned = computePlan(doc) as DivePlanResult;
    const unscheduled = { ...planned, isValid: false, segments: [] };
    expect(buildStoredPlan(doc, unscheduled, variant)).toBeNull();
    const invalid = { ...planned, isValid: false };
    expect(buildStoredPlan(doc, invalid, variant)).not.toBeNull();
    expect(buildStoredPlan(doc, invalid, { kind: 'share' })).toBeNull();
    expect(buildStoredPlan(doc, planned, { kind: 'share' })).not.toBeNull();
  });
});

describe('loading keeps stored values and fills only what is missing', () => {
  const base = { name: 'Old', max_depth: 30, bottom_time: 20 };

  it.each([
    { what: 'a stage stays a deco gas', stored: { tanks: [{ gas: { o2: 50, is_bottom_gas: false, is_deco_gas: true } }] }, read: (d: PlanDocument) => [d.tanks[0].gas.isBottomGas, d.tanks[0].gas.isDecoGas], expected: [false, true] },
    { what: 'a missing role is bottom gas', stored: { tanks: [{ gas: { o2: 32, is_bottom_gas: null } }] }, read: (d: PlanDocument) => [d.tanks[0].gas.isBottomGas, d.tanks[0].gas.isDecoGas], expected: [true, false] },
    {
      what: 'a deco bailout tank stays deco',
      stored: { circuit_type: 'closed', bailout_config: { enabled: true, bailoutTanks: [{ gas: { o2: 50, isBottomGas: false, isDecoGas: true } }] } },
      read: (d: PlanDocument) => [d.bailoutConfig.bailoutTanks[0].gas.isBottomGas, d.bailoutConfig.bailoutTanks[0].gas.isDecoGas],
      expected: [false, true],
    },
    {
      what: 'false switches stay false',
      stored: { diver_profile: { switch_deco_gas_on_mod: false, switch_deco_gas_at_first_stop: true, round_stops_to_minutes: false, emergency_analysis_enabled: false } },
      read: (d: PlanDocument) => [d.diverProfile.switchDecoGasOnMod, d.diverProfile.roundStopsToMinutes, d.diverProfile.emergencyAnalysisEnabled],
      expected: [false, false, false],
    },
    { what: 'a zero gas switch time stays zero', stored: { diver_profile: { gas_switch_duration: 0 } }, read: (d: PlanDocument) => [d.diverProfile.gasSwitchDuration], expected: [0] },
    { what: 'a zero switch depth stays zero', stored: { circuit_type: 'closed', ccr_config: { setpoint: { lowSetpoint: 0.6, switchDepth: 0 } } }, read: (d: PlanDocument) => [d.setpointConfig.lowSetpoint, d.setpointConfig.highSetpoint, d.setpointConfig.switchDepth], expected: [0.6, 1.3, 0] },
    {
      what: 'rebreather cylinders take the planner defaults',
      stored: { circuit_type: 'closed', ccr_config: { diluent: { o2: 21, he: 0 }, diluentTank: {}, o2Tank: {} } },
      read: (d: PlanDocument) => [d.o2Tank.name, d.o2Tank.reservePressure, d.diluentTank.name, d.diluentTank.reservePressure, d.o2Tank.volume],
      expected: ['O₂ Supply', 50, 'Diluent', 50, 3],
    },
    {
      what: 'rebreather cylinder names are kept',
      stored: { circuit_type: 'closed', ccr_config: { diluent: { o2: 18, he: 45 }, diluentTank: { name: 'Diluent (Tx 18/45)', reservePressure: 40 }, o2Tank: { name: 'O₂ Supply' } } },
      read: (d: PlanDocument) => [d.diluentTank.name, d.diluentTank.reservePressure, d.o2Tank.name],
      expected: ['Diluent (Tx 18/45)', 40, 'O₂ Supply'],
    },
    { what: 'a plan without levels is single-level', stored: {}, read: (d: PlanDocument) => [d.multiLevel, d.levels.length, d.depthText], expected: [false, 0, '30'] },
    { what: 'unusable levels are dropped', stored: { levels: [{ depth: 0, duration: 5, order: 0 }, 'x'] }, read: (d: PlanDocument) => [d.multiLevel, d.levels.length], expected: [false, 0] },
    {
      what: 'a level gas that is no longer carried falls back to the bottom gas',
      stored: { levels: [{ depth: 30, duration: 10, order: 0 }, { depth: 20, duration: 5, order: 1, gas: { o2: 80, he: 0 } }] },
      read: (d: PlanDocument) => [d.multiLevel, d.levels.map((l) => [l.depth, l.order, l.gasId ?? null])],
      expected: [true, [[30, 0, null], [20, 1, null]]],
    },
    { what: 'a plan stored before contingency amounts were kept takes the defaults', stored: {}, read: (d: PlanDocument) => [contingencyAmounts(d), d.contingency], expected: [{ deeper: 3, longer: 3 }, undefined] },
    { what: 'stored contingency amounts come back', stored: { contingency_deeper: 6, contingency_longer: 5 }, read: (d: PlanDocument) => [contingencyAmounts(d)], expected: [{ deeper: 6, longer: 5 }] },
    { what: 'a contingency amount the planner does not offer reads as its default', stored: { contingency_deeper: 4, contingency_longer: '5' }, read: (d: PlanDocument) => [contingencyAmounts(d)], expected: [{ deeper: 3, longer: 3 }] },
    {
      what: 'an earlier dive saved without its tissue state asks for a re-save',
      stored: { previous_plan_id: 3, surface_interval_minutes: 0 },
      read: (d: PlanDocument) => [d.previousDive.enabled, d.previousDive.plan, d.previousDive.missingTissues, d.previousDive.surfaceIntervalMinutes],
      expected: [true, { id: 3, name: '#3' }, true, 0],
    },
  ])('$what', ({ stored, read, expected }) => {
    expect(read(applyStoredPlan(newDocument(false), { ...base, ...stored }, 1, null))).toEqual(expected);
  });

  it('the folder comes from the stored answer, else from the list', () => {
    expect(applyStoredPlan(newDocument(false), { ...base, folder_id: 6 }, 1, 2).loadedPlanFolderId).toBe(6);
    expect(applyStoredPlan(newDocument(false), { ...base }, 1, 2).loadedPlanFolderId).toBe(2);
  });

  it.each<{ variant: StoredPlanVariant }>([{ variant: { kind: 'new', name: 'Plan', folderId: null } }, { variant: { kind: 'share' } }])(
    'the $variant.kind form keeps how much deeper and longer the contingency plans go',
    ({ variant }) => {
      const doc = { ...openCircuit(), contingency: { deeper: 6, longer: 5 } };
      const stored = buildStoredPlan(doc, computePlan(doc), variant);
      expect([stored?.contingency_deeper, stored?.contingency_longer]).toEqual([6, 5]);
      const fresh = buildStoredPlan(openCircuit(), computePlan(openCircuit()), variant);
      expect([fresh?.contingency_deeper, fresh?.contingency_longer]).toEqual([3, 3]);
      const wire = JSON.parse(JSON.stringify(stored));
      const back = variant.kind === 'share' ? applySharedPlan(newDocument(false), wire) : applyStoredPlan(newDocument(false), wire, 1, null);
      expect(contingencyAmounts(back)).toEqual({ deeper: 6, longer: 5 });
    },
  );

  it('a shared multi-level plan opens with its levels', () => {
    const stored = buildStoredPlan(multiLevel(), computePlan(multiLevel()), { kind: 'share' });
    const doc = applySharedPlan(addBottomGas(newDocument(false), tankSpec('bottom', 21), words), JSON.parse(JSON.stringify(stored)));
    expect([doc.multiLevel, doc.levels.map((l) => l.depth), doc.loadedPlanId]).toEqual([true, [40, 21], null]);
  });
});

describe('the answer to the previous-dive choice', () => {
  const tissues = { n2: Array(16).fill(1), he: Array(16).fill(0) };
  const chosen = (id: number | null, enabled = true) =>
    setPreviousDive(newDocument(false), { enabled, plan: id === null ? null : { id, name: `P${id}` } });

  it.each([
    { when: 'the plan is still chosen', doc: chosen(4), answer: { final_tissue_state: tissues }, expected: [tissues, false] },
    { when: 'the plan has no tissue state', doc: chosen(4), answer: {}, expected: [null, true] },
    { when: 'the request failed', doc: chosen(4), answer: null, expected: [null, false] },
    { when: 'another plan was chosen meanwhile', doc: chosen(5), answer: { final_tissue_state: tissues }, expected: [null, false] },
    { when: 'another plan was chosen and this request failed', doc: { ...chosen(5), previousDive: { ...chosen(5).previousDive, tissues } }, answer: null, expected: [tissues, false] },
    { when: 'the previous dive was turned off', doc: chosen(null, false), answer: { final_tissue_state: tissues }, expected: [null, false] },
  ])('$when', ({ doc, answer, expected }) => {
    const next = applyPreviousDiveAnswer(doc, 4, answer);
    expect([next.previousDive.tissues, next.previousDive.missingTissues]).toEqual(expected);
  });
});
