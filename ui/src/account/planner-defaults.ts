import type { DiverProfileWire } from '../service/types';

// The optional planner defaults of the sign-up form. Each number is held to
// the planner's own range for that setting: the service stores only values
// the planner accepts, and the planner would otherwise clamp them anyway.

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

export interface NumberField {
  key: NumberSetting;
  label: string;
  min: number;
  max: number;
  step: number;
  unit?: string;
  /** Decimals kept when the value is written back on leaving the field. */
  decimals: number;
}

/** Sections and fields, in the order shown; ranges are the planner's (metric). */
export const NUMBER_SECTIONS: readonly { title: string; fields: readonly NumberField[] }[] = [
  {
    title: 'signup.fields.gas_consumption',
    fields: [
      { key: 'sac_rate', label: 'signup.fields.sac_rate', min: 10, max: 40, step: 0.1, unit: 'L/min', decimals: 1 },
      { key: 'deco_sac_rate', label: 'signup.fields.deco_sac_rate', min: 5, max: 30, step: 0.1, unit: 'L/min', decimals: 1 },
    ],
  },
  {
    title: 'signup.fields.gradient_factors',
    fields: [
      { key: 'gf_low', label: 'signup.fields.gf_low', min: 10, max: 100, step: 1, decimals: 0 },
      { key: 'gf_high', label: 'signup.fields.gf_high', min: 10, max: 100, step: 1, decimals: 0 },
    ],
  },
  {
    title: 'signup.fields.ppo2_settings',
    fields: [
      { key: 'active_ppo2', label: 'signup.fields.active_ppo2', min: 1.0, max: 1.6, step: 0.01, unit: 'bar', decimals: 2 },
      { key: 'deco_ppo2', label: 'signup.fields.deco_ppo2', min: 1.2, max: 1.6, step: 0.01, unit: 'bar', decimals: 2 },
    ],
  },
  {
    title: 'signup.fields.speeds',
    fields: [
      { key: 'descent_speed', label: 'signup.fields.descent_speed', min: 5, max: 30, step: 1, unit: 'm/min', decimals: 0 },
      { key: 'ascent_speed', label: 'signup.fields.ascent_speed', min: 3, max: 18, step: 1, unit: 'm/min', decimals: 0 },
      {
        key: 'ascent_speed_between_deco_stops',
        label: 'signup.fields.ascent_speed_deco',
        min: 1,
        max: 9,
        step: 1,
        unit: 'm/min',
        decimals: 0,
      },
    ],
  },
  {
    title: 'signup.fields.deco_settings',
    fields: [
      { key: 'last_stop_depth', label: 'signup.fields.last_stop_depth', min: 3, max: 6, step: 1, unit: 'm', decimals: 0 },
      { key: 'deco_stops_distance', label: 'signup.fields.deco_stops_distance', min: 3, max: 6, step: 1, unit: 'm', decimals: 0 },
      { key: 'gas_switch_duration', label: 'signup.fields.gas_switch_duration', min: 0, max: 5, step: 1, unit: 'min', decimals: 0 },
    ],
  },
];

export const FLAG_FIELDS: readonly { key: FlagSetting; label: string }[] = [
  { key: 'switch_deco_gas_on_mod', label: 'signup.fields.switch_deco_gas_on_mod' },
  { key: 'switch_deco_gas_at_first_stop', label: 'signup.fields.switch_deco_gas_at_first_stop' },
  { key: 'round_stops_to_minutes', label: 'signup.fields.round_stops_to_minutes' },
  { key: 'descent_included_in_bottom_time', label: 'signup.fields.descent_included_in_bottom_time' },
];

/**
 * The value a number field holds once it is left: empty (or not a number)
 * is unset, values outside the range become its nearest end, others are
 * rounded to the field's decimals. A comma counts as decimal separator.
 */
export function settledValue(text: string, field: Pick<NumberField, 'min' | 'max' | 'decimals'>): number | null {
  const trimmed = text.trim().replace(',', '.');
  if (trimmed === '') return null;
  const value = Number(trimmed);
  if (!Number.isFinite(value)) return null;
  const clamped = Math.min(field.max, Math.max(field.min, value));
  const factor = 10 ** field.decimals;
  return Math.round(clamped * factor) / factor;
}

export type PlannerDefaultsForm = {
  measurement_system?: 'metric' | 'imperial';
  texts: Partial<Record<NumberSetting, string>>;
  flags: Partial<Record<FlagSetting, boolean>>;
};

export const emptyDefaults = (): PlannerDefaultsForm => ({ texts: {}, flags: {} });

/** Only the settings the diver set; none at all gives an empty object. */
export function customisedProfile(form: PlannerDefaultsForm): DiverProfileWire {
  const profile: DiverProfileWire = {};
  if (form.measurement_system) profile.measurement_system = form.measurement_system;
  for (const section of NUMBER_SECTIONS) {
    for (const field of section.fields) {
      const value = settledValue(form.texts[field.key] ?? '', field);
      if (value !== null) profile[field.key] = value;
    }
  }
  for (const { key } of FLAG_FIELDS) {
    const flag = form.flags[key];
    if (flag !== undefined) profile[key] = flag;
  }
  return profile;
}

/** The two gas-switch strategies exclude each other: turning one on turns the other off. */
export function withFlag(flags: PlannerDefaultsForm['flags'], key: FlagSetting, on: boolean): PlannerDefaultsForm['flags'] {
  const next = { ...flags, [key]: on };
  if (on && key === 'switch_deco_gas_on_mod' && next.switch_deco_gas_at_first_stop) next.switch_deco_gas_at_first_stop = false;
  if (on && key === 'switch_deco_gas_at_first_stop' && next.switch_deco_gas_on_mod) next.switch_deco_gas_on_mod = false;
  return next;
}

/** The sign-up language: the stored choice, else the interface's, as one of the six the service knows. */
export function signupLanguage(stored: string | null, current: string | undefined): string {
  const code = (stored || current || 'en').split('-')[0];
  return ['en', 'fr', 'es', 'de', 'it', 'ru'].includes(code) ? code : 'en';
}
