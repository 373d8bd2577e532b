// The engine's records in their JSON form (camelCase, as the engine writes
// them). Every quantity is metric: metres, minutes, bar, surface litres,
// percent.
//
// Written by halvora-record-types from engine/json/include/halvora/records.hpp
// at every native build, which fails when this copy differs; change the
// records there, then `cmake --build build --target halvora-update-record-types`.
// The calculators' own inputs and results are in tool-types.ts.

export type SegmentType = 'descent' | 'bottom' | 'ascent' | 'deco_stop' | 'gas_switch' | 'safety_stop';

export type ContingencyKind = 'deeper' | 'longer' | 'deeper_longer' | 'lost_gas' | 'bailout_worst';

/**
 * The value of one placeholder of an engine text: a number (in the unit the
 * English text writes: metres, litres, bar, percent or minutes; "Infinity"
 * for an unbounded one, null for NaN), a text, or several texts (a list of findings).
 */
export type MessageValue = number | string | null | MessageFill[];

/** Where the dive takes place. */
export interface Environment {
  /** "salt" or "fresh". */
  waterType: 'salt' | 'fresh';
  /** Metres above sea level. */
  altitude: number;
}

/** One breathing gas; percentages 0–100. */
export interface GasMix {
  id: string;
  name: string;
  /** Oxygen, percent. */
  o2: number;
  /** Helium, percent. */
  he: number;
  /** Nitrogen, percent. */
  n2: number;
  isBottomGas: boolean;
  isDecoGas: boolean;
  /** Maximum operating depth, whole metres. */
  mod: number;
  /** Shallowest breathable depth, whole metres. */
  minDepth: number;
}

/** Inert-gas pressures of the 16 compartments, bar. */
export interface TissueState {
  n2: number[];
  he: number[];
}

/**
 * VPM-B's bubble nuclei per compartment, carried from one plan into the next
 * (a repetitive dive, or the open-circuit bailout from the loop's deepest point).
 */
export interface NucleiState {
  /** µm, critical radius of the nitrogen nuclei in force. */
  n2Radius: number[];
  /** µm, of the helium nuclei. */
  heRadius: number[];
  /** bar, greatest crushing pressure of the dive so far (0 on surfacing). */
  n2Crush: number[];
  heCrush: number[];
  /** Minutes of the dive so far (0 on surfacing). */
  diveMinutes: number;
}

/** The diver's planning settings. */
export interface DiverProfile {
  /** L/min at the surface. */
  sacRate: number;
  /** L/min at the surface during decompression. */
  decoSacRate: number;
  /** Percent. */
  gfLow: number;
  /** Percent. */
  gfHigh: number;
  /** Bar. */
  activePpo2: number;
  /** Bar. */
  decoPpo2: number;
  /** m/min. */
  descentSpeed: number;
  /** m/min. */
  ascentSpeed: number;
  /** m/min. */
  ascentSpeedBetweenDecoStops: number;
  /** Metres. */
  lastStopDepth: number;
  /** Metres. */
  decoStopsDistance: number;
  /** Minutes. */
  gasSwitchDuration: number;
  switchDecoGasOnMod: boolean;
  switchDecoGasAtFirstStop: boolean;
  roundStopsToMinutes: boolean;
  descentIncludedInBottomTime: boolean;
  emergencyAnalysisEnabled: boolean;
  /** Multiplier of the SAC rate. */
  emergencyStressFactor: number;
  /** Display only. */
  useImperial: boolean;
  /** Absent or 'buhlmann': ZH-L16C with the gradient factors; 'vpmb': VPM-B with `conservatism`. */
  decompressionModel?: 'buhlmann' | 'vpmb';
  /** VPM-B conservatism, 0 to 5. */
  conservatism?: number;
}

/** One planned depth level. */
export interface DiveLevel {
  id: string;
  /** Metres. */
  depth: number;
  /** Minutes. */
  duration: number;
  order: number;
  gasId?: string;
}

/** One cylinder. */
export interface Tank {
  id: string;
  name: string;
  gas: GasMix;
  /** Water capacity, litres. */
  volume: number;
  /** Bar. */
  startPressure: number;
  /** Bar. */
  reservePressure: number;
  /** Litres. */
  gasAvailable: number;
}

