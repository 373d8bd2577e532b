// The engine, compiled to WebAssembly, behind typed synchronous functions.
// Every call goes through the module's `callJsonPacked(name, argumentsJson)`
// (its JSON dispatcher, with a plan's profile points handed over as numbers):
// the engine owns all the arithmetic, this file only encodes and decodes.
import type { EngineModule, EngineOptions } from './wasm/engine.mjs';
import type {
  BailoutConfig,
  BailoutResult,
  ContingencyResult,
  DivePlanInput,
  DivePlanResult,
  FieldUnit,
  GfExplorerInput,
  GfExplorerResult,
  RockBottomInput,
  RockBottomResult,
  SacInput,
  SacResult,
  DiverProfile,
  Environment,
  EquivalentGas,
  GasMix,
  ProfilePoint,
  SetpointConfig,
  SuccessiveDiveInput,
  SuccessiveDivesInput,
  SuccessiveDivesResult,
  Tank,
  TissueDetailPoint,
  TissueDetailResult,
  TissueState,
} from './types';

let engine: EngineModule | null = null;
let loading: Promise<void> | null = null;

/**
 * Loads the module once; later calls return the same promise. In Node pass
 * the bytes of engine.wasm as `wasmBinary` (the web build cannot read files).
 */
export function loadEngine(options: EngineOptions = {}): Promise<void> {
  loading ??= import('./wasm/engine.mjs')
    .then(({ default: createEngine }) => createEngine(options))
    .then((module) => {
      engine = module;
    })
    .catch((error: unknown) => {
      loading = null;
      throw error;
    });
  return loading;
}

export function isEngineLoaded(): boolean {
  return engine !== null;
}

/** A call the engine could not read: a malformed argument, named by its path. */
export class EngineCallError extends Error {
  constructor(
    readonly functionName: string,
    message: string,
    readonly field: string,
  ) {
    super(`${functionName}: ${message}${field ? ` (${field})` : ''}`);
    this.name = 'EngineCallError';
  }
}

export type EngineOutcome<T> = { ok: true; value: T } | { ok: false; reason: EngineCallError };

// JSON has no NaN or infinities and JSON.stringify would turn them into null,
// which the engine reads as "use the default". Send them as text instead so
// the engine rejects the field by name rather than planning with a default.
function encodeNumber(_key: string, value: unknown): unknown {
  if (typeof value === 'number' && !Number.isFinite(value)) {
    return Number.isNaN(value) ? 'NaN' : value > 0 ? 'Infinity' : '-Infinity';
  }
  return value;
}

// A list of profile points as the packed call answers it: the points'
// numbers sit in the call's number list from `packedAt`, `pointSize` each (gas
// index, phase index, which optional values are present, ceilingDepth, depth,
// equivalentO2, gfAtDepth, ppo2, setpoint, time, the tissue loadings).
interface PackedPoints {
  count: number;
  gasIds: string[];
  packedAt: number;
  phases: string[];
  pointSize: number;
}

// A number as the text form gives it: NaN as null, infinities as text.
function textNumber(value: number): number {
  if (Number.isFinite(value)) return value;
  return (Number.isNaN(value) ? null : value > 0 ? 'Infinity' : '-Infinity') as unknown as number;
}

function unpackPoints(packed: PackedPoints, numbers: Float64Array): ProfilePoint[] {
  const tissues = packed.pointSize - 10;
  const points: ProfilePoint[] = new Array<ProfilePoint>(packed.count);
  for (let k = 0, at = packed.packedAt; k < packed.count; k += 1, at += packed.pointSize) {
    const present = numbers[at + 2];
    const tissueLoadings = new Array<number>(tissues);
    for (let i = 0; i < tissues; i += 1) tissueLoadings[i] = textNumber(numbers[at + 10 + i]);
    // Keys in the order of the text form.
    const point: ProfilePoint = {
      ceilingDepth: textNumber(numbers[at + 3]),
      depth: textNumber(numbers[at + 4]),
      ...(present & 1 ? { equivalentO2: textNumber(numbers[at + 5]) } : {}),
      gasId: packed.gasIds[numbers[at]],
      gfAtDepth: textNumber(numbers[at + 6]),
      phase: packed.phases[numbers[at + 1]] as ProfilePoint['phase'],
      ppo2: textNumber(numbers[at + 7]),
      ...(present & 2 ? { setpoint: textNumber(numbers[at + 8]) } : {}),
      time: textNumber(numbers[at + 9]),
      tissueLoadings,
    };
    points[k] = point;
  }
  return points;
}

