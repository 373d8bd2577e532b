import { describe, expect, it } from 'vitest';
import { customisedProfile, emptyDefaults, flagShown, withFlag, type PlannerDefaultsForm } from './planner-defaults';

describe('sign-up switches', () => {
  it('an untouched switch shows the stored default and sends nothing', () => {
    const form = emptyDefaults();
    expect([flagShown(form.flags, 'switch_deco_gas_on_mod'), flagShown(form.flags, 'round_stops_to_minutes'), flagShown(form.flags, 'switch_deco_gas_at_first_stop')]).toEqual([true, true, false]);
    expect(customisedProfile(form)).toEqual({});
  });

  it('turning on "at first stop" also stores "on MOD" as off, so the service accepts the pair', () => {
    const form: PlannerDefaultsForm = { ...emptyDefaults(), flags: withFlag({}, 'switch_deco_gas_at_first_stop', true) };
    expect(customisedProfile(form)).toEqual({ switch_deco_gas_at_first_stop: true, switch_deco_gas_on_mod: false });
  });
});
