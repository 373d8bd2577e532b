import { useId, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Check } from 'lucide-react';
import { Dialog } from '../../components/dialog';
import { useNeedsNetwork } from '../../components/needs-network';
import { NumberInput } from '../../components/number-input';
import { Switch } from '../../components/switch';
import { feetToMeters, metersToFeet } from '../../engine';
import { formatDecimal } from '../../lib/decimal';
import { SETTING_RANGES, type FlagSetting, type NumberSetting } from '../../lib/diver-settings';
import type { DiverProfileWire } from '../../service/types';
import { ErrorBox } from '../../components/form-parts';
import { DECOMPRESSION_MODELS, type DecompressionModel } from '../../lib/facts';
import { useDiverProfile, type DiverProfileState } from './use-diver-profile';
import { useUnsavedGuard } from './use-unsaved-guard';

type Field = { key: NumberSetting; label: string; hint: string };

const SECTIONS: readonly { title: string; fields: readonly Field[]; model?: DecompressionModel }[] = [
  {
    title: 'diverProfile.sacRates',
    fields: [
      { key: 'sac_rate', label: 'diverProfile.sacRate', hint: 'diverProfile.hints.sacRate' },
      { key: 'deco_sac_rate', label: 'diverProfile.decoSacRate', hint: 'diverProfile.hints.decoSacRate' },
    ],
  },
  {
    title: 'diverProfile.gradientFactors',
    model: 'buhlmann',
    fields: [
      { key: 'gf_low', label: 'diverProfile.gfLow', hint: 'diverProfile.hints.gfLow' },
      { key: 'gf_high', label: 'diverProfile.gfHigh', hint: 'diverProfile.hints.gfHigh' },
    ],
  },
  {
    title: 'diverProfile.ppo2Settings',
    fields: [
      { key: 'active_ppo2', label: 'diverProfile.activePPO2', hint: 'diverProfile.hints.activePpo2' },
      { key: 'deco_ppo2', label: 'diverProfile.decoPPO2', hint: 'diverProfile.hints.decoPpo2' },
    ],
  },
  {
    title: 'diverProfile.speedSettings',
    fields: [
      { key: 'descent_speed', label: 'diverProfile.descentSpeed', hint: 'diverProfile.hints.descentSpeed' },
      { key: 'ascent_speed', label: 'diverProfile.ascentSpeed', hint: 'diverProfile.hints.ascentSpeed' },
      {
        key: 'ascent_speed_between_deco_stops',
        label: 'diverProfile.ascentSpeedBetweenDecoStops',
        hint: 'diverProfile.hints.ascentSpeedBetweenDecoStops',
      },
    ],
  },
  {
    title: 'diverProfile.decoSettings',
    fields: [
      { key: 'last_stop_depth', label: 'diverProfile.lastStopDepth', hint: 'diverProfile.hints.lastStopDepth' },
      { key: 'deco_stops_distance', label: 'diverProfile.decoStopsDistance', hint: 'diverProfile.hints.decoStopsDistance' },
      { key: 'gas_switch_duration', label: 'diverProfile.gasSwitchDuration', hint: 'diverProfile.hints.gasSwitchDuration' },
    ],
  },
];

const SWITCH_GROUPS: readonly { title: string; switches: readonly { key: FlagSetting; label: string }[] }[] = [
  {
    title: 'diverProfile.gasSwitchStrategy',
    switches: [
      { key: 'switch_deco_gas_on_mod', label: 'diverProfile.switchDecoGasOnMOD' },
      { key: 'switch_deco_gas_at_first_stop', label: 'diverProfile.switchDecoGasAtFirstStop' },
    ],
  },
  {
    title: 'diverProfile.otherPreferences',
    switches: [
      { key: 'round_stops_to_minutes', label: 'diverProfile.roundStopsToMinutes' },
      { key: 'descent_included_in_bottom_time', label: 'diverProfile.descentIncludedInBottomTime' },
    ],
  },
];