// The moments of a tissue detail as the packed call answers them: per point
// ambientPressure, depth, gf, leadingCompartment, time, then per compartment
// he, limit, mValue, n2, percentOfLimit, trend.
interface PackedTissuePoints {
  count: number;
  packedAt: number;
  pointSize: number;
}
const COMPARTMENT_SIZE = 6;

function unpackTissuePoints(packed: PackedTissuePoints, numbers: Float64Array): TissueDetailPoint[] {
  const compartments = (packed.pointSize - 5) / COMPARTMENT_SIZE;
  const points = new Array<TissueDetailPoint>(packed.count);
  for (let k = 0, at = packed.packedAt; k < packed.count; k += 1, at += packed.pointSize) {
    const loads = new Array<TissueDetailPoint['compartments'][number]>(compartments);
    for (let c = 0, from = at + 5; c < compartments; c += 1, from += COMPARTMENT_SIZE) {
      loads[c] = {
        he: textNumber(numbers[from]),
        limit: textNumber(numbers[from + 1]),
        mValue: textNumber(numbers[from + 2]),
        n2: textNumber(numbers[from + 3]),
        percentOfLimit: textNumber(numbers[from + 4]),
        trend: numbers[from + 5] as -1 | 0 | 1,
      };
    }
    points[k] = {
      ambientPressure: textNumber(numbers[at]),
      compartments: loads,
      depth: textNumber(numbers[at + 1]),
      gf: textNumber(numbers[at + 2]),
      leadingCompartment: numbers[at + 3],
      time: textNumber(numbers[at + 4]),
    };
  }
  return points;
}

// Puts the profile points back into a plan answer (and its bailout plan), and
// the moments into a tissue detail.
function unpackPlan(answer: unknown, numbers: Float64Array): void {
  if (typeof answer !== 'object' || answer === null || Array.isArray(answer)) return;
  const detail = answer as { limitKind?: unknown; points?: unknown };
  if (detail.limitKind !== undefined && typeof detail.points === 'object' && detail.points !== null && !Array.isArray(detail.points)) {
    detail.points = unpackTissuePoints(detail.points as PackedTissuePoints, numbers);
    return;
  }
  const plan = answer as { profilePoints?: unknown; bailoutResult?: unknown; ocPlanResult?: unknown };
  if (typeof plan.profilePoints === 'object' && plan.profilePoints !== null && !Array.isArray(plan.profilePoints)) {
    plan.profilePoints = unpackPoints(plan.profilePoints as PackedPoints, numbers);
  }
  if (plan.bailoutResult !== undefined) unpackPlan(plan.bailoutResult, numbers);
  if (plan.ocPlanResult !== undefined) unpackPlan(plan.ocPlanResult, numbers);
}

/** Calls an engine function by name; failures come back as data. */
export function callEngine<T>(name: string, args: object): EngineOutcome<T> {
  if (!engine) throw new Error('The engine is not loaded yet (await loadEngine() first)');
  const answer: unknown = JSON.parse(engine.callJsonPacked(name, JSON.stringify(args, encodeNumber)));
  // The numbers are a view into the module's memory: read them before the next call.
  unpackPlan(answer, engine.packedNumbers());
  // A failure is {"error": {message, field}}; results may carry an "error" code text of their own.
  const failure = typeof answer === 'object' && answer !== null && !Array.isArray(answer) ? (answer as { error?: unknown }).error : null;
  if (typeof failure === 'object' && failure !== null) {
    const { message = 'invalid arguments', field = '' } = failure as { message?: string; field?: string };
    return { ok: false, reason: new EngineCallError(name, message, field) };
  }
  return { ok: true, value: answer as T };
}

function call<T>(name: string, args: object): T {
  const outcome = callEngine<T>(name, args);
  if (!outcome.ok) throw outcome.reason;
  return outcome.value;
}

// The engine writes non-finite numbers as "Infinity" / "-Infinity" (and NaN as
// null); read them back only where a number is expected.
function toNumber(value: unknown): number {
  if (value === 'Infinity') return Infinity;
  if (value === '-Infinity') return -Infinity;
  return typeof value === 'number' ? value : NaN;
}

function callNumber(name: string, args: object): number {
  return toNumber(call<unknown>(name, args));
}

