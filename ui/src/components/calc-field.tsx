import { useId, type FocusEvent, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { AlertTriangle } from 'lucide-react';
import { outsideRange, type FieldRange } from '../lib/field-range';
import { formatNumber } from '../lib/numbers';

export interface CalcFieldProps {
  label: string;
  /** The text as typed; the caller parses it. */
  value: string;
  onChange: (text: string) => void;
  placeholder?: string;
  /** A plain unit text ("%") or a unit button, inside the field at its right end. */
  suffix?: ReactNode;
  /** Range and step of the spinner keys, for assistive technology; typed text is not held to them. */
  min?: number;
  max?: number;
  step?: number;
  /** Red border. */
  invalid?: boolean;
  /** A warning line under the field (implies the red border). */
  warning?: string;
  /** The field's range: a text outside it (or not a number) is marked invalid and the range is named under it. */
  range?: FieldRange;
  /** What leaving the field changed ("Set to 21 %, the smallest allowed"), said under it while no warning stands. */
  status?: string;
  readOnly?: boolean;
  id?: string;
}

/**
 * A calculator's number field: the text stays exactly as typed (results are
 * computed from it), focusing selects it, and the unit sits inside the field.
 */
export function CalcField({ label, value, onChange, placeholder, suffix, min, max, step, invalid, warning: given, range, status, readOnly, id }: CalcFieldProps) {
  const { t, i18n } = useTranslation();
  const ownId = useId();
  const fieldId = id ?? ownId;
  const warningId = `${fieldId}-warning`;
  const statusId = `${fieldId}-status`;
  const named = (v: number) => `${formatNumber(v, i18n.language)}${range?.unit ? ` ${range.unit}` : ''}`;
  // A caller's own warning is the more precise word; otherwise a text outside the range names the range.
  const warning = given || (range && outsideRange(value, range) ? t('fields.range', { min: named(range.min), max: named(range.max) }) : undefined);
  const red = invalid || Boolean(warning);
  const selectAll = (event: FocusEvent<HTMLInputElement>) => event.currentTarget.select();
  return (
    <div className="space-y-1.5">
      <label htmlFor={fieldId} className="block text-sm font-medium text-slate-700 dark:text-slate-200">
        {label}
      </label>
      <div className="relative">
        <input
          id={fieldId}
          type="text"
          inputMode="decimal"
          autoComplete="off"
          value={value}
          placeholder={placeholder}
          readOnly={readOnly}
          tabIndex={readOnly ? -1 : undefined}
          aria-invalid={red || undefined}
          aria-describedby={warning ? warningId : status ? statusId : undefined}
          data-min={range?.min ?? min}
          data-max={range?.max ?? max}
          data-step={step}
          onFocus={selectAll}
          onChange={(event) => onChange(event.target.value)}
          className={`w-full rounded-xl border px-3 py-2 text-slate-900 placeholder:text-slate-400 transition focus:outline-none focus:ring-2 dark:text-white ${
            suffix === undefined ? '' : typeof suffix === 'string' ? 'pr-9' : 'pr-16'
          } ${
            readOnly
              ? 'cursor-default border-slate-200 bg-slate-100 text-slate-500 dark:border-slate-800 dark:bg-slate-800/40 dark:text-slate-400'
              : 'bg-white dark:bg-slate-800/70'
          } ${
            red
              ? 'border-red-500 focus:ring-red-500/40'
              : 'border-slate-300 focus:border-cyan-500 focus:ring-cyan-500/30 dark:border-slate-700'
          }`}
        />
        {suffix !== undefined && (
          <div className="absolute inset-y-0 right-0 flex items-center pr-1.5 text-sm text-slate-500 dark:text-slate-400">
            {typeof suffix === 'string' ? (
              <span aria-hidden className="pr-1.5">
                {suffix}
              </span>
            ) : (
              suffix
            )}
          </div>
        )}
      </div>
      {warning && (
        <p id={warningId} className="flex items-center gap-1.5 text-sm text-red-600 dark:text-red-400">
          <AlertTriangle className="size-4 shrink-0" aria-hidden />
          {warning}
        </p>
      )}
      {!warning && status && (
        <p id={statusId} role="status" className="text-sm text-slate-700 dark:text-slate-200">
          {status}
        </p>
      )}
    </div>
  );
}

/** A calculator form's fields by name: each field shows its text, sets it and names its range. */
export interface CalcForm<Name extends string> {
  fields: Record<Name, string>;
  setField: (name: Name, text: string) => void;
  ranges: Partial<Record<Name, FieldRange | undefined>>;
}

/** The field maker of one calculator form: `field(name, label, placeholder, extra)`. */
export function calcFieldsOf<Name extends string>(form: CalcForm<Name>) {
  return (name: Name, label: string, placeholder: string, extra: Partial<CalcFieldProps> = {}) => (
    <CalcField
      label={label}
      value={form.fields[name]}
      onChange={(text) => form.setField(name, text)}
      placeholder={placeholder}
      range={form.ranges[name]}
      {...extra}
    />
  );
}
