import { useId, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router';
import { Activity, CheckCircle2, Clock, Plus, Settings2, Trash2, XCircle } from 'lucide-react';
import type { DiveSuggestion, SuccessiveDive } from '../../engine';
import { CalcField } from '../../components/calc-field';
import { EnvironmentSettings } from '../../components/environment-settings';
import { ToolCard } from '../../components/tool-card';
import { gasName } from '../../i18n/gas-name';
import { formatNumber } from '../../lib/numbers';
import { analysisLine, formatHoursMinutes, formatMinutes, formatMinutesWithUnit, MODE_LABEL } from './format';
import { useSuccessiveDives, type DiveDraft, type IntervalDraft, type SettleNote } from './use-successive-dives';

type Calc = ReturnType<typeof useSuccessiveDives>;

/** What leaving a field changed, in the diver's words. */
function useSettleText() {
  const { t, i18n } = useTranslation();
  return (note: SettleNote | undefined, unit?: string) => {
    if (!note) return undefined;
    const value = `${formatNumber(note.value, i18n.language)}${unit ? ` ${unit}` : ''}`;
    if (note.to === 'rounded') return t('fields.roundedTo', { value });
    return note.to === 'max' ? t('fields.setToMax', { value }) : t('fields.setToMin', { value });
  };
}

/** The range a required field names while it is empty. */
function useRequiredText() {
  const { t, i18n } = useTranslation();
  return (range: { min: number; max: number; unit?: string }) => {
    const named = (v: number) => `${formatNumber(v, i18n.language)}${range.unit ? ` ${range.unit}` : ''}`;
    return t('fields.range', { min: named(range.min), max: named(range.max) });
  };
}

export default function SuccessiveDivesView() {
  const { t, i18n } = useTranslation();
  const calc = useSuccessiveDives();
  const { result, profile } = calc;
  const suggestion = (type: DiveSuggestion['type'], index: number) =>
    result?.suggestions?.find((s) => s.type === type && s.index === index);

  return (
    <div className="space-y-5">
      <ToolCard title={t('successiveDives.diverSettings')} icon={Settings2} accent="slate">
        <dl className="grid grid-cols-2 gap-3 sm:grid-cols-4">
          {([
            ['successiveDives.gfLow', `${profile.gfLow}%`],
            ['successiveDives.gfHigh', `${profile.gfHigh}%`],
            ['successiveDives.activePpo2', `${formatNumber(profile.activePpo2, i18n.language)} bar`],
            ['successiveDives.decoPpo2', `${formatNumber(profile.decoPpo2, i18n.language)} bar`],
          ] as const).map(([label, value]) => (
            <div key={label} className="rounded-xl bg-slate-100 px-3 py-2 dark:bg-slate-800/60">
              <dt className="text-xs text-slate-600 dark:text-slate-400">{t(label)}</dt>
              <dd className="font-semibold text-slate-900 tabular-nums dark:text-white">{value}</dd>
            </div>
          ))}
        </dl>
        <Link to="/diver-profile" className="text-sm font-medium text-cyan-700 hover:underline dark:text-cyan-300">
          {t('successiveDives.editInProfile')}
        </Link>
      </ToolCard>

      <ToolCard title={t('successiveDives.diveParameters')} icon={Activity} accent="slate">
        <EnvironmentSettings environment={calc.environment} onChange={calc.setEnvironment} />
      </ToolCard>

      <div className="space-y-3">
        {calc.dives.map((dive, index) => (
          <div key={dive.id} className="space-y-3">
            {index > 0 && (
              <IntervalCard
                calc={calc}
                interval={calc.intervals[index - 1]}
                diveNumber={index + 1}
                suggestion={suggestion('interval', index - 1)}
              />
            )}
            <DiveCard
              calc={calc}
              dive={dive}
              index={index}
              analysed={result?.dives[index]}
              depthSuggestion={suggestion('depth', index)}
              timeSuggestion={suggestion('time', index)}
            />
          </div>
        ))}
        <button
          type="button"
          onClick={calc.addDive}
          className="flex w-full items-center justify-center gap-2 rounded-2xl border-2 border-dashed border-cyan-400/60 py-3 font-semibold text-cyan-700 transition hover:bg-cyan-500/10 dark:text-cyan-300"
        >
          <Plus className="size-5" aria-hidden />
          {t('successiveDives.addDive')}
        </button>
      </div>

      {result ? (
        <ResultSummary calc={calc} />
      ) : (
        <p className="card p-6 text-center text-slate-500 dark:text-slate-400">{t('successiveDives.enterDataToCalculate')}</p>
      )}
    </div>
  );
}

function DiveCard({
  calc,
  dive,
  index,
  analysed,
  depthSuggestion,
  timeSuggestion,
}: {
  calc: Calc;
  dive: DiveDraft;
  index: number;
  analysed?: SuccessiveDive;
  depthSuggestion?: DiveSuggestion;
  timeSuggestion?: DiveSuggestion;
}) {
  const { t, i18n } = useTranslation();
  const settleText = useSettleText();
  const requiredText = useRequiredText();
  const { ranges } = calc;
  const number = index + 1;
  const depthUnit = calc.depthUnit === 'feet' ? 'ft' : 'm';
  const optional = index > 0 ? t('successiveDives.optional') : undefined;
  const depthText = (metres: number) => `${formatNumber(calc.showDepth(metres), i18n.language)} ${depthUnit}`;
  const minutesText = (minutes: number) => formatMinutesWithUnit(minutes, t('sac.minutes'));
  return (
    <ToolCard title={`${t('successiveDives.dive')} ${number}`} icon={Activity} accent="cyan" className="relative">
      {calc.canRemove && (
        <button
          type="button"
          onClick={() => calc.removeDive(index)}
          aria-label={t('successiveDives.removeDive', { number })}
          title={t('successiveDives.removeDive', { number })}
          className="absolute top-4 right-4 rounded-lg p-2 text-slate-400 transition hover:bg-red-500/10 hover:text-red-600"
        >
          <Trash2 className="size-4" aria-hidden />
        </button>
      )}
      <div className="grid gap-4 sm:grid-cols-3">
        <div className="space-y-1">
          <CalcField
            label={t('successiveDives.depth')}
            value={dive.depth}
            onChange={(depth) => calc.updateDive(dive.id, { depth })}
            placeholder={depthSuggestion ? String(calc.showDepth(depthSuggestion.suggestedValue)) : optional}
            step={calc.depthUnit === 'feet' ? 1 : 0.1}
            suffix={depthUnit}
            range={ranges.depth}
            warning={index === 0 && calc.firstNeeds(dive.depth) ? requiredText(ranges.depth) : undefined}
          />
          {depthSuggestion && <SuggestionNote suggestion={depthSuggestion} show={depthText} />}
        </div>
        <div className="space-y-1">
          <CalcField
            label={t('successiveDives.time')}
            value={dive.duration}
            onChange={(duration) => calc.updateDive(dive.id, { duration })}
            placeholder={timeSuggestion ? formatMinutes(timeSuggestion.suggestedValue) : optional}
            step={1}
            suffix={t('sac.minutes')}
            range={ranges.duration}
            warning={index === 0 && calc.firstNeeds(dive.duration) ? requiredText(ranges.duration) : undefined}
          />
          {timeSuggestion && <SuggestionNote suggestion={timeSuggestion} show={minutesText} />}
        </div>
        <div className="space-y-1" onBlur={() => calc.settleDiveO2(dive.id)}>
          <CalcField
            label={t('successiveDives.o2')}
            value={dive.o2}
            onChange={(o2) => calc.updateDive(dive.id, { o2 })}
            step={1}
            suffix="%"
            range={ranges.o2}
            status={settleText(calc.notes[`${dive.id}:o2`], '%')}
          />
          <p className="text-xs text-slate-500 dark:text-slate-400">{gasName(dive.gas.name, t)}</p>
        </div>
      </div>
      {analysed && !calc.stale && <DiveOutcome dive={analysed} />}
    </ToolCard>
  );
}

function SuggestionNote({ suggestion, show }: { suggestion: DiveSuggestion; show: (value: number) => string }) {
  const { t } = useTranslation();
  return (
    <div className="rounded-lg bg-emerald-50 px-2 py-1 text-xs text-emerald-800 dark:bg-emerald-500/10 dark:text-emerald-200">
      <p>
        {t('successiveDives.recommendedMax')}: <strong>{show(suggestion.suggestedValue)}</strong>
      </p>
      <p>
        {t('successiveDives.theoreticalMax')}: {show(suggestion.rawValue)} ({t('successiveDives.safetyMarginApplied')})
      </p>
    </div>
  );
}

function DiveOutcome({ dive }: { dive: SuccessiveDive }) {
  const { t } = useTranslation();
  const covers = dive.isNoDeco;
  const share =
    dive.ndlUsedPercent !== null ? `${dive.ndlUsedPercent}%` : dive.isNoDeco ? '—' : t('successiveDives.ndlExceeded');
  return (
    <div className="flex flex-wrap items-center gap-x-6 gap-y-2 border-t border-slate-200 pt-3 text-sm dark:border-slate-700/70">
      <p>
        <span className="text-slate-500 dark:text-slate-400">{t('successiveDives.ndlAvailable')}: </span>
        <strong className={covers ? 'text-emerald-700 dark:text-emerald-400' : 'text-red-600 dark:text-red-400'}>
          {formatMinutesWithUnit(dive.ndlAvailable, t('sac.minutes'))}
        </strong>
      </p>
      <p>
        <span className="text-slate-500 dark:text-slate-400">{t('successiveDives.ndlUsed')}: </span>
        <strong className="tabular-nums">
          {formatMinutesWithUnit(dive.ndlUsed, t('sac.minutes'))} ({share})
        </strong>
      </p>
      <span
        className={`ml-auto inline-flex items-center gap-1 rounded-full px-2.5 py-0.5 text-xs font-semibold ${
          covers
            ? 'bg-emerald-100 text-emerald-800 dark:bg-emerald-500/15 dark:text-emerald-300'
            : 'bg-red-100 text-red-800 dark:bg-red-500/15 dark:text-red-300'
        }`}
      >
        {covers ? <CheckCircle2 className="size-3.5" aria-hidden /> : <XCircle className="size-3.5" aria-hidden />}
        {covers ? t('successiveDives.noDeco') : t('successiveDives.requiresDeco')}
      </span>
    </div>
  );
}

function IntervalCard({
  calc,
  interval,
  diveNumber,
  suggestion,
}: {
  calc: Calc;
  interval: IntervalDraft;
  diveNumber: number;
  suggestion?: DiveSuggestion;
}) {
  const { t } = useTranslation();
  const settleText = useSettleText();
  const titleId = useId();
  const routeId = useId();
  const field = (name: 'hours' | 'minutes', label: string, max: number, placeholder?: string) => (
    <div onBlur={() => calc.settleInterval(interval.id, name)}>
      <CalcField
        label={label}
        value={interval[name]}
        onChange={(text) => calc.updateInterval(interval.id, { [name]: text })}
        placeholder={placeholder ?? '0'}
        step={1}
        range={{ min: 0, max }}
        status={settleText(calc.notes[`${interval.id}:${name}`])}
      />
    </div>
  );
  const suggested = suggestion ? Math.round(suggestion.suggestedValue) : null;
  return (
    <section
      aria-labelledby={`${titleId} ${routeId}`}
      className="mx-4 rounded-2xl border border-slate-200 bg-slate-50 p-4 dark:border-slate-700/70 dark:bg-slate-800/40"
    >
      <div className="mb-3 flex items-center gap-2">
        <Clock className="size-4 text-slate-500" aria-hidden />
        <h3 id={titleId} className="font-semibold text-slate-800 dark:text-slate-100">
          {t('successiveDives.surfaceInterval')}
        </h3>
        <span id={routeId} className="text-xs text-slate-500 dark:text-slate-400">
          {`${t('successiveDives.dive')} ${diveNumber - 1} → ${t('successiveDives.dive')} ${diveNumber}`}
        </span>
      </div>
      <div className="grid grid-cols-2 gap-4">
        {field('hours', t('successiveDives.hours'), 24, suggested !== null ? String(Math.floor(suggested / 60)) : undefined)}
        {field('minutes', t('successiveDives.minutes'), 59, suggested !== null ? String(suggested % 60) : undefined)}
      </div>
      {suggestion && (
        <div className="mt-2 rounded-lg bg-emerald-50 px-2 py-1 text-xs text-emerald-800 dark:bg-emerald-500/10 dark:text-emerald-200">
          <p>
            {t('successiveDives.recommendedInterval')}: <strong>{formatHoursMinutes(suggestion.suggestedValue)}</strong>
          </p>
          <p>
            {t('successiveDives.theoreticalMin')}: {formatHoursMinutes(suggestion.rawValue)} (
            {t('successiveDives.safetyMarginApplied')})
          </p>
        </div>
      )}
    </section>
  );
}

function ResultSummary({ calc }: { calc: Calc }) {
  const { t, i18n } = useTranslation();
  const result = calc.result!;
  const depthUnit = calc.depthUnit === 'feet' ? 'ft' : 'm';
  const min = t('sac.minutes');
  const suggestionLine = (s: DiveSuggestion) => {
    if (s.type === 'interval') {
      return `${t('successiveDives.result.minimumInterval')} ${s.index + 2}: ${formatHoursMinutes(s.suggestedValue)} (${t(
        'successiveDives.result.theoreticalValue',
      )}: ${formatHoursMinutes(s.rawValue)}, ${t('successiveDives.result.safetyMarginApplied')})`;
    }
    const show = (v: number) =>
      s.type === 'depth' ? `${formatNumber(calc.showDepth(v), i18n.language)} ${depthUnit}` : formatMinutesWithUnit(v, min);
    const label = s.type === 'depth' ? 'successiveDives.result.maxDepth' : 'successiveDives.result.maxTime';
    return `${t(label)} ${s.index + 1}: ${show(s.suggestedValue)} (${t('successiveDives.result.theoreticalValue')}: ${show(
      s.rawValue,
    )}, ${t('successiveDives.result.safetyMarginApplied')})`;
  };
  return (
    <ToolCard
      stale={calc.stale}
      title={t('successiveDives.result.title')}
      icon={result.isFeasible ? CheckCircle2 : XCircle}
      accent={result.isFeasible ? 'emerald' : 'rose'}
    >
      <p
        className={`text-xl font-bold ${result.isFeasible ? 'text-emerald-700 dark:text-emerald-400' : 'text-red-600 dark:text-red-400'}`}
      >
        {t(result.isFeasible ? 'successiveDives.result.sequenceFeasible' : 'successiveDives.result.sequenceNotFeasible')}
      </p>
      <p className="text-sm text-slate-600 dark:text-slate-300">
        {t('successiveDives.modeLabel')}: <strong>{t(MODE_LABEL[result.mode])}</strong> ({t('successiveDives.gfHighUsed', { value: result.gfHighUsed })})
      </p>
      <SummaryList>
        {result.dives.map((dive, i) => (
          <li key={dive.diveNumber}>
            {`${t('successiveDives.dive')} ${dive.diveNumber}: ${formatNumber(calc.showDepth(dive.depth), i18n.language)} ${depthUnit}, ${formatMinutesWithUnit(
              dive.duration,
              min,
            )}, ${gasName(dive.gasName, t)} — ${t('successiveDives.result.ndl')} ${formatMinutesWithUnit(dive.ndlAvailable, min)}`}
            {!dive.isNoDeco && Number.isFinite(dive.ndlAvailable) && (
              <span className="text-red-600 dark:text-red-400">{` — ${t('successiveDives.result.exceedsNdl')} ${formatMinutes(
                dive.duration - dive.ndlAvailable,
              )} ${min}`}</span>
            )}
            {i < result.intervals.length && (
              <span className="block text-slate-500 dark:text-slate-400">
                {`${t('successiveDives.surfaceInterval')} ${formatHoursMinutes(result.intervals[i])}`}
              </span>
            )}
          </li>
        ))}
      </SummaryList>
      {result.suggestions && result.suggestions.length > 0 && (
        <SummaryList>
          {result.suggestions.map((s) => (
            <li key={`${s.type}-${s.index}`} className="text-emerald-700 dark:text-emerald-300">
              {suggestionLine(s)}
            </li>
          ))}
        </SummaryList>
      )}
      <MessageList
        title={t('successiveDives.errors')}
        items={result.errors.map((english, i) => analysisLine(result.errorFills[i], english, t, i18n.language, calc.depthUnit))}
        tone="text-red-700 dark:text-red-300"
      />
      <MessageList
        title={t('successiveDives.warnings')}
        items={result.warnings.map((english, i) => analysisLine(result.warningFills[i], english, t, i18n.language, calc.depthUnit))}
        tone="text-amber-700 dark:text-amber-300"
      />
    </ToolCard>
  );
}

function SummaryList({ children }: { children: ReactNode }) {
  return <ul className="space-y-1.5 text-sm text-slate-700 tabular-nums dark:text-slate-200">{children}</ul>;
}

function MessageList({ title, items, tone }: { title: string; items: string[]; tone: string }) {
  const titleId = useId();
  if (items.length === 0) return null;
  return (
    <div>
      <h3 id={titleId} className={`text-sm font-semibold ${tone}`}>
        {title}
      </h3>
      <ul aria-labelledby={titleId} className={`list-disc space-y-1 pl-5 text-sm ${tone}`}>
        {items.map((item) => (
          <li key={item}>{item}</li>
        ))}
      </ul>
    </div>
  );
}