// ---- Schedule -------------------------------------------------------------

/**
 * Plans a dive. Input the engine cannot read (a wrong type or a non-finite
 * number, e.g. from a damaged stored plan) gives an invalid result whose one
 * error names the field; nothing is thrown.
 */
export function calculateDivePlan(input: DivePlanInput): DivePlanResult {
  const outcome = callEngine<DivePlanResult>('calculateDivePlan', input);
  if (outcome.ok) return outcome.value;
  return invalidResult(input, outcome.reason);
}

/** Plans a closed-circuit dive directly (calculateDivePlan hands "closed" input here too). */
export function calculateCCRDivePlan(input: DivePlanInput): DivePlanResult {
  const outcome = callEngine<DivePlanResult>('calculateCCRDivePlan', input);
  return outcome.ok ? outcome.value : invalidResult(input, outcome.reason);
}

/** The open-circuit bailout of a rebreather plan. */
export function calculateBailoutPlan(args: {
  result: DivePlanResult;
  bailoutConfig: Partial<BailoutConfig>;
  diverProfile?: Partial<DiverProfile>;
  environment?: Environment;
  /** Metres; default the plan's maximum depth. */
  failureDepth?: number;
}): BailoutResult {
  return call<BailoutResult>('calculateBailoutPlan', args);
}

/**
 * The plan's contingency plans: `deeper` metres on the deepest level, `longer`
 * minutes on the last one (both default 3), each deco gas (or deco bailout
 * cylinder) lost, and a rebreather's worst bailout point.
 */
export function calculateContingencies(args: {
  input: DivePlanInput;
  deeper?: number;
  longer?: number;
}): ContingencyResult {
  return call<ContingencyResult>('calculateContingencies', args);
}

/**
 * The plan's tissues compartment by compartment, for the pictures of them: the
 * plan's profile points and a moment every minute inside a stay at one depth.
 * Input the engine cannot read gives an invalid result with no moments.
 */
export function calculateTissueDetail(input: DivePlanInput): TissueDetailResult {
  const outcome = callEngine<TissueDetailResult>('calculateTissueDetail', input);
  if (outcome.ok) return outcome.value;
  const { errors } = invalidResult(input, outcome.reason);
  return { isValid: false, errors, limitKind: 'gradient_factor', sampleMinutes: 1, points: [] };
}

function invalidResult(input: DivePlanInput, reason: EngineCallError): DivePlanResult {
  return {
    isValid: false,
    errors: [
      {
        type: 'error',
        code: 'INVALID_INPUT',
        message: reason.message,
        details: reason.field || undefined,
      },
    ],
    warnings: [],
    segments: [],
    decoStops: [],
    gasSwitches: [],
    profilePoints: [],
    totalRuntime: 0,
    totalDecoTime: 0,
    totalBottomTime: 0,
    maxDepth: Number.isFinite(input.maxDepth) ? input.maxDepth : 0,
    avgDepth: 0,
    tankConsumption: [],
    totalGasUsed: 0,
    cnsOxygenPercent: 0,
    otuUnits: 0,
    maxPpo2: 0,
    maxBottomPpo2: 0,
    maxDecoPpo2: 0,
    peakPpo2: 0,
    peakBottomPpo2: 0,
    peakDecoPpo2: 0,
    maxEnd: 0,
    maxGasDensity: 0,
  };
}

// ---- Gas and environment physics -------------------------------------------

/** Bar at the surface for an altitude in metres. */
export const surfacePressure = (altitude: number) => callNumber('surfacePressure', { altitude });
/** Bar per metre for "salt" or "fresh" water. */
export const pressureGradient = (waterType: string) => callNumber('pressureGradient', { waterType });
/** Bar at a depth in metres. */
export const ambientPressure = (depth: number, surface = 1, gradient = 0.1) =>
  callNumber('ambientPressure', { depth, surface, gradient });
/** Metres at an absolute pressure in bar. */
export const depthFromPressure = (pressure: number, surface = 1, gradient = 0.1) =>
  callNumber('depthFromPressure', { pressure, surface, gradient });
