// @vitest-environment node
// The plan document's operations, on the real engine (loaded in test/setup.ts).
import { describe, expect, it } from 'vitest';
import { calculateDivePlan } from '../engine';
import {
  addBottomGas,
  addDecoGas,
  addLevel,
  buildEngineInput,
  changeSetting,
  deleteDecoTank,
  deleteLevel,
  editBailoutTank,
  addBailoutTank,
  editBottomGas,
  editDecoGas,
  environmentOf,
  bottomTimeOf,
  invalidEntries,
  isReady,
  missingEntries,
  moveLevel,
  newDocument,
  replaceSettings,
  setAltitudeText,
  setBottomTimeText,
  setDepthText,
  sortedLevels,
  surfaceIntervalFrom,
  toggleDepthUnit,
  toggleMultiLevel,
  type PlanDocument,
  type TankSpec,
} from './plan-document';
import { applySharedPlan, applyStoredPlan, planIdFrom } from './library/stored-plan';
import { clampProfile, DEFAULT_PROFILE, profileFromDiverProfile } from './plan-settings';
import { previousDiveChoices } from './edit/previous-dive-panel';

const words = { backGas: 'Back Gas', stage: 'Stage' };
const air: TankSpec = { type: 'bottom', o2: 21, he: 0, volume: 15, startPressure: 200, reservePressure: 50, tankCount: 2 };
const ean50: TankSpec = { type: 'deco', o2: 50, he: 0, volume: 11.1, startPressure: 200, reservePressure: 50, tankCount: 1 };
const oxygen: TankSpec = { ...ean50, o2: 100 };

function plan(depth: string, time: string, ...decos: TankSpec[]): PlanDocument {
  let doc = addBottomGas(setBottomTimeText(setDepthText(newDocument(false), depth), time), air, words);
  for (const tankSpec of decos) doc = addDecoGas(doc, tankSpec, words);
  return doc;
}

describe('entries', () => {
  it.each([
    { name: 'a new plan', doc: () => newDocument(false), missing: ['depth', 'bottomTime', 'bottomGas'] },
    { name: 'depth and time but no gas', doc: () => setBottomTimeText(setDepthText(newDocument(false), '40'), '25'), missing: ['bottomGas'] },
    { name: 'a gas but no time', doc: () => addBottomGas(setDepthText(newDocument(false), '40'), air, words), missing: ['bottomTime'] },
    { name: 'multi-level without levels', doc: () => toggleMultiLevel(addBottomGas(newDocument(false), air, words)), missing: ['levels'] },
    { name: 'a rebreather plan needs no tank', doc: () => ({ ...setBottomTimeText(setDepthText(newDocument(false), '40'), '25'), circuitType: 'closed' as const }), missing: [] },
    { name: 'a complete plan', doc: () => plan('40', '25'), missing: [] },
  ])('what is missing: $name', ({ doc, missing }) => {
    expect(missingEntries(doc())).toEqual(missing);
    expect(isReady(doc())).toBe(missing.length === 0);
  });

  it.each([
    { name: 'comma becomes a point; only whole minutes count', time: '12,7', text: '12.7', minutes: 12 },
    { name: 'not a number', time: 'abc', text: 'abc', minutes: 0 },
    { name: 'negative', time: '-5', text: '-5', minutes: 0 },
  ])('bottom time: $name', ({ time, text, minutes }) => {
    const doc = setBottomTimeText(newDocument(false), time);
    expect(doc.bottomTimeText).toBe(text);
    expect(bottomTimeOf(doc)).toBe(minutes);
  });

  it('130 ft is 39.62 m, and unit changes never move the depth', () => {
    let doc = setDepthText(newDocument(true), '130');
    expect(doc.depthMeters).toBeCloseTo(39.624, 3);
    doc = toggleDepthUnit(doc);
    expect([doc.depthUnit, doc.depthText, doc.diverProfile.useImperial]).toEqual(['meters', '39.6', false]);
    doc = toggleDepthUnit(doc);
    expect(doc.depthText).toBe('130');
    expect(doc.depthMeters).toBeCloseTo(39.624, 3);
  });

  it('100 ft → m → ft stays 100 ft (it used to come back as 98)', () => {
    const doc = toggleDepthUnit(toggleDepthUnit(setDepthText(newDocument(true), '100')));
    expect(doc.depthText).toBe('100');
  });

  it('altitude above 4000 m is planned at 4000 m; 1000 m shows as 3281 ft', () => {
    const doc = setAltitudeText(newDocument(false), '5000');
    expect(environmentOf(doc).altitude).toBe(4000);
    expect(toggleDepthUnit(setAltitudeText(newDocument(false), '1000')).altitudeText).toBe('3281');
  });

  // A typed entry that is not a number within its range never reaches the engine: the plan waits.
  it.each([
    { name: 'depth −10', depth: '-10', time: '20', invalid: ['depth'] },
    { name: 'depth "abc"', depth: 'abc', time: '20', invalid: ['depth'] },
    { name: 'depth 0', depth: '0', time: '20', invalid: ['depth'] },
    { name: 'depth 1e9', depth: '1e9', time: '20', invalid: ['depth'] },
    { name: 'depth 12abc', depth: '12abc', time: '20', invalid: ['depth'] },
    { name: 'depth 151 m', depth: '151', time: '20', invalid: ['depth'] },
    { name: 'time 100000 min', depth: '30', time: '100000', invalid: ['bottomTime'] },
    { name: 'time 0', depth: '30', time: '0', invalid: ['bottomTime'] },
    { name: 'altitude 5000 m', depth: '30', time: '20', altitude: '5000', invalid: ['altitude'] },
    { name: '150 m for 999 min', depth: '150', time: '999', invalid: [] },
    { name: 'empty entries are missing, not invalid', depth: '', time: '', invalid: [] },
  ])('entries: $name', ({ depth, time, altitude, invalid }) => {
    let doc = addBottomGas(setBottomTimeText(setDepthText(newDocument(false), depth), time), air, words);
    if (altitude) doc = setAltitudeText(doc, altitude);
    expect(invalidEntries(doc)).toEqual(invalid);
    if (invalid.length > 0) expect(isReady(doc)).toBe(false);
  });

  it('in feet the depth takes 4 to 492 ft', () => {
    const feet = (text: string) => invalidEntries(setBottomTimeText(setDepthText(newDocument(true), text), '20'));
    expect([feet('3'), feet('4'), feet('492'), feet('493')]).toEqual([['depth'], [], [], ['depth']]);
  });
});

