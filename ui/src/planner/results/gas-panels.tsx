import { useTranslation } from 'react-i18next';
import { AlertTriangle, CheckCircle2 } from 'lucide-react';
import type { DivePlanInput, DivePlanResult, TankConsumption } from '../../engine';
import { fixed, formatRate, formatVolume, roundHalfUp } from './result-format';
import { Figure, Panel } from './parts';
import { tankName, type Units } from './message-text';
import { gasName as gasLabel } from '../../i18n/gas-name';

/** A bottom-gas line: the combined back gas, or a tank whose name says so. */
export const isBottomLine = (tankId: string, name: string) =>
  tankId === 'bottom-gas-combined' || name.toLowerCase().includes('back');

function OkBadge() {
  const { t } = useTranslation();
  return (
    <span className="inline-flex items-center gap-1 rounded-full bg-emerald-100 px-2 py-0.5 text-xs font-semibold text-emerald-700 dark:bg-emerald-950/50 dark:text-emerald-300">
      <CheckCircle2 className="size-3.5" aria-hidden />
      {t('divePlanner.ok')}
    </span>
  );
}

function TankCard({ line, units }: { line: TankConsumption; units: Units }) {
  const { t } = useTranslation();
  const available = line.gasAvailable;
  const usedPercent = available > 0 ? (line.gasUsed / available) * 100 : 100;
  const reservePercent = available > 0 ? (line.reserveGas / available) * 100 : 0;
  const inReserve = line.remaining < line.reserveGas;
  const bottom = isBottomLine(line.tankId, line.tankName);
  const tone = !line.isAdequate
    ? 'border-red-400 bg-red-50 pulse-danger dark:bg-red-950/30'
    : bottom
      ? 'border-blue-200 bg-blue-50 dark:border-blue-900 dark:bg-blue-950/30'
      : 'border-orange-200 bg-orange-50 dark:border-orange-900 dark:bg-orange-950/30';
  const name = tankName(line.tankName, t);
  return (
    <section aria-label={name} className={`rounded-xl border-2 p-4 ${tone}`}>
      <div className="flex items-start justify-between gap-2">
        <div>
          <span className="rounded bg-white/70 px-1.5 py-0.5 text-[11px] font-semibold tracking-wide uppercase dark:bg-slate-900/60">
            {bottom ? t('divePlanner.bottom') : t('divePlanner.deco')}
          </span>
          <div className="mt-1 font-semibold">{name}</div>
          <div className="text-xs text-slate-600 dark:text-slate-400">{gasLabel(line.gasName, t)}</div>
        </div>
        {line.isAdequate ? <OkBadge /> : <AlertTriangle className="size-5 text-red-500" aria-hidden />}
      </div>
      <div className="relative mt-3 h-2.5 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-700">
        <div
          className={`h-full ${inReserve ? 'bg-red-500' : 'bg-blue-500'}`}
          style={{ width: `${Math.min(usedPercent, 100)}%` }}
        />
        {reservePercent > 0 && (
          <div className="absolute top-0 h-full w-0.5 bg-amber-500" style={{ left: `${100 - reservePercent}%` }} />
        )}
      </div>
      <div className={`mt-1 text-xs ${inReserve ? 'text-red-700 dark:text-red-400' : 'text-slate-600 dark:text-slate-400'}`}>
        {roundHalfUp(100 - usedPercent)}% {t('divePlanner.remaining')}
      </div>
      <dl className="mt-2 grid grid-cols-2 gap-x-3 gap-y-0.5 text-sm">
        <dt>{t('divePlanner.used')}</dt>
        <dd className={`text-right ${inReserve ? 'text-red-700 dark:text-red-400' : ''}`}>{formatVolume(line.gasUsed, units.system)}</dd>
        <dt>{t('divePlanner.aboveReserve')}</dt>
        <dd className="text-right text-emerald-700 dark:text-emerald-400">
          {formatVolume(Math.max(0, line.remaining - line.reserveGas), units.system)}
        </dd>
        <dt>{t('divePlanner.reserve')}</dt>
        <dd className="text-right text-amber-700 dark:text-amber-400">{formatVolume(line.reserveGas, units.system)}</dd>
        <dt>{t('divePlanner.total')}</dt>
        <dd className="text-right">{formatVolume(available, units.system)}</dd>
      </dl>
    </section>
  );
}

