import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { ChevronDown, SlidersHorizontal } from 'lucide-react';
import type { DiverProfile } from '../../engine';
import { changeSetting, gfOrderWarning, type PlanDocument, type Edit } from '../plan-document';
import { fieldClass, Label, NumberField } from '../../components/form-fields';
import { Switch } from '../../components/switch';
import { DECOMPRESSION_MODELS, type DecompressionModel } from '../../lib/facts';
import { conservatismOf, FEET_PER_METRE, modelOf, SETTING_RANGES, type FlagSettingKey, type NumberSettingKey } from '../plan-settings';

type Row =
  | { kind: 'number'; key: NumberSettingKey; label: string; tip: string; hint?: string; unit: string; feetUnit?: string }
  | { kind: 'flag'; key: FlagSettingKey; label: string; tip: string; hint: string | ((on: boolean) => string) }
  | { kind: 'model'; key: 'decompressionModel' }
  | { kind: 'conservatism'; key: 'conservatism' };

interface Section {
  title: string;
  openOnly?: boolean;
  /** Shown only for this decompression model. */
  model?: DecompressionModel;
  rows: Row[];
}

/** The label of each decompression model as the choice offers it. */
export const MODEL_LABELS: Record<DecompressionModel, string> = {
  buhlmann: 'divePlanner.modelBuhlmann',
  vpmb: 'divePlanner.modelVpmb',
};

const SECTIONS: Section[] = [
  {
    title: 'divePlanner.units',
    rows: [
      {
        kind: 'flag',
        key: 'useImperial',
        label: 'divePlanner.useImperial',
        tip: 'useImperial',
        hint: (on) => (on ? 'divePlanner.useImperialHintOn' : 'divePlanner.useImperialHintOff'),
      },
    ],
  },
  {
    title: 'divePlanner.decompressionModel',
    rows: [
      { kind: 'model', key: 'decompressionModel' },
      { kind: 'conservatism', key: 'conservatism' },
    ],
  },
  {
    title: 'divePlanner.gradientFactors',
    model: 'buhlmann',
    rows: [
      { kind: 'number', key: 'gfLow', label: 'divePlanner.gfLow', tip: 'gfLow', hint: 'divePlanner.gfLowHint', unit: '%' },
      { kind: 'number', key: 'gfHigh', label: 'divePlanner.gfHigh', tip: 'gfHigh', hint: 'divePlanner.gfHighHint', unit: '%' },
    ],
  },
  {
    title: 'divePlanner.descentSettings',
    rows: [
      { kind: 'number', key: 'descentSpeed', label: 'divePlanner.descentSpeed', tip: 'descentSpeed', unit: 'm/min', feetUnit: 'ft/min' },
      { kind: 'flag', key: 'descentIncludedInBottomTime', label: 'divePlanner.descentInBottomTime', tip: 'descentInBottomTime', hint: 'divePlanner.descentInBottomTimeHint' },
    ],
  },
  {
    title: 'divePlanner.ascentSettings',
    rows: [
      { kind: 'number', key: 'ascentSpeed', label: 'divePlanner.ascentSpeed', tip: 'ascentSpeed', hint: 'divePlanner.ascentSpeedHint', unit: 'm/min', feetUnit: 'ft/min' },
      { kind: 'number', key: 'ascentSpeedBetweenDecoStops', label: 'divePlanner.ascentSpeedDeco', tip: 'ascentSpeedBetweenStops', unit: 'm/min', feetUnit: 'ft/min' },
      { kind: 'number', key: 'lastStopDepth', label: 'divePlanner.lastStopDepth', tip: 'lastStopDepth', unit: 'm', feetUnit: 'ft' },
      { kind: 'number', key: 'decoStopsDistance', label: 'divePlanner.decoStopsDistance', tip: 'stopInterval', unit: 'm', feetUnit: 'ft' },
      { kind: 'flag', key: 'roundStopsToMinutes', label: 'divePlanner.roundStops', tip: 'roundStops', hint: 'divePlanner.roundStopsHint' },
    ],
  },
  {
    title: 'divePlanner.gasSwitchSettings',
    openOnly: true,
    rows: [
      { kind: 'number', key: 'gasSwitchDuration', label: 'divePlanner.gasSwitchDuration', tip: 'switchDuration', unit: 'min' },
      { kind: 'flag', key: 'switchDecoGasOnMod', label: 'divePlanner.switchOnMod', tip: 'switchOnMod', hint: 'divePlanner.switchOnModHint' },
      { kind: 'flag', key: 'switchDecoGasAtFirstStop', label: 'divePlanner.switchAtFirstStop', tip: 'switchAtFirstStop', hint: 'divePlanner.switchAtFirstStopHint' },
    ],
  },
  {
    title: 'divePlanner.gasConsumption',
    openOnly: true,
    rows: [
      { kind: 'number', key: 'sacRate', label: 'divePlanner.sacRate', tip: 'sacRate', hint: 'divePlanner.sacRateHint', unit: 'L/min' },
      { kind: 'number', key: 'decoSacRate', label: 'divePlanner.decoSacRate', tip: 'decoSacRate', hint: 'divePlanner.decoSacRateHint', unit: 'L/min' },
    ],
  },
  {
    title: 'divePlanner.ppo2Limits',
    rows: [
      { kind: 'number', key: 'activePpo2', label: 'divePlanner.activePpo2', tip: 'activePpo2', hint: 'divePlanner.activePpo2Hint', unit: 'bar' },
      { kind: 'number', key: 'decoPpo2', label: 'divePlanner.decoPpo2', tip: 'decoPpo2', hint: 'divePlanner.decoPpo2Hint', unit: 'bar' },
    ],
  },
  {
    title: 'divePlanner.emergencyAnalysis.title',
    rows: [
      {
        kind: 'flag',
        key: 'emergencyAnalysisEnabled',
        label: 'divePlanner.emergencyAnalysis.enabled',
        tip: 'emergencyAnalysis',
        hint: 'divePlanner.emergencyAnalysis.enabledHint',
      },
    ],
  },
];