/** Rebreather setpoints. */
export interface SetpointConfig {
  /** Bar. */
  lowSetpoint: number;
  /** Bar. */
  highSetpoint: number;
  /** Metres; 0 means the dive's maximum depth. */
  switchDepth: number;
}

/** Rebreather settings. */
export interface CcrConfig {
  setpoint: SetpointConfig;
  /** null: no diluent (an error for the rebreather planner); absent: air. */
  diluent?: GasMix | null;
  diluentTank: Tank;
  o2Tank: Tank;
  /** L/min of oxygen. */
  metabolicRate: number;
}

/** Open-circuit bailout settings. */
export interface BailoutConfig {
  enabled: boolean;
  bailoutTanks: Tank[];
  /** Multiplier of the SAC rates. */
  stressFactor: number;
}

/** One planning request. */
export interface DivePlanInput {
  /** Metres. */
  maxDepth: number;
  /** Minutes. */
  bottomTime: number;
  levels?: DiveLevel[];
  tanks: Tank[];
  diverProfile: Partial<DiverProfile>;
  environment?: Environment;
  previousDiveTissues?: TissueState;
  /** VPM-B: the previous dive's finalNucleiState, beside its tissues. */
  previousDiveNuclei?: NucleiState;
  /** Minutes. */
  surfaceIntervalMinutes?: number;
  skipDescent?: boolean;
  circuitType?: 'open' | 'closed';
  ccrConfig?: Partial<CcrConfig>;
  bailoutConfig?: Partial<BailoutConfig>;
}

/** An engine text by the name of its form and the values of its placeholders. */
export interface MessageFill {
  form: string;
  values: Record<string, MessageValue>;
}

/** One message of a plan; any "error" makes the plan invalid. */
export interface PlanWarning {
  type: 'error' | 'warning';
  code: string;
  /** English, kept for stored records and the command line; views translate `fill`. */
  message: string;
  details?: string;
  /** Absent in a record written before messages carried their values. */
  fill?: MessageFill;
}

/** One row of the schedule. */
export interface PlanSegment {
  /** Runtime, minutes. */
  startTime: number;
  endTime: number;
  /** Metres. */
  startDepth: number;
  endDepth: number;
  gasId: string;
  gasName: string;
  type: SegmentType;
  /** Surface litres. */
  gasConsumed: number;
  /** Metres. */
  avgDepth: number;
  /** Rebreather only, bar. */
  setpoint?: number;
  equivalentO2?: number;
  /**
   * Bar at the segment's deepest point: the gas's ppO₂, or on a rebreather the
   * loop's (the setpoint, or the diluent's own ppO₂ where higher); 0 when the
   * gas is unknown.
   */
  ppo2: number;
}

/** One held decompression stop. */
export interface DecoStop {
  /** Metres. */
  depth: number;
  /** Minutes. */
  duration: number;
  gasId: string;
  gasName: string;
  /** Runtime at arrival, minutes. */
  runTime: number;
  /** Gradient factor the stop was planned to, percent. */
  gf: number;
}

/** One gas change. */
export interface GasSwitch {
  /** Metres. */
  depth: number;
  /** Runtime when the switch starts, minutes. */
  time: number;
  fromGasId: string;
  fromGasName: string;
  toGasId: string;
  toGasName: string;
}

/** One sample of the profile chart. */
export interface ProfilePoint {
  /** Minutes. */
  time: number;
  /** Metres. */
  depth: number;
  gasId: string;
  phase: SegmentType;
  /** Metres. */
  ceilingDepth: number;
  /** Percent. */
  gfAtDepth: number;
  /** 16 compartment totals, bar. */
  tissueLoadings: number[];
  setpoint?: number;
  equivalentO2?: number;
  /** Bar at this depth, as PlanSegment.ppo2. */
  ppo2: number;
}

/** One line of the per-tank gas summary. */
export interface TankConsumption {
  /** A tank id, or "bottom-gas-combined". */
  tankId: string;
  tankName: string;
  gasName: string;
  /** Litres. */
  gasUsed: number;
  gasAvailable: number;
  remaining: number;
  /** Percent of the usable gas. */
  percentUsed: number;
  isAdequate: boolean;
  /** Litres. */
  reserveGas: number;
}

