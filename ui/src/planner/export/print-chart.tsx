// The profile chart of the print view: a fixed 720 × 220 px drawing of depth,
// ceiling, phase bands and gas switches, stretched to the page when printed.
import { useId, useMemo } from 'react';
import { Area, CartesianGrid, ComposedChart, XAxis, YAxis } from 'recharts';
import type { DivePlanResult, Tank } from '../../engine';
import { chartModel } from '../results/chart-samples';
import { PhaseBands, SwitchMarks } from '../results/chart-layers';
import { depthSuffix } from '../results/result-format';
import type { DepthUnit } from '../results/result-types';

export const PRINT_CHART = { width: 720, height: 220 } as const;

/** Band opacities on paper: lighter than on screen so the profile stays readable. */
const PRINT_OPACITY: Record<string, number> = {
  descent: 0.15,
  bottom: 0.2,
  ascent: 0.1,
  deco_stop: 0.25,
  safety_stop: 0.3,
  gas_switch: 0.25,
};
const TICK = { fontSize: 9, fill: '#4b5563' };

export function PrintChart({ result, tanks, depthUnit }: { result: DivePlanResult; tanks: readonly Tank[]; depthUnit: DepthUnit }) {
  const gradient = `print-depth-${useId().replace(/:/g, '')}`;
  const model = useMemo(() => chartModel(result, tanks, depthUnit), [result, tanks, depthUnit]);
  if (!model) return null;
  const samples = model.samples.map((s) => ({ time: s.time, depth: s.depth, ceiling: s.ceiling }));
  return (
    <ComposedChart
      className="print-chart"
      width={PRINT_CHART.width}
      height={PRINT_CHART.height}
      data={samples}
      margin={{ top: 5, right: 10, bottom: 5, left: 0 }}
    >
      <defs>
        <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0%" stopColor="#3b82f6" stopOpacity={0.6} />
          <stop offset="100%" stopColor="#3b82f6" stopOpacity={0.15} />
        </linearGradient>
      </defs>
      <CartesianGrid strokeDasharray="3 3" stroke="#d1d5db" />
      <XAxis
        dataKey="time"
        type="number"
        domain={[0, model.timeMax]}
        tick={TICK}
        label={{ value: 'min', position: 'insideBottomRight', offset: 2, fontSize: 9, fill: '#4b5563' }}
      />
      <YAxis
        type="number"
        reversed
        domain={[0, model.depthMax]}
        width={35}
        tick={TICK}
        label={{ value: depthSuffix(depthUnit), position: 'insideTopLeft', offset: 2, fontSize: 9, fill: '#4b5563' }}
      />
      <PhaseBands bands={model.bands} zIndex={50} opacity={PRINT_OPACITY} />
      <Area
        type="linear"
        dataKey="depth"
        baseValue={0}
        stroke="#3b82f6"
        strokeWidth={1.5}
        fill={`url(#${gradient})`}
        fillOpacity={0.6}
        isAnimationActive={false}
        dot={false}
        activeDot={false}
      />
      <SwitchMarks switches={model.switches} color="#22c55e" width={1.5} />
      <Area
        type="monotone"
        dataKey="ceiling"
        baseValue={0}
        stroke="none"
        fill="#ef4444"
        fillOpacity={0.8}
        isAnimationActive={false}
        dot={false}
        activeDot={false}
      />
    </ComposedChart>
  );
}