function SettingRow({ row, profile, edit }: { row: Row; profile: DiverProfile; edit: Edit }) {
  const { t: translate } = useTranslation();
  const t = (key: string) => translate(key as never) as string;
  if (row.kind === 'model') return <ModelChoice profile={profile} edit={edit} />;
  if (row.kind === 'conservatism') {
    if (modelOf(profile) !== 'vpmb') return null;
    const { min, max } = DECOMPRESSION_MODELS.conservatism;
    return (
      <NumberField
        label={t('divePlanner.conservatism')}
        value={conservatismOf(profile)}
        min={min}
        max={max}
        decimals={0}
        help={t('divePlanner.tooltips.conservatism')}
        hint={t('divePlanner.conservatismHint')}
        onChange={(value) => edit((d) => changeSetting(d, 'conservatism', Math.round(value)))}
      />
    );
  }
  const help = t(`divePlanner.tooltips.${row.tip}`);
  if (row.kind === 'flag') {
    const hint = typeof row.hint === 'function' ? row.hint(profile[row.key]) : row.hint;
    return <Switch label={t(row.label)} checked={profile[row.key]} hint={t(hint)} help={help} onChange={(on) => edit((d) => changeSetting(d, row.key, on))} />;
  }
  const range = SETTING_RANGES[row.key];
  const feet = profile.useImperial && range.feet;
  return (
    <NumberField
      label={t(row.label)}
      value={profile[row.key]}
      min={feet ? range.feet!.min : range.min}
      max={feet ? range.feet!.max : range.max}
      decimals={feet ? 0 : range.decimals}
      scale={feet ? FEET_PER_METRE : 1}
      suffix={feet ? row.feetUnit : row.unit}
      help={help}
      hint={row.hint ? t(row.hint) : undefined}
      onChange={(value) => edit((d) => changeSetting(d, row.key, value))}
    />
  );
}

/** The decompression model: Bühlmann with gradient factors, or VPM-B with its conservatism. */
function ModelChoice({ profile, edit }: { profile: DiverProfile; edit: Edit }) {
  const { t: translate } = useTranslation();
  const t = (key: string) => translate(key as never) as string;
  const id = useId();
  return (
    <div>
      <Label htmlFor={id} help={t('divePlanner.tooltips.decompressionModel')}>
        {t('divePlanner.decompressionModel')}
      </Label>
      <select
        id={id}
        className={fieldClass}
        value={modelOf(profile)}
        onChange={(event) => edit((d) => changeSetting(d, 'decompressionModel', event.target.value as DecompressionModel))}
      >
        {DECOMPRESSION_MODELS.models.map((model) => (
          <option key={model} value={model}>
            {t(MODEL_LABELS[model])}
          </option>
        ))}
      </select>
    </div>
  );
}

export function SettingsPanel({ doc, edit }: { doc: PlanDocument; edit: Edit }) {
  const { t: translate } = useTranslation();
  const t = (key: string, options?: Record<string, unknown>) => String(translate(key as never, options as never));
  const [open, setOpen] = useState(false);
  const bodyId = useId();
  const profile = doc.diverProfile;
  return (
    <section aria-labelledby={`${bodyId}-title`} className="card overflow-hidden">
      <button type="button" aria-expanded={open} aria-controls={bodyId} onClick={() => setOpen((v) => !v)} className="flex w-full items-center gap-3 p-5 text-left sm:p-6">
        <SlidersHorizontal className="size-5 text-cyan-600" aria-hidden />
        <span className="flex-1">
          <span id={`${bodyId}-title`} className="block text-lg font-semibold text-slate-900 dark:text-white">
            {t('divePlanner.planSettings')}
          </span>
          <span className="block text-sm text-slate-500 dark:text-slate-400">{t('divePlanner.planSettingsSubtitle')}</span>
        </span>
        <ChevronDown className={`size-5 transition ${open ? 'rotate-180' : ''}`} aria-hidden />
      </button>
      {open && (
        <div id={bodyId} className="space-y-6 border-t border-slate-200 p-5 sm:p-6 dark:border-slate-700">
          <p className="text-sm text-slate-500 dark:text-slate-400">{t('divePlanner.settingsNote')}</p>
          {SECTIONS.filter((s) => (!s.openOnly || doc.circuitType === 'open') && (!s.model || s.model === modelOf(profile))).map((section) => (
            <div key={section.title} role="group" aria-label={t(section.title)}>
              <h3 className="mb-3 font-semibold">{t(section.title)}</h3>
              <div className="grid gap-4 sm:grid-cols-2">
                {section.rows.map((row) => (
                  <SettingRow key={row.key} row={row} profile={profile} edit={edit} />
                ))}
              </div>
              {section.title === 'divePlanner.gradientFactors' && gfOrderWarning(profile) && (
                <p role="alert" className="mt-2 rounded-lg bg-amber-50 p-2 text-sm text-amber-700 dark:bg-amber-950/40 dark:text-amber-300">
                  {t('divePlanner.gfOrderWarning', { gfLow: profile.gfLow, gfHigh: profile.gfHigh })}
                </p>
              )}
            </div>
          ))}
        </div>
      )}
    </section>
  );
}
