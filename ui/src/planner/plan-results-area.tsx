import { memo, useCallback, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { AlertTriangle } from 'lucide-react';
import type { ContingencyResult, DivePlanInput, DivePlanResult } from '../engine';
import { useMeasurement } from '../state/measurement-context';
import { changeSetting, missingEntries, type ContingencyAmounts, type PlanDocument } from './plan-document';
import { contingencyAmounts, type DivePlanner } from './use-dive-planner';
import { PlanResults } from './results/plan-results';
import { Comparison } from './results/compare-panel';
import type { ComparedPlan } from './results/compare';
import type { DepthUnit, MeasurementSystem } from './results/result-types';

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

/** What the result panels are drawn from; every field keeps its identity while the plan does. */
export interface ResultsAreaProps {
  doc: PlanDocument;
  result: DivePlanResult | null;
  input: DivePlanInput | null;
  contingencies: ContingencyResult | null;
  stale: boolean;
  planA: ComparedPlan | null;
  system: MeasurementSystem;
  depthUnit: DepthUnit;
  amounts: ContingencyAmounts;
  onStressFactorChange: (factor: number) => void;
  onContingencyAmountsChange: (amounts: ContingencyAmounts) => void;
}

/**
 * The result area's inputs from the planner's state. Typing in a field makes
 * a new document on every key, but the result, its units and the callbacks
 * stay the same objects until the next recalculation, so the panels are not
 * drawn again for a key.
 */
export function useResultsArea(planner: DivePlanner): ResultsAreaProps {
  const { result, input, doc, edit, contingencies, stale, planA } = planner;
  const { measurementSystem } = useMeasurement();
  const system: MeasurementSystem = doc.diverProfile.useImperial ? 'imperial' : measurementSystem;
  const { deeper, longer } = contingencyAmounts(doc);
  const amounts = useMemo(() => ({ deeper, longer }), [deeper, longer]);
  const onStressFactorChange = useCallback((factor: number) => edit((d) => changeSetting(d, 'emergencyStressFactor', factor)), [edit]);
  const onContingencyAmountsChange = useCallback((next: ContingencyAmounts) => edit((d) => ({ ...d, contingency: next })), [edit]);
  return { doc, result, input, contingencies, stale, planA, system, depthUnit: doc.depthUnit, amounts, onStressFactorChange, onContingencyAmountsChange };
}

const Results = memo(function Results({
  result,
  input,
  contingencies,
  planA,
  system,
  depthUnit,
  amounts,
  onStressFactorChange,
  onContingencyAmountsChange,
}: Omit<ResultsAreaProps, 'doc' | 'stale' | 'result' | 'input'> & { result: DivePlanResult; input: DivePlanInput }) {
  const b = useMemo(() => ({ result, input }), [result, input]);
  const units = useMemo(() => ({ system, depthUnit }), [system, depthUnit]);
  return (
    <>
      {planA && <Comparison a={planA} b={b} units={units} />}
      <PlanResults
        result={result}
        input={input}
        measurementSystem={system}
        depthUnit={depthUnit}
        onStressFactorChange={onStressFactorChange}
        contingencies={contingencies}
        contingencyAmounts={amounts}
        onContingencyAmountsChange={onContingencyAmountsChange}
      />
    </>
  );
});

/**
 * The result panels under the editors. The document is read only while the
 * entries are incomplete (what is missing); otherwise a new document does not
 * draw the panels again.
 */
export const PlanResultsArea = memo(
  function PlanResultsArea({ doc, result, input, stale, ...rest }: ResultsAreaProps) {
    if (!result || !input) return <MissingEntries doc={doc} />;
    const results = <Results result={result} input={input} {...rest} />;
    if (!stale) return results;
    return (
      <>
        <StaleNotice doc={doc} />
        <div data-stale className="space-y-6 rounded-2xl outline-2 outline-offset-4 outline-amber-500 outline-dashed">
          {results}
        </div>
      </>
    );
  },
  (a, b) => {
    for (const key of Object.keys(a) as (keyof ResultsAreaProps)[]) {
      if (key === 'doc') continue;
      if (!Object.is(a[key], b[key])) return false;
    }
    // The document shows only in the notices of missing entries.
    return a.doc === b.doc || (!!b.result && !!b.input && !b.stale);
  },
);