/** Gas used and left per tank of an open-circuit plan. */
export function OpenCircuitGasPanel({ result, units }: { result: DivePlanResult; units: Units }) {
  const { t } = useTranslation();
  const short = result.tankConsumption.some((line) => !line.isAdequate);
  return (
    <Panel
      title={t('divePlanner.gasConsumption')}
      aside={
        <span className="text-sm font-medium">
          {t('divePlanner.totalUsed')}: {formatVolume(result.totalGasUsed, units.system)}
        </span>
      }
    >
      <div className="grid gap-3 md:grid-cols-2 xl:grid-cols-3">
        {result.tankConsumption.map((line) => (
          <TankCard key={line.tankId} line={line} units={units} />
        ))}
      </div>
      {short && (
        <p role="alert" className="mt-3 rounded-lg bg-red-50 p-3 text-sm text-red-700 dark:bg-red-950/40 dark:text-red-300">
          {t('divePlanner.gasWarning')}
        </p>
      )}
    </Panel>
  );
}

const supplyTone = (line: TankConsumption) =>
  !line.isAdequate
    ? { text: 'text-red-700 dark:text-red-400', bar: 'bg-red-500' }
    : line.percentUsed > 80
      ? { text: 'text-amber-700 dark:text-amber-400', bar: 'bg-amber-500' }
      : { text: 'text-emerald-700 dark:text-emerald-400', bar: 'bg-emerald-500' };

/** The oxygen line of a rebreather result: the one of the plan's O₂ tank, else the first. */
export function oxygenLine(result: DivePlanResult, input: DivePlanInput): TankConsumption | undefined {
  const id = input.ccrConfig?.o2Tank?.id;
  return result.tankConsumption.find((line) => id && line.tankId === id) ?? result.tankConsumption[0];
}

/** Oxygen and diluent of a rebreather plan. */
export function RebreatherGasPanel({ result, input, units }: { result: DivePlanResult; input: DivePlanInput; units: Units }) {
  const { t } = useTranslation();
  const metrics = result.ccrMetrics;
  const oxygen = oxygenLine(result, input);
  const rate = oxygen && result.totalRuntime > 0 ? oxygen.gasUsed / result.totalRuntime : 0;
  return (
    <Panel title={t('divePlanner.ccr.gasConsumption')} subtitle={t('divePlanner.ccr.gasConsumptionDesc')}>
      <div className="space-y-4">
        {result.tankConsumption.map((line) => {
          const tone = supplyTone(line);
          const name = tankName(line.tankName, t);
          return (
            <section key={line.tankId || line.tankName} aria-label={name}>
              <div className="flex items-center justify-between text-sm">
                <span className="font-medium">
                  {name} ({line.gasName === 'Oxygen' ? t('divePlanner.ccr.oxygen') : line.gasName})
                </span>
                <span className={`inline-flex items-center gap-1 font-semibold ${tone.text}`}>
                  {line.isAdequate ? <CheckCircle2 className="size-4" aria-hidden /> : <AlertTriangle className="size-4" aria-hidden />}
                  {line.percentUsed}%
                </span>
              </div>
              <div className="mt-1 h-2.5 overflow-hidden rounded-full bg-slate-200 dark:bg-slate-700">
                <div className={`h-full ${tone.bar}`} style={{ width: `${Math.min(100, line.percentUsed)}%` }} />
              </div>
              <div className="mt-1 flex justify-between text-xs text-slate-600 dark:text-slate-400">
                <span>
                  {t('divePlanner.ccr.used')}: {formatVolume(line.gasUsed, units.system)}
                </span>
                <span>
                  {t('divePlanner.ccr.remaining')}: {formatVolume(line.remaining, units.system)}
                </span>
              </div>
            </section>
          );
        })}
      </div>
      <div className="mt-4 grid grid-cols-2 gap-3 md:grid-cols-4">
        <Figure label={t('divePlanner.ccr.o2Rate')}>{formatRate(rate, units.system)}</Figure>
        <Figure label={t('divePlanner.ccr.eqO2')}>{metrics ? `${fixed(metrics.equivalentO2AtMaxDepth, 1)}%` : '-'}</Figure>
        <Figure label={t('divePlanner.ccr.diluentLabel')}>{metrics?.diluentName ?? '-'}</Figure>
        <Figure label={t('divePlanner.ccr.setpoints')}>
          {metrics ? `${metrics.lowSetpoint} → ${metrics.highSetpoint}` : '-'}
        </Figure>
      </div>
    </Panel>
  );
}
