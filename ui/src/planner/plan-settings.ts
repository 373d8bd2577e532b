import type { DiverProfile } from '../engine';
import { DECOMPRESSION_MODELS, EMERGENCY, FEET_PER_METRE, PLANNER_FLAG_SETTINGS, PLANNER_NUMBER_SETTINGS, type DecompressionModel } from '../lib/facts';
import type { DiverProfileWire } from '../service/types';

// The plan settings: their defaults, the ranges the planner accepts (metric,
// and imperial for the depth-like ones), and the mapping from the service's
// diver profile and stored plans. Defaults and ranges are those of
// engine/facts.json, which the engine and the service read too.

export { FEET_PER_METRE, PSI_PER_BAR } from '../lib/facts';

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

/** The engine's own defaults (it plans with these when a field is absent). */
export const DEFAULT_PROFILE: DiverProfile = {
  ...(Object.fromEntries(PLANNER_NUMBER_SETTINGS.map((s) => [s.field, s.default])) as Record<NumberSettingKey, number>),
  ...(Object.fromEntries(PLANNER_FLAG_SETTINGS.map((f) => [f.field, f.default])) as Record<
    Exclude<FlagSettingKey, 'emergencyAnalysisEnabled' | 'useImperial'>,
    boolean
  >),
  emergencyAnalysisEnabled: EMERGENCY.enabledByDefault,
  emergencyStressFactor: EMERGENCY.defaultStressFactor,
  useImperial: false,
};

export interface SettingRange {
  min: number;
  max: number;
  /** Decimals the field keeps. */
  decimals: number;
  /** Imperial range in feet (or ft/min) for depth-like settings. */
  feet?: { min: number; max: number };
}

// The settings panel keeps one decimal of a SAC rate, as the sign-up form does.
const PANEL_DECIMALS: Partial<Record<NumberSettingKey, number>> = { sacRate: 1, decoSacRate: 1 };

export const SETTING_RANGES = Object.fromEntries(
  PLANNER_NUMBER_SETTINGS.map(({ field, min, max, decimals, imperial }) => [
    field,
    {
      min,
      max,
      decimals: PANEL_DECIMALS[field as NumberSettingKey] ?? decimals,
      ...(imperial ? { feet: { min: imperial.min, max: imperial.max } } : {}),
    },
  ]),
) as Record<NumberSettingKey, SettingRange>;

/** The emergency stress factors the planner offers. */
export const STRESS_FACTORS: readonly number[] = EMERGENCY.stressFactors;

const clampTo = (value: number, { min, max }: { min: number; max: number }) => Math.min(max, Math.max(min, value));

/**
 * A setting held to its range as the diver sees it. In imperial a depth-like
 * setting is shown in whole feet, so 3 m reads "10 ft" and is inside a 10 ft
 * minimum: it stays 3 m. Only a value whose shown figure is outside the range
 * moves, and then to the end of the range. Clamping the metric value against
 * 10 ft / 3.28084 instead would turn every default 3 m stop into 3.048 m and
 * plan a different dive in imperial.
 */
export function holdToRange(key: NumberSettingKey, value: number, imperial: boolean): number {
  const range = SETTING_RANGES[key];
  if (!(imperial && range.feet)) return clampTo(value, range);
  const shown = Math.round(value * FEET_PER_METRE);
  if (shown < range.feet.min) return range.feet.min / FEET_PER_METRE;
  if (shown > range.feet.max) return range.feet.max / FEET_PER_METRE;
  return value;
}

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
    out[key] = Number.isFinite(value) ? holdToRange(key, value, out.useImperial) : DEFAULT_PROFILE[key];
  }
  if (!(STRESS_FACTORS as readonly number[]).includes(out.emergencyStressFactor)) {
    out.emergencyStressFactor = Number.isFinite(out.emergencyStressFactor)
      ? STRESS_FACTORS.reduce((best, f) => (Math.abs(f - out.emergencyStressFactor) < Math.abs(best - out.emergencyStressFactor) ? f : best))
      : DEFAULT_PROFILE.emergencyStressFactor;
  }
  if (out.decompressionModel !== undefined && !DECOMPRESSION_MODELS.models.includes(out.decompressionModel)) delete out.decompressionModel;
  if (out.conservatism !== undefined) {
    const { min, max } = DECOMPRESSION_MODELS.conservatism;
    out.conservatism = Number.isFinite(out.conservatism) ? Math.round(clampTo(out.conservatism, { min, max })) : DECOMPRESSION_MODELS.conservatism.default;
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
  const model = wire.decompression_model;
  if (typeof model === 'string' && (DECOMPRESSION_MODELS.models as readonly string[]).includes(model)) {
    out.decompressionModel = model as DecompressionModel;
  }
  const conservatism = wire.conservatism;
  if (typeof conservatism === 'number' && Number.isFinite(conservatism)) out.conservatism = conservatism;
  return out;
}

/** The model a profile plans with (absent: the default, Bühlmann). */
export const modelOf = (profile: Pick<DiverProfile, 'decompressionModel'>): DecompressionModel =>
  profile.decompressionModel ?? DECOMPRESSION_MODELS.default;

/** VPM-B's conservatism of a profile (absent: the default). */
export const conservatismOf = (profile: Pick<DiverProfile, 'conservatism'>): number =>
  profile.conservatism ?? DECOMPRESSION_MODELS.conservatism.default;

/** The planner's settings from the signed-in diver's profile. */
export function profileFromDiverProfile(wire: DiverProfileWire, imperial: boolean): DiverProfile {
  const base = { ...DEFAULT_PROFILE, useImperial: imperial };
  const out = profileFromWire({ ...wire, use_imperial: imperial, emergency_analysis_enabled: true, emergency_stress_factor: 2 }, base);
  return clampProfile(out);
}

/** The snake_case form of the settings (the stored plan's `diver_profile`). */
export function profileToWire(profile: DiverProfile): Record<string, number | boolean | string> {
  const out: Record<string, number | boolean | string> = {};
  for (const [key, field] of WIRE_NUMBERS) out[field] = profile[key];
  for (const [key, field] of WIRE_FLAGS) out[field] = profile[key];
  out.emergency_stress_factor = profile.emergencyStressFactor;
  // The model only when it is not the default: a Bühlmann plan is stored as it always was.
  if (modelOf(profile) !== DECOMPRESSION_MODELS.default) {
    out.decompression_model = modelOf(profile);
    out.conservatism = conservatismOf(profile);
  }
  return out;
}
