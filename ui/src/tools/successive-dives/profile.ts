import type { DiverProfile } from '../../engine';
import type { DiverProfileWire } from '../../service/types';

const NUMBER_FIELDS = {
  sac_rate: 'sacRate',
  deco_sac_rate: 'decoSacRate',
  gf_low: 'gfLow',
  gf_high: 'gfHigh',
  active_ppo2: 'activePpo2',
  deco_ppo2: 'decoPpo2',
  descent_speed: 'descentSpeed',
  ascent_speed: 'ascentSpeed',
  ascent_speed_between_deco_stops: 'ascentSpeedBetweenDecoStops',
  last_stop_depth: 'lastStopDepth',
  deco_stops_distance: 'decoStopsDistance',
  gas_switch_duration: 'gasSwitchDuration',
} as const satisfies Record<string, keyof DiverProfile>;

const FLAG_FIELDS = {
  switch_deco_gas_on_mod: 'switchDecoGasOnMod',
  switch_deco_gas_at_first_stop: 'switchDecoGasAtFirstStop',
  round_stops_to_minutes: 'roundStopsToMinutes',
  descent_included_in_bottom_time: 'descentIncludedInBottomTime',
} as const satisfies Record<string, keyof DiverProfile>;

/** The service's diver profile as the engine's settings; fields it lacks keep the defaults. */
export function profileFromWire(wire: DiverProfileWire, defaults: DiverProfile): DiverProfile {
  const profile: DiverProfile = { ...defaults };
  for (const [from, to] of Object.entries(NUMBER_FIELDS)) {
    const value = wire[from];
    if (typeof value === 'number' && Number.isFinite(value)) (profile[to] as number) = value;
  }
  for (const [from, to] of Object.entries(FLAG_FIELDS)) {
    const value = wire[from];
    if (typeof value === 'boolean') (profile[to] as boolean) = value;
  }
  return profile;
}
