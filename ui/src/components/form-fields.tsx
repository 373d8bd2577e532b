import { useEffect, useId, useState, type ReactNode } from 'react';
import { FieldNoteLine, rangeNote, type FieldNote } from './field-note';
import { HelpBubble } from './help-bubble';
import { parseDecimal } from '../lib/decimal';

// The form kit's fields: a label, a bounded number field, a free text entry
// and a filtered text field. Every field's accessible name is its visible
// label; units sit inside the field. The switch and the unit button are in
// switch.tsx and unit-button.tsx, the card in panel.tsx.

export const fieldClass =
  'w-full rounded-xl border border-slate-300 bg-white px-3 py-2 text-slate-900 placeholder:text-slate-400 focus:border-cyan-500 focus:ring-2 focus:ring-cyan-500/30 focus:outline-none dark:border-slate-700 dark:bg-slate-800/70 dark:text-white';

export function Label({ htmlFor, children, help }: { htmlFor?: string; children: ReactNode; help?: string }) {
  return (
    <div className="mb-1 flex items-center text-sm font-medium text-slate-700 dark:text-slate-200">
      <label htmlFor={htmlFor}>{children}</label>
      {help && <HelpBubble text={help} />}
    </div>
  );
}

const parse = (text: string) => {
  const trimmed = text.trim().replace(',', '.');
  if (trimmed === '' || !/^-?\d*\.?\d*$/.test(trimmed)) return NaN;
  return Number(trimmed);
};

const shown = (value: number, decimals: number) => String(Math.round(value * 10 ** decimals) / 10 ** decimals);

export interface NumberFieldProps {
  label: string;
  value: number;
  onChange: (value: number) => void;
  /** In the unit shown. */
  min: number;
  max: number;
  decimals?: number;
  /** Shown value = stored value × scale (feet, psi); typed values are divided back, not rounded. */
  scale?: number;
  suffix?: string;
  help?: string;
  hint?: ReactNode;
  id?: string;
  /** Off: the value takes effect when the diver leaves the field (or presses Enter), not at every keystroke. */
  live?: boolean;
  /**
   * In a dialog that saves on demand: leaving the field keeps a bad text as
   * typed, with its range, instead of holding it to the range; the dialog
   * hears whether the text stands for a value in range and refuses to save
   * while it does not.
   */
  onValidity?: (valid: boolean) => void;
}

/**
 * A bounded number: a value inside the range takes effect as it is typed (or,
 * not `live`, on leaving); on leaving the field, anything outside (or not a
 * number) becomes the nearest end, and the field says so.
 */
export function NumberField({ label, value, onChange, min, max, decimals = 0, scale = 1, suffix, help, hint, id, live = true, onValidity }: NumberFieldProps) {
  const ownId = useId();
  const fieldId = id ?? ownId;
  const display = shown(value * scale, decimals);
  const [text, setText] = useState(display);
  const [editing, setEditing] = useState(false);
  const [note, setNote] = useState<FieldNote>(null);
  const noteId = `${fieldId}-note`;
  useEffect(() => {
    if (!editing) setText(display);
  }, [display, editing]);
  // The figure the field shows stands for the value as it is: 3 m shown as
  // "10 ft" stays 3 m when the diver leaves the field or types 10 again.
  const differs = (figure: number) => figure !== Number(display);
  const commit = (raw: string) => {
    const typed = parse(raw);
    if (onValidity && !(Number.isFinite(typed) && typed >= min && typed <= max)) return;
    const settled = Number.isFinite(typed) ? Math.min(max, Math.max(min, typed)) : min;
    setEditing(false);
    setText(shown(settled, decimals));
    // Say what leaving changed when the typed value was not kept.
    setNote(Number.isFinite(typed) && typed >= min && typed <= max ? null : { kind: 'clamped', to: settled === max ? 'max' : 'min' });
    if (differs(settled) && Math.abs(settled - value * scale) > 1e-9) onChange(settled / scale);
  };
  const invalid = note?.kind === 'range';
  return (
    <div>
      <Label htmlFor={fieldId} help={help}>
        {label}
      </Label>
      <div className="relative">
        <input
          id={fieldId}
          inputMode="decimal"
          className={`${fieldClass} ${suffix ? 'pr-16' : ''} ${invalid ? '!border-red-500' : ''}`}
          aria-invalid={invalid || undefined}
          aria-describedby={note ? noteId : undefined}
          value={editing ? text : display}
          onFocus={(event) => {
            // A bad text kept on leaving (a dialog's field) is there to be corrected, not replaced.
            if (!editing) {
              setEditing(true);
              setText(display);
            }
            event.currentTarget.select();
          }}
          onChange={(event) => {
            const raw = event.target.value.replace(',', '.');
            setText(raw);
            const typed = parse(raw);
            const note = rangeNote(raw, Number.isFinite(typed) ? typed : null, min, max);
            setNote(note);
            onValidity?.(note === null);
            if (live && Number.isFinite(typed) && typed >= min && typed <= max && differs(typed)) onChange(typed / scale);
          }}
          onBlur={(event) => commit(event.target.value)}
          onKeyDown={(event) => event.key === 'Enter' && event.currentTarget.blur()}
        />
        {suffix && (
          <span className="pointer-events-none absolute inset-y-0 right-3 flex items-center text-sm text-slate-500 dark:text-slate-400">{suffix}</span>
        )}
      </div>
      <FieldNoteLine id={noteId} note={note} min={min} max={max} decimals={decimals} unit={suffix} />
      {hint && <div className="mt-1 text-xs text-slate-500 dark:text-slate-400">{hint}</div>}
    </div>
  );
}

