// The dive-profile chart (recharts: SVG, so its axes and labels are real text,
// with a keyboard-reachable pop-up; every layer it needs is built in).
import { memo, useId, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import {
  Area,
  CartesianGrid,
  ComposedChart,
  ReferenceLine,
  Tooltip,
  XAxis,
  YAxis,
} from 'recharts';
import type { DivePlanResult, Tank } from '../../engine';
import { chartModel, OTHER_PHASE, PHASE_KEYS, PHASE_STYLE, type ChartSample } from './chart-samples';
import { PhaseBands, SwitchMarks } from './chart-layers';
import { depthSuffix, fixed, tablePpo2Band } from './result-format';
import { BAND_TEXT, Panel } from './parts';
import type { DepthUnit } from './result-types';
import { gasName as gasLabel } from '../../i18n/gas-name';

const AXIS_TICK = { fontSize: 11, fill: '#64748b' };
/** Pixels left of time 0 (the depth axis) and right of the last minute: pictures below share the time axis. */
export const PLOT_LEFT = 50;
export const PLOT_RIGHT = 5;
const MARKER = '#0f172a';
const PROFILE = '#3b82f6';
const SWITCH = '#22c55e';
const CEILING = '#ef4444';

function PopUp({ active, payload, unit }: { active?: boolean; payload?: ReadonlyArray<{ payload?: unknown }>; unit: DepthUnit }) {
  const { t } = useTranslation();
  const sample = active && payload?.[0] ? (payload[0].payload as ChartSample) : null;
  if (!sample) return null;
  const suffix = depthSuffix(unit);
  const phaseColor = PHASE_STYLE[sample.phase]?.color ?? OTHER_PHASE.popup;
  const phaseKey = PHASE_KEYS[sample.phase];
  const rebreather = sample.setpoint !== undefined;
  return (
    <div className="rounded-lg border border-slate-200 bg-white p-3 text-xs shadow-lg dark:border-slate-700 dark:bg-slate-900">
      <div className="font-semibold">{sample.time} min</div>
      <div className="mt-1 flex items-center gap-1.5">
        <span aria-hidden className="size-2.5 rounded-sm" style={{ backgroundColor: phaseColor }} />
        {phaseKey ? t(phaseKey as never) : sample.phase}
      </div>
      <dl className="mt-1 grid grid-cols-[auto_auto] gap-x-3">
        <dt>{t('divePlanner.depth')}</dt>
        <dd>
          {sample.depth} {suffix}
        </dd>
        <dt>{t('divePlanner.ppo2Label')}</dt>
        <dd className={BAND_TEXT[tablePpo2Band(sample.ppo2)]}>{fixed(sample.ppo2, 2)} bar</dd>
        <dt>{t('divePlanner.ceiling')}</dt>
        <dd>{sample.ceiling > 0 ? `${sample.ceiling} ${suffix}` : '-'}</dd>
      </dl>
      <hr className="my-1.5 border-slate-200 dark:border-slate-700" />
      <div className="flex items-center gap-1.5">
        <span>{rebreather ? t('divePlanner.ccr.setpoint') : t('divePlanner.gas')}:</span>
        <span aria-hidden className="size-2 rounded-full" style={{ backgroundColor: sample.gasColor }} />
        <span>{gasLabel(sample.gasName, t)}</span>
      </div>
      {rebreather && sample.equivalentO2 !== undefined && (
        <div>
          {t('divePlanner.ccr.eqO2Label')}: {Math.round(sample.equivalentO2)}%
        </div>
      )}
    </div>
  );
}

export interface ProfileChartProps {
  result: DivePlanResult;
  tanks: readonly Tank[];
  depthUnit: DepthUnit;
  /** A run time to mark (the pointer over a picture below), minutes. */
  marker?: number | null;
  /** The run time under the pointer, null when it leaves the chart. */
  onPointerTime?: (time: number | null) => void;
}

/** The chart with its legend; nothing when the result has no profile to draw. */
export const ProfileChart = memo(function ProfileChart({ result, tanks, depthUnit, marker = null, onPointerTime }: ProfileChartProps) {
  const { t } = useTranslation();
  const gradient = useId().replace(/:/g, '');
  const model = useMemo(() => chartModel(result, tanks, depthUnit), [result, tanks, depthUnit]);
  if (!model || model.samples.length === 0) return null;
  const suffix = depthSuffix(depthUnit);
  return (
    <Panel title={t('divePlanner.diveProfile')} subtitle={t('divePlanner.depthVsTime')}>
      <figure aria-label={t('divePlanner.profileChart')} className="h-80 w-full">
        <ComposedChart
          responsive
          style={{ width: '100%', height: 320 }}
          data={model.samples}
          margin={{ top: 5, right: PLOT_RIGHT, bottom: 5, left: 0 }}
          accessibilityLayer
          onMouseMove={(state) => {
            const time = Number(state?.activeLabel);
            if (onPointerTime && Number.isFinite(time)) onPointerTime(time);
          }}
          onMouseLeave={() => onPointerTime?.(null)}
        >
          <defs>
            <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
              <stop offset="0%" stopColor={PROFILE} stopOpacity={0.8} />
              <stop offset="100%" stopColor={PROFILE} stopOpacity={0.2} />
            </linearGradient>
          </defs>
          <CartesianGrid strokeDasharray="3 3" stroke="#e2e8f0" />
          <XAxis
            dataKey="time"
            type="number"
            domain={[0, model.timeMax]}
            tick={AXIS_TICK}
            tickFormatter={(v: number) => `${v} min`}
          />
          <YAxis
            type="number"
            reversed
            domain={[0, model.depthMax]}
            width={PLOT_LEFT}
            tick={AXIS_TICK}
            tickFormatter={(v: number) => `${v} ${suffix}`}
          />
          <PhaseBands bands={model.bands} zIndex={50} />
          <Area
            type="linear"
            dataKey="depth"
            baseValue={0}
            stroke={PROFILE}
            strokeWidth={2}
            fill={`url(#${gradient})`}
            fillOpacity={0.6}
            isAnimationActive={false}
            dot={false}
            activeDot={{ r: 3 }}
          />
          <SwitchMarks switches={model.switches} color={SWITCH} width={2} mark="⟳" />
          <Area
            type="monotone"
            dataKey="ceiling"
            baseValue={0}
            stroke="none"
            fill={CEILING}
            fillOpacity={1}
            zIndex={450}
            isAnimationActive={false}
            dot={false}
            activeDot={false}
          />
          {marker !== null && <ReferenceLine x={marker} stroke={MARKER} strokeWidth={2} ifOverflow="hidden" className="profile-marker" />}
          <Tooltip content={(props) => <PopUp active={props.active} payload={props.payload} unit={depthUnit} />} />
        </ComposedChart>
      </figure>
      <div className="mt-3 flex flex-wrap items-center gap-x-4 gap-y-2 text-xs text-slate-600 dark:text-slate-300">
        <span className="flex items-center gap-1.5">
          <span aria-hidden className="h-0.5 w-5" style={{ backgroundColor: PROFILE }} />
          {t('divePlanner.diveProfile')}
        </span>
        <span className="flex items-center gap-1.5">
          <span aria-hidden className="size-3 rounded-sm" style={{ backgroundColor: CEILING }} />
          {t('divePlanner.ceiling')}
        </span>
        {model.switches.length > 0 && (
          <span className="flex items-center gap-1.5">
            <span aria-hidden className="h-0.5 w-5" style={{ backgroundColor: SWITCH }} />
            {t('divePlanner.gasSwitch')}
          </span>
        )}
        <span className="font-medium">{t('divePlanner.phases')}:</span>
        {Object.entries(PHASE_STYLE).map(([phase, style]) => (
          <span key={phase} className="flex items-center gap-1.5">
            <span aria-hidden className="size-3 rounded-sm" style={{ backgroundColor: style.swatch }} />
            {t(PHASE_KEYS[phase] as never)}
          </span>
        ))}
      </div>
    </Panel>
  );
});
