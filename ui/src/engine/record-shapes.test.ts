// @vitest-environment node
// The records the engine writes and their TypeScript types agree field by
// field. Each shape below lists every field of its type; the compiler (tsc -b
// in the build) refuses a shape that misses a field, names one the type lacks,
// or calls a field optional that the type requires. The tests then hold real
// engine results against the shapes: no unknown field, no required field
// missing.
import { describe, expect, it } from 'vitest';
import {
  analyzeSuccessiveDives,
  calculateBailoutPlan,
  calculateContingencies,
  calculateDivePlan,
  calculateRockBottom,
  calculateSac,
  calculateTissueDetail,
  createGas,
  createTank,
  equivalentGas,
  estimateGfNoDecoLimit,
  type BailoutGasRequirement,
  type BailoutPoint,
  type BailoutResult,
  type CcrMetrics,
  type CompartmentLoad,
  type ContingencyCylinder,
  type ContingencyDifference,
  type ContingencyResult,
  type ContingencySummary,
  type ContingencyVariant,
  type DecoStop,
  type DivePlanInput,
  type DivePlanResult,
  type DiveSuggestion,
  type EmergencyAnalysis,
  type EmergencySegment,
  type EmergencyTankStatus,
  type EquivalentGas,
  type GasMix,
  type GasSwitch,
  type GfExplorerResult,
  type PlanSegment,
  type MessageFill,
  type NucleiState,
  type PlanWarning,
  type ProfilePoint,
  type RockBottomResult,
  type SacResult,
  type SuccessiveDive,
  type SuccessiveDivesResult,
  type Tank,
  type TankConsumption,
  type TissueDetailPoint,
  type TissueDetailResult,
  type TissueState,
} from './index';

type Presence = 'required' | 'optional';
/** Every field of T, marked as the type marks it. */
type Shape<T> = { [K in keyof T]-?: {} extends Pick<T, K> ? 'optional' : 'required' };