/**
 * A free text field whose text the document keeps (depth, time, altitude
 * entries). With a range, a text that is not a number within it is marked
 * invalid and the range is named under the field; so is an empty one the diver
 * has cleared (`required`), while a field never typed in stays quiet.
 */
export function EntryField({
  label,
  value,
  onChange,
  placeholder,
  trailing,
  help,
  inputMode = 'decimal',
  id,
  range,
  unit,
  required = false,
}: {
  label: string;
  value: string;
  onChange: (text: string) => void;
  placeholder?: string;
  trailing?: ReactNode;
  help?: string;
  inputMode?: 'decimal' | 'numeric';
  id?: string;
  range?: { min: number; max: number };
  /** The unit the range is named with. */
  unit?: string;
  required?: boolean;
}) {
  const ownId = useId();
  const fieldId = id ?? ownId;
  const noteId = `${fieldId}-note`;
  const [cleared, setCleared] = useState(false);
  const empty = value.trim() === '';
  const invalid = range !== undefined && (empty ? required && cleared : rangeNote(value, parseDecimal(value), range.min, range.max) !== null);
  return (
    <div>
      <Label htmlFor={fieldId} help={help}>
        {label}
      </Label>
      <div className="relative">
        <input
          id={fieldId}
          inputMode={inputMode}
          className={`${fieldClass} ${trailing ? 'pr-20' : ''} ${invalid ? '!border-red-500' : ''}`}
          aria-invalid={invalid || undefined}
          aria-describedby={invalid ? noteId : undefined}
          value={value}
          placeholder={placeholder}
          onChange={(event) => {
            setCleared(event.target.value.trim() === '');
            onChange(event.target.value);
          }}
          onFocus={(event) => event.currentTarget.select()}
        />
        {trailing && <div className="absolute inset-y-0 right-1.5 flex items-center">{trailing}</div>}
      </div>
      {range && <FieldNoteLine id={noteId} note={invalid ? { kind: 'range' } : null} min={range.min} max={range.max} unit={unit} />}
    </div>
  );
}

/** A text field that accepts a keystroke only when `accept` says the text is allowed. */
export function FilteredField({
  label,
  value,
  onText,
  suffix,
  help,
  placeholder,
  readOnly,
}: {
  label: string;
  value: string;
  onText?: (text: string) => void;
  suffix?: string;
  help?: string;
  placeholder?: string;
  readOnly?: boolean;
}) {
  const id = useId();
  return (
    <div>
      <Label htmlFor={id} help={help}>
        {label}
      </Label>
      <div className="relative">
        <input
          id={id}
          inputMode="decimal"
          readOnly={readOnly}
          className={`${fieldClass} ${suffix ? 'pr-16' : ''} ${readOnly ? 'bg-slate-100 dark:bg-slate-800' : ''}`}
          value={value}
          placeholder={placeholder}
          onChange={(event) => onText?.(event.target.value.replace(',', '.'))}
          onFocus={(event) => event.currentTarget.select()}
        />
        {suffix && (
          <span className="pointer-events-none absolute inset-y-0 right-3 flex items-center text-sm text-slate-500 dark:text-slate-400">{suffix}</span>
        )}
      </div>
    </div>
  );
}
