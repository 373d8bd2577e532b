import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { TFunction } from 'i18next';
import { AlertTriangle, CheckCircle2, ShieldAlert, XCircle } from 'lucide-react';
import type { EmergencyAnalysis, EmergencySegment, EmergencyTankStatus, Tank } from '../../engine';
import { formatDepth, formatMinutes, formatPressure, formatVolume, roundHalfUp, tableGasColor } from './result-format';
import { GasPill } from './parts';
import { isBottomLine } from './gas-panels';
import { tankName, type Units } from './message-text';
import { STRESS_FACTORS, type StressFactor } from './result-types';
import { gasName as gasLabel } from '../../i18n/gas-name';

export type EmergencyStatus = 'adequate' | 'marginal' | 'insufficient';

export function emergencyStatus(analysis: EmergencyAnalysis): EmergencyStatus {
  if (!analysis.isAdequate) return 'insufficient';
  return analysis.tankStatus.some((s) => s.status === 'marginal') ? 'marginal' : 'adequate';
}

const STATUS_STYLE: Record<EmergencyStatus, { border: string; text: string; Icon: typeof CheckCircle2 }> = {
  adequate: { border: 'border-emerald-400', text: 'text-emerald-700 dark:text-emerald-400', Icon: CheckCircle2 },
  marginal: { border: 'border-amber-400', text: 'text-amber-700 dark:text-amber-400', Icon: AlertTriangle },
  insufficient: { border: 'border-red-500', text: 'text-red-700 dark:text-red-400', Icon: XCircle },
};

const STRESS_KEYS: Record<StressFactor, string> = {
  2: 'divePlanner.emergencyAnalysis.stressOptions.moderate',
  2.5: 'divePlanner.emergencyAnalysis.stressOptions.high',
  3: 'divePlanner.emergencyAnalysis.stressOptions.extreme',
};

/** Tank lines in the order of the plan's tanks; lines of no single tank (the combined back gas) first. */
export function orderedTankStatus(statuses: readonly EmergencyTankStatus[], tanks: readonly Tank[]) {
  const position = (id: string) => tanks.findIndex((tank) => tank.id === id);
  return statuses
    .filter((s) => s.normalUsage > 0 || s.emergencyUsage > 0)
    .map((s, index) => ({ s, index, at: position(s.tankId) }))
    .sort((a, b) => a.at - b.at || a.index - b.index)
    .map(({ s }) => s);
}

function TankStatusCard({ status, units }: { status: EmergencyTankStatus; units: Units }) {
  const { t } = useTranslation();
  const available = status.available;
  const normal = available > 0 ? (status.normalUsage / available) * 100 : 100;
  const emergency = available > 0 ? (status.emergencyUsage / available) * 100 : 0;
  const remaining = available > 0 ? Math.max(0, (status.remaining / available) * 100) : 0;
  const tone =
    status.status === 'insufficient'
      ? 'border-red-400 bg-red-50 pulse-danger dark:bg-red-950/30'
      : status.status === 'marginal'
        ? 'border-amber-400 bg-amber-50 pulse-warning dark:bg-amber-950/30'
        : isBottomLine(status.tankId, status.tankName)
          ? 'border-blue-200 bg-blue-50 dark:border-blue-900 dark:bg-blue-950/30'
          : 'border-orange-200 bg-orange-50 dark:border-orange-900 dark:bg-orange-950/30';
  const name = tankName(status.tankName, t);
  return (
    <section aria-label={name} className={`rounded-xl border-2 p-4 ${tone}`}>
      <div className="flex items-start justify-between gap-2">
        <div>
          <div className="font-semibold">{name}</div>
          <div className="text-xs text-slate-600 dark:text-slate-400">{gasLabel(status.gasName, t)}</div>
        </div>
        {status.status === 'adequate' ? (
          <span className="inline-flex items-center gap-1 rounded-full bg-emerald-100 px-2 py-0.5 text-xs font-semibold text-emerald-700 dark:bg-emerald-950/50 dark:text-emerald-300">
            <CheckCircle2 className="size-3.5" aria-hidden />
            {t('divePlanner.ok')}
          </span>
        ) : (
          <AlertTriangle
            className={`size-5 ${status.status === 'insufficient' ? 'text-red-500' : 'text-amber-500'}`}
            aria-hidden
          />
        )}
      </div>
      <div className="relative mt-3 h-2.5 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-700">
        <div className="absolute top-0 left-0 h-full bg-blue-500" style={{ width: `${Math.min(normal, 100)}%` }} />
        <div
          className="absolute top-0 h-full bg-orange-500"
          style={{ left: `${Math.min(normal, 100)}%`, width: `${Math.max(0, Math.min(emergency, 100 - normal))}%` }}
        />
        {remaining > 0 && (
          <div
            className="absolute top-0 h-full bg-emerald-500"
            style={{ left: `${Math.min(normal + emergency, 100)}%`, width: `${remaining}%` }}
          />
        )}
      </div>
      <div className={`mt-1 text-xs ${remaining < 20 ? 'text-red-700 dark:text-red-400' : 'text-slate-600 dark:text-slate-400'}`}>
        {roundHalfUp(remaining)}% {t('divePlanner.remaining')}
      </div>
      <dl className="mt-2 grid grid-cols-[auto_1fr] gap-x-3 gap-y-0.5 text-sm">
        <dt className="flex items-center gap-1.5">
          <span aria-hidden className="size-2 rounded-full bg-blue-500" />
          {t('divePlanner.used')}
        </dt>
        <dd className="text-right whitespace-nowrap">{formatVolume(status.normalUsage, units.system)}</dd>
        {status.emergencyUsage > 0 && (
          <>
            <dt className="flex items-center gap-1.5">
              <span aria-hidden className="size-2 rounded-full bg-orange-500" />
              {t('divePlanner.emergencyAnalysis.emergency')}
            </dt>
            <dd className="text-right whitespace-nowrap">{formatVolume(status.emergencyUsage, units.system)}</dd>
          </>
        )}
        <dt className="flex items-center gap-1.5">
          <span aria-hidden className="size-2 rounded-full bg-emerald-500" />
          {t('divePlanner.remainingWithReserve')}
        </dt>
        <dd className={`text-right whitespace-nowrap ${status.remaining < 0 ? 'text-red-700 dark:text-red-400' : ''}`}>
          {status.remaining < 0 ? '−' : ''}
          {formatVolume(Math.abs(status.remaining), units.system)}
        </dd>
        <dt className="pl-3.5">{t('divePlanner.total')}</dt>
        <dd className="text-right whitespace-nowrap">{formatVolume(available, units.system)}</dd>
      </dl>
    </section>
  );
}