describe('readiness and engine input', () => {
  it('needs depth, time and a bottom gas in open circuit; closed circuit plans with the diluent reference tank', () => {
    const entries = setBottomTimeText(setDepthText(newDocument(false), '40'), '25');
    expect(isReady(entries)).toBe(false);
    expect(isReady(addBottomGas(entries, air, words))).toBe(true);
    const closed = { ...entries, circuitType: 'closed' as const };
    expect(isReady(closed)).toBe(true);
    const input = buildEngineInput(closed);
    expect(input.circuitType).toBe('closed');
    expect(input.tanks.map((t) => t.name)).toEqual(['Diluent (ref)']);
    expect(input.bailoutConfig).toBeUndefined();
  });

  it('40 m for 20 min on air: stops 18 … 3 m and 77 min', () => {
    const result = calculateDivePlan(buildEngineInput(plan('40', '20')));
    expect(result.errors).toEqual([]);
    expect(result.decoStops.map((s) => s.depth)).toEqual([18, 15, 12, 9, 6, 3]);
    expect(result.totalRuntime).toBe(77);
  });

  it('EAN 50 and oxygen give two switches and a shorter plan', () => {
    const result = calculateDivePlan(buildEngineInput(plan('40', '20', ean50, oxygen)));
    expect(result.gasSwitches.map((s) => [s.toGasName, s.depth])).toEqual([
      ['EAN 50', 21],
      ['Oxygen', 6],
    ]);
    expect(result.totalRuntime).toBeLessThan(77);
  });

  it('tank MODs follow the current ppO₂ limits', () => {
    const doc = changeSetting(plan('40', '20', ean50), 'decoPpo2', 1.4);
    const stageMod = (d: PlanDocument) => buildEngineInput(d).tanks.find((t) => t.gas.isDecoGas)?.gas.mod;
    expect(stageMod(doc)).toBe(18);
    expect(stageMod(changeSetting(doc, 'decoPpo2', 1.6))).toBe(22);
  });
});