export interface EmergencySegment {
  /** Metres. */
  fromDepth: number;
  toDepth: number;
  /** Minutes. */
  duration: number;
  gasId: string;
  gasName: string;
  /** Litres for both divers. */
  gasConsumed: number;
  type: SegmentType;
}

export interface EmergencyTankStatus {
  tankId: string;
  tankName: string;
  gasName: string;
  /** Litres. */
  normalUsage: number;
  emergencyUsage: number;
  totalNeeded: number;
  available: number;
  remaining: number;
  isAdequate: boolean;
  /** Percent. */
  margin: number;
  status: 'insufficient' | 'marginal' | 'adequate';
}

/** Buddy out-of-gas analysis of an open-circuit plan. */
export interface EmergencyAnalysis {
  isEnabled: boolean;
  stressFactor: number;
  /** Litres. */
  totalGasNeeded: number;
  segments: EmergencySegment[];
  /** Minutes. */
  emergencyAscentTime: number;
  tankStatus: EmergencyTankStatus[];
  isAdequate: boolean;
  /** Suggested turn pressure of the bottom tanks, bar (a multiple of 10); 0 without bottom tanks. */
  turnPressure: number;
  /** Litres the bottom tanks lack to start at that turn pressure; 0 when it is reachable. */
  turnPressureShortfall: number;
}

export interface CcrMetrics {
  /** Percent. */
  equivalentO2AtMaxDepth: number;
  diluentName: string;
  /** Bar. */
  lowSetpoint: number;
  highSetpoint: number;
}

export interface BailoutGasRequirement {
  tankId: string;
  tankName: string;
  gasName: string;
  /** Litres. */
  litersNeeded: number;
  litersAvailable: number;
  isAdequate: boolean;
}

/** The result of a plan. */
export interface DivePlanResult {
  isValid: boolean;
  errors: PlanWarning[];
  warnings: PlanWarning[];
  segments: PlanSegment[];
  decoStops: DecoStop[];
  gasSwitches: GasSwitch[];
  profilePoints: ProfilePoint[];
  /** Minutes, rounded up. */
  totalRuntime: number;
  /** Minutes. */
  totalDecoTime: number;
  /** Minutes. */
  totalBottomTime: number;
  /** Metres. */
  maxDepth: number;
  /** Metres. */
  avgDepth: number;
  tankConsumption: TankConsumption[];
  /** Litres. */
  totalGasUsed: number;
  /** Percent. */
  cnsOxygenPercent: number;
  otuUnits: number;
  /** Bar. */
  maxPpo2: number;
  maxBottomPpo2: number;
  maxDecoPpo2: number;
  /**
   * Bar: the highest ppO₂ breathed, as the run-time table shows it (each
   * segment at its deepest point): overall, on bottom gases, on deco gases.
   * The max fields above are the oxygen checks' own figures.
   */
  peakPpo2: number;
  peakBottomPpo2: number;
  peakDecoPpo2: number;
  /** Metres. */
  maxEnd: number;
  /** g/L. */
  maxGasDensity: number;
  /** Present once the schedule was computed. */
  tissueStateAtMaxDepth?: TissueState;
  /** Open circuit only. */
  emergencyAnalysis?: EmergencyAnalysis;
  finalTissueState?: TissueState;
  /** VPM-B plans only: the nuclei where tissueStateAtMaxDepth and finalTissueState are taken. */
  nucleiStateAtMaxDepth?: NucleiState;
  finalNucleiState?: NucleiState;
  /** "closed" for rebreather plans. */
  circuitType?: 'open' | 'closed';
  ccrMetrics?: CcrMetrics;
  bailoutResult?: BailoutResult;
}

/** Whether the open-circuit bailout suffices. */
export interface BailoutResult {
  isAdequate: boolean;
  ocPlanResult: DivePlanResult;
  gasRequirements: BailoutGasRequirement[];
  warnings: PlanWarning[];
  /** Minutes. */
  totalBailoutRuntime: number;
  totalBailoutDecoTime: number;
}

/** One cylinder of a contingency plan: the gas it needs against what it holds above its reserve. */
export interface ContingencyCylinder {
  /** A tank id, "bottom-gas-combined", or a rebreather supply line's id. */
  tankId: string;
  tankName: string;
  gasName: string;
  /** Litres at the surface. */
  litresNeeded: number;
  /** Litres above the reserve pressure. */
  litresAvailable: number;
  isEnough: boolean;
}

