// The tissue heat map: time across, the 16 compartments down (fastest at the
// top), each cell coloured by the compartment's loading against its limit.
// Drawn on a canvas: a three-hour plan has thousands of cells, too many for
// SVG nodes redrawn on every change.
import type { CompartmentLoad, TissueDetailPoint } from '../../engine';

/** What a cell shows. */
export type CellState = 'ongassing' | 'offgassing' | 'over';

export function cellState(load: CompartmentLoad): CellState {
  if (load.percentOfLimit > 100) return 'over';
  return load.trend > 0 ? 'ongassing' : 'offgassing';
}

// Taking up gas: pale to deep blue; giving it off: green to orange as the
// compartment nears its limit; over the line: red.
function rampColour(state: CellState, percent: number): string {
  if (state === 'over') return 'hsl(0 85% 48%)';
  const p = Math.max(0, Math.min(100, percent)) / 100;
  if (state === 'ongassing') return `hsl(210 80% ${Math.round(88 - 50 * p)}%)`;
  return `hsl(${Math.round(140 - 110 * p)} 75% 45%)`;
}

const RAMPS: Record<CellState, string[]> = {
  ongassing: Array.from({ length: 101 }, (_, p) => rampColour('ongassing', p)),
  offgassing: Array.from({ length: 101 }, (_, p) => rampColour('offgassing', p)),
  over: [rampColour('over', 101)],
};

/** The colour of one cell (also the legend's swatches). */
export function cellColour(load: CompartmentLoad): string {
  const state = cellState(load);
  if (state === 'over') return RAMPS.over[0];
  const p = Number.isFinite(load.percentOfLimit) ? Math.round(Math.max(0, Math.min(100, load.percentOfLimit))) : 0;
  return RAMPS[state][p];
}

/** The swatches of the legend: a ramp from empty to the limit. */
export const legendRamp = (state: CellState) =>
  state === 'over' ? RAMPS.over[0] : `linear-gradient(to right, ${RAMPS[state][0]}, ${RAMPS[state][100]})`;

export interface HeatMapGeometry {
  /** CSS pixels of the canvas. */
  width: number;
  height: number;
  /** Where time 0 and `timeMax` fall, CSS pixels from the left. */
  left: number;
  right: number;
  /** Minutes at the right edge (the profile chart's axis). */
  timeMax: number;
}

/** The x of a run time in the map. */
export const timeToX = (time: number, g: HeatMapGeometry) => g.left + (time / g.timeMax) * (g.right - g.left);
/** The run time at x, within the axis. */
export const xToTime = (x: number, g: HeatMapGeometry) =>
  Math.max(0, Math.min(g.timeMax, ((x - g.left) / (g.right - g.left)) * g.timeMax));

/**
 * Draws the cells: each moment's colours from its time to the next moment's
 * (the last one a pixel wide). `scale` is the device pixel ratio.
 */
export function drawHeatMap(
  context: CanvasRenderingContext2D,
  points: readonly TissueDetailPoint[],
  g: HeatMapGeometry,
  scale = 1,
): void {
  context.setTransform(scale, 0, 0, scale, 0, 0);
  context.clearRect(0, 0, g.width, g.height);
  if (points.length === 0 || !(g.timeMax > 0)) return;
  const rows = points[0].compartments.length;
  const rowHeight = g.height / rows;
  for (let k = 0; k < points.length; k += 1) {
    const x = timeToX(points[k].time, g);
    const next = k + 1 < points.length ? timeToX(points[k + 1].time, g) : x + 1;
    const width = Math.max(next - x, 0);
    if (width === 0) continue;
    const loads = points[k].compartments;
    for (let c = 0; c < rows; c += 1) {
      context.fillStyle = cellColour(loads[c]);
      // A hair wider than the cell, so no seam shows between neighbours.
      context.fillRect(x, c * rowHeight, width + 0.5, rowHeight + 0.5);
    }
  }
}

/** The moment shown for a run time: the last one at or before it. */
export function momentAt(points: readonly TissueDetailPoint[], time: number): number {
  let low = 0;
  let high = points.length - 1;
  if (high < 0) return -1;
  if (time <= points[0].time) return 0;
  while (low < high) {
    const mid = (low + high + 1) >> 1;
    if (points[mid].time <= time) low = mid;
    else high = mid - 1;
  }
  return low;
}
