// Two plans side by side: the figures a diver weighs when choosing between
// them, each as it is shown (rounded, in the diver's unit), and the signed
// difference B − A of the shown figures, so the difference always equals what
// the two columns read. Only the engine's records are read here.
import type { TFunction } from 'i18next';
import { litresToCubicFeet, type DivePlanInput, type DivePlanResult } from '../../engine';
import { formatNumber } from '../../lib/numbers';
import { modelLines } from '../plan-format';
import { depthValue, roundHalfUp } from './result-format';
import { gasName, tankName } from './message-text';
import type { ChartModel } from './chart-samples';
import type { DepthUnit, MeasurementSystem } from './result-types';

/** A plan as the comparison holds it: the engine's answer and the input it answered. */
export interface ComparedPlan {
  result: DivePlanResult;
  input: DivePlanInput;
}

/** How a figure is shown: its unit and decimals. */
export type Quantity = 'minutes' | 'depth' | 'volume' | 'percent' | 'count' | 'ppo2' | 'density';

export type RowLabel =
  /** A translation key. */
  | { kind: 'key'; key: string }
  /** Gas used from one cylinder: its name and the gas it holds in each plan (null where absent). */
  | { kind: 'tank'; tankName: string; gasA: string | null; gasB: string | null };

export interface ComparisonRow {
  id: string;
  label: RowLabel;
  quantity: Quantity;
  /** The shown figure of each plan in the display unit; null when the plan has none. */
  a: number | null;
  b: number | null;
  /** b − a of the shown figures; null when either is missing. */
  difference: number | null;
}

/** Decimals each quantity is shown with (imperial volumes in cubic feet to 0.1). */
export function decimalsOf(quantity: Quantity, system: MeasurementSystem): number {
  switch (quantity) {
    case 'ppo2':
      return 2;
    case 'density':
      return 1;
    case 'volume':
      return system === 'imperial' ? 1 : 0;
    default:
      return 0;
  }
}

function shown(value: number, quantity: Quantity, system: MeasurementSystem, depthUnit: DepthUnit): number {
  const decimals = decimalsOf(quantity, system);
  if (quantity === 'depth') return depthValue(value, depthUnit, 0);
  if (quantity === 'volume' && system === 'imperial') return roundHalfUp(litresToCubicFeet(value), decimals);
  return roundHalfUp(value, decimals);
}

function row(
  id: string,
  label: RowLabel,
  quantity: Quantity,
  a: number | null | undefined,
  b: number | null | undefined,
  system: MeasurementSystem,
  depthUnit: DepthUnit,
): ComparisonRow {
  const shownA = a === null || a === undefined ? null : shown(a, quantity, system, depthUnit);
  const shownB = b === null || b === undefined ? null : shown(b, quantity, system, depthUnit);
  const decimals = decimalsOf(quantity, system);
  const difference = shownA === null || shownB === null ? null : roundHalfUp(shownB - shownA, decimals);
  return { id, label, quantity, a: shownA, b: shownB, difference };
}

/**
 * Gas per cylinder, matched by the cylinder's id (a cylinder keeps its id when
 * its mix or size is edited): A's cylinders in A's order, then those only B has.
 */
function tankRows(a: DivePlanResult, b: DivePlanResult, system: MeasurementSystem, depthUnit: DepthUnit): ComparisonRow[] {
  const keyOf = (line: { tankId: string; tankName: string }) => line.tankId || line.tankName;
  const inB = new Map(b.tankConsumption.map((line) => [keyOf(line), line]));
  const rows = a.tankConsumption.map((line) => {
    const other = inB.get(keyOf(line));
    inB.delete(keyOf(line));
    const label: RowLabel = { kind: 'tank', tankName: other?.tankName ?? line.tankName, gasA: line.gasName, gasB: other?.gasName ?? null };
    return row(`tank:${keyOf(line)}`, label, 'volume', line.gasUsed, other?.gasUsed, system, depthUnit);
  });
  for (const [key, line] of inB) {
    rows.push(row(`tank:${key}`, { kind: 'tank', tankName: line.tankName, gasA: null, gasB: line.gasName }, 'volume', null, line.gasUsed, system, depthUnit));
  }
  return rows;
}

/**
 * The differences table: run time, decompression time, maximum depth, gas per
 * cylinder, CNS, OTU, highest ppO₂ breathed, highest gas density, and for
 * rebreather plans with bailout the bailout run time.
 */