describe('levels', () => {
  it('turning multi-level on seeds one level once; off and on again keeps the levels built', () => {
    let doc = toggleMultiLevel(plan('40', '20'));
    expect(doc.levels.map(({ depth, duration, order }) => [depth, duration, order])).toEqual([[40, 20, 0]]);
    doc = addLevel(doc, { depth: 30, duration: 10 });
    doc = toggleMultiLevel(toggleMultiLevel(doc));
    expect(doc.levels).toHaveLength(2);
  });

  it('deleting the middle level renumbers; moving exchanges positions', () => {
    let doc = newDocument(false);
    for (const depth of [40, 30, 20]) doc = addLevel(doc, { depth, duration: 5 });
    const [, middle, last] = sortedLevels(doc.levels);
    doc = moveLevel(doc, last.id, -1);
    expect(sortedLevels(doc.levels).map((l) => l.depth)).toEqual([40, 20, 30]);
    doc = deleteLevel(doc, middle.id);
    expect(sortedLevels(doc.levels).map((l) => [l.depth, l.order])).toEqual([[40, 0], [20, 1]]);
  });

  it('an edited stage keeps its gas, so its levels keep breathing it; a deleted one sends them back to the bottom gas', () => {
    let doc = addLevel(addLevel(plan('40', '20', ean50), { depth: 40, duration: 20 }), { depth: 21, duration: 5 });
    const stage = doc.tanks.find((t) => t.gas.isDecoGas)!;
    doc = { ...doc, levels: doc.levels.map((l) => (l.depth === 21 ? { ...l, gasId: stage.gas.id } : l)) };
    doc = editDecoGas(doc, stage.id, { ...ean50, volume: 7 }, words);
    expect(doc.levels.find((l) => l.depth === 21)?.gasId).toBe(stage.gas.id);
    doc = deleteDecoTank(doc, stage.id);
    expect(doc.levels.find((l) => l.depth === 21)?.gasId).toBeUndefined();
  });
});

describe('tanks', () => {
  it('a bottom set edited from two to three cylinders is rebuilt before the stages', () => {
    let doc = addBottomGas(newDocument(false), { ...air, tankCount: 2 }, words);
    doc = addDecoGas(doc, ean50, words);
    doc = editBottomGas(doc, { ...air, tankCount: 3 }, words);
    expect(doc.tanks.map((t) => t.name)).toEqual(['Back Gas 1', 'Back Gas 2', 'Back Gas 3', 'Stage EAN 50']);
  });

  it('a stage edited from 7 L to 11.1 L at 200 bar holds 2220 L', () => {
    let doc = addDecoGas(newDocument(false), { ...ean50, volume: 7 }, words);
    doc = editDecoGas(doc, doc.tanks[0].id, ean50, words);
    expect(doc.tanks[0].gasAvailable).toBeCloseTo(2220);
  });

  it('a bailout tank edited with a cylinder count builds that many cylinders', () => {
    let doc = addBailoutTank(newDocument(false), ean50);
    doc = editBailoutTank(doc, doc.bailoutConfig.bailoutTanks[0].id, { ...air, tankCount: 2 });
    expect(doc.bailoutConfig.bailoutTanks.map((t) => t.name)).toEqual(['Bailout Air', 'Bailout Air']);
  });
});

describe('settings', () => {
  it('the two switching strategies exclude each other', () => {
    const doc = changeSetting(newDocument(false), 'switchDecoGasOnMod', false);
    expect(doc.diverProfile.switchDecoGasAtFirstStop).toBe(true);
    expect(changeSetting(doc, 'switchDecoGasAtFirstStop', false).diverProfile.switchDecoGasOnMod).toBe(true);
  });

  it.each([
    { name: 'last stop 20 m', wire: { last_stop_depth: 20 }, field: 'lastStopDepth', value: 6 },
    { name: 'GF high 150', wire: { gf_high: 150 }, field: 'gfHigh', value: 100 },
    { name: 'SAC 2', wire: { sac_rate: 2 }, field: 'sacRate', value: 10 },
  ] as const)('a profile with $name is held to the planner range', ({ wire, field, value }) => {
    expect(profileFromDiverProfile(wire, false)[field]).toBe(value);
  });

  it('a profile with last stop 20 m no longer turns 40 m / 20 min on air into "no deco"', () => {
    const doc = replaceSettings(plan('40', '20'), profileFromDiverProfile({ last_stop_depth: 20 }, false));
    expect(calculateDivePlan(buildEngineInput(doc)).totalDecoTime).toBeGreaterThan(0);
  });

  it('imperial ranges are kept in feet: 20 ft last stop stays 20 ft', () => {
    const profile = clampProfile({ ...DEFAULT_PROFILE, useImperial: true, lastStopDepth: 20 / 3.28084 });
    expect(profile.lastStopDepth * 3.28084).toBeCloseTo(20);
  });
});

