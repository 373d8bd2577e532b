import { PLANNER_FLAG_SETTINGS, PLANNER_NUMBER_SETTINGS, type PlannerNumberFact } from './facts';

// The diver's planning settings as the service stores them (snake_case), with
// the one range each may take. The planner's ranges hold everywhere a setting
// is entered (sign-up, diver profile, plan settings) and are the ranges the
// service accepts, so a stored value never lies outside what the planner takes.
// Ranges and defaults come from engine/facts.json, which the service and the
// engine read too.

export type NumberSetting =
  | 'sac_rate'
  | 'deco_sac_rate'
  | 'gf_low'
  | 'gf_high'
  | 'active_ppo2'
  | 'deco_ppo2'
  | 'descent_speed'
  | 'ascent_speed'
  | 'ascent_speed_between_deco_stops'
  | 'last_stop_depth'
  | 'deco_stops_distance'
  | 'gas_switch_duration';

export type FlagSetting =
  | 'switch_deco_gas_on_mod'
  | 'switch_deco_gas_at_first_stop'
  | 'round_stops_to_minutes'
  | 'descent_included_in_bottom_time';

export type SettingRange = Pick<PlannerNumberFact, 'min' | 'max' | 'step' | 'decimals' | 'unit' | 'imperial'>;

export const SETTING_RANGES = Object.fromEntries(
  PLANNER_NUMBER_SETTINGS.map(({ wire, min, max, step, decimals, unit, imperial }) => [
    wire,
    { min, max, step, decimals, unit, ...(imperial ? { imperial } : {}) },
  ]),
) as Readonly<Record<NumberSetting, SettingRange>>;

/**
 * The switches of a profile nobody has changed (what the service stores for a
 * new account): switch to a deco gas at its MOD, round stops to minutes.
 */
export const DEFAULT_FLAGS = Object.fromEntries(PLANNER_FLAG_SETTINGS.map(({ wire, default: on }) => [wire, on])) as Readonly<
  Record<FlagSetting, boolean>
>;

/** The two gas-switch strategies exclude each other: turning one on turns the other off. */
export function withFlag<T extends Partial<Record<FlagSetting, boolean>>>(flags: T, key: FlagSetting, on: boolean): T {
  const next = { ...flags, [key]: on };
  if (on && key === 'switch_deco_gas_on_mod') next.switch_deco_gas_at_first_stop = false;
  if (on && key === 'switch_deco_gas_at_first_stop') next.switch_deco_gas_on_mod = false;
  return next;
}
