// `/shared/:token`: a shared plan. A signed-in diver gets it in the planner
// (which loads it and shows its notice); anyone else sees it read-only here.
import { useEffect, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Link, Navigate, useParams } from 'react-router';
import { AlertTriangle, Info } from 'lucide-react';
import { useSession } from '../../state/session-context';
import { Logo } from '../../components/logo';
import { FullWindowSpinner } from '../../components/spinner';
import { LanguageSwitcher } from '../../i18n/language-switcher';
import { getSharedPlan } from '../../service/data';
import { ThemeSwitcher } from '../../state/theme-switcher';
import { useTheme } from '../../state/theme-context';
import { readSharedRecord, type SharedRecord } from './shared-record';
import { Card, ConsumptionCard, DecoStopsCard, ParametersCard, SafetyCard, ScheduleCard, SettingsCard, TanksCard } from './shared-plan-sections';
import { buildEngineInput, isReady, newDocument } from '../plan-document';
import { applySharedPlan } from '../library/stored-plan';
import { modelOf } from '../plan-settings';
import { computeContingencies, computePlan } from '../use-dive-planner';
import { ContingencySlate } from '../results/contingency-slate';
import { formatDate } from '../../lib/dates';
import { PrintChart } from '../export/print-chart';
import type { DepthUnit } from '../results/result-types';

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

/** The page's header: the logo home, the date it was shared, theme and language, and the plan's name. */
function SharedHeader({ plan }: { plan: SharedRecord }) {
  const { i18n } = useTranslation();
  const { theme } = useTheme();
  return (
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
  );
}

/** Who shared the plan, and an invitation to plan one's own. */
function SharedNotice({ plan }: { plan: SharedRecord }) {
  const { t } = useTranslation();
  return (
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
  );
}

/** The contingency plans, planned again from the shared inputs. */
function ContingencyCard({ plan, replanned }: { plan: SharedRecord; replanned: Replanned }) {
  const { t } = useTranslation();
  if (!replanned?.contingencies) return null;
  return (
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
  );
}

/** The safety notice (naming the model the plan is made with) and the footer. */
function SharedFooter({ replanned }: { replanned: Replanned }) {
  const { t } = useTranslation();
  return (
    <>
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
    </>
  );
}

function SharedPlanContent({ plan, raw }: { plan: SharedRecord; raw: unknown }) {
  const { t } = useTranslation();
  const replanned = useReplanned(raw, plan.depthUnit);
  return (
    <main className="min-h-dvh bg-app px-4 py-8 text-slate-800 dark:text-slate-100">
      <div className="mx-auto max-w-[896px] space-y-6">
        <SharedHeader plan={plan} />
        <SharedNotice plan={plan} />
        <ParametersCard plan={plan} />
        <Card title={t('divePlanner.diveProfile')}>
          <SharedProfileChart replanned={replanned} depthUnit={plan.depthUnit} />
        </Card>
        <ScheduleCard plan={plan} />
        <DecoStopsCard plan={plan} />
        <TanksCard plan={plan} />
        <ConsumptionCard plan={plan} />
        <SafetyCard plan={plan} />
        <SettingsCard plan={plan} />
        <ContingencyCard plan={plan} replanned={replanned} />
        <SharedFooter replanned={replanned} />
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
