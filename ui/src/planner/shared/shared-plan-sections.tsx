// The read-only shared page's cards, each drawn from the shared record's
// figures in the sharer's units.
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { ratedCapacity } from '../../engine';
import { fixed, formatDepth, formatPressure, formatRate, formatVolume, roundHalfUp, shownEnd } from '../results/result-format';
import { stopEndRuntimes, type PhaseLabel } from '../results/table-rows';
import { phaseIcon, phaseText } from '../results/phase-text';
import { modelLines, speedText } from '../plan-format';
import { gasName as gasLabel } from '../../i18n/gas-name';
import type { SharedRecord, SharedSegment } from './shared-record';

const TINT: Record<string, string> = {
  descent: 'bg-blue-50 dark:bg-blue-950/30',
  bottom: 'bg-emerald-50 dark:bg-emerald-950/30',
  deco_stop: 'bg-orange-50 dark:bg-orange-950/30',
  gas_switch: 'bg-cyan-50 dark:bg-cyan-950/30',
};

export function Card({ title, children }: { title: string; children: ReactNode }) {
  const id = `shared-${title.replace(/\W+/g, '-')}`;
  return (
    <section aria-labelledby={id} className="card p-5">
      <h2 id={id} className="mb-3 text-lg font-semibold tracking-tight">
        {title}
      </h2>
      {children}
    </section>
  );
}

function Pairs({ items }: { items: ReadonlyArray<readonly [string, ReactNode, boolean?]> }) {
  return (
    <dl className="grid grid-cols-1 gap-x-6 gap-y-2 text-sm sm:grid-cols-2 md:grid-cols-3">
      {items.map(([label, value, alarm]) => (
        <div key={label} className="flex gap-2">
          <dt className="text-slate-500 dark:text-slate-400">{label}:</dt>
          <dd className={`font-semibold ${alarm ? 'text-red-600 dark:text-red-400' : ''}`}>{value}</dd>
        </div>
      ))}
    </dl>
  );
}

