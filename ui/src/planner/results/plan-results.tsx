import { memo, useCallback, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { DivePlanInput, DivePlanResult } from '../../engine';
import { chartModel } from './chart-samples';
import './results.css';
import { BailoutPanel } from './bailout-result-panel';
import { ContingencyPanel } from './contingency-panel';
import { EmergencyPanel } from './emergency-panel';
import { depthUnitFor } from './result-format';
import { OpenCircuitGasPanel, RebreatherGasPanel } from './gas-panels';
import type { Units } from './message-text';
import { MessageBoxes } from './messages-panel';
import { ProfileChart } from './profile-chart';
import { RuntimeTable } from './runtime-table';
import { SummaryPanel } from './summary-panel';
import { TissuePanel, type PointerTime } from './tissue-panel';
import type { DepthUnit, PlanResultsProps } from './result-types';

/** The profile chart and the tissue pictures under it, sharing one pointer. */
function ProfileAndTissues({ result, input, depthUnit }: { result: DivePlanResult; input: DivePlanInput; depthUnit: DepthUnit }) {
  const [pointer, setPointer] = useState<PointerTime | null>(null);
  const onChartTime = useCallback((time: number | null) => setPointer(time === null ? null : { time, source: 'chart' }), []);
  const timeMax = useMemo(() => chartModel(result, input.tanks, depthUnit)?.timeMax ?? 0, [result, input.tanks, depthUnit]);
  return (
    <>
      <ProfileChart
        result={result}
        tanks={input.tanks}
        depthUnit={depthUnit}
        marker={pointer?.source === 'map' ? pointer.time : null}
        onPointerTime={onChartTime}
      />
      {timeMax > 0 && result.profilePoints.length > 0 && (
        <TissuePanel result={result} input={input} depthUnit={depthUnit} timeMax={timeMax} pointer={pointer} onPointer={setPointer} />
      )}
    </>
  );
}

/** The result area of the planner: messages, summary, chart, table, gas and emergency panels. */
export const PlanResults = memo(function PlanResults({
  result,
  input,
  bailoutResult,
  measurementSystem,
  depthUnit,
  onStressFactorChange,
  contingencies,
  contingencyAmounts,
  onContingencyAmountsChange,
}: PlanResultsProps) {
  const { t } = useTranslation();
  const shownDepthUnit = depthUnit ?? depthUnitFor(measurementSystem);
  const units: Units = useMemo(() => ({ system: measurementSystem, depthUnit: shownDepthUnit }), [measurementSystem, shownDepthUnit]);
  if (!result) return null;
  const closed = result.circuitType === 'closed';
  const bailout = closed ? (bailoutResult ?? result.bailoutResult ?? null) : null;
  const emergency = !closed && result.emergencyAnalysis?.isEnabled ? result.emergencyAnalysis : null;
  // A plan that fails only on its gas still has its whole schedule: the diver
  // sees it under the errors, marked as not diveable, to see what is missing
  // and where. A plan the engine could not schedule at all has no segments.
  const scheduled = result.isValid || result.segments.length > 0;
  return (
    <section aria-label={t('divePlanner.results')} className="space-y-5">
      <MessageBoxes errors={result.errors} warnings={result.warnings} units={units} />
      {scheduled && (
        <>
          <SummaryPanel result={result} profile={input.diverProfile} units={units} />
          <ProfileAndTissues result={result} input={input} depthUnit={units.depthUnit} />
          <RuntimeTable result={result} units={units} />
          {contingencies && contingencyAmounts && onContingencyAmountsChange && (
            <ContingencyPanel
              contingencies={contingencies}
              amounts={contingencyAmounts}
              onAmountsChange={onContingencyAmountsChange}
              multiLevel={(input.levels?.length ?? 0) > 1}
              closed={closed}
              units={units}
            />
          )}
          {closed && result.ccrMetrics ? (
            <RebreatherGasPanel result={result} input={input} units={units} />
          ) : (
            <OpenCircuitGasPanel result={result} units={units} />
          )}
          {emergency && (
            <EmergencyPanel
              analysis={emergency}
              tanks={input.tanks}
              stressFactor={input.diverProfile.emergencyStressFactor ?? emergency.stressFactor}
              onStressFactorChange={onStressFactorChange}
              units={units}
            />
          )}
          {bailout && (
            <BailoutPanel
              bailout={bailout}
              failureDepth={result.maxDepth}
              bailoutTanks={input.bailoutConfig?.bailoutTanks ?? []}
              units={units}
            />
          )}
        </>
      )}
    </section>
  );
});