function segmentText(segment: EmergencySegment, t: TFunction, units: Units) {
  if (segment.type === 'deco_stop') {
    return `${t('divePlanner.emergencyAnalysis.decoAt')} ${formatDepth(segment.fromDepth, units.depthUnit)}`;
  }
  if (segment.type === 'gas_switch') {
    return `${t('divePlanner.emergencyAnalysis.switchAt')} ${formatDepth(segment.fromDepth, units.depthUnit)}`;
  }
  return `${formatDepth(segment.fromDepth, units.depthUnit)} → ${formatDepth(segment.toDepth, units.depthUnit)}`;
}

function TurnPressure({ analysis, units }: { analysis: EmergencyAnalysis; units: Units }) {
  const { t } = useTranslation();
  if (analysis.turnPressureShortfall > 0) {
    return (
      <div className="text-red-700 dark:text-red-400">
        <div className="font-semibold">
          {t('divePlanner.emergencyAnalysis.turnNotAchievable', { pressure: formatPressure(analysis.turnPressure, units.system) })}
        </div>
        <div className="text-xs">
          {t('divePlanner.emergencyAnalysis.turnShortfall', {
            volume: formatVolume(analysis.turnPressureShortfall, units.system),
          })}
        </div>
      </div>
    );
  }
  return <>{formatPressure(analysis.turnPressure, units.system)}</>;
}

export interface EmergencyPanelProps {
  analysis: EmergencyAnalysis;
  tanks: readonly Tank[];
  stressFactor: number;
  onStressFactorChange: (factor: StressFactor) => void;
  units: Units;
}

