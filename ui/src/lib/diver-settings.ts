// The diver's planning settings as the service stores them (snake_case), with
// the one range each may take. The planner's ranges hold everywhere a setting
// is entered (sign-up, diver profile, plan settings) and are the ranges the
// service accepts, so a stored value never lies outside what the planner takes.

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

export interface SettingRange {
  /** Metric range, inclusive, in the unit below. */
  min: number;
  max: number;
  step: number;
  /** Decimals shown; 0 shows the number's plain text. */
  decimals: number;
  unit: 'L/min' | '%' | 'bar' | 'm/min' | 'm' | 'min';
  /** The range in feet (or ft/min) where the planner shows the setting in imperial units. */
  imperial?: { min: number; max: number; unit: 'ft/min' | 'ft' };
}

export const SETTING_RANGES: Readonly<Record<NumberSetting, SettingRange>> = {
  sac_rate: { min: 10, max: 40, step: 1, decimals: 0, unit: 'L/min' },
  deco_sac_rate: { min: 5, max: 30, step: 1, decimals: 0, unit: 'L/min' },
  gf_low: { min: 10, max: 100, step: 1, decimals: 0, unit: '%' },
  gf_high: { min: 10, max: 100, step: 1, decimals: 0, unit: '%' },
  active_ppo2: { min: 1.0, max: 1.6, step: 0.1, decimals: 1, unit: 'bar' },
  deco_ppo2: { min: 1.2, max: 1.6, step: 0.1, decimals: 1, unit: 'bar' },
  descent_speed: { min: 5, max: 30, step: 1, decimals: 0, unit: 'm/min', imperial: { min: 15, max: 100, unit: 'ft/min' } },
  ascent_speed: { min: 3, max: 18, step: 1, decimals: 0, unit: 'm/min', imperial: { min: 10, max: 60, unit: 'ft/min' } },
  ascent_speed_between_deco_stops: {
    min: 1,
    max: 9,
    step: 1,
    decimals: 0,
    unit: 'm/min',
    imperial: { min: 3, max: 30, unit: 'ft/min' },
  },
  last_stop_depth: { min: 3, max: 6, step: 1, decimals: 0, unit: 'm', imperial: { min: 10, max: 20, unit: 'ft' } },
  deco_stops_distance: { min: 3, max: 6, step: 1, decimals: 0, unit: 'm', imperial: { min: 10, max: 20, unit: 'ft' } },
  gas_switch_duration: { min: 0, max: 5, step: 1, decimals: 0, unit: 'min' },
};

/**
 * The switches of a profile nobody has changed (what the service stores for a
 * new account): switch to a deco gas at its MOD, round stops to minutes.
 */
export const DEFAULT_FLAGS: Readonly<Record<FlagSetting, boolean>> = {
  switch_deco_gas_on_mod: true,
  switch_deco_gas_at_first_stop: false,
  round_stops_to_minutes: true,
  descent_included_in_bottom_time: false,
};

/** The two gas-switch strategies exclude each other: turning one on turns the other off. */
export function withFlag<T extends Partial<Record<FlagSetting, boolean>>>(flags: T, key: FlagSetting, on: boolean): T {
  const next = { ...flags, [key]: on };
  if (on && key === 'switch_deco_gas_on_mod') next.switch_deco_gas_at_first_stop = false;
  if (on && key === 'switch_deco_gas_at_first_stop') next.switch_deco_gas_on_mod = false;
  return next;
}