const gasMix: Shape<GasMix> = {
  id: 'required', name: 'required', o2: 'required', he: 'required', n2: 'required',
  isBottomGas: 'required', isDecoGas: 'required', mod: 'required', minDepth: 'required',
};
const tank: Shape<Tank> = {
  id: 'required', name: 'required', gas: 'required', volume: 'required', startPressure: 'required',
  reservePressure: 'required', gasAvailable: 'required',
};
const tissueState: Shape<TissueState> = { n2: 'required', he: 'required' };
const nucleiState: Shape<NucleiState> = {
  n2Radius: 'required', heRadius: 'required', n2Crush: 'required', heCrush: 'required', diveMinutes: 'required',
};
const planWarning: Shape<PlanWarning> = {
  type: 'required', code: 'required', message: 'required', details: 'optional', fill: 'optional',
};
const messageFill: Shape<MessageFill> = { form: 'required', values: 'required' };
const planSegment: Shape<PlanSegment> = {
  startTime: 'required', endTime: 'required', startDepth: 'required', endDepth: 'required', gasId: 'required',
  gasName: 'required', type: 'required', gasConsumed: 'required', avgDepth: 'required', setpoint: 'optional',
  equivalentO2: 'optional', ppo2: 'required',
};
const decoStop: Shape<DecoStop> = {
  depth: 'required', duration: 'required', gasId: 'required', gasName: 'required', runTime: 'required', gf: 'required',
};
const gasSwitch: Shape<GasSwitch> = {
  depth: 'required', time: 'required', fromGasId: 'required', fromGasName: 'required', toGasId: 'required',
  toGasName: 'required',
};
const profilePoint: Shape<ProfilePoint> = {
  time: 'required', depth: 'required', gasId: 'required', phase: 'required', ceilingDepth: 'required',
  gfAtDepth: 'required', tissueLoadings: 'required', setpoint: 'optional', equivalentO2: 'optional', ppo2: 'required',
};
const tankConsumption: Shape<TankConsumption> = {
  tankId: 'required', tankName: 'required', gasName: 'required', gasUsed: 'required', gasAvailable: 'required',
  remaining: 'required', percentUsed: 'required', isAdequate: 'required', reserveGas: 'required',
};
const emergencySegment: Shape<EmergencySegment> = {
  fromDepth: 'required', toDepth: 'required', duration: 'required', gasId: 'required', gasName: 'required',
  gasConsumed: 'required', type: 'required',
};
const emergencyTankStatus: Shape<EmergencyTankStatus> = {
  tankId: 'required', tankName: 'required', gasName: 'required', normalUsage: 'required', emergencyUsage: 'required',
  totalNeeded: 'required', available: 'required', remaining: 'required', isAdequate: 'required', margin: 'required',
  status: 'required',
};
const emergencyAnalysis: Shape<EmergencyAnalysis> = {
  isEnabled: 'required', stressFactor: 'required', totalGasNeeded: 'required', segments: 'required',
  emergencyAscentTime: 'required', tankStatus: 'required', isAdequate: 'required', turnPressure: 'required',
  turnPressureShortfall: 'required',
};
const ccrMetrics: Shape<CcrMetrics> = {
  equivalentO2AtMaxDepth: 'required', diluentName: 'required', lowSetpoint: 'required', highSetpoint: 'required',
};
const bailoutGasRequirement: Shape<BailoutGasRequirement> = {
  tankId: 'required', tankName: 'required', gasName: 'required', litersNeeded: 'required',
  litersAvailable: 'required', isAdequate: 'required',
};
const bailoutResult: Shape<BailoutResult> = {
  isAdequate: 'required', ocPlanResult: 'required', gasRequirements: 'required', warnings: 'required',
  totalBailoutRuntime: 'required', totalBailoutDecoTime: 'required',
};
const divePlanResult: Shape<DivePlanResult> = {
  isValid: 'required', errors: 'required', warnings: 'required', segments: 'required', decoStops: 'required',
  gasSwitches: 'required', profilePoints: 'required', totalRuntime: 'required', totalDecoTime: 'required',
  totalBottomTime: 'required', maxDepth: 'required', avgDepth: 'required', tankConsumption: 'required',
  totalGasUsed: 'required', cnsOxygenPercent: 'required', otuUnits: 'required', maxPpo2: 'required',
  maxBottomPpo2: 'required', maxDecoPpo2: 'required', peakPpo2: 'required', peakBottomPpo2: 'required',
  peakDecoPpo2: 'required', maxEnd: 'required', maxGasDensity: 'required',
  tissueStateAtMaxDepth: 'optional', emergencyAnalysis: 'optional', finalTissueState: 'optional',
  nucleiStateAtMaxDepth: 'optional', finalNucleiState: 'optional', circuitType: 'optional', ccrMetrics: 'optional', bailoutResult: 'optional',
};
const contingencyCylinder: Shape<ContingencyCylinder> = {
  tankId: 'required', tankName: 'required', gasName: 'required', litresNeeded: 'required',
  litresAvailable: 'required', isEnough: 'required',
};
const bailoutPoint: Shape<BailoutPoint> = {
  where: 'required', levelIndex: 'required', depth: 'required', runTime: 'required',
};
const contingencyDifference: Shape<ContingencyDifference> = {
  totalRuntime: 'required', totalDecoTime: 'required', cnsOxygenPercent: 'required', otuUnits: 'required',
  peakPpo2: 'required', totalGasUsed: 'required',
};
const contingencyVariant: Shape<ContingencyVariant> = {
  kind: 'required', extraDepth: 'required', extraTime: 'required', lostTankId: 'required', lostGasId: 'required',
  lostGasName: 'required', bailoutPoint: 'optional', isValid: 'required', isDiveable: 'required', errors: 'required',
  totalRuntime: 'required', totalDecoTime: 'required', decoStops: 'required', segments: 'required',
  gasSwitches: 'required', cylinders: 'required', totalGasUsed: 'required', cnsOxygenPercent: 'required',
  otuUnits: 'required', peakPpo2: 'required', difference: 'required',
};
const contingencySummary: Shape<ContingencySummary> = {
  isValid: 'required', totalRuntime: 'required', totalDecoTime: 'required', decoStops: 'required',
  cylinders: 'required', totalGasUsed: 'required', cnsOxygenPercent: 'required', otuUnits: 'required',
  peakPpo2: 'required',
};
const contingencyResult: Shape<ContingencyResult> = { base: 'required', variants: 'required' };
const successiveDive: Shape<SuccessiveDive> = {
  diveNumber: 'required', depth: 'required', duration: 'required', gasName: 'required', ndlAvailable: 'required',
  ndlUsed: 'required', ndlUsedPercent: 'required', isNoDeco: 'required', tissuesAfter: 'required',
};
const diveSuggestion: Shape<DiveSuggestion> = {
  type: 'required', index: 'required', currentValue: 'required', rawValue: 'required', suggestedValue: 'required',
};
const successiveDivesResult: Shape<SuccessiveDivesResult> = {
  mode: 'required', isFeasible: 'required', dives: 'required', intervals: 'required', suggestions: 'optional',
  errors: 'required', warnings: 'required', errorFills: 'required', warningFills: 'required', gfHighUsed: 'required',
};
const equivalentGasShape: Shape<EquivalentGas> = { o2: 'required', he: 'required', n2: 'required' };
const sacResult: Shape<SacResult> = {
  status: 'required', litresPerMinute: 'required', cubicFeetPerMinute: 'required', rating: 'required',
};
const rockBottomResult: Shape<RockBottomResult> = {
  status: 'required', gasLiters: 'required', pressureBar: 'required', pressurePsi: 'required',
  ascentTime: 'required', stopApplied: 'required', shownGasLiters: 'required', shownPressureBar: 'required',
  shownPressurePsi: 'required', shownAscentTime: 'required',
};
const gfExplorerResult: Shape<GfExplorerResult> = {
  status: 'required', minutes: 'required', compartment: 'required', oxygen: 'required', ppo2: 'required',
  warnings: 'required',
};

