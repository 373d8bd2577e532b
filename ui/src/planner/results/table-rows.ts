// The run-time table's rows and totals, read from the plan's segments.
import type { DivePlanResult, GasSwitch, PlanSegment } from '../../engine';
import { roundHalfUp } from './result-format';

export type PhaseLabel =
  | { kind: 'descent' }
  | { kind: 'bottom' }
  | { kind: 'surface' }
  | { kind: 'ascentTo'; metres: number }
  | { kind: 'stopAt'; metres: number }
  | { kind: 'switch'; from: string; to: string }
  | { kind: 'gasSwitch' }
  | { kind: 'safetyStop' }
  | { kind: 'none' };

export interface TableRow {
  segment: PlanSegment;
  label: PhaseLabel;
  /** Minutes to 0.1. */
  duration: number;
  /** Whole minutes. */
  runtime: number;
  /** Whole litres. */
  gasUsed: number;
}

export interface TableTotals {
  /** Whole minutes. */
  decoTime: number;
  runtime: number;
  gasUsed: number;
  /** Minutes to 0.1. */
  descentTime: number;
  bottomTime: number;
}

/** The switch a gas-switch segment stands for: within 1 min and 1 m of its start. */
export function switchOf(segment: PlanSegment, switches: readonly GasSwitch[]): GasSwitch | undefined {
  return switches.find(
    (g) => Math.abs(g.time - segment.startTime) <= 1 && Math.abs(g.depth - segment.startDepth) <= 1,
  );
}

function labelOf(segment: PlanSegment, switches: readonly GasSwitch[]): PhaseLabel {
  switch (segment.type) {
    case 'descent':
      return { kind: 'descent' };
    case 'bottom':
      return { kind: 'bottom' };
    case 'ascent':
      return segment.endDepth === 0 ? { kind: 'surface' } : { kind: 'ascentTo', metres: segment.endDepth };
    case 'deco_stop':
      return { kind: 'stopAt', metres: segment.startDepth };
    case 'gas_switch': {
      const found = switchOf(segment, switches);
      return found ? { kind: 'switch', from: found.fromGasName, to: found.toGasName } : { kind: 'gasSwitch' };
    }
    case 'safety_stop':
      return { kind: 'safetyStop' };
    default:
      return { kind: 'none' };
  }
}

export function tableRows(result: Pick<DivePlanResult, 'segments' | 'gasSwitches'>): TableRow[] {
  return result.segments.map((segment) => ({
    segment,
    label: labelOf(segment, result.gasSwitches),
    duration: roundHalfUp(segment.endTime - segment.startTime, 1),
    runtime: roundHalfUp(segment.endTime),
    gasUsed: roundHalfUp(segment.gasConsumed ?? 0),
  }));
}

/**
 * The totals under the table. Decompression time and gas are the plan's own
 * figures, the ones the summary and the gas card show: decompression counts
 * the stops and the gas switches made at them, and the gas total is rounded
 * once, not summed from rounded rows (which drifts by a litre or two).
 */
export function tableTotals(rows: readonly TableRow[], result: Pick<DivePlanResult, 'totalDecoTime' | 'totalGasUsed'>): TableTotals {
  const sum = (type: string) =>
    rows.filter((r) => r.segment.type === type).reduce((total, r) => total + r.duration, 0);
  return {
    decoTime: roundHalfUp(result.totalDecoTime),
    runtime: rows.length ? rows[rows.length - 1].runtime : 0,
    gasUsed: result.totalGasUsed,
    descentTime: roundHalfUp(sum('descent'), 1),
    bottomTime: roundHalfUp(sum('bottom'), 1),
  };
}

/** What a held stop and a plan segment need to be paired: depth in m, times in min. */
export interface HeldStop {
  depth: number;
  runTime: number;
}
export interface TimedSegment {
  type: string;
  startDepth: number;
  /** Run time at the end of the segment. */
  endTime: number;
}

/**
 * The run time of each held stop as the run-time table gives it: when the stop
 * ends. Each stop is paired in order with the next stop segment at its depth;
 * a stop with none keeps the run time it carries.
 */
export function stopEndRuntimes(stops: readonly HeldStop[], segments: readonly TimedSegment[]): number[] {
  let from = 0;
  return stops.map((stop) => {
    const at = segments.findIndex(
      (s, index) => index >= from && s.type === 'deco_stop' && Math.abs(s.startDepth - stop.depth) < 0.01,
    );
    if (at < 0) return roundHalfUp(stop.runTime);
    from = at + 1;
    return roundHalfUp(segments[at].endTime);
  });
}
