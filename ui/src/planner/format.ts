import type { DepthUnit } from './plan-document';
import { FEET_PER_METRE, PSI_PER_BAR } from './settings';

// Pure formatting for the editor panels.

export type PressureUnit = 'bar' | 'psi';

export const depthUnitLabel = (unit: DepthUnit) => (unit === 'feet' ? 'ft' : 'm');
/** Display factor of a depth (or speed) in the plan's depth unit. */
export const depthScale = (unit: DepthUnit) => (unit === 'feet' ? FEET_PER_METRE : 1);
export const pressureScale = (unit: PressureUnit) => (unit === 'psi' ? PSI_PER_BAR : 1);

/** A pressure in bar as the field shows it: whole psi, or bar as stored. */
export function pressureText(bar: number, unit: PressureUnit): string {
  return unit === 'psi' ? String(Math.round(bar * PSI_PER_BAR)) : String(Math.round(bar * 10) / 10);
}

export const litres = (value: number) => `${Math.round(value)}L`;

/** A level depth in metres as the levels panel shows it (levels are always metres): at most one decimal. */
export const levelDepth = (metres: number) => String(Math.round(metres * 10) / 10);

/** A speed in metres per minute in the plan's depth unit: "18 m/min", or "59 ft/min" (whole feet). */
export function speedText(metresPerMinute: number, depthUnit: DepthUnit): string {
  return depthUnit === 'feet' ? `${Math.round(metresPerMinute * FEET_PER_METRE)} ft/min` : `${metresPerMinute} m/min`;
}
