import { useTranslation } from 'react-i18next';
import { AlertTriangle } from 'lucide-react';
import { useMeasurement } from '../state/measurement-context';
import { changeSetting, missingEntries, type PlanDocument } from './plan-document';
import { contingencyAmounts, type DivePlanner } from './use-dive-planner';
import { PlanResults } from './results/plan-results';
import { Comparison } from './results/compare-panel';

/** Until the plan can be computed, the result area says what is still missing. */
function MissingEntries({ doc }: { doc: PlanDocument }) {
  const { t } = useTranslation();
  const missing = missingEntries(doc);
  if (missing.length === 0) return null;
  return (
    <section role="status" aria-label={t('divePlanner.missing.title')} className="card p-5 text-slate-600 dark:text-slate-300">
      <h2 className="mb-2 font-semibold text-slate-900 dark:text-white">{t('divePlanner.missing.title')}</h2>
      <ul className="list-disc space-y-1 pl-5 text-sm">
        {missing.map((entry) => (
          <li key={entry}>{t(`divePlanner.missing.${entry}`, { button: t('divePlanner.addBottomGas') })}</li>
        ))}
      </ul>
    </section>
  );
}

/**
 * Over results that no longer match the entries: what they are and what to
 * fix, announced to assistive technology as it appears.
 */
function StaleNotice({ doc }: { doc: PlanDocument }) {
  const { t } = useTranslation();
  const missing = missingEntries(doc);
  return (
    <section
      role="status"
      aria-label={t('divePlanner.staleTitle')}
      className="card border-amber-400 bg-amber-50 p-4 text-amber-900 dark:border-amber-700 dark:bg-amber-950/40 dark:text-amber-100"
    >
      <p className="flex items-center gap-2 font-semibold">
        <AlertTriangle className="size-5 shrink-0" aria-hidden />
        {t('divePlanner.staleTitle')}
      </p>
      <p className="mt-1 text-sm">{t('fields.stale')}</p>
      {missing.length > 0 && (
        <ul className="mt-1 list-disc space-y-1 pl-5 text-sm">
          {missing.map((entry) => (
            <li key={entry}>{t(`divePlanner.missing.${entry}`, { button: t('divePlanner.addBottomGas') })}</li>
          ))}
        </ul>
      )}
    </section>
  );
}

/** The result panels under the editors. */
export function PlanResultsArea({ planner }: { planner: DivePlanner }) {
  const { result, input, doc, edit, contingencies, stale, planA } = planner;
  const { measurementSystem } = useMeasurement();
  if (!result || !input) return <MissingEntries doc={doc} />;
  const system = doc.diverProfile.useImperial ? 'imperial' : measurementSystem;
  const comparison = planA && (
    <Comparison a={planA} b={{ result, input }} units={{ system, depthUnit: doc.depthUnit }} />
  );
  const results = (
    <PlanResults
      result={result}
      input={input}
      measurementSystem={system}
      depthUnit={doc.depthUnit}
      onStressFactorChange={(factor) => edit((d) => changeSetting(d, 'emergencyStressFactor', factor))}
      contingencies={contingencies}
      contingencyAmounts={contingencyAmounts(doc)}
      onContingencyAmountsChange={(amounts) => edit((d) => ({ ...d, contingency: amounts }))}
    />
  );
  if (!stale)
    return (
      <>
        {comparison}
        {results}
      </>
    );
  return (
    <>
      <StaleNotice doc={doc} />
      <div data-stale className="space-y-6 rounded-2xl outline-2 outline-offset-4 outline-amber-500 outline-dashed">
        {comparison}
        {results}
      </div>
    </>
  );
}
