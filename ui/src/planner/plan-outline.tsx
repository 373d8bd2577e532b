import { useTranslation } from 'react-i18next';
import type { DivePlanResult } from '../engine';
import type { DepthUnit } from './plan-document';
import { shortDepth } from './format';

/** The schedule in brief: messages, stops and run time. */
export function PlanOutline({ result, depthUnit }: { result: DivePlanResult; depthUnit: DepthUnit }) {
  const { t } = useTranslation();
  const messages = [...result.errors, ...result.warnings];
  return (
    <section aria-labelledby="plan-outline" className="card p-5 sm:p-6">
      <h2 id="plan-outline" className="mb-3 text-lg font-semibold">
        {t('divePlanner.planSummary')}
      </h2>
      {messages.length > 0 && (
        <ul className="mb-3 space-y-1 text-sm">
          {messages.map((m, i) => (
            <li key={i} className={m.type === 'error' ? 'text-red-600' : 'text-amber-600'}>
              {m.message}
            </li>
          ))}
        </ul>
      )}
      {result.isValid && (
        <>
          <p>
            {t('divePlanner.totalRuntime')}: <strong>{result.totalRuntime} min</strong>
          </p>
          <ul aria-label={t('divePlanner.decoStops')} className="mt-2 flex flex-wrap gap-2">
            {result.decoStops.map((stop) => (
              <li key={`${stop.depth}-${stop.runTime}`} className="rounded-lg bg-orange-50 px-2 py-1 text-sm dark:bg-orange-950/40">
                {shortDepth(stop.depth, depthUnit)} · {stop.duration} min · {stop.gasName}
              </li>
            ))}
          </ul>
          {result.bailoutResult && (
            <p className="mt-2">
              {t('divePlanner.ccr.bailoutRuntime')}: <strong>{result.bailoutResult.totalBailoutRuntime} min</strong>
            </p>
          )}
        </>
      )}
    </section>
  );
}