describe('the same dive in both unit systems', () => {
  const gas = (o2: number, he: number, bottom: boolean) => ({ o2, he, is_bottom_gas: bottom, is_deco_gas: !bottom });
  const tank = (name: string, o2: number, he: number, bottom: boolean, volume = 12) => ({
    name,
    gas: gas(o2, he, bottom),
    volume,
    start_pressure: 200,
    reserve_pressure: 50,
  });
  // Stored plans as the service gives them back: default settings, settings
  // at both ends of the stop ranges, a multi-level trimix dive.
  const examples = [
    { name: '40 m / 25 min on EAN 25 with EAN 50', plan: { max_depth: 40, bottom_time: 25, diver_profile: {}, tanks: [tank('Back Gas', 25, 0, true, 24), tank('Stage', 50, 0, false, 11.1)] } },
    { name: '30 m / 30 min on air, default settings', plan: { max_depth: 30, bottom_time: 30, tanks: [tank('Back Gas', 21, 0, true)] } },
    {
      name: '45 m on air, last stop 6 m, stops every 3 m',
      plan: { max_depth: 45, bottom_time: 20, diver_profile: { last_stop_depth: 6, deco_stops_distance: 3 }, tanks: [tank('Back Gas', 21, 0, true, 24)] },
    },
    {
      name: '60 m trimix in two levels',
      plan: {
        max_depth: 60,
        bottom_time: 20,
        diver_profile: { gf_low: 30, gf_high: 75, last_stop_depth: 3, deco_stops_distance: 3, descent_speed: 20, ascent_speed: 9, ascent_speed_between_deco_stops: 3 },
        tanks: [tank('Back Gas', 18, 45, true, 24), tank('Stage 50', 50, 0, false, 11.1), tank('Stage O2', 100, 0, false, 7)],
        levels: [
          { depth: 60, duration: 15, order: 0 },
          { depth: 45, duration: 5, order: 1 },
        ],
        environment: { water_type: 'fresh', altitude: 300 },
      },
    },
  ];
  const open = (plan: Record<string, unknown>, imperial: boolean) => {
    const profile = { ...((plan.diver_profile as Record<string, unknown>) ?? {}), use_imperial: imperial };
    return applyStoredPlan(newDocument(imperial), { ...plan, diver_profile: profile }, 1, null);
  };
  // `useImperial` only says how to show figures, and ids are made afresh
  // whenever a plan is opened: everything else must be the same.
  const engineInput = (doc: PlanDocument) =>
    JSON.stringify({ ...buildEngineInput(doc), diverProfile: { ...doc.diverProfile, useImperial: null } }, (key, value: unknown) =>
      key === 'id' ? undefined : value,
    );

  it.each(examples)('$name: the engine input is the same opened in metric and in imperial, and after switching', ({ plan }) => {
    const metric = open(plan, false);
    const imperial = open(plan, true);
    expect(engineInput(imperial)).toBe(engineInput(metric));
    expect(engineInput(changeSetting(metric, 'useImperial', true))).toBe(engineInput(metric));
    expect(engineInput(changeSetting(imperial, 'useImperial', false))).toBe(engineInput(metric));
    expect(calculateDivePlan(buildEngineInput(imperial)).totalRuntime).toBe(calculateDivePlan(buildEngineInput(metric)).totalRuntime);
  });

  it('40 m / 25 min on EAN 25 runs as long in both systems, its last stop held at 3 m', () => {
    const [metric, imperial] = [false, true].map((on) => calculateDivePlan(buildEngineInput(open(examples[0].plan, on))));
    expect(imperial.totalRuntime).toBe(metric.totalRuntime);
    expect(imperial.decoStops.map((stop) => stop.depth)).toEqual(metric.decoStops.map((stop) => stop.depth));
    expect(imperial.decoStops.at(-1)?.depth).toBe(3);
  });

  it.each([
    { name: '3 m shows as 10 ft and stays 3 m', metres: 3, kept: 3 },
    { name: '6 m shows as 20 ft and stays 6 m', metres: 6, kept: 6 },
    { name: '2.5 m shows as 8 ft and becomes 10 ft', metres: 2.5, kept: 10 / 3.28084 },
    { name: '7 m shows as 23 ft and becomes 20 ft', metres: 7, kept: 20 / 3.28084 },
  ])('imperial settings are held to the range as shown: $name', ({ metres, kept }) => {
    const profile = clampProfile({ ...DEFAULT_PROFILE, useImperial: true, lastStopDepth: metres, decoStopsDistance: metres });
    expect([profile.lastStopDepth, profile.decoStopsDistance]).toEqual([kept, kept]);
  });

  it('a new imperial plan with the diver profile keeps the 3 m defaults', () => {
    const doc = replaceSettings(newDocument(true), profileFromDiverProfile({}, true));
    expect([doc.diverProfile.lastStopDepth, doc.diverProfile.decoStopsDistance]).toEqual([3, 3]);
  });
});

