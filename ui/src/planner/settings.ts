import type { DiverProfile } from '../engine';
import type { DiverProfileWire } from '../service/types';

// The plan settings: their defaults, the ranges the planner accepts (metric,
// and imperial for the depth-like ones), and the mapping from the service's
// diver profile and stored plans.

export const FEET_PER_METRE = 3.28084;
export const PSI_PER_BAR = 14.5038;

/** The engine's own defaults (it plans with these when a field is absent). */
export const DEFAULT_PROFILE: DiverProfile = {
  sacRate: 20,
  decoSacRate: 15,
  gfLow: 30,
  gfHigh: 70,
  activePpo2: 1.4,
  decoPpo2: 1.6,
  descentSpeed: 18,
  ascentSpeed: 9,
  ascentSpeedBetweenDecoStops: 3,
  lastStopDepth: 3,
  decoStopsDistance: 3,
  gasSwitchDuration: 1,
  switchDecoGasOnMod: true,
  switchDecoGasAtFirstStop: false,
  roundStopsToMinutes: true,
  descentIncludedInBottomTime: false,
  emergencyAnalysisEnabled: true,
  emergencyStressFactor: 2,
  useImperial: false,
};

export type NumberSettingKey =
  | 'sacRate'
  | 'decoSacRate'
  | 'gfLow'
  | 'gfHigh'
  | 'activePpo2'
  | 'decoPpo2'
  | 'descentSpeed'
  | 'ascentSpeed'
  | 'ascentSpeedBetweenDecoStops'
  | 'lastStopDepth'
  | 'decoStopsDistance'
  | 'gasSwitchDuration';

export type FlagSettingKey =
  | 'switchDecoGasOnMod'
  | 'switchDecoGasAtFirstStop'
  | 'roundStopsToMinutes'
  | 'descentIncludedInBottomTime'
  | 'emergencyAnalysisEnabled'
  | 'useImperial';

export interface SettingRange {
  min: number;
  max: number;
  /** Decimals the field keeps. */
  decimals: number;
  /** Imperial range in feet (or ft/min) for depth-like settings. */
  feet?: { min: number; max: number };
}

export const SETTING_RANGES: Record<NumberSettingKey, SettingRange> = {
  sacRate: { min: 10, max: 40, decimals: 1 },
  decoSacRate: { min: 5, max: 30, decimals: 1 },
  gfLow: { min: 10, max: 100, decimals: 0 },
  gfHigh: { min: 10, max: 100, decimals: 0 },
  activePpo2: { min: 1.0, max: 1.6, decimals: 1 },
  decoPpo2: { min: 1.2, max: 1.6, decimals: 1 },
  descentSpeed: { min: 5, max: 30, decimals: 0, feet: { min: 15, max: 100 } },
  ascentSpeed: { min: 3, max: 18, decimals: 0, feet: { min: 10, max: 60 } },
  ascentSpeedBetweenDecoStops: { min: 1, max: 9, decimals: 0, feet: { min: 3, max: 30 } },
  lastStopDepth: { min: 3, max: 6, decimals: 0, feet: { min: 10, max: 20 } },
  decoStopsDistance: { min: 3, max: 6, decimals: 0, feet: { min: 10, max: 20 } },
  gasSwitchDuration: { min: 0, max: 5, decimals: 0 },
};

export const STRESS_FACTORS = [2, 2.5, 3] as const;

/** The metric range of a setting in the unit system the plan shows. */
export function metricRange(key: NumberSettingKey, imperial: boolean): { min: number; max: number } {
  const range = SETTING_RANGES[key];
  if (imperial && range.feet) return { min: range.feet.min / FEET_PER_METRE, max: range.feet.max / FEET_PER_METRE };
  return range;
}

const clampTo = (value: number, { min, max }: { min: number; max: number }) => Math.min(max, Math.max(min, value));

/**
 * Holds every setting to the planner's ranges (those of the unit system the
 * settings say), so a profile or a stored plan can never hand the engine a
 * value the settings panel would not accept. A value that is not a number
 * takes the default.
 */
