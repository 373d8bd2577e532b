import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import type { DivePlanResult } from '../../engine';
import { fixed, formatDepth, formatVolume, tablePpo2Band, tableGasColor } from './result-format';
import { Figure, GasPill, HelpText, Panel } from './parts';
import { tableRows, tableTotals, type TableRow } from './table-rows';
import { phaseIcon, phaseText } from './phase-text';
import type { Units } from './message-text';
import { gasName as gasLabel } from '../../i18n/gas-name';

const TINT: Record<string, string> = {
  descent: 'bg-blue-50/70 dark:bg-blue-950/20',
  bottom: 'bg-emerald-50/70 dark:bg-emerald-950/20',
  deco_stop: 'bg-orange-50/70 dark:bg-orange-950/20',
  gas_switch: 'bg-cyan-50/70 dark:bg-cyan-950/20',
};

const PPO2_CLASS = {
  ok: 'text-slate-600 dark:text-slate-400',
  warning: 'text-amber-700 dark:text-amber-400',
  danger: 'font-bold text-red-700 dark:text-red-400',
} as const;

function Header({ label, help, compact = false }: { label: string; help: string; compact?: boolean }) {
  return (
    <th scope="col" className="px-3 py-2 font-medium whitespace-nowrap">
      <span className="inline-flex items-center gap-1">
        {label}
        {!compact && <HelpText text={help} />}
      </span>
    </th>
  );
}

function Row({ row, rebreather, units, compact }: { row: TableRow; rebreather: boolean; units: Units; compact: boolean }) {
  const { t } = useTranslation();
  const s = row.segment;
  const Icon = phaseIcon(s.type);
  const moving = s.type === 'descent' || s.type === 'ascent';
  const band = tablePpo2Band(s.ppo2);
  return (
    <tr className={`border-t border-slate-100 dark:border-slate-800 ${TINT[s.type] ?? ''}`}>
      <td className="px-3 py-2">
        <span className="inline-flex items-center gap-2">
          {!compact && <Icon className="size-4 text-slate-400" aria-hidden />}
          {phaseText(row.label, t, units)}
        </span>
      </td>
      <td className="px-3 py-2 whitespace-nowrap">
        {moving ? (
          `${formatDepth(s.startDepth, units.depthUnit)} → ${formatDepth(s.endDepth, units.depthUnit)}`
        ) : (
          <strong>{formatDepth(s.startDepth, units.depthUnit)}</strong>
        )}
      </td>
      <td className="px-3 py-2 whitespace-nowrap">{fixed(row.duration, 1)} min</td>
      <td className="px-3 py-2 whitespace-nowrap">{row.runtime} min</td>
      <td className="px-3 py-2">
        <GasPill name={gasLabel(s.gasName, t)} color={tableGasColor(s.gasName)} />
      </td>
      {!compact && rebreather && (
        <td className="px-3 py-2">{s.equivalentO2 !== undefined ? `${Math.round(s.equivalentO2)}%` : '-'}</td>
      )}
      {!compact && (
        <td className={`px-3 py-2 ${PPO2_CLASS[band]}`} data-band={band}>
          {fixed(s.ppo2, 2)}
        </td>
      )}
      {!compact && <td className="px-3 py-2 whitespace-nowrap">{formatVolume(row.gasUsed, units.system)}</td>}
    </tr>
  );
}

/** What the table reads of a plan (a contingency plan carries the same). */
export type ScheduleFigures = Pick<DivePlanResult, 'segments' | 'gasSwitches' | 'totalDecoTime' | 'totalGasUsed'>;

/**
 * The schedule segment by segment, with totals and four time tiles. `compact`
 * (two tables side by side) keeps phase, depth, duration, run time and gas, and
 * the totals, without help marks or tiles.
 */
export function RuntimeTable({ result, units, title, compact = false }: { result: ScheduleFigures; units: Units; title?: string; compact?: boolean }) {
  const { t } = useTranslation();
  const rows = useMemo(() => tableRows(result), [result]);
  if (rows.length === 0) return null;
  const totals = tableTotals(rows, result);
  const rebreather = result.segments.some((s) => s.setpoint !== undefined);
  return (
    <Panel title={title ?? t('divePlanner.divePlan')} subtitle={t('divePlanner.divePlanSubtitle')}>
      <div className="relative overflow-x-auto">
        <table className={`w-full text-left ${compact ? 'text-xs [&_td]:px-1.5 [&_th]:px-1.5' : 'text-sm'}`}>
          <thead className="text-xs text-slate-600 dark:text-slate-400">
            <tr>
              <Header compact={compact} label={t('divePlanner.phase')} help={t('divePlanner.tooltips.colPhase')} />
              <Header compact={compact} label={t('divePlanner.depth')} help={t('divePlanner.tooltips.colDepth')} />
              <Header compact={compact} label={t('divePlanner.duration')} help={t('divePlanner.tooltips.colDuration')} />
              <Header compact={compact} label={t('divePlanner.runtime')} help={t('divePlanner.tooltips.colRuntime')} />
              {rebreather ? (
                <Header compact={compact} label={t('divePlanner.ccr.setpoint')} help={t('divePlanner.tooltips.colSetpoint')} />
              ) : (
                <Header compact={compact} label={t('divePlanner.gas')} help={t('divePlanner.tooltips.colGas')} />
              )}
              {!compact && rebreather && <Header label={t('divePlanner.ccr.eqO2Short')} help={t('divePlanner.tooltips.colEqO2')} />}
              {!compact && <Header label={t('divePlanner.ppo2Label')} help={t('divePlanner.tooltips.colPpo2')} />}
              {!compact &&
                (rebreather ? (
                  <Header label={t('divePlanner.ccr.o2Used')} help={t('divePlanner.tooltips.colO2Used')} />
                ) : (
                  <Header label={t('divePlanner.gasUsed')} help={t('divePlanner.tooltips.colGasUsed')} />
                ))}
            </tr>
          </thead>
          <tbody>
            {rows.map((row, index) => (
              <Row key={index} row={row} rebreather={rebreather} units={units} compact={compact} />
            ))}
          </tbody>
          <tfoot className="border-t-2 border-slate-200 font-medium dark:border-slate-700">
            <tr>
              <td colSpan={2} className="px-3 py-2">
                {t('divePlanner.totals')}
              </td>
              <td className={`px-3 py-2 ${compact ? '' : 'whitespace-nowrap'}`}>
                {t('divePlanner.decoTime')}: {totals.decoTime} min
              </td>
              <td className="px-3 py-2 font-bold whitespace-nowrap">{totals.runtime} min</td>
              {compact ? (
                <td className="px-3 py-2" />
              ) : (
                <>
                  <td className="px-3 py-2" colSpan={rebreather ? 3 : 2} />
                  <td className="px-3 py-2 whitespace-nowrap">{formatVolume(totals.gasUsed, units.system)}</td>
                </>
              )}
            </tr>
          </tfoot>
        </table>
      </div>
      {!compact && (
        <div className="mt-4 grid grid-cols-2 gap-3 md:grid-cols-4">
          <Figure label={t('divePlanner.descent')}>{fixed(totals.descentTime, 1)} min</Figure>
          <Figure label={t('divePlanner.bottomPhase')}>{fixed(totals.bottomTime, 1)} min</Figure>
          <Figure label={t('divePlanner.decoTime')}>{totals.decoTime} min</Figure>
          <Figure label={t('divePlanner.totalRuntime')}>{totals.runtime} min</Figure>
        </div>
      )}
    </Panel>
  );
}
