import { DEFAULT_FLAGS, SETTING_RANGES, withFlag as withSettingFlag, type FlagSetting, type NumberSetting } from '../lib/diver-settings';
import { LANGUAGE_FACTS } from '../lib/facts';
import type { DiverProfileWire } from '../service/types';

// The optional planner defaults of the sign-up form. Each number is held to
// the planner's own range for that setting: the service stores only values
// the planner accepts, and the planner would otherwise clamp them anyway.

export type { FlagSetting, NumberSetting } from '../lib/diver-settings';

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

// The sign-up form keeps one decimal of a SAC rate and of a ppO₂.
const field = (key: NumberSetting, label: string): NumberField => {
  const range = SETTING_RANGES[key];
  return { key, label, min: range.min, max: range.max, step: range.step, unit: range.unit === '%' ? undefined : range.unit, decimals: key.endsWith('sac_rate') ? 1 : range.decimals };
};

/** Sections and fields, in the order shown; ranges are the planner's (metric). */
export const NUMBER_SECTIONS: readonly { title: string; fields: readonly NumberField[] }[] = [
  {
    title: 'signup.fields.gas_consumption',
    fields: [
      field('sac_rate', 'signup.fields.sac_rate'),
      field('deco_sac_rate', 'signup.fields.deco_sac_rate'),
    ],
  },
  {
    title: 'signup.fields.gradient_factors',
    fields: [
      field('gf_low', 'signup.fields.gf_low'),
      field('gf_high', 'signup.fields.gf_high'),
    ],
  },
  {
    title: 'signup.fields.ppo2_settings',
    fields: [
      field('active_ppo2', 'signup.fields.active_ppo2'),
      field('deco_ppo2', 'signup.fields.deco_ppo2'),
    ],
  },
  {
    title: 'signup.fields.speeds',
    fields: [
      field('descent_speed', 'signup.fields.descent_speed'),
      field('ascent_speed', 'signup.fields.ascent_speed'),
      field('ascent_speed_between_deco_stops', 'signup.fields.ascent_speed_deco'),
    ],
  },
  {
    title: 'signup.fields.deco_settings',
    fields: [
      field('last_stop_depth', 'signup.fields.last_stop_depth'),
      field('deco_stops_distance', 'signup.fields.deco_stops_distance'),
      field('gas_switch_duration', 'signup.fields.gas_switch_duration'),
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
export const withFlag = (flags: PlannerDefaultsForm['flags'], key: FlagSetting, on: boolean) => withSettingFlag(flags, key, on);

/** A switch the diver left alone shows the position the stored profile will have. */
export const flagShown = (flags: PlannerDefaultsForm['flags'], key: FlagSetting) => flags[key] ?? DEFAULT_FLAGS[key];

/** The sign-up language: the stored choice, else the interface's, if a sign-up sends it; else the fallback. */
export function signupLanguage(stored: string | null, current: string | undefined): string {
  const code = (stored || current || LANGUAGE_FACTS.fallback).split('-')[0];
  return LANGUAGE_FACTS.signUp.includes(code) ? code : LANGUAGE_FACTS.fallback;
}