function Table({ head, rows, foot }: { head: string[]; rows: ReactNode; foot?: ReactNode }) {
  return (
    <div className="overflow-x-auto">
      <table className="w-full text-left text-sm">
        <thead className="text-xs text-slate-500 dark:text-slate-400">
          <tr>
            {head.map((h) => (
              <th key={h} scope="col" className="px-3 py-2 font-medium whitespace-nowrap">
                {h}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>{rows}</tbody>
        {foot && <tfoot className="border-t-2 border-slate-200 font-medium dark:border-slate-700">{foot}</tfoot>}
      </table>
    </div>
  );
}

const cell = 'px-3 py-2 whitespace-nowrap';

/** A stored segment's phase as the run-time table names it; null for a kind the table does not know. */
function phaseLabel(s: SharedSegment): PhaseLabel | null {
  switch (s.type) {
    case 'descent':
      return { kind: 'descent' };
    case 'bottom':
      return { kind: 'bottom' };
    case 'ascent':
      return s.endDepth === 0 ? { kind: 'surface' } : { kind: 'ascentTo', metres: s.endDepth };
    case 'deco_stop':
      return { kind: 'stopAt', metres: s.startDepth };
    case 'safety_stop':
      return { kind: 'safetyStop' };
    case 'gas_switch':
      return { kind: 'gasSwitch' };
    default:
      return null;
  }
}

export function ParametersCard({ plan }: { plan: SharedRecord }) {
  const { t } = useTranslation();
  const depth = (metres: number) => formatDepth(metres, plan.depthUnit);
  const parameters: Array<readonly [string, ReactNode]> = [
    [t('divePlanner.maxDepth'), depth(plan.maxDepth)],
    [t('divePlanner.totalRuntime'), `${roundHalfUp(plan.totalRuntime)} min`],
    [t('divePlanner.decoTime'), plan.totalDecoTime > 0 ? `${roundHalfUp(plan.totalDecoTime)} min` : t('divePlanner.noDeco')],
    [t('divePlanner.avgDepth'), depth(plan.avgDepth)],
    [t('divePlanner.waterType'), plan.waterType === 'salt' ? t('divePlanner.saltWater') : t('divePlanner.freshWater')],
    ...modelLines(plan.profile, (key) => t(key as never)),
  ];
  if (plan.circuit === 'closed') {
    parameters.push([t('divePlanner.closedCircuit'), 'CCR']);
    if (plan.ccr) {
      parameters.push(
        [t('divePlanner.ccr.setpoint'), `SP ${plan.ccr.lowSetpoint} → ${plan.ccr.highSetpoint}`],
        [t('divePlanner.ccr.diluentLabel'), plan.ccr.diluentName],
      );
    }
  }
  return (
    <Card title={t('divePlanner.printDiveParameters')}>
      <Pairs items={parameters} />
    </Card>
  );
}

export function ScheduleCard({ plan }: { plan: SharedRecord }) {
  const { t } = useTranslation();
  const units = { depthUnit: plan.depthUnit, system: plan.system };
  const depth = (metres: number) => formatDepth(metres, plan.depthUnit);
  const phase = (s: SharedSegment) => {
    const label = phaseLabel(s);
    return label ? phaseText(label, t, units) : s.type;
  };
  return (
    <Card title={t('divePlanner.divePlan')}>
      <Table
        head={[t('divePlanner.phase'), t('divePlanner.depth'), t('divePlanner.duration'), t('divePlanner.runtime'), t('divePlanner.gas')]}
        rows={plan.segments.map((s, index) => {
          const Icon = phaseIcon(s.type);
          const moving = s.type === 'descent' || s.type === 'ascent';
          return (
            <tr key={index} className={`border-t border-slate-100 dark:border-slate-800 ${TINT[s.type] ?? ''}`}>
              <td className={cell}>
                <span className="inline-flex items-center gap-2">
                  <Icon className="size-4 text-slate-400" aria-hidden />
                  {phase(s)}
                </span>
              </td>
              <td className={cell}>{moving ? `${depth(s.startDepth)} → ${depth(s.endDepth)}` : depth(s.startDepth)}</td>
              <td className={cell}>{roundHalfUp(s.duration, 1)} min</td>
              <td className={cell}>{roundHalfUp(s.runTime)} min</td>
              <td className={cell}>{gasLabel(s.gasName, t)}</td>
            </tr>
          );
        })}
        foot={
          <tr>
            <td className={cell} colSpan={2}>
              {t('divePlanner.totals')}
            </td>
            <td className={cell}>
              {t('divePlanner.decoTime')}: {roundHalfUp(plan.totalDecoTime)} min
            </td>
            <td className={cell}>{roundHalfUp(plan.totalRuntime)} min</td>
            <td className={cell} />
          </tr>
        }
      />
    </Card>
  );
}

export function DecoStopsCard({ plan }: { plan: SharedRecord }) {
  const { t } = useTranslation();
  if (plan.decoStops.length === 0) return null;
  const totalStops = plan.decoStops.reduce((sum, stop) => sum + stop.duration, 0);
  const stopEnds = stopEndRuntimes(
    plan.decoStops,
    plan.segments.map((s) => ({ type: s.type, startDepth: s.startDepth, endTime: s.runTime })),
  );
  return (
    <Card title={t('divePlanner.decoSchedule')}>
      <Table
        head={[t('divePlanner.depth'), t('divePlanner.stopTime'), t('divePlanner.gas'), t('divePlanner.runtime')]}
        rows={plan.decoStops.map((stop, index) => (
          <tr key={index} className="border-t border-slate-100 dark:border-slate-800">
            <td className={cell}>{formatDepth(stop.depth, plan.depthUnit)}</td>
            <td className={cell}>{roundHalfUp(stop.duration)} min</td>
            <td className={cell}>{gasLabel(stop.gasName, t)}</td>
            <td className={cell}>{stopEnds[index]} min</td>
          </tr>
        ))}
        foot={
          <tr>
            <td className={cell} colSpan={4}>
              {t('divePlanner.totalDeco')}: {roundHalfUp(totalStops, 1)} min
            </td>
          </tr>
        }
      />
    </Card>
  );
}

export function TanksCard({ plan }: { plan: SharedRecord }) {
  const { t } = useTranslation();
  if (plan.tanks.length === 0) return null;
  // A cylinder as the diver's unit system names it: litres of water, or its
  // rated cubic feet at the fill.
  const tankSize = (tank: { volume: number; startPressure: number }) =>
    plan.system === 'imperial' ? `${fixed(ratedCapacity(tank.volume, tank.startPressure), 1)} cu ft` : `${tank.volume} L`;
  return (
    <Card title={t('divePlanner.tanksLabel')}>
      <Table
        head={[t('divePlanner.tankName'), t('divePlanner.gas'), t('divePlanner.volume'), t('divePlanner.startPressure'), t('divePlanner.reserve')]}
        rows={plan.tanks.map((tank, index) => (
          <tr key={index} className="border-t border-slate-100 dark:border-slate-800">
            <td className={cell}>{tank.name}</td>
            <td className={cell}>{gasLabel(tank.gasName, t)}</td>
            <td className={cell}>{tankSize(tank)}</td>
            <td className={cell}>{formatPressure(tank.startPressure, plan.system)}</td>
            <td className={cell}>{formatPressure(tank.reservePressure, plan.system)}</td>
          </tr>
        ))}
      />
    </Card>
  );
}

export function ConsumptionCard({ plan }: { plan: SharedRecord }) {
  const { t } = useTranslation();
  if (plan.consumption.length === 0) return null;
  return (
    <Card title={t('divePlanner.gasConsumption')}>
      <Table
        head={[t('divePlanner.tanksLabel'), t('divePlanner.used'), t('divePlanner.remainingWithReserve'), t('divePlanner.percentUsed')]}
        rows={plan.consumption.map((line, index) => (
          <tr key={index} className="border-t border-slate-100 dark:border-slate-800">
            <td className={cell}>{line.tankName}</td>
            <td className={cell}>{formatVolume(line.gasUsed, plan.system)}</td>
            <td className={cell}>{formatVolume(line.remaining, plan.system)}</td>
            <td className={`${cell} ${line.percentUsed > 80 ? 'font-semibold text-red-600 dark:text-red-400' : ''}`}>{roundHalfUp(line.percentUsed)}%</td>
          </tr>
        ))}
        foot={
          <tr>
            <td className={cell} colSpan={4}>
              {t('divePlanner.totalUsed')}: {formatVolume(plan.totalGasUsed, plan.system)}
            </td>
          </tr>
        }
      />
    </Card>
  );
}

export function SafetyCard({ plan }: { plan: SharedRecord }) {
  const { t } = useTranslation();
  const p = plan.profile;
  const safety: Array<readonly [string, ReactNode, boolean]> = [
    [`PPO₂ (${t('divePlanner.bottom')})`, `${fixed(plan.maxBottomPpo2, 2)} bar`, plan.maxBottomPpo2 > p.activePpo2],
  ];
  if (plan.maxDecoPpo2 > 0) safety.push([`PPO₂ (${t('divePlanner.deco')})`, `${fixed(plan.maxDecoPpo2, 2)} bar`, plan.maxDecoPpo2 > p.decoPpo2]);
  safety.push(
    [t('divePlanner.cnsToxicity'), `${roundHalfUp(plan.cnsOxygenPercent)}%`, plan.cnsOxygenPercent > 100],
    [t('divePlanner.otuUnits'), String(roundHalfUp(plan.otuUnits)), plan.otuUnits > 300],
    [t('divePlanner.end'), formatDepth(shownEnd(plan.maxEnd, plan.maxDepth), plan.depthUnit), plan.maxEnd > 40],
  );
  return (
    <Card title={t('divePlanner.printSafetyMetrics')}>
      <Pairs items={safety} />
    </Card>
  );
}

export function SettingsCard({ plan }: { plan: SharedRecord }) {
  const { t } = useTranslation();
  const p = plan.profile;
  return (
    <Card title={t('divePlanner.planSettings')}>
      <Pairs
        items={[
          [t('divePlanner.sacRate'), formatRate(p.sacRate, plan.system)],
          [t('divePlanner.decoSacRate'), formatRate(p.decoSacRate, plan.system)],
          [t('divePlanner.descentSpeed'), speedText(p.descentSpeed, plan.depthUnit)],
          [t('divePlanner.ascentSpeed'), speedText(p.ascentSpeed, plan.depthUnit)],
          [t('divePlanner.activePpo2'), `${p.activePpo2} bar`],
          [t('divePlanner.decoPpo2'), `${p.decoPpo2} bar`],
        ]}
      />
    </Card>
  );
}
