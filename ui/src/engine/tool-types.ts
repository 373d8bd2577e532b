// The calculators' and the successive-dives analysis's inputs and results as
// the interface passes and reads them (the engine's records are in types.ts,
// written from the engine's record lists).
import type { DiverProfile, Environment, GasMix, MessageFill, PlanWarning, TissueState } from './types';

/** One dive of a successive-dives sequence as typed; an open value is null. */
export interface SuccessiveDiveInput {
  id: string;
  /** Metres. */
  depth: number | null;
  /** Minutes. */
  duration: number | null;
  gas: GasMix;
}

/** The surface interval before a dive (the first lies between dives 1 and 2). */
export interface SurfaceIntervalInput {
  id: string;
  /** Whole minutes, or null when open. */
  minutes: number | null;
}

export interface SuccessiveDivesInput {
  dives: SuccessiveDiveInput[];
  intervals: SurfaceIntervalInput[];
  diverProfile?: Partial<DiverProfile>;
  environment?: Environment;
}

/** One analysed dive. */
export interface SuccessiveDive {
  diveNumber: number;
  /** Metres. */
  depth: number;
  /** Minutes; Infinity when an unlimited time was suggested. */
  duration: number;
  gasName: string;
  /** Whole minutes; Infinity for no limit. */
  ndlAvailable: number;
  ndlUsed: number;
  /** Percent of the available NDL used, rounded; 0 when unlimited; null when no NDL is left or the time is open. */
  ndlUsedPercent: number | null;
  isNoDeco: boolean;
  tissuesAfter: TissueState;
}

/** A value the analysis filled in for an open field. */
export interface DiveSuggestion {
  type: 'interval' | 'depth' | 'time';
  /** Interval index (dive number − 2) or dive index (from 0). */
  index: number;
  currentValue: number | null;
  /** Theoretical limit (minutes or metres; Infinity for no time limit). */
  rawValue: number;
  /** After the safety margin. */
  suggestedValue: number;
}

export interface SuccessiveDivesResult {
  mode: 'verify' | 'suggest_interval' | 'suggest_depth' | 'suggest_time' | 'incomplete';
  isFeasible: boolean;
  dives: SuccessiveDive[];
  /** Minutes, one per dive after the first. */
  intervals: number[];
  suggestions?: DiveSuggestion[];
  /** English lines. */
  errors: string[];
  warnings: string[];
  /** The same lines by form and values, one per line, in order. */
  errorFills: MessageFill[];
  warningFills: MessageFill[];
  /** Percent. */
  gfHighUsed: number;
}

/** Inspired fractions of the rebreather loop, percent. */
export interface EquivalentGas {
  o2: number;
  he: number;
  n2: number;
}

// ---- The diver's calculators -----------------------------------------------

export type DepthUnit = 'meters' | 'feet';
export type PressureFieldUnit = 'bar' | 'psi';
export type VolumeUnit = 'liters' | 'cuft';
export type AscentRateUnit = 'mpm' | 'fpm';
/** Units a field's unit button switches between. */
export type FieldUnit = DepthUnit | PressureFieldUnit | VolumeUnit | AscentRateUnit;

/** A logged dive as typed; null is an empty field. */
export interface SacInput {
  /** Cylinder water (internal) volume. */
  volume: number | null;
  volumeUnit: VolumeUnit;
  startPressure: number | null;
  endPressure: number | null;
  pressureUnit: PressureFieldUnit;
  /** Average depth. */
  depth: number | null;
  depthUnit: DepthUnit;
  /** Minutes. */
  time: number | null;
  environment?: Environment;
}

export type SacRating = 'excellent' | 'good' | 'average' | 'high';

export interface SacResult {
  status: 'ok' | 'incomplete' | 'out_of_range';
  /** L/min at the surface, one decimal. */
  litresPerMinute: number;
  /** cu ft/min, two decimals. */
  cubicFeetPerMinute: number;
  rating: SacRating | '';
}

export interface RockBottomInput {
  maxDepth: number | null;
  /** Also the stop depth's unit. */
  depthUnit: DepthUnit;
  /** Litres. */
  tankVolume: number | null;
  /** L/min. */
  sacRate: number | null;
  stressFactor: number;
  shareWithBuddy: boolean;
  ascentRate: number | null;
  ascentRateUnit: AscentRateUnit;
  includeSafetyStop: boolean;
  stopDepth: number | null;
  /** Minutes. */
  stopDuration: number | null;
  environment?: Environment;
}

export interface RockBottomResult {
  /** "invalid_stop": the stop is on and its depth or duration is below 0. */
  status: 'ok' | 'incomplete' | 'invalid_stop' | 'out_of_range';
  /** Surface litres. */
  gasLiters: number;
  /** Turn pressure, bar. */
  pressureBar: number;
  pressurePsi: number;
  /** Minutes. */
  ascentTime: number;
  stopApplied: boolean;
  /** As shown: whole litres, bar and psi rounded up; minutes to 0.1. */
  shownGasLiters: number;
  shownPressureBar: number;
  shownPressurePsi: number;
  shownAscentTime: number;
}

export interface GfExplorerInput {
  depth: number | null;
  depthUnit: DepthUnit;
  /** Percent as typed; null when the field is empty. */
  oxygen: number | null;
  /** Percent. */
  gfHigh: number;
  environment?: Environment;
}

export interface GfExplorerResult {
  status: 'none' | 'limited' | 'unlimited' | 'out_of_range';
  /** Whole minutes when limited. */
  minutes: number;
  /** 1-based limiting compartment when limited. */
  compartment: number;
  /** Whole percent used (21-100); null when the field is empty. */
  oxygen: number | null;
  /** Bar at the depth. */
  ppo2: number;
  /** PPO2_TOO_HIGH above 1.6 bar (details: the ppO2 with two decimals). */
  warnings: PlanWarning[];
}