const compartmentLoad: Shape<CompartmentLoad> = {
  n2: 'required', he: 'required', limit: 'required', mValue: 'required', percentOfLimit: 'required', trend: 'required',
};
const tissueDetailPoint: Shape<TissueDetailPoint> = {
  time: 'required', depth: 'required', ambientPressure: 'required', gf: 'required', leadingCompartment: 'required',
  compartments: 'required',
};
const tissueDetailResult: Shape<TissueDetailResult> = {
  isValid: 'required', errors: 'required', limitKind: 'required', sampleMinutes: 'required', points: 'required',
};

/** The fields of `record` that its shape does not declare, and the required ones it lacks. */
function mismatches(record: unknown, shape: Record<string, Presence>): string[] {
  const present = Object.keys(record as object);
  const unknown = present.filter((key) => !(key in shape)).map((key) => `unknown ${key}`);
  const lacking = Object.entries(shape)
    .filter(([key, presence]) => presence === 'required' && !present.includes(key))
    .map(([key]) => `missing ${key}`);
  return [...unknown, ...lacking];
}

function expectShape(record: unknown, shape: Record<string, Presence>) {
  expect(mismatches(record, shape)).toEqual([]);
}

function expectEach(records: unknown[], shape: Record<string, Presence>) {
  expect(records.length).toBeGreaterThan(0);
  for (const record of records) expectShape(record, shape);
}

// Every nested record of a plan result.
function expectPlan(result: DivePlanResult) {
  expectShape(result, divePlanResult);
  expectEach(result.segments, planSegment);
  expectEach(result.profilePoints, profilePoint);
  expectEach(result.decoStops, decoStop);
  expectEach(result.tankConsumption, tankConsumption);
  for (const message of [...result.errors, ...result.warnings]) expectShape(message, planWarning);
  for (const state of [result.tissueStateAtMaxDepth, result.finalTissueState]) expectShape(state, tissueState);
  for (const nuclei of [result.nucleiStateAtMaxDepth, result.finalNucleiState]) {
    if (nuclei !== undefined) expectShape(nuclei, nucleiState);
  }
}

const air = createGas(21, 0, true, false);
const openCircuit: DivePlanInput = {
  maxDepth: 45,
  bottomTime: 25,
  tanks: [createTank(createGas(21, 35, true, false), 24, 232), createTank(createGas(50, 0, false, true, 1.6), 11.1, 200)],
  diverProfile: { gfLow: 30, gfHigh: 70 },
};