/** The diver's planner defaults and measurement system, kept by the service. */
export default function DiverProfileView() {
  const { t } = useTranslation();
  const state = useDiverProfile();
  const guard = useUnsavedGuard(state.unsaved);
  const network = useNeedsNetwork('account');
  const { profile } = state;

  if (state.loading) return <p className="py-10 text-center text-slate-500 dark:text-slate-400">{t('common.loading')}</p>;
  if (state.loadFailed || !profile) return <p className="py-10 text-center text-red-600 dark:text-red-400">{t('diverProfile.error.load_failed')}</p>;

  const imperial = profile.measurement_system === 'imperial';
  return (
    <div className="mx-auto max-w-4xl space-y-6 pt-2">
      <Section title={t('diverProfile.measurementSystem')}>
        <div role="radiogroup" aria-label={t('diverProfile.measurementSystem')} className="grid gap-3 sm:grid-cols-2">
          {(['metric', 'imperial'] as const).map((system) => (
            <SystemCard
              key={system}
              chosen={(profile.measurement_system ?? 'metric') === system}
              title={t(system === 'metric' ? 'diverProfile.metricSystem' : 'diverProfile.imperialSystem')}
              description={t(system === 'metric' ? 'diverProfile.metricDescription' : 'diverProfile.imperialDescription')}
              onChoose={() => state.setSystem(system)}
            />
          ))}
        </div>
      </Section>

      <ModelSection state={state} profile={profile} />

      {SECTIONS.filter((section) => !section.model || section.model === (profile.decompression_model ?? DECOMPRESSION_MODELS.default)).map((section) => (
        <Section key={section.title} title={t(section.title as never)}>
          <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3">
            {section.fields.map((field) => (
              <SettingField key={field.key} field={field} profile={profile} imperial={imperial} onChange={state.setNumber} />
            ))}
          </div>
          {section.title === 'diverProfile.decoSettings' &&
            SWITCH_GROUPS.map((group) => (
              <div key={group.title} role="group" aria-label={t(group.title as never)} className="space-y-2 pt-2">
                <h3 className="text-sm font-semibold text-slate-700 dark:text-slate-200">{t(group.title as never)}</h3>
                {group.switches.map(({ key, label }) => (
                  <Switch key={key} label={t(label as never)} checked={profile[key] === true} onChange={(on) => state.setFlag(key, on)} />
                ))}
              </div>
            ))}
        </Section>
      ))}

      <ErrorBox text={state.error} />
      <div className="flex flex-col items-end gap-2">
        {network.reason}
        <button type="button" className="btn-primary min-w-40" disabled={state.saving} {...network.control} onClick={() => void state.save()}>
          {state.saving ? t('common.saving') : t('common.save')}
        </button>
      </div>

      <Dialog open={guard.pending !== null} onClose={guard.stay} title={t('diverProfile.unsavedChanges.title')}>
        <p className="text-slate-600 dark:text-slate-300">{t('diverProfile.unsavedChanges.message')}</p>
        <div className="mt-6 flex flex-wrap justify-end gap-3">
          <button type="button" className="btn-secondary" onClick={guard.stay}>
            {t('diverProfile.unsavedChanges.stay')}
          </button>
          <button
            type="button"
            className="inline-flex items-center rounded-xl bg-red-600 px-4 py-2 text-sm font-semibold text-white hover:bg-red-700"
            onClick={() => guard.leave(state.discard)}
          >
            {t('diverProfile.unsavedChanges.leave')}
          </button>
        </div>
      </Dialog>
    </div>
  );
}

const MODEL_LABELS: Record<DecompressionModel, string> = {
  buhlmann: 'divePlanner.modelBuhlmann',
  vpmb: 'divePlanner.modelVpmb',
};