describe('stored and shared plans', () => {
  const stored = {
    name: 'Wreck',
    max_depth: 22.4,
    bottom_time: 30,
    environment: { water_type: 'fresh', altitude: 300 },
    diver_profile: { gf_low: 40, gf_high: 85, last_stop_depth: 20, deco_ppo2: 1.6, use_imperial: false },
    tanks: [
      { name: 'Back Gas', gas: { o2: 32, he: 0, is_bottom_gas: true, is_deco_gas: false }, volume: 12, start_pressure: 200, reserve_pressure: 50 },
      { name: 'Stage EAN 50', gas: { o2: 50, he: 0, is_bottom_gas: false, is_deco_gas: true }, volume: 7, start_pressure: 200, reserve_pressure: 50 },
    ],
    circuit_type: 'open',
  };

  it('loads entries, settings (held to range), tanks with deco limits, and drops what belonged to the earlier dive', () => {
    let before = addLevel(toggleMultiLevel(plan('40', '20')), { depth: 30, duration: 5 });
    before = { ...before, previousDive: { ...before.previousDive, enabled: true, plan: { id: 9, name: 'x' } } };
    const doc = applyStoredPlan(before, stored, 7, null);
    expect([doc.depthText, doc.depthMeters, doc.bottomTimeText, doc.waterType, doc.altitudeMeters]).toEqual(['22.4', 22.4, '30', 'fresh', 300]);
    expect([doc.diverProfile.gfLow, doc.diverProfile.gfHigh, doc.diverProfile.lastStopDepth]).toEqual([40, 85, 6]);
    expect(doc.tanks.map((t) => [t.name, t.gas.mod])).toEqual([
      ['Back Gas', 33],
      ['Stage EAN 50', 22],
    ]);
    expect([doc.multiLevel, doc.levels, doc.previousDive.enabled, doc.loadedPlanId, doc.loadedPlanName]).toEqual([false, [], false, 7, 'Wreck']);
  });

  it('an imperial plan of 40 m shows 131 ft and still plans 40 m', () => {
    const doc = applyStoredPlan(newDocument(false), { ...stored, max_depth: 40, diver_profile: { use_imperial: true } }, 1, null);
    expect([doc.depthUnit, doc.depthText, doc.depthMeters]).toEqual(['feet', '131', 40]);
  });

  it('a plan without tanks keeps the tanks; an open-circuit plan turns bailout off; closed without bailout keeps it', () => {
    const base = { ...addBottomGas(newDocument(false), { ...air, tankCount: 1 }, words), bailoutConfig: { enabled: true, bailoutTanks: [], stressFactor: 3 } };
    const open = applyStoredPlan(base, { ...stored, tanks: [] }, 1, null);
    expect(open.tanks).toHaveLength(1);
    expect(open.bailoutConfig.enabled).toBe(false);
    const closed = applyStoredPlan(base, { ...stored, circuit_type: 'closed' }, 1, null);
    expect(closed.bailoutConfig.stressFactor).toBe(3);
  });

  it('a shared plan brings its own circuit and ends the loaded-plan identity', () => {
    const doc = applySharedPlan({ ...newDocument(false), circuitType: 'closed', loadedPlanId: 4 }, { ...stored, shared_by_name: 'Ann' });
    expect([doc.circuitType, doc.loadedPlanId, doc.loadedPlanName, doc.sharedByName]).toEqual(['open', null, 'Wreck', 'Ann']);
  });

  it.each([
    ['12', 12],
    ['0', null],
    ['1e3', null],
    ['abc', null],
    [null, null],
  ])('plan id from %s', (query, id) => {
    expect(planIdFrom(query)).toBe(id);
  });
});

it('surface interval fields', () => {
  expect([surfaceIntervalFrom('1', '30'), surfaceIntervalFrom('2', '75'), surfaceIntervalFrom('x', '5'), surfaceIntervalFrom('50', '0')]).toEqual([90, 179, 5, 3000]);
});

describe('previous-dive choices', () => {
  it.each([
    { loaded: null, offered: [1, 2, 3] },
    { loaded: 2, offered: [1, 3] },
    { loaded: '3', offered: [1, 2] },
  ])('with loaded plan $loaded', ({ loaded, offered }) => {
    expect(previousDiveChoices([{ id: 1 }, { id: 2 }, { id: 3 }], loaded).map((p) => p.id)).toEqual(offered);
  });
});