/** Bar of oxygen for an O2 percentage at a depth (sea-level scale). */
export const ppO2AtDepth = (o2: number, depth: number) => callNumber('ppO2AtDepth', { o2, depth });
/** Whole metres. */
export const maxOperatingDepth = (o2: number, ppo2Limit = 1.4) => callNumber('maxOperatingDepth', { o2, ppo2Limit });
/** Whole metres. */
export const minimumDepth = (o2: number, minimumPpo2 = 0.18) => callNumber('minimumDepth', { o2, minimumPpo2 });
/** Whole metres. */
export const equivalentNarcoticDepth = (depth: number, gas: GasMix, oxygenNarcotic = false) =>
  callNumber('equivalentNarcoticDepth', { depth, gas, oxygenNarcotic });
/** g/L at the surface. */
export const surfaceGasDensity = (gas: GasMix) => callNumber('surfaceGasDensity', { gas });
/** g/L at a depth in metres. */
export const gasDensity = (gas: GasMix, depth: number) => callNumber('gasDensity', { gas, depth });

export interface GasCheck {
  isSafe: boolean;
  /** Bar. */
  ppo2: number;
  isHypoxic: boolean;
  isHyperoxic: boolean;
  warnings: string[];
}
export const checkGasAtDepth = (gas: GasMix, depth: number, ppo2Limit = 1.4) =>
  call<GasCheck>('checkGasAtDepth', { gas, depth, ppo2Limit });

export const formatGasName = (o2: number, he: number) => call<string>('formatGasName', { o2, he });
export const createGas = (o2: number, he: number, isBottomGas = true, isDecoGas = false, ppo2Limit = 1.4) =>
  call<GasMix>('createGas', { o2, he, isBottomGas, isDecoGas, ppo2Limit });
/** A colour of the gas palette, "#rrggbb". */
export const colorForGas = (gas: GasMix) => call<string>('colorForGas', { gas });

export interface StandardGas {
  label: string;
  o2: number;
  he: number;
  isBottomGas: boolean;
  isDecoGas: boolean;
}
export const standardGases = () => call<StandardGas[]>('standardGases', {});

/** Every code a plan message (PlanWarning) of the engine can carry. */
export const planMessageCodes = () => call<string[]>('planMessageCodes', {});

/** One form of the engine's English texts; the interface translates a text by its form's name. */
export interface MessageForm {
  name: string;
  code: string;
  message: string;
  details: string;
}
/** Every text form of the engine. */
export const messageForms = () => call<MessageForm[]>('messageForms', {});

export const metersToFeet = (value: number) => callNumber('metersToFeet', { value });
export const feetToMeters = (value: number) => callNumber('feetToMeters', { value });
export const barToPsi = (value: number) => callNumber('barToPsi', { value });
export const psiToBar = (value: number) => callNumber('psiToBar', { value });
export const litresToCubicFeet = (value: number) => callNumber('litresToCubicFeet', { value });
export const cubicFeetToLitres = (value: number) => callNumber('cubicFeetToLitres', { value });

// ---- Exposure and gas ----------------------------------------------------

export const createTank = (gas: GasMix, volume: number, pressure: number, reservePressure = 50, name?: string) =>
  call<Tank>('createTank', { gas, volume, pressure, reservePressure, ...(name === undefined ? {} : { name }) });
/** Surface litres. */
export const consumptionLitres = (sacRate: number, minutes: number, depth: number) =>
  callNumber('consumptionLitres', { sacRate, minutes, depth });
/** CNS percent per minute. */
export const cnsRatePerMinute = (ppo2: number) => callNumber('cnsRatePerMinute', { ppo2 });
export const otuDose = (ppo2: number, minutes: number) => callNumber('otuDose', { ppo2, minutes });
/** Bar, a multiple of 10. */
/**
 * A cylinder named by its rated capacity (cubic feet of surface gas, full) at
 * its working pressure (psi): the water volume (L) and working pressure (bar)
 * whose contents, volume × pressure, are that rated capacity.
 */
export const cylinderFromRating = (ratedCubicFeet: number, workingPressure: number) =>
  call<{ volume: number; pressure: number }>('cylinderFromRating', { ratedCubicFeet, workingPressure });
/** Rated capacity (ft³) of `volume` L of water filled to `pressure` bar. */
export const ratedCapacity = (volume: number, pressure: number) => callNumber('ratedCapacity', { volume, pressure });
export const suggestedTurnPressure = (totalGasNeeded: number, totalVolume: number, lowestReserve: number) =>
  callNumber('suggestedTurnPressure', { totalGasNeeded, totalVolume, lowestReserve });

// ---- Tissue model ----------------------------------------------------------

export const initialTissues = (environment?: Environment) =>
  call<TissueState>('initialTissues', environment ? { environment } : {});
