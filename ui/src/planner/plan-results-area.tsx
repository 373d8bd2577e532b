import type { DivePlanner } from './use-dive-planner';
import { PlanOutline } from './plan-outline';

/** The result panels under the editors. */
export function PlanResultsArea({ planner }: { planner: DivePlanner }) {
  const { result, doc } = planner;
  if (!result) return null;
  return <PlanOutline result={result} depthUnit={doc.depthUnit} />;
}
