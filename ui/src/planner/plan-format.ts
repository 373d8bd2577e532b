import type { DepthUnit } from './plan-document';
import type { PressureUnit } from '../state/measurement-context';
import { DECOMPRESSION_MODELS, type DecompressionModel } from '../lib/facts';
import { FEET_PER_METRE, PSI_PER_BAR } from './plan-settings';

// Pure formatting of the plan's units, speeds and model for the editor, the
// results, the print view and the shared page.

export type { PressureUnit };

export const depthUnitLabel = (unit: DepthUnit) => (unit === 'feet' ? 'ft' : 'm');
/** Display factor of a depth (or speed) in the plan's depth unit. */
export const depthScale = (unit: DepthUnit) => (unit === 'feet' ? FEET_PER_METRE : 1);
export const pressureScale = (unit: PressureUnit) => (unit === 'psi' ? PSI_PER_BAR : 1);

/** A pressure in bar as the field shows it: whole psi, or bar as stored. */
export function pressureText(bar: number, unit: PressureUnit): string {
  return unit === 'psi' ? String(Math.round(bar * PSI_PER_BAR)) : String(Math.round(bar * 10) / 10);
}

export const litres = (value: number) => `${Math.round(value)}L`;

/** A level depth (metres) in the plan's depth unit: "40.5 m" (at most one decimal) or "133 ft" (whole feet). */
export const levelDepth = (metres: number, unit: DepthUnit) =>
  unit === 'feet' ? `${Math.round(metres * FEET_PER_METRE)} ft` : `${Math.round(metres * 10) / 10} m`;

/** A speed in metres per minute in the plan's depth unit: "18 m/min", or "59 ft/min" (whole feet). */
export function speedText(metresPerMinute: number, depthUnit: DepthUnit): string {
  return depthUnit === 'feet' ? `${Math.round(metresPerMinute * FEET_PER_METRE)} ft/min` : `${metresPerMinute} m/min`;
}

/** The settings that say which model planned a dive. */
export interface ModelSettings {
  decompressionModel?: DecompressionModel;
  conservatism?: number;
  gfLow: number;
  gfHigh: number;
}

/**
 * The lines a summary, the print view and the shared page show for the model:
 * its name, then the gradient factors (Bühlmann) or the conservatism (VPM-B).
 * `label` turns a translation key into text.
 */
export function modelLines(p: ModelSettings, label: (key: string) => string): Array<readonly [string, string]> {
  const model = p.decompressionModel ?? DECOMPRESSION_MODELS.default;
  if (model === 'vpmb') {
    const c = p.conservatism ?? DECOMPRESSION_MODELS.conservatism.default;
    return [
      [label('divePlanner.decompressionModel'), 'VPM-B'],
      [label('divePlanner.conservatism'), `+${c}`],
    ];
  }
  return [
    [label('divePlanner.decompressionModel'), 'Bühlmann ZH-L16C'],
    [label('divePlanner.gradientFactors'), `${p.gfLow}/${p.gfHigh}`],
  ];
}
