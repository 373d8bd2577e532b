// `/shared/:token`: a shared plan. A signed-in diver gets it in the planner
// (which loads it and shows its notice); anyone else sees it read-only here.
import { useEffect, useMemo, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, Navigate, useParams } from 'react-router';
import { AlertTriangle, ArrowDown, ArrowRightLeft, ArrowUp, Clock, Info, Pause, Shield, Waves } from 'lucide-react';
import { useSession } from '../../state/session-context';
import { Logo } from '../../components/logo';
import { FullWindowSpinner } from '../../components/spinner';
import { LanguageSwitcher } from '../../i18n/language-switcher';
import { getSharedPlan } from '../../service/data';
import { ThemeSwitcher } from '../../state/theme-switcher';
import { useTheme } from '../../state/theme-context';
import { ratedCapacity } from '../../engine';
import { fixed, formatDepth, formatPressure, formatRate, formatVolume, roundHalfUp, shownEnd } from '../results/result-format';
import { stopEndRuntimes } from '../results/table-rows';
import { readSharedRecord, type SharedRecord, type SharedSegment } from './shared-record';
import { modelLines, speedText } from '../plan-format';
import { buildEngineInput, isReady, newDocument } from '../plan-document';
import { applySharedPlan } from '../library/stored-plan';
import { modelOf } from '../plan-settings';
import { computeContingencies, computePlan } from '../use-dive-planner';
import { ContingencySlate } from '../results/contingency-slate';
import { formatDate } from '../../lib/dates';
import { PrintChart } from '../export/print-chart';
import type { DepthUnit } from '../results/result-types';
import { gasName as gasLabel } from '../../i18n/gas-name';

/**
 * A shared plan planned again by the same engine from its inputs: the shared
 * record keeps the schedule's rows, not the samples a chart needs nor the
 * contingency plans.
 */
function useReplanned(raw: unknown, depthUnit: DepthUnit) {
  return useMemo(() => {
    const doc = applySharedPlan(newDocument(depthUnit === 'feet'), raw);
    if (!isReady(doc)) return null;
    const input = buildEngineInput(doc);
    const result = computePlan(doc, input);
    if (!result) return null;
    return { doc, input, result, contingencies: computeContingencies(doc, input, result) };
  }, [raw, depthUnit]);
}
type Replanned = ReturnType<typeof useReplanned>;

/** The profile chart of a shared plan, as the PDF draws it. */
function SharedProfileChart({ replanned, depthUnit }: { replanned: Replanned; depthUnit: DepthUnit }) {
  if (!replanned || replanned.result.profilePoints.length === 0) return null;
  return (
    <div className="overflow-x-auto rounded-xl bg-white p-2">
      <PrintChart result={replanned.result} tanks={replanned.input.tanks} depthUnit={depthUnit} />
    </div>
  );
}

const ICONS: Record<string, typeof Clock> = {
  descent: ArrowDown,
  bottom: Waves,
  ascent: ArrowUp,
  deco_stop: Pause,
  gas_switch: ArrowRightLeft,
  safety_stop: Shield,
};
const TINT: Record<string, string> = {
  descent: 'bg-blue-50 dark:bg-blue-950/30',
  bottom: 'bg-emerald-50 dark:bg-emerald-950/30',
  deco_stop: 'bg-orange-50 dark:bg-orange-950/30',
  gas_switch: 'bg-cyan-50 dark:bg-cyan-950/30',
};

