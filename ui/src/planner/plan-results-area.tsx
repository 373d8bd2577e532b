import { useMeasurement } from '../state/measurement-context';
import { changeSetting } from './plan-document';
import type { DivePlanner } from './use-dive-planner';
import { PlanResults } from './results/plan-results';

/** The result panels under the editors. */
export function PlanResultsArea({ planner }: { planner: DivePlanner }) {
  const { result, input, doc, edit } = planner;
  const { measurementSystem } = useMeasurement();
  if (!result || !input) return null;
  return (
    <PlanResults
      result={result}
      input={input}
      measurementSystem={doc.diverProfile.useImperial ? 'imperial' : measurementSystem}
      depthUnit={doc.depthUnit}
      onStressFactorChange={(factor) => edit((d) => changeSetting(d, 'emergencyStressFactor', factor))}
    />
  );
}