export function clampProfile(profile: DiverProfile): DiverProfile {
  const out: DiverProfile = { ...profile };
  for (const key of Object.keys(SETTING_RANGES) as NumberSettingKey[]) {
    const value = out[key];
    out[key] = Number.isFinite(value) ? clampTo(value, metricRange(key, out.useImperial)) : DEFAULT_PROFILE[key];
  }
  if (!(STRESS_FACTORS as readonly number[]).includes(out.emergencyStressFactor)) {
    out.emergencyStressFactor = Number.isFinite(out.emergencyStressFactor)
      ? STRESS_FACTORS.reduce((best, f) => (Math.abs(f - out.emergencyStressFactor) < Math.abs(best - out.emergencyStressFactor) ? f : best))
      : DEFAULT_PROFILE.emergencyStressFactor;
  }
  // The two switching strategies exclude each other.
  if (out.switchDecoGasOnMod === out.switchDecoGasAtFirstStop) {
    out.switchDecoGasAtFirstStop = !out.switchDecoGasOnMod;
  }
  return out;
}

const WIRE_NUMBERS: [NumberSettingKey, string][] = [
  ['sacRate', 'sac_rate'],
  ['decoSacRate', 'deco_sac_rate'],
  ['gfLow', 'gf_low'],
  ['gfHigh', 'gf_high'],
  ['activePpo2', 'active_ppo2'],
  ['decoPpo2', 'deco_ppo2'],
  ['descentSpeed', 'descent_speed'],
  ['ascentSpeed', 'ascent_speed'],
  ['ascentSpeedBetweenDecoStops', 'ascent_speed_between_deco_stops'],
  ['lastStopDepth', 'last_stop_depth'],
  ['decoStopsDistance', 'deco_stops_distance'],
  ['gasSwitchDuration', 'gas_switch_duration'],
];
const WIRE_FLAGS: [FlagSettingKey, string][] = [
  ['switchDecoGasOnMod', 'switch_deco_gas_on_mod'],
  ['switchDecoGasAtFirstStop', 'switch_deco_gas_at_first_stop'],
  ['roundStopsToMinutes', 'round_stops_to_minutes'],
  ['descentIncludedInBottomTime', 'descent_included_in_bottom_time'],
  ['useImperial', 'use_imperial'],
  ['emergencyAnalysisEnabled', 'emergency_analysis_enabled'],
];

/** Settings from snake_case fields; a missing or mistyped field takes `fallback`'s value. */
export function profileFromWire(wire: Record<string, unknown>, fallback: DiverProfile): DiverProfile {
  const out: DiverProfile = { ...fallback };
  for (const [key, field] of WIRE_NUMBERS) {
    const value = wire[field];
    if (typeof value === 'number' && Number.isFinite(value)) out[key] = value;
  }
  for (const [key, field] of WIRE_FLAGS) {
    const value = wire[field];
    if (typeof value === 'boolean') out[key] = value;
  }
  const stress = wire.emergency_stress_factor;
  if (typeof stress === 'number' && Number.isFinite(stress)) out.emergencyStressFactor = stress;
  return out;
}

/** The planner's settings from the signed-in diver's profile. */
export function profileFromDiverProfile(wire: DiverProfileWire, imperial: boolean): DiverProfile {
  const base = { ...DEFAULT_PROFILE, useImperial: imperial };
  const out = profileFromWire({ ...wire, use_imperial: imperial, emergency_analysis_enabled: true, emergency_stress_factor: 2 }, base);
  return clampProfile(out);
}

/** The snake_case form of the settings (the stored plan's `diver_profile`). */
export function profileToWire(profile: DiverProfile): Record<string, number | boolean> {
  const out: Record<string, number | boolean> = {};
  for (const [key, field] of WIRE_NUMBERS) out[field] = profile[key];
  for (const [key, field] of WIRE_FLAGS) out[field] = profile[key];
  out.emergency_stress_factor = profile.emergencyStressFactor;
  return out;
}