function Card({ title, children }: { title: string; children: ReactNode }) {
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

function SharedPlanContent({ plan, raw }: { plan: SharedRecord; raw: unknown }) {
  const { t, i18n } = useTranslation();
  const { theme } = useTheme();
  const replanned = useReplanned(raw, plan.depthUnit);
  const depth = (metres: number) => formatDepth(metres, plan.depthUnit);
  const phase = (s: SharedSegment) => {
    switch (s.type) {
      case 'descent':
        return t('divePlanner.descent');
      case 'bottom':
        return t('divePlanner.bottomPhase');
      case 'ascent':
        return s.endDepth === 0 ? t('divePlanner.surfacing') : `${t('divePlanner.ascentTo')} ${depth(s.endDepth)}`;
      case 'deco_stop':
        return `${t('divePlanner.stopAt')} ${depth(s.startDepth)}`;
      case 'safety_stop':
        return t('divePlanner.safetyStop');
      case 'gas_switch':
        return t('divePlanner.gasSwitch');
      default:
        return s.type;
    }
  };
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
  const p = plan.profile;
  const safety: Array<readonly [string, ReactNode, boolean]> = [
    [`PPO₂ (${t('divePlanner.bottom')})`, `${fixed(plan.maxBottomPpo2, 2)} bar`, plan.maxBottomPpo2 > p.activePpo2],
  ];
  if (plan.maxDecoPpo2 > 0) safety.push([`PPO₂ (${t('divePlanner.deco')})`, `${fixed(plan.maxDecoPpo2, 2)} bar`, plan.maxDecoPpo2 > p.decoPpo2]);
  safety.push(
    [t('divePlanner.cnsToxicity'), `${roundHalfUp(plan.cnsOxygenPercent)}%`, plan.cnsOxygenPercent > 100],
    [t('divePlanner.otuUnits'), String(roundHalfUp(plan.otuUnits)), plan.otuUnits > 300],
    [t('divePlanner.end'), depth(shownEnd(plan.maxEnd, plan.maxDepth)), plan.maxEnd > 40],
  );
  // A cylinder as the diver's unit system names it: litres of water, or its
  // rated cubic feet at the fill.
  const tankSize = (tank: { volume: number; startPressure: number }) =>
    plan.system === 'imperial' ? `${fixed(ratedCapacity(tank.volume, tank.startPressure), 1)} cu ft` : `${tank.volume} L`;
  const totalStops = plan.decoStops.reduce((sum, stop) => sum + stop.duration, 0);
  const stopEnds = stopEndRuntimes(
    plan.decoStops,
    plan.segments.map((s) => ({ type: s.type, startDepth: s.startDepth, endTime: s.runTime })),
  );
  return (
    <main className="min-h-dvh bg-app px-4 py-8 text-slate-800 dark:text-slate-100">
      <div className="mx-auto max-w-[896px] space-y-6">
        <header className="card p-5">
          <div className="flex flex-wrap items-center justify-between gap-3">
            <Link to="/" aria-label="Halvora">
              <Logo variant={theme === 'dark' ? 'white' : 'black'} />
            </Link>
            <div className="flex items-center gap-2">
              {plan.createdAt && (
                <span className="text-sm text-slate-500 dark:text-slate-400">
                  {formatDate(plan.createdAt, i18n.language)}
                </span>
              )}
              <ThemeSwitcher />
              <LanguageSwitcher placement="below" />
            </div>
          </div>
          {plan.name && <h1 className="mt-4 text-2xl font-bold tracking-tight">{plan.name}</h1>}
        </header>

        <div className="rounded-2xl border border-blue-300 bg-blue-50 p-4 text-sm text-blue-900 dark:border-blue-800 dark:bg-blue-950/40 dark:text-blue-200">
          <p className="flex items-center gap-2 font-semibold">
            <Info className="size-4" aria-hidden />
            {plan.sharedByName ? t('divePlanner.sharedPlanInfoWithName', { name: plan.sharedByName }) : t('divePlanner.sharedPlanInfo')}
          </p>
          <p className="mt-1">
            <Link to="/" className="font-semibold underline">
              {t('divePlanner.sharedPlanSignup')}
            </Link>{' '}
            {t('divePlanner.sharedPlanSignupSuffix')}
          </p>
        </div>

        <Card title={t('divePlanner.printDiveParameters')}>
          <Pairs items={parameters} />
        </Card>

        <Card title={t('divePlanner.diveProfile')}>
          <SharedProfileChart replanned={replanned} depthUnit={plan.depthUnit} />
        </Card>

        <Card title={t('divePlanner.divePlan')}>
          <Table
            head={[t('divePlanner.phase'), t('divePlanner.depth'), t('divePlanner.duration'), t('divePlanner.runtime'), t('divePlanner.gas')]}
            rows={plan.segments.map((s, index) => {
              const Icon = ICONS[s.type] ?? Clock;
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

        {plan.decoStops.length > 0 && (
          <Card title={t('divePlanner.decoSchedule')}>
            <Table
              head={[t('divePlanner.depth'), t('divePlanner.stopTime'), t('divePlanner.gas'), t('divePlanner.runtime')]}
              rows={plan.decoStops.map((stop, index) => (
                <tr key={index} className="border-t border-slate-100 dark:border-slate-800">
                  <td className={cell}>{depth(stop.depth)}</td>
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
        )}

        {plan.tanks.length > 0 && (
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
        )}

        {plan.consumption.length > 0 && (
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
        )}

        <Card title={t('divePlanner.printSafetyMetrics')}>
          <Pairs items={safety} />
        </Card>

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

        {replanned?.contingencies && (
          <Card title={t('divePlanner.contingency.title')}>
            {replanned.doc.multiLevel && <p className="mb-3 text-sm text-slate-500 dark:text-slate-400">{t('divePlanner.contingency.multiLevelNote')}</p>}
            <ContingencySlate
              contingencies={replanned.contingencies}
              plan={replanned.result}
              maxDepth={replanned.input.maxDepth}
              bottomTime={replanned.input.bottomTime}
              closed={replanned.doc.circuitType === 'closed'}
              units={{ depthUnit: plan.depthUnit, system: plan.system }}
              variant="screen"
            />
          </Card>
        )}

        <section aria-labelledby="shared-safety" className="rounded-2xl border border-amber-300 bg-amber-50 p-5 text-amber-900 dark:border-amber-800 dark:bg-amber-950/40 dark:text-amber-200">
          <h2 id="shared-safety" className="mb-1 flex items-center gap-2 font-semibold">
            <AlertTriangle className="size-5" aria-hidden />
            {t('divePlanner.warningTitle')}
          </h2>
          <p className="text-sm">{t(replanned && modelOf(replanned.input.diverProfile) === 'vpmb' ? 'divePlanner.warningTextVpmb' : 'divePlanner.warningText')}</p>
        </section>

        <footer className="pb-4 text-center text-xs text-slate-500 dark:text-slate-400">
          {t('divePlanner.printGeneratedBy')} •{' '}
          <Link to="/" className="underline">
            Halvora
          </Link>
        </footer>
      </div>
    </main>
  );
}

type Load = { state: 'loading' } | { state: 'failed' } | { state: 'ready'; plan: SharedRecord; raw: unknown };

function ReadOnlySharedPlan({ token }: { token: string }) {
  const { t } = useTranslation();
  const [load, setLoad] = useState<Load>({ state: 'loading' });
  useEffect(() => {
    let current = true;
    setLoad({ state: 'loading' });
    getSharedPlan(token)
      .then((json) => current && setLoad({ state: 'ready', plan: readSharedRecord(json), raw: json }))
      .catch((error: unknown) => {
        console.error('Failed to load shared plan:', error);
        if (current) setLoad({ state: 'failed' });
      });
    return () => {
      current = false;
    };
  }, [token]);
  if (load.state === 'loading') return <FullWindowSpinner />;
  if (load.state === 'failed') {
    return (
      <main className="welcome-backdrop flex min-h-dvh flex-col items-center justify-center gap-6 px-4 text-center">
        <Logo size="lg" />
        <div className="card flex max-w-md flex-col items-center gap-4 px-8 py-10">
          <h1 className="text-xl font-semibold">{t('divePlanner.sharedPlanNotFound')}</h1>
          <Link to="/" className="btn-secondary">
            {t('common.back')}
          </Link>
        </div>
      </main>
    );
  }
  return <SharedPlanContent plan={load.plan} raw={load.raw} />;
}

export default function SharedPlanPage() {
  const { token: session, isLoading } = useSession();
  const { token = '' } = useParams();
  if (isLoading) return <FullWindowSpinner />;
  if (session) return <Navigate to={`/dive-planner?loadSharedPlan=${encodeURIComponent(token)}`} replace />;
  return <ReadOnlySharedPlan token={token} />;
}