/** Where the rebreather's loop fails in the bailout that needs the most gas. */
export interface BailoutPoint {
  /** The end of a level, or the end of the last level (the start of the ascent). */
  where: 'level_end' | 'ascent_start';
  /** The level, in dive order from 0. */
  levelIndex: number;
  /** Metres. */
  depth: number;
  /** Minutes of the dive when the loop fails. */
  runTime: number;
}

/** A contingency plan's figures minus the plan's own (positive: more). */
export interface ContingencyDifference {
  /** Minutes; for a bailout, the failure time plus the bailout ascent. */
  totalRuntime: number;
  totalDecoTime: number;
  cnsOxygenPercent: number;
  otuUnits: number;
  /** Bar. */
  peakPpo2: number;
  /** Litres. */
  totalGasUsed: number;
}

/** One contingency plan: the plan the engine gives for the changed input. */
export interface ContingencyVariant {
  kind: ContingencyKind;
  /** Metres added to the deepest level. */
  extraDepth: number;
  /** Minutes added to the last level. */
  extraTime: number;
  /** lost_gas: the cylinder left out and its gas (empty otherwise). */
  lostTankId: string;
  lostGasId: string;
  lostGasName: string;
  bailoutPoint?: BailoutPoint;
  isValid: boolean;
  /** Valid, and every cylinder holds enough. */
  isDiveable: boolean;
  errors: PlanWarning[];
  /** Minutes; for a bailout, from the failure to the surface. */
  totalRuntime: number;
  totalDecoTime: number;
  decoStops: DecoStop[];
  segments: PlanSegment[];
  gasSwitches: GasSwitch[];
  cylinders: ContingencyCylinder[];
  /** Litres. */
  totalGasUsed: number;
  cnsOxygenPercent: number;
  otuUnits: number;
  /** Bar, the highest the diver breathes. */
  peakPpo2: number;
  difference: ContingencyDifference;
}

/** The plan's own figures, which the variants are compared with. */
export interface ContingencySummary {
  isValid: boolean;
  totalRuntime: number;
  totalDecoTime: number;
  decoStops: DecoStop[];
  cylinders: ContingencyCylinder[];
  totalGasUsed: number;
  cnsOxygenPercent: number;
  otuUnits: number;
  peakPpo2: number;
}

/** The plan and its contingency plans. */
export interface ContingencyResult {
  base: ContingencySummary;
  variants: ContingencyVariant[];
}

/** One compartment at one moment of a plan (calculateTissueDetail). */
export interface CompartmentLoad {
  /** Nitrogen, bar. */
  n2: number;
  /** Helium, bar. */
  he: number;
  /** Tolerated inert-gas pressure at the gradient factor in force, bar. */
  limit: number;
  /** Tolerated inert-gas pressure at gradient factor 100 % (the ZH-L16C M-value), bar. */
  mValue: number;
  /** (n2 + he) / limit, percent; above 100 the compartment is over the line. */
  percentOfLimit: number;
  /** 1 taking up gas, -1 giving it off, 0 steady. */
  trend: -1 | 0 | 1;
}

/** One moment of a plan's tissues. */
export interface TissueDetailPoint {
  /** Run time, minutes. */
  time: number;
  /** Metres. */
  depth: number;
  /** Bar. */
  ambientPressure: number;
  /** Gradient factor of `limit`, percent. */
  gf: number;
  /** 0-15: the compartment nearest its limit. */
  leadingCompartment: number;
  /** The 16 compartments, fastest first. */
  compartments: CompartmentLoad[];
}

/**
 * A plan's tissues compartment by compartment. `limitKind` "gradient_factor":
 * the limit is the ZH-L16C M-value at the plan's gradient factor;
 * "m_value_reference": a VPM-B plan, whose stops follow the bubble model, shown
 * against the ZH-L16C M-value as a reference.
 */
export interface TissueDetailResult {
  isValid: boolean;
  errors: PlanWarning[];
  limitKind: 'gradient_factor' | 'm_value_reference';
  /** Spacing of the moments added inside a stay at one depth, minutes. */
  sampleMinutes: number;
  points: TissueDetailPoint[];
}

export * from './tool-types';