/** Metres. */
export const tissueCeiling = (state: TissueState, gf: number, environment?: Environment) =>
  callNumber('tissueCeiling', { state, gf, ...(environment ? { environment } : {}) });

/** Minutes; Infinity when the depth has no limit. Without a state: a fresh diver after the descent. */
export function noDecoLimit(args: {
  state?: TissueState;
  depth: number;
  gas: GasMix;
  gf: number;
  environment?: Environment;
  upperBound?: number;
}): number {
  return callNumber('noDecoLimit', args);
}

// ---- Rebreather loop ---------------------------------------------------------

/** Bar. */
export const activeSetpoint = (depth: number, setpoints: SetpointConfig, descending = false) =>
  callNumber('activeSetpoint', { depth, setpoints, descending });
export const equivalentGas = (depth: number, setpoint: number, diluent: GasMix, environment?: Environment) =>
  call<EquivalentGas>('equivalentGas', { depth, setpoint, diluent, ...(environment ? { environment } : {}) });
/** Bar. */
export const loopPpo2 = (depth: number, setpoint: number, diluent: GasMix, environment?: Environment) =>
  callNumber('loopPpo2', { depth, setpoint, diluent, ...(environment ? { environment } : {}) });
/** Litres of diluent. */
export const loopFillDiluent = (fromDepth: number, toDepth: number, loopVolume = 6, environment?: Environment) =>
  callNumber('loopFillDiluent', { fromDepth, toDepth, loopVolume, ...(environment ? { environment } : {}) });

// ---- Successive dives ------------------------------------------------------------

/**
 * The no-decompression analysis of a day's dives. Input the engine cannot read
 * gives an infeasible result whose one error names the field.
 */
export function analyzeSuccessiveDives(input: SuccessiveDivesInput): SuccessiveDivesResult {
  const outcome = callEngine<SuccessiveDivesResult>('analyzeSuccessiveDives', input);
  if (!outcome.ok) {
    return {
      mode: 'incomplete',
      isFeasible: false,
      dives: [],
      intervals: [],
      errors: [outcome.reason.message],
      warnings: [],
      errorFills: [],
      warningFills: [],
      gfHighUsed: 0,
    };
  }
  const result = outcome.value;
  return {
    ...result,
    dives: result.dives.map((d) => ({ ...d, duration: toNumber(d.duration), ndlAvailable: toNumber(d.ndlAvailable) })),
    suggestions: result.suggestions?.map((s) => ({
      ...s,
      rawValue: toNumber(s.rawValue),
      suggestedValue: toNumber(s.suggestedValue),
    })),
  };
}

export const diveMode = (dive: SuccessiveDiveInput, interval: number | null, firstDive = false) =>
  call<SuccessiveDivesResult['mode']>('diveMode', { dive, interval, firstDive });
/** Minutes; Infinity for no limit. A missing state is a rested diver. */
export const ndlAfterDescent = (args: {
  state?: TissueState;
  depth: number;
  gas: GasMix;
  diverProfile?: Partial<DiverProfile>;
  environment?: Environment;
}) => callNumber('ndlAfterDescent', args);
export const simulateDive = (args: {
  state?: TissueState;
  depth: number;
  duration: number;
  gas: GasMix;
  diverProfile?: Partial<DiverProfile>;
  environment?: Environment;
}) => call<TissueState>('simulateDive', args);

// ---- The diver's calculators ---------------------------------------------------

/** SAC / RMV of a logged dive; the units are those of the fields. */
export const calculateSac = (input: SacInput) => call<SacResult>('calculateSac', input);

/** Rock-bottom reserve for an emergency ascent. */
export const calculateRockBottom = (input: RockBottomInput) => call<RockBottomResult>('calculateRockBottom', input);

/** The gradient-factor explorer's NDL estimate. */
export const estimateGfNoDecoLimit = (input: GfExplorerInput) =>
  call<GfExplorerResult>('estimateGfNoDecoLimit', input);

/** A field's value carried into another unit of its kind when its unit button flips, rounded half up to `decimals`. */
export const convertFieldValue = (value: number, from: FieldUnit, to: FieldUnit, decimals = 0) =>
  callNumber('convertFieldValue', { value, from, to, decimals });

/** The engine's default planning settings (used when no diver profile is loaded). */
export const defaultDiverProfile = () => call<DiverProfile>('defaultDiverProfile', {});