/** The buddy out-of-gas analysis, with the stress factor the diver chooses. */
export function EmergencyPanel({ analysis, tanks, stressFactor, onStressFactorChange, units }: EmergencyPanelProps) {
  const { t } = useTranslation();
  const [details, setDetails] = useState(false);
  const headingId = useId();
  const selectId = useId();
  const status = emergencyStatus(analysis);
  const style = STATUS_STYLE[status];
  const hasBottomTanks = analysis.turnPressure > 0;
  return (
    <section aria-labelledby={headingId} className={`card border-2 p-5 ${style.border}`}>
      <div className="flex flex-wrap items-start justify-between gap-3">
        <div className="flex items-start gap-3">
          <ShieldAlert className={`mt-0.5 size-6 ${style.text}`} aria-hidden />
          <div>
            <h3 id={headingId} className="text-lg font-semibold tracking-tight">
              {t('divePlanner.emergencyAnalysis.title')}
            </h3>
            <p className="text-sm text-slate-600 dark:text-slate-400">{t('divePlanner.emergencyAnalysis.subtitle')}</p>
          </div>
        </div>
        <span className={`inline-flex items-center gap-1.5 font-semibold ${style.text}`}>
          <style.Icon className="size-5" aria-hidden />
          {t(`divePlanner.emergencyAnalysis.${status}` as never)}
        </span>
      </div>

      <div className="mt-4 grid grid-cols-2 gap-3 md:grid-cols-4">
        <div role="group" aria-label={t('divePlanner.emergencyAnalysis.totalNeeded')} className="rounded-lg bg-slate-50 p-3 dark:bg-slate-800/60">
          <div className="text-xs text-slate-600 dark:text-slate-400">{t('divePlanner.emergencyAnalysis.totalNeeded')}</div>
          <div className="font-semibold">{formatVolume(analysis.totalGasNeeded, units.system)}</div>
        </div>
        <div role="group" aria-label={t('divePlanner.emergencyAnalysis.emergencyTime')} className="rounded-lg bg-slate-50 p-3 dark:bg-slate-800/60">
          <div className="text-xs text-slate-600 dark:text-slate-400">{t('divePlanner.emergencyAnalysis.emergencyTime')}</div>
          <div className="font-semibold">{formatMinutes(analysis.emergencyAscentTime)}</div>
        </div>
        {hasBottomTanks && (
          <div role="group" aria-label={t('divePlanner.emergencyAnalysis.turnPressure')} className="rounded-lg bg-slate-50 p-3 dark:bg-slate-800/60">
            <div className="text-xs text-slate-600 dark:text-slate-400">{t('divePlanner.emergencyAnalysis.turnPressure')}</div>
            <div className="font-semibold">
              <TurnPressure analysis={analysis} units={units} />
            </div>
          </div>
        )}
        <div className="rounded-lg bg-slate-50 p-3 dark:bg-slate-800/60">
          <label htmlFor={selectId} className="block text-xs text-slate-600 dark:text-slate-400">
            {t('divePlanner.emergencyAnalysis.stressFactor')}
          </label>
          <select
            id={selectId}
            value={String(stressFactor)}
            onChange={(event) => onStressFactorChange(Number(event.target.value) as StressFactor)}
            className="mt-0.5 w-full rounded-md border border-slate-300 bg-white px-2 py-1 text-sm font-semibold dark:border-slate-600 dark:bg-slate-900"
          >
            {STRESS_FACTORS.map((factor) => (
              <option key={factor} value={String(factor)}>
                {t(STRESS_KEYS[factor] as never)}
              </option>
            ))}
          </select>
        </div>
      </div>

      <div className="mt-4 grid gap-3 md:grid-cols-2 xl:grid-cols-3">
        {orderedTankStatus(analysis.tankStatus, tanks).map((s) => (
          <TankStatusCard key={s.tankId} status={s} units={units} />
        ))}
      </div>

      {analysis.segments.length > 0 && (
        <div className="mt-4">
          <button
            type="button"
            aria-expanded={details}
            onClick={() => setDetails((open) => !open)}
            className="text-sm font-medium text-cyan-700 hover:underline dark:text-cyan-300"
          >
            {details ? t('divePlanner.emergencyAnalysis.hideDetails') : t('divePlanner.emergencyAnalysis.showDetails')}
          </button>
          {details && (
            <div className="relative mt-2 overflow-x-auto">
              <h4 className="mb-1 text-sm font-semibold">{t('divePlanner.emergencyAnalysis.perSegment')}</h4>
              <table className="w-full text-left text-sm">
                <thead className="text-xs text-slate-600 dark:text-slate-400">
                  <tr>
                    <th className="py-1 pr-3">{t('divePlanner.emergencyAnalysis.segment')}</th>
                    <th className="py-1 pr-3">{t('divePlanner.emergencyAnalysis.duration')}</th>
                    <th className="py-1 pr-3">{t('divePlanner.gas')}</th>
                    <th className="py-1">{t('divePlanner.emergencyAnalysis.gasUsed')}</th>
                  </tr>
                </thead>
                <tbody>
                  {analysis.segments.map((segment, index) => (
                    <tr key={index} className="border-t border-slate-100 dark:border-slate-800">
                      <td className="py-1 pr-3">{segmentText(segment, t, units)}</td>
                      <td className="py-1 pr-3">{roundHalfUp(segment.duration, 1)} min</td>
                      <td className="py-1 pr-3">
                        <GasPill name={gasLabel(segment.gasName, t)} color={tableGasColor(segment.gasName)} />
                      </td>
                      <td className="py-1">{formatVolume(segment.gasConsumed, units.system)}</td>
                    </tr>
                  ))}
                </tbody>
                <tfoot className="border-t-2 border-slate-200 font-semibold dark:border-slate-700">
                  <tr>
                    <td className="py-1 pr-3">{t('divePlanner.total')}</td>
                    <td className="py-1 pr-3">{formatMinutes(analysis.emergencyAscentTime)}</td>
                    <td />
                    <td className="py-1">{formatVolume(analysis.totalGasNeeded, units.system)}</td>
                  </tr>
                </tfoot>
              </table>
            </div>
          )}
        </div>
      )}

      <p className="mt-4 flex items-start gap-2 rounded-lg bg-amber-50 p-3 text-sm text-amber-800 dark:bg-amber-950/40 dark:text-amber-300">
        <AlertTriangle className="mt-0.5 size-4 shrink-0" aria-hidden />
        {t('divePlanner.emergencyAnalysis.warning.noSkipDeco')}
      </p>
    </section>
  );
}
