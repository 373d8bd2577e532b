// The contingency plans in the form a diver copies onto a slate or a wet
// note: one line per plan (its dive, run time, deco, first stop and whether
// its gas is enough), then every plan's stops side by side. The print view
// (and so the PDF) and the shared page show the same part.
import { useTranslation } from 'react-i18next';
import type { TFunction } from 'i18next';
import type { ContingencyCylinder, ContingencyResult, ContingencyVariant, DivePlanResult, PlanSegment } from '../../engine';
import { formatNumber } from '../../lib/numbers';
import { formatDepth, roundHalfUp } from './result-format';
import { languageOf, type Units } from './message-text';
import { notDiveableReasons, variantTitle } from './contingency-panel';
import { stopEndRuntimes } from './table-rows';

/** One plan on the slate: the plan itself or one of its contingencies. */
export interface SlateColumn {
  key: string;
  /** Absent for the plan itself. */
  variant?: ContingencyVariant;
  /** The dive's deepest depth (m) and bottom time (min); for a bailout where and when the loop fails. */
  depth: number;
  minutes: number;
  /** Minutes; for a bailout, from the loop failure. */
  runtime: number;
  deco: number;
  /** Each held stop: depth (m), stop time and the run time when leaving it (min). */
  stops: Array<{ depth: number; duration: number; leave: number }>;
  diveable: boolean;
}

const enough = (cylinders: readonly ContingencyCylinder[]) => cylinders.every((c) => c.isEnough);

function stopsOf(stops: readonly { depth: number; duration: number; runTime: number }[], segments: readonly PlanSegment[]) {
  const leave = stopEndRuntimes(stops, segments);
  return stops.map((stop, index) => ({ depth: stop.depth, duration: stop.duration, leave: leave[index] }));
}

/**
 * The plan and each contingency, in the panel's order. `maxDepth` and
 * `bottomTime` are the plan's own entries: a deeper plan goes `extraDepth`
 * below the deepest level, a longer one adds `extraTime` to the bottom time.
 */
export function slateColumns(contingencies: ContingencyResult, plan: DivePlanResult, maxDepth: number, bottomTime: number): SlateColumn[] {
  const base = contingencies.base;
  const columns: SlateColumn[] = [
    {
      key: 'plan',
      depth: maxDepth,
      minutes: bottomTime,
      runtime: base.totalRuntime,
      deco: base.totalDecoTime,
      stops: stopsOf(plan.decoStops, plan.segments),
      diveable: base.isValid && enough(base.cylinders),
    },
  ];
  contingencies.variants.forEach((variant, index) => {
    const point = variant.bailoutPoint;
    columns.push({
      key: `${variant.kind}-${variant.lostTankId}-${index}`,
      variant,
      depth: point ? point.depth : maxDepth + variant.extraDepth,
      minutes: point ? point.runTime : bottomTime + variant.extraTime,
      runtime: variant.totalRuntime,
      deco: variant.totalDecoTime,
      stops: stopsOf(variant.decoStops, variant.segments),
      diveable: variant.isDiveable,
    });
  });
  return columns;
}

/** Every stop depth any of the plans holds, deepest first. */
export function slateDepths(columns: readonly SlateColumn[]): number[] {
  const depths = new Set(columns.flatMap((column) => column.stops.map((stop) => roundHalfUp(stop.depth, 1))));
  return [...depths].sort((a, b) => b - a);
}

const isBailout = (column: SlateColumn, closed: boolean) =>
  column.variant !== undefined && (column.variant.kind === 'bailout_worst' || (closed && column.variant.kind === 'lost_gas'));

function columnTitle(column: SlateColumn, t: TFunction, units: Units): string {
  return column.variant ? variantTitle(column.variant, t, units) : t('divePlanner.contingency.plan');
}

const STYLES = {
  print: {
    table: 'print-table print-slate',
    head: '',
    th: '',
    td: '',
    figure: '',
    row: '',
    bad: 'print-alarm',
    good: 'print-enough',
    note: 'print-note',
  },
  screen: {
    table: 'w-full text-left text-sm',
    head: 'text-xs text-slate-500 dark:text-slate-400',
    th: 'px-3 py-2 font-medium align-bottom',
    td: 'px-3 py-2 align-top',
    figure: 'px-3 py-2 align-top whitespace-nowrap',
    row: 'border-t border-slate-100 dark:border-slate-800',
    bad: 'text-red-700 dark:text-red-400',
    good: 'text-emerald-700 dark:text-emerald-400',
    note: 'mt-2 text-xs text-slate-500 dark:text-slate-400',
  },
} as const;

