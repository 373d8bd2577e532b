import type { PlanResultsProps } from './types';

/** The result area of the planner: messages, summary, chart, table, gas and emergency panels. */
export function PlanResults({ result }: PlanResultsProps) {
  if (!result) return null;
  return (
    <section aria-label="Results">
      <p>{result.isValid ? `${result.totalRuntime} min` : `${result.errors.length} errors`}</p>
    </section>
  );
}
