import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { FLAG_FIELDS, NUMBER_SECTIONS, flagShown, settledValue, withFlag, type NumberField, type PlannerDefaultsForm } from './planner-defaults';

interface Props {
  value: PlannerDefaultsForm;
  onChange: (value: PlannerDefaultsForm) => void;
}

/**
 * The optional planner defaults of the last sign-up step. Every value starts
 * unset; an unset switch is drawn in the position the stored profile gets.
 */
export function PlannerDefaultsStep({ value, onChange }: Props) {
  const { t } = useTranslation();
  // Unset, the profile is stored metric, and the choice is drawn so.
  const system = value.measurement_system ?? 'metric';
  const choice = (option: 'metric' | 'imperial') =>
    `flex-1 rounded-lg px-3 py-2 text-sm font-medium transition ${
      system === option
        ? 'bg-gradient-to-r from-cyan-500 to-blue-600 text-white shadow'
        : 'text-slate-600 hover:bg-slate-200/70 dark:text-slate-300 dark:hover:bg-slate-700/60'
    }`;
  return (
    <div className="space-y-5 rounded-2xl border border-slate-200 p-4 dark:border-slate-800">
      <fieldset className="space-y-2">
        <legend className="text-sm font-semibold text-slate-800 dark:text-slate-100">{t('signup.fields.measurement_system')}</legend>
        <div className="flex gap-1 rounded-xl bg-slate-100 p-1 dark:bg-slate-800">
          {(['metric', 'imperial'] as const).map((option) => (
            <button
              key={option}
              type="button"
              aria-pressed={system === option}
              className={choice(option)}
              onClick={() => onChange({ ...value, measurement_system: option })}
            >
              {t(`signup.fields.${option}`)}
            </button>
          ))}
        </div>
        {system === 'imperial' && (
          <p className="rounded-lg bg-amber-50 px-3 py-2 text-xs text-amber-800 dark:bg-amber-500/10 dark:text-amber-200">
            {t('signup.fields.metric_entry_note')}
          </p>
        )}
      </fieldset>
      {NUMBER_SECTIONS.map((section) => (
        <fieldset key={section.title} className="space-y-2">
          <legend className="text-sm font-semibold text-slate-800 dark:text-slate-100">{t(section.title as never)}</legend>
          <div className="grid gap-3 sm:grid-cols-2">
            {section.fields.map((field) => (
              <NumberSettingInput
                key={field.key}
                field={field}
                text={value.texts[field.key] ?? ''}
                onText={(text) => onChange({ ...value, texts: { ...value.texts, [field.key]: text } })}
              />
            ))}
          </div>
        </fieldset>
      ))}
      <div className="space-y-2">
        {FLAG_FIELDS.map(({ key, label }) => {
          const on = flagShown(value.flags, key);
          return (
            <label key={key} className="flex cursor-pointer items-center justify-between gap-3 text-sm text-slate-700 dark:text-slate-200">
              <span>{t(label as never)}</span>
              <button
                type="button"
                role="switch"
                aria-checked={on}
                aria-label={t(label as never)}
                onClick={() => onChange({ ...value, flags: withFlag(value.flags, key, !on) })}
                className={`relative h-6 w-11 shrink-0 rounded-full transition ${on ? 'bg-cyan-500' : 'bg-slate-300 dark:bg-slate-700'}`}
              >
                <span className={`absolute top-0.5 size-5 rounded-full bg-white shadow transition-all ${on ? 'left-5.5' : 'left-0.5'}`} />
              </button>
            </label>
          );
        })}
      </div>
    </div>
  );
}

function NumberSettingInput({ field, text, onText }: { field: NumberField; text: string; onText: (text: string) => void }) {
  const { t } = useTranslation();
  const id = useId();
  const label = t(field.label as never);
  // On leaving the field the value is held to the range and written back.
  const settle = () => {
    const value = settledValue(text, field);
    onText(value === null ? '' : String(value));
  };
  return (
    <div className="space-y-1">
      <label htmlFor={id} className="block text-xs font-medium text-slate-600 dark:text-slate-300">
        {label}
        {field.unit ? ` (${field.unit})` : ''}
      </label>
      <input
        id={id}
        inputMode="decimal"
        value={text}
        placeholder={`${field.min} – ${field.max}`}
        onChange={(event) => onText(event.target.value)}
        onBlur={settle}
        data-min={field.min}
        data-max={field.max}
        data-step={field.step}
        className="w-full rounded-lg border border-slate-300 bg-white px-3 py-2 text-sm text-slate-900 placeholder:text-slate-400 focus:border-cyan-500 focus:outline-none focus:ring-2 focus:ring-cyan-500/30 dark:border-slate-700 dark:bg-slate-800/70 dark:text-white"
      />
    </div>
  );
}