/** The model the planner starts with: Bühlmann's gradient factors or VPM-B's conservatism. */
function ModelSection({ state, profile }: { state: DiverProfileState; profile: DiverProfileWire }) {
  const { t } = useTranslation();
  const id = useId();
  const model = profile.decompression_model ?? DECOMPRESSION_MODELS.default;
  const { min, max, default: fallback } = DECOMPRESSION_MODELS.conservatism;
  return (
    <Section title={t('diverProfile.decompressionModel')}>
      <div className="grid gap-4 sm:grid-cols-2">
        <div>
          <label htmlFor={id} className="mb-1 block text-sm font-medium text-slate-700 dark:text-slate-200">
            {t('diverProfile.decompressionModel')}
          </label>
          <select
            id={id}
            value={model}
            onChange={(event) => state.setModel(event.target.value as DecompressionModel)}
            className="w-full rounded-xl border border-slate-300 bg-white px-3 py-2 text-slate-900 focus:border-cyan-500 focus:ring-2 focus:ring-cyan-500/30 focus:outline-none dark:border-slate-700 dark:bg-slate-800/70 dark:text-white"
          >
            {DECOMPRESSION_MODELS.models.map((m) => (
              <option key={m} value={m}>
                {t(MODEL_LABELS[m] as never)}
              </option>
            ))}
          </select>
        </div>
        {model === 'vpmb' && (
          <NumberInput
            label={t('diverProfile.conservatism')}
            value={profile.conservatism ?? fallback}
            min={min}
            max={max}
            step={1}
            decimals={0}
            hint={`${t('diverProfile.hints.conservatism')} · ${t('diverProfile.range', { min: String(min), max: String(max) })}`}
            onChange={(next) => state.setConservatism(Math.round(next))}
          />
        )}
      </div>
    </Section>
  );
}

function Section({ title, children }: { title: string; children: ReactNode }) {
  const id = useId();
  return (
    <section aria-labelledby={id} className="card space-y-4 p-5 sm:p-6">
      <h2 id={id} className="text-lg font-semibold text-slate-900 dark:text-white">
        {title}
      </h2>
      {children}
    </section>
  );
}

function SystemCard({ chosen, title, description, onChoose }: { chosen: boolean; title: string; description: string; onChoose: () => void }) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={chosen}
      onClick={onChoose}
      className={`flex items-start gap-3 rounded-xl border-2 p-4 text-left transition ${
        chosen
          ? 'border-cyan-500 bg-cyan-50 dark:bg-cyan-500/10'
          : 'border-slate-200 hover:border-slate-300 dark:border-slate-700 dark:hover:border-slate-600'
      }`}
    >
      <span
        aria-hidden
        className={`mt-0.5 flex size-5 shrink-0 items-center justify-center rounded-full border-2 ${
          chosen ? 'border-cyan-500 bg-cyan-500 text-white' : 'border-slate-300 dark:border-slate-600'
        }`}
      >
        {chosen && <Check className="size-3" />}
      </span>
      <span>
        <span className="block font-semibold text-slate-900 dark:text-white">{title}</span>
        <span className="block text-sm text-slate-500 dark:text-slate-400">{description}</span>
      </span>
    </button>
  );
}

function SettingField({
  field,
  profile,
  imperial,
  onChange,
}: {
  field: Field;
  profile: DiverProfileWire;
  imperial: boolean;
  onChange: (key: NumberSetting, value: number) => void;
}) {
  const { t } = useTranslation();
  const range = SETTING_RANGES[field.key];
  const value = typeof profile[field.key] === 'number' ? (profile[field.key] as number) : range.min;
  // Depths and speeds are kept in metres; in imperial they are shown and typed
  // in whole feet. The field is given the figure it shows, so an untouched
  // value (3 m, shown as 10 ft) is never written back as 10 ft.
  const feet = imperial && range.imperial ? range.imperial : null;
  const shown = feet ? Math.round(metersToFeet(value)) : value;
  const min = feet ? feet.min : range.min;
  const max = feet ? feet.max : range.max;
  const decimals = feet ? 0 : range.decimals;
  const text = (n: number) => (decimals > 0 ? formatDecimal(n, decimals) : String(n));
  const hint = [t(field.hint as never), t('diverProfile.range', { min: text(min), max: text(max) })].join(' · ');
  return (
    <NumberInput
      label={t(field.label as never)}
      unit={feet ? feet.unit : range.unit}
      value={shown}
      min={min}
      max={max}
      step={feet ? 1 : range.step}
      decimals={decimals}
      hint={hint}
      onChange={(next) => onChange(field.key, feet ? feetToMeters(next) : next)}
    />
  );
}
