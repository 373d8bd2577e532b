// Compare mode: plan A as it was kept, plan B as it is being edited. Both
// profiles on one chart (told apart by line style and the legend, not colour
// alone), both run-time tables, and the differences B − A.
import { memo, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { CartesianGrid, ComposedChart, Line, Tooltip, XAxis, YAxis } from 'recharts';
import { chartModel } from './chart-samples';
import { comparisonRows, modelText, pairModel, quantityText, rowLabel, type ComparedPlan, type ComparisonRow, type PairSample } from './compare';
import { depthSuffix } from './result-format';
import { languageOf, type Units } from './message-text';
import { Panel } from './parts';
import { RuntimeTable } from './runtime-table';
import type { DepthUnit } from './result-types';

const AXIS_TICK = { fontSize: 11, fill: '#64748b' };
/** Plan A: orange, dashed; plan B: blue, solid. */
export const LINE_A = { color: '#ea580c', dash: '8 5' };
export const LINE_B = { color: '#2563eb', dash: undefined };

/** A short piece of a line as the chart draws it, for the legend. */
function LineSwatch({ line }: { line: { color: string; dash?: string } }) {
  return (
    <svg aria-hidden width="28" height="8" className="shrink-0">
      <line x1="1" y1="4" x2="27" y2="4" stroke={line.color} strokeWidth="3" strokeDasharray={line.dash} />
    </svg>
  );
}

function PairPopUp({ active, payload, unit }: { active?: boolean; payload?: ReadonlyArray<{ payload?: unknown }>; unit: DepthUnit }) {
  const { t } = useTranslation();
  const sample = active && payload?.[0] ? (payload[0].payload as PairSample) : null;
  if (!sample) return null;
  const depth = (value: number | undefined) => (value === undefined ? '–' : `${value} ${depthSuffix(unit)}`);
  return (
    <div className="rounded-lg border border-slate-200 bg-white p-3 text-xs shadow-lg dark:border-slate-700 dark:bg-slate-900">
      <div className="font-semibold">{sample.time} min</div>
      <dl className="mt-1 grid grid-cols-[auto_auto_auto] items-center gap-x-2">
        <LineSwatch line={LINE_A} />
        <dt>{t('divePlanner.compare.planA')}</dt>
        <dd>{depth(sample.depthA)}</dd>
        <LineSwatch line={LINE_B} />
        <dt>{t('divePlanner.compare.planB')}</dt>
        <dd>{depth(sample.depthB)}</dd>
      </dl>
    </div>
  );
}

/** Both profiles on one time and depth axis. */
function BothProfiles({ a, b, depthUnit }: { a: ComparedPlan; b: ComparedPlan; depthUnit: DepthUnit }) {
  const { t } = useTranslation();
  // Plan A is sampled once; only plan B's samples follow the edits.
  const modelA = useMemo(() => chartModel(a.result, a.input.tanks, depthUnit), [a, depthUnit]);
  const modelB = useMemo(() => chartModel(b.result, b.input.tanks, depthUnit), [b, depthUnit]);
  const model = useMemo(() => (modelA && modelB ? pairModel(modelA, modelB) : null), [modelA, modelB]);
  if (!model) return null;
  const suffix = depthSuffix(depthUnit);
  return (
    <Panel title={t('divePlanner.compare.profiles')} subtitle={t('divePlanner.depthVsTime')}>
      <figure aria-label={t('divePlanner.compare.chart')} className="h-80 w-full">
        <ComposedChart
          responsive
          style={{ width: '100%', height: 320 }}
          data={model.samples}
          margin={{ top: 5, right: 5, bottom: 5, left: 0 }}
          accessibilityLayer
        >
          <CartesianGrid strokeDasharray="3 3" stroke="#e2e8f0" />
          <XAxis dataKey="time" type="number" domain={[0, model.timeMax]} tick={AXIS_TICK} tickFormatter={(v: number) => `${v} min`} />
          <YAxis type="number" reversed domain={[0, model.depthMax]} width={50} tick={AXIS_TICK} tickFormatter={(v: number) => `${v} ${suffix}`} />
          <Line
            type="linear"
            dataKey="depthA"
            name={t('divePlanner.compare.planA')}
            stroke={LINE_A.color}
            strokeWidth={2.5}
            strokeDasharray={LINE_A.dash}
            connectNulls
            dot={false}
            activeDot={{ r: 3 }}
            isAnimationActive={false}
          />
          <Line
            type="linear"
            dataKey="depthB"
            name={t('divePlanner.compare.planB')}
            stroke={LINE_B.color}
            strokeWidth={2.5}
            connectNulls
            dot={false}
            activeDot={{ r: 3 }}
            isAnimationActive={false}
          />
          <Tooltip content={(props) => <PairPopUp active={props.active} payload={props.payload} unit={depthUnit} />} />
        </ComposedChart>
      </figure>
      <ul className="mt-3 flex flex-wrap items-center gap-x-5 gap-y-2 text-xs text-slate-600 dark:text-slate-300">
        <li className="flex items-center gap-1.5">
          <LineSwatch line={LINE_A} />
          {t('divePlanner.compare.legendA')}
        </li>
        <li className="flex items-center gap-1.5">
          <LineSwatch line={LINE_B} />
          {t('divePlanner.compare.legendB')}
        </li>
      </ul>
    </Panel>
  );
}

/** The figures of both plans and B − A. */
export function Differences({ a, b, units }: { a: ComparedPlan; b: ComparedPlan; units: Units }) {
  const { t } = useTranslation();
  const language = languageOf(t);
  const rows = useMemo(() => comparisonRows(a.result, b.result, units.system, units.depthUnit), [a, b, units.system, units.depthUnit]);
  const figure = (value: number | null, row: ComparisonRow, signed = false) =>
    value === null ? '–' : quantityText(value, row.quantity, units, language, signed);
  return (
    <Panel title={t('divePlanner.compare.differences')} subtitle={t('divePlanner.compare.differencesSubtitle')}>
      <div className="relative overflow-x-auto">
        <table className="w-full text-left text-sm">
          <thead className="text-xs text-slate-600 dark:text-slate-400">
            <tr>
              <th scope="col" className="px-3 py-2 font-medium">
                {t('divePlanner.compare.figure')}
              </th>
              <th scope="col" className="px-3 py-2 text-right font-medium">
                {t('divePlanner.compare.planA')}
              </th>
              <th scope="col" className="px-3 py-2 text-right font-medium">
                {t('divePlanner.compare.planB')}
              </th>
              <th scope="col" className="px-3 py-2 text-right font-medium">
                {t('divePlanner.compare.difference')}
              </th>
            </tr>
          </thead>
          <tbody>
            <tr className="border-t border-slate-100 dark:border-slate-800">
              <th scope="row" className="px-3 py-2 font-normal">
                {t('divePlanner.decompressionModel')}
              </th>
              <td className="px-3 py-2 text-right">{modelText(a.input)}</td>
              <td className="px-3 py-2 text-right">{modelText(b.input)}</td>
              <td className="px-3 py-2" />
            </tr>
            {rows.map((row) => (
              <tr key={row.id} data-row={row.id} className="border-t border-slate-100 dark:border-slate-800">
                <th scope="row" className="px-3 py-2 font-normal">
                  {rowLabel(row, t)}
                </th>
                <td className="px-3 py-2 text-right whitespace-nowrap">{figure(row.a, row)}</td>
                <td className="px-3 py-2 text-right whitespace-nowrap">{figure(row.b, row)}</td>
                <td className="px-3 py-2 text-right font-semibold whitespace-nowrap">{figure(row.difference, row, true)}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </Panel>
  );
}

/** Plan A's table is drawn again only when its units or language change, never for an edit of plan B. */
const KeptTable = memo(
  RuntimeTable,
  (p, q) => p.result === q.result && p.title === q.title && p.units.system === q.units.system && p.units.depthUnit === q.units.depthUnit,
);

export interface ComparisonProps {
  /** The plan kept when compare began. */
  a: ComparedPlan;
  /** The plan being edited, as last computed. */
  b: ComparedPlan;
  units: Units;
}

/** The comparison above the result panels of plan B. */
export function Comparison({ a, b, units }: ComparisonProps) {
  const { t } = useTranslation();
  const scheduled = b.result.segments.length > 0;
  const planLine = (plan: ComparedPlan) => {
    const diveable = plan.result.isValid && plan.result.errors.length === 0;
    return diveable ? (
      modelText(plan.input)
    ) : (
      <>
        {modelText(plan.input)} · <strong className="text-red-700 dark:text-red-400">{t('divePlanner.notDiveable')}</strong>
      </>
    );
  };
  return (
    <section aria-labelledby="plan-comparison" className="@container space-y-5 rounded-2xl border-2 border-dashed border-blue-300 p-3 sm:p-4 dark:border-blue-800">
      <div>
        <h2 id="plan-comparison" className="text-xl font-semibold tracking-tight">
          {t('divePlanner.compare.title')}
        </h2>
        <p className="text-sm text-slate-600 dark:text-slate-400">{t('divePlanner.compare.subtitle')}</p>
        <dl className="mt-2 grid gap-x-4 gap-y-1 text-sm sm:grid-cols-[auto_1fr]">
          <dt className="flex items-center gap-2 font-medium">
            <LineSwatch line={LINE_A} />
            {t('divePlanner.compare.planA')}
          </dt>
          <dd>{planLine(a)}</dd>
          <dt className="flex items-center gap-2 font-medium">
            <LineSwatch line={LINE_B} />
            {t('divePlanner.compare.planB')}
          </dt>
          <dd>{planLine(b)}</dd>
        </dl>
      </div>
      {scheduled ? (
        <>
          <BothProfiles a={a} b={b} depthUnit={units.depthUnit} />
          <div className="grid grid-cols-1 gap-5 @3xl:grid-cols-2">
            <KeptTable result={a.result} units={units} title={t('divePlanner.compare.planA')} compact />
            <RuntimeTable result={b.result} units={units} title={t('divePlanner.compare.planB')} compact />
          </div>
          <Differences a={a} b={b} units={units} />
        </>
      ) : (
        <p role="status" className="text-sm text-amber-800 dark:text-amber-200">
          {t('divePlanner.compare.noScheduleB')}
        </p>
      )}
    </section>
  );
}
