// The run-time table's rows and totals, read from the plan's segments.
import type { DivePlanResult, GasSwitch, PlanSegment } from '../../engine';
import { roundHalfUp } from './format';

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

export function tableRows(result: DivePlanResult): TableRow[] {
  return result.segments.map((segment) => ({
    segment,
    label: labelOf(segment, result.gasSwitches),
    duration: roundHalfUp(segment.endTime - segment.startTime, 1),
    runtime: roundHalfUp(segment.endTime),
    gasUsed: roundHalfUp(segment.gasConsumed ?? 0),
  }));
}

export function tableTotals(rows: readonly TableRow[]): TableTotals {
  const sum = (type: string) =>
    rows.filter((r) => r.segment.type === type).reduce((total, r) => total + r.duration, 0);
  return {
    decoTime: roundHalfUp(sum('deco_stop')),
    runtime: rows.length ? rows[rows.length - 1].runtime : 0,
    gasUsed: rows.reduce((total, r) => total + r.gasUsed, 0),
    descentTime: roundHalfUp(sum('descent'), 1),
    bottomTime: roundHalfUp(sum('bottom'), 1),
  };
}
