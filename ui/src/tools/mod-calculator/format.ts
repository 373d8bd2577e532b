import type { BestMix } from '../../engine';

/** A depth figure as shown: one decimal (the engine has rounded it). */
export const formatDepthFigure = (value: number) => value.toFixed(1);

/** The best-mix headline: "AIR", "EAN n", or null for the translated hypoxic text. */
export function bestMixHeadline(mix: BestMix): string | null {
  if (mix.kind === 'air') return 'AIR';
  if (mix.kind === 'nitrox') return `EAN ${mix.ean}`;
  return null;
}