describe('engine records match their TypeScript types', () => {
  it('gas and tank records', () => {
    expectShape(air, gasMix);
    const made = createTank(air, 12, 200);
    expectShape(made, tank);
    expectShape(made.gas, gasMix);
    expectShape(equivalentGas(30, 1.3, air), equivalentGasShape);
  });

  it('an open-circuit plan with a gas switch and its emergency analysis', () => {
    const result = calculateDivePlan(openCircuit);
    expectPlan(result);
    expectEach(result.gasSwitches, gasSwitch);
    expectShape(result.emergencyAnalysis, emergencyAnalysis);
    expectEach(result.emergencyAnalysis!.segments, emergencySegment);
    expectEach(result.emergencyAnalysis!.tankStatus, emergencyTankStatus);
  });

  it('a plan refused by validation carries only messages and totals', () => {
    const result = calculateDivePlan({ ...openCircuit, maxDepth: -5 });
    expect(result.isValid).toBe(false);
    expectShape(result, divePlanResult);
    expectEach(result.errors, planWarning);
    expectEach(result.errors.map((error) => error.fill), messageFill);
  });

  it('the tissue detail of a plan, unpacked from its numbers', () => {
    const detail = calculateTissueDetail(openCircuit);
    expectShape(detail, tissueDetailResult);
    expectEach(detail.points, tissueDetailPoint);
    expectEach(detail.points.flatMap((point) => point.compartments), compartmentLoad);
    const plan = calculateDivePlan(openCircuit);
    const last = detail.points[detail.points.length - 1];
    const surfaced = plan.profilePoints[plan.profilePoints.length - 1];
    expect(last.time).toBe(surfaced.time);
    expect(last.compartments.map((load) => load.n2 + load.he)).toEqual(surfaced.tissueLoadings);
  });

  it('a VPM-B plan carries its nuclei, on the loop and into the bailout', () => {
    const vpmb = { decompressionModel: 'vpmb' as const, conservatism: 2 };
    const open = calculateDivePlan({ ...openCircuit, diverProfile: { ...openCircuit.diverProfile, ...vpmb } });
    expectPlan(open);
    expectShape(open.finalNucleiState, nucleiState);
    const loop = calculateDivePlan({
      maxDepth: 40, bottomTime: 20, tanks: [], diverProfile: vpmb, circuitType: 'closed', ccrConfig: {},
    });
    expectPlan(loop);
    expectShape(loop.nucleiStateAtMaxDepth, nucleiState);
    const bailoutTank = createTank(createGas(21, 0, false, true), 24, 232, 50, 'Bailout');
    const bailout = calculateBailoutPlan({ result: loop, bailoutConfig: { enabled: true, bailoutTanks: [bailoutTank] }, diverProfile: vpmb });
    expect(bailout.ocPlanResult.errors).toEqual([]);
    expectPlan(bailout.ocPlanResult);
  });

  it('a rebreather plan and its bailout', () => {
    const bailoutTank = createTank(createGas(21, 0, false, true), 24, 232, 50, 'Bailout');
    const result = calculateDivePlan({
      maxDepth: 40, bottomTime: 20, tanks: [], diverProfile: {}, circuitType: 'closed', ccrConfig: {},
    });
    expectPlan(result);
    expectShape(result.ccrMetrics, ccrMetrics);
    const bailout = calculateBailoutPlan({ result, bailoutConfig: { enabled: true, bailoutTanks: [bailoutTank] } });
    expectShape(bailout, bailoutResult);
    expectEach(bailout.gasRequirements, bailoutGasRequirement);
    expectPlan(bailout.ocPlanResult);
  });

  it('contingency plans of an open-circuit dive and of a rebreather dive with bailout', () => {
    const open = calculateContingencies({ input: openCircuit });
    expectShape(open, contingencyResult);
    expectShape(open.base, contingencySummary);
    expectEach(open.base.cylinders, contingencyCylinder);
    expectEach(open.variants, contingencyVariant);
    for (const variant of open.variants) {
      expectShape(variant.difference, contingencyDifference);
      expectEach(variant.cylinders, contingencyCylinder);
      expectEach(variant.segments, planSegment);
      expectEach(variant.decoStops, decoStop);
    }
    const bailoutTank = createTank(createGas(21, 0, true, false), 24, 232, 50, 'Bailout');
    const closed = calculateContingencies({
      input: {
        maxDepth: 40, bottomTime: 20, tanks: [], diverProfile: {}, circuitType: 'closed', ccrConfig: {},
        bailoutConfig: { enabled: true, bailoutTanks: [bailoutTank] },
      },
    });
    const worst = closed.variants.find((variant) => variant.kind === 'bailout_worst');
    expectShape(worst, contingencyVariant);
    expectShape(worst?.bailoutPoint, bailoutPoint);
  });

  it('a successive-dives analysis with a suggestion', () => {
    const dive = (id: string, depth: number | null) => ({ id, depth, duration: 25, gas: air });
    const result = analyzeSuccessiveDives({
      dives: [dive('a', 18), dive('b', 18)],
      intervals: [{ id: 'i', minutes: null }],
    });
    expectShape(result, successiveDivesResult);
    expectEach(result.dives, successiveDive);
    expectEach(result.dives.map((d) => d.tissuesAfter), tissueState);
    expectEach(result.suggestions ?? [], diveSuggestion);
    for (const fill of [...result.errorFills, ...result.warningFills]) expectShape(fill, messageFill);
  });

  it('the diver tools', () => {
    expectShape(
      calculateSac({
        volume: 12, volumeUnit: 'liters', startPressure: 200, endPressure: 100, pressureUnit: 'bar', depth: 15,
        depthUnit: 'meters', time: 40,
      }),
      sacResult,
    );
    expectShape(
      calculateRockBottom({
        maxDepth: 30, depthUnit: 'meters', tankVolume: 24, sacRate: 20, stressFactor: 2, shareWithBuddy: true,
        ascentRate: 9, ascentRateUnit: 'mpm', includeSafetyStop: true, stopDepth: 5, stopDuration: 3,
      }),
      rockBottomResult,
    );
    expectShape(estimateGfNoDecoLimit({ depth: 30, depthUnit: 'meters', oxygen: 21, gfHigh: 70 }), gfExplorerResult);
  });
});