/**
 * The contingency plans as a slate. `closed` marks a rebreather plan, whose
 * lost bailout cylinder and worst bailout count their times from the failure.
 */
export function ContingencySlate({
  contingencies,
  plan,
  maxDepth,
  bottomTime,
  closed,
  units,
  variant,
}: {
  contingencies: ContingencyResult;
  plan: DivePlanResult;
  maxDepth: number;
  bottomTime: number;
  closed: boolean;
  units: Units;
  variant: 'screen' | 'print';
}) {
  const { t } = useTranslation();
  const language = languageOf(t);
  const s = STYLES[variant];
  const columns = slateColumns(contingencies, plan, maxDepth, bottomTime);
  const depths = slateDepths(columns);
  const minutes = (value: number) => `${formatNumber(roundHalfUp(value), language)} min`;
  const depth = (metres: number) => formatDepth(metres, units.depthUnit);
  const fromFailure = columns.some((column) => isBailout(column, closed));
  return (
    <>
      <div className={variant === 'screen' ? 'overflow-x-auto' : undefined}>
        <table className={s.table} data-slate="summary">
          <thead className={s.head}>
            <tr>
              <th scope="col" className={s.th}>{t('divePlanner.contingency.variant')}</th>
              <th scope="col" className={s.th}>{t('divePlanner.contingency.diveColumn')}</th>
              <th scope="col" className={s.th}>{t('divePlanner.runtime')}</th>
              <th scope="col" className={s.th}>{t('divePlanner.decoTime')}</th>
              <th scope="col" className={s.th}>{t('divePlanner.contingency.firstStop')}</th>
              <th scope="col" className={s.th}>{t('divePlanner.contingency.status')}</th>
            </tr>
          </thead>
          <tbody>
            {columns.map((column) => {
              const bailout = isBailout(column, closed);
              const reasons = column.variant && !column.diveable ? notDiveableReasons(column.variant, t, units) : [];
              return (
                <tr key={column.key} className={s.row} data-kind={column.variant?.kind ?? 'plan'}>
                  <th scope="row" className={s.td}>{columnTitle(column, t, units)}</th>
                  <td className={s.figure}>
                    {column.variant?.bailoutPoint
                      ? t('divePlanner.contingency.diveAtTime', { depth: depth(column.depth), time: formatNumber(column.minutes, language, 0) })
                      : `${depth(column.depth)} / ${minutes(column.minutes)}`}
                  </td>
                  <td className={s.figure}>
                    {minutes(column.runtime)}
                    {bailout && ` (${t('divePlanner.contingency.fromFailure')})`}
                  </td>
                  <td className={s.figure}>{column.deco > 0 ? minutes(column.deco) : t('divePlanner.noDeco')}</td>
                  <td className={s.figure}>{column.stops.length > 0 ? depth(column.stops[0].depth) : '–'}</td>
                  <td className={`${s.td} ${column.diveable ? s.good : s.bad}`}>
                    {column.diveable ? `✓ ${t('divePlanner.contingency.gasEnough')}` : `✗ ${t('divePlanner.contingency.notDiveable')}`}
                    {reasons.length > 0 && `: ${reasons.join('; ')}`}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      {depths.length > 0 && (
        <div className={variant === 'screen' ? 'mt-4 overflow-x-auto' : undefined}>
          <table className={s.table} data-slate="stops">
            <caption className={s.note}>{t('divePlanner.contingency.slateNote')}</caption>
            <thead className={s.head}>
              <tr>
                <th scope="col" className={s.th}>{t('divePlanner.depth')}</th>
                {columns.map((column) => (
                  <th key={column.key} scope="col" className={s.th}>
                    {columnTitle(column, t, units)}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {depths.map((stopDepth) => (
                <tr key={stopDepth} className={s.row}>
                  <th scope="row" className={s.td}>{depth(stopDepth)}</th>
                  {columns.map((column) => {
                    const stop = column.stops.find((st) => roundHalfUp(st.depth, 1) === stopDepth);
                    return (
                      <td key={column.key} className={s.td}>
                        {stop ? `${formatNumber(roundHalfUp(stop.duration, 1), language)} / ${formatNumber(stop.leave, language)}` : ''}
                      </td>
                    );
                  })}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {fromFailure && <p className={s.note}>{t('divePlanner.contingency.bailoutNote')}</p>}
    </>
  );
}