export function comparisonRows(a: DivePlanResult, b: DivePlanResult, system: MeasurementSystem, depthUnit: DepthUnit): ComparisonRow[] {
  const key = (k: string): RowLabel => ({ kind: 'key', key: k });
  const rows = [
    row('runtime', key('divePlanner.totalRuntime'), 'minutes', a.totalRuntime, b.totalRuntime, system, depthUnit),
    row('deco', key('divePlanner.decoTime'), 'minutes', a.totalDecoTime, b.totalDecoTime, system, depthUnit),
    row('depth', key('divePlanner.maxDepth'), 'depth', a.maxDepth, b.maxDepth, system, depthUnit),
    ...tankRows(a, b, system, depthUnit),
    row('gas', key('divePlanner.totalUsed'), 'volume', a.totalGasUsed, b.totalGasUsed, system, depthUnit),
    row('cns', key('divePlanner.cnsToxicity'), 'percent', a.cnsOxygenPercent, b.cnsOxygenPercent, system, depthUnit),
    row('otu', key('divePlanner.otuUnits'), 'count', a.otuUnits, b.otuUnits, system, depthUnit),
    row('ppo2', key('divePlanner.maxPpo2'), 'ppo2', a.peakPpo2, b.peakPpo2, system, depthUnit),
    row('density', key('divePlanner.compare.maxDensity'), 'density', a.maxGasDensity, b.maxGasDensity, system, depthUnit),
  ];
  if (a.bailoutResult || b.bailoutResult) {
    rows.push(
      row(
        'bailout',
        key('divePlanner.ccr.bailoutRuntime'),
        'minutes',
        a.bailoutResult?.totalBailoutRuntime,
        b.bailoutResult?.totalBailoutRuntime,
        system,
        depthUnit,
      ),
    );
  }
  return rows;
}

/** The model a plan was made with, in one line: "Bühlmann ZH-L16C 30/70", "VPM-B +2"; "CCR" added for a rebreather. */
export function modelText(input: DivePlanInput): string {
  const p = input.diverProfile;
  const lines = modelLines({ decompressionModel: p.decompressionModel, conservatism: p.conservatism, gfLow: p.gfLow ?? 0, gfHigh: p.gfHigh ?? 0 }, () => '');
  const text = lines.map(([, value]) => value).join(' ');
  return input.circuitType === 'closed' ? `${text}, CCR` : text;
}

/** One point of the chart of both profiles: the depth of each plan in the display unit, absent after it surfaced. */
export interface PairSample {
  time: number;
  depthA?: number;
  depthB?: number;
}

export interface PairModel {
  samples: PairSample[];
  timeMax: number;
  depthMax: number;
}

/** Both plans' chart samples on one time axis (each is sampled every half minute and at its end). */
export function pairModel(a: ChartModel, b: ChartModel): PairModel {
  const byTime = new Map<number, PairSample>();
  const at = (time: number) => {
    let sample = byTime.get(time);
    if (!sample) {
      sample = { time };
      byTime.set(time, sample);
    }
    return sample;
  };
  for (const s of a.samples) at(s.time).depthA = s.depth;
  for (const s of b.samples) at(s.time).depthB = s.depth;
  return {
    samples: [...byTime.values()].sort((x, y) => x.time - y.time),
    timeMax: Math.max(a.timeMax, b.timeMax),
    depthMax: Math.max(a.depthMax, b.depthMax),
  };
}

const SUFFIX: Record<Exclude<Quantity, 'depth' | 'volume'>, string> = {
  minutes: ' min',
  percent: '%',
  count: '',
  ppo2: ' bar',
  density: ' g/L',
};

/**
 * A shown figure with its unit in `language`: "77 min", "131 ft", "43.1 cu ft";
 * with `signed` a difference: "+5 min", "−12 L", "0 min".
 */
export function quantityText(
  value: number,
  quantity: Quantity,
  units: { system: MeasurementSystem; depthUnit: DepthUnit },
  language: string,
  signed = false,
): string {
  const decimals = decimalsOf(quantity, units.system);
  const number = formatNumber(signed ? Math.abs(value) : value, language, decimals);
  const sign = !signed || roundHalfUp(value, decimals) === 0 ? '' : value > 0 ? '+' : '−';
  let suffix: string;
  if (quantity === 'depth') suffix = units.depthUnit === 'feet' ? ' ft' : ' m';
  else if (quantity === 'volume') suffix = units.system === 'imperial' ? ' cu ft' : ' L';
  else suffix = SUFFIX[quantity];
  return `${sign}${number}${suffix}`;
}

/** A row's label in the diver's language: "Deco Time", "Gas used: Stage (EAN 50 → EAN 80)". */
export function rowLabel(row: ComparisonRow, t: TFunction): string {
  const label = row.label;
  if (label.kind === 'key') return t(label.key as never);
  const gas = (name: string | null) => (name === null ? '–' : gasName(name, t));
  const name = tankName(label.tankName, t);
  // A stage is named by its gas ("Stage EAN 50"): its gas is said again only when it changed.
  if (label.gasA === label.gasB && label.gasB !== null && label.tankName.includes(label.gasB)) return t('divePlanner.compare.gasFrom', { tank: name });
  const gases = label.gasA === label.gasB ? gas(label.gasB) : `${gas(label.gasA)} → ${gas(label.gasB)}`;
  return t('divePlanner.compare.gasFrom', { tank: `${name} (${gases})` });
}
