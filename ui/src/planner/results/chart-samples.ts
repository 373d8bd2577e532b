// The profile chart's points: the engine's profile resampled every half
// minute, with the segment phase, gas and ppO₂ of each sample. Only display
// sampling happens here; every figure comes from the engine's records.
import { colorForGas, type DivePlanResult, type GasMix, type ProfilePoint, type SegmentType, type Tank } from '../../engine';
import { depthValue, roundHalfUp } from './result-format';
import type { DepthUnit } from './result-types';

export interface ChartSample {
  /** Minutes, to 0.1. */
  time: number;
  /** Display unit, to 0.1. */
  depth: number;
  depthMeters: number;
  /** Display unit, to 0.1. */
  ceiling: number;
  ceilingMeters: number;
  gasName: string;
  gasColor: string;
  phase: SegmentType | string;
  /** Bar, to 0.01: the gas's, or the loop's on a rebreather. */
  ppo2: number;
  o2Percent: number;
  /** Rebreather only. */
  setpoint?: number;
  equivalentO2?: number;
}

export interface PhaseBand {
  phase: string;
  start: number;
  end: number;
}

export interface GasSwitchMark {
  time: number;
}

export interface ChartModel {
  samples: ChartSample[];
  bands: PhaseBand[];
  switches: GasSwitchMark[];
  rebreather: boolean;
  /** Minutes. */
  timeMax: number;
  /** Display unit. */
  depthMax: number;
}

export const STEP_MINUTES = 0.5;
const CCR_COLOR = '#6366f1';

interface Interpolated {
  depth: number;
  ceiling: number;
  ppo2: number;
  gasId: string;
  equivalentO2?: number;
}

const lerp = (a: number, b: number, f: number) => a + (b - a) * f;

/** The profile at time x: linear between the two points around it, the later point's gas. */
export function interpolate(points: readonly ProfilePoint[], x: number): Interpolated {
  const i = points.findIndex((p, k) => k + 1 < points.length && p.time <= x && x <= points[k + 1].time);
  const [a, b] = i >= 0 ? [points[i], points[i + 1]] : [points[0], points[points.length - 1]];
  const at = (p: ProfilePoint): Interpolated => ({
    depth: p.depth,
    ceiling: p.ceilingDepth,
    ppo2: p.ppo2,
    gasId: p.gasId,
    equivalentO2: p.equivalentO2,
  });
  if (x <= a.time) return at(a);
  if (x >= b.time) return at(b);
  const f = (x - a.time) / (b.time - a.time);
  return {
    depth: lerp(a.depth, b.depth, f),
    ceiling: lerp(a.ceilingDepth, b.ceilingDepth, f),
    ppo2: lerp(a.ppo2, b.ppo2, f),
    gasId: b.gasId,
    equivalentO2: b.equivalentO2,
  };
}

function gasOf(tanks: readonly Tank[], id: string): GasMix | undefined {
  return tanks.find((tank) => tank.gas.id === id)?.gas;
}

function sampleAt(
  result: DivePlanResult,
  tanks: readonly Tank[],
  unit: DepthUnit,
  rebreather: boolean,
  colors: Map<string, string>,
  x: number,
  fallbackPhase: string,
): ChartSample {
  const point = interpolate(result.profilePoints, x);
  const segment = result.segments.find((s) => s.startTime <= x && x <= s.endTime);
  const gas = gasOf(tanks, point.gasId);
  const setpoint = rebreather ? (segment?.setpoint ?? 1.3) : undefined;
  let gasColor = CCR_COLOR;
  if (!rebreather && gas) {
    if (!colors.has(gas.id)) colors.set(gas.id, colorForGas(gas));
    gasColor = colors.get(gas.id) ?? CCR_COLOR;
  }
  const sample: ChartSample = {
    time: roundHalfUp(x, 1),
    depth: depthValue(point.depth, unit),
    depthMeters: roundHalfUp(point.depth, 1),
    ceiling: depthValue(point.ceiling, unit),
    ceilingMeters: roundHalfUp(point.ceiling, 1),
    gasName: rebreather ? `SP ${(setpoint ?? 1.3).toFixed(1)}` : (gas?.name ?? 'Air'),
    gasColor,
    phase: segment?.type ?? fallbackPhase,
    ppo2: roundHalfUp(point.ppo2, 2),
    o2Percent: rebreather && segment?.equivalentO2 !== undefined ? segment.equivalentO2 : (gas?.o2 ?? 21),
  };
  if (rebreather) {
    sample.setpoint = setpoint;
    sample.equivalentO2 = segment?.equivalentO2 ?? point.equivalentO2;
  }
  return sample;
}

/** Samples, bands, switch marks and axis maxima of a result; null when there is nothing to draw. */
export function chartModel(result: DivePlanResult, tanks: readonly Tank[], unit: DepthUnit): ChartModel | null {
  const points = result.profilePoints;
  if (points.length === 0 || result.segments.length === 0) return null;
  const rebreather = points.some((p) => p.setpoint !== undefined);
  const colors = new Map<string, string>();
  const last = points.reduce((max, p) => Math.max(max, p.time), 0);
  const samples: ChartSample[] = [];
  const steps = Math.floor(last / STEP_MINUTES + 1e-9);
  for (let k = 0; k <= steps; k++) {
    samples.push(sampleAt(result, tanks, unit, rebreather, colors, k * STEP_MINUTES, 'bottom'));
  }
  if (samples.length === 0 || steps * STEP_MINUTES < last) {
    samples.push(sampleAt(result, tanks, unit, rebreather, colors, last, 'ascent'));
  }
  const greatestDepth = samples.reduce((max, s) => Math.max(max, s.depth), 0);
  const greatestTime = samples.reduce((max, s) => Math.max(max, s.time), 0);
  return {
    samples,
    bands: result.segments.map((s) => ({ phase: s.type, start: s.startTime, end: s.endTime })),
    switches: result.gasSwitches.map((g) => ({ time: g.time })),
    rebreather,
    timeMax: samples.length ? Math.ceil(greatestTime) : 50,
    depthMax: samples.length ? Math.ceil(greatestDepth / 10) * 10 + 5 : 60,
  };
}

/** Colour and band opacity of a phase. */
export const PHASE_STYLE: Record<string, { color: string; opacity: number; swatch: string }> = {
  descent: { color: '#1d4ed8', opacity: 0.2, swatch: 'rgba(29, 78, 216, 0.4)' },
  bottom: { color: '#059669', opacity: 0.25, swatch: 'rgba(5, 150, 105, 0.5)' },
  ascent: { color: '#7c3aed', opacity: 0.15, swatch: 'rgba(124, 58, 237, 0.35)' },
  deco_stop: { color: '#ea580c', opacity: 0.3, swatch: 'rgba(234, 88, 12, 0.55)' },
  safety_stop: { color: '#eab308', opacity: 0.35, swatch: 'rgba(234, 179, 8, 0.6)' },
  gas_switch: { color: '#0891b2', opacity: 0.3, swatch: 'rgba(8, 145, 178, 0.55)' },
};
export const OTHER_PHASE = { color: '#e2e8f0', opacity: 0.1, popup: '#64748b' };

/** Translation key of a phase name (chart legend and pop-up). */
export const PHASE_KEYS: Record<string, string> = {
  descent: 'divePlanner.descent',
  bottom: 'divePlanner.bottomPhase',
  ascent: 'divePlanner.ascent',
  deco_stop: 'divePlanner.decoStop',
  safety_stop: 'divePlanner.safetyStop',
  gas_switch: 'divePlanner.gasSwitch',
};
