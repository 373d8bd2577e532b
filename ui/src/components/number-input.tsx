import { useEffect, useId, useRef, useState, type FocusEvent } from 'react';
import { formatDecimal, formatKeepingPrecision, parseDecimal, roundDecimal } from '../lib/decimal';
import { FieldNoteLine, rangeNote, type FieldNote } from './field-note';

export interface NumberInputProps {
  /** The current value, owned by the caller. */
  value: number;
  /** Receives accepted values. */
  onChange: (value: number) => void;
  /** Accepted range, inclusive. */
  min: number;
  max: number;
  /** Nominal step (not used for typing). */
  step?: number;
  /** Decimals shown; 0 shows the number's plain text. */
  decimals?: number;
  /** Caption above the field; with a unit it reads "label (unit)". */
  label?: string;
  /** Unit name: in the caption with a label, else inside the field at its right end. */
  unit?: string;
  /** Small grey line under the field. */
  hint?: string;
  /** Smaller spacing and text, for table cells. */
  compact?: boolean;
  /** Accessible name when there is no visible label (e.g. a table cell). */
  ariaLabel?: string;
  placeholder?: string;
  id?: string;
  disabled?: boolean;
}

const shownText = (v: number, decimals: number) => (decimals > 0 ? formatKeepingPrecision(v, decimals) : String(v));

/**
 * A text field for one bounded number. Typing is lenient: the text stays as
 * typed and every reading within the range is passed on at once. Leaving the
 * field holds the value to the range and rounds it to the decimals shown, and
 * the rounded value is the one passed on, so the field never shows one number
 * while the caller computes with another.
 */
export function NumberInput({
  value,
  onChange,
  min,
  max,
  step = 1,
  decimals = 0,
  label,
  unit,
  hint,
  compact = false,
  ariaLabel,
  placeholder,
  id,
  disabled,
}: NumberInputProps) {
  const ownId = useId();
  const fieldId = id ?? ownId;
  const hintId = `${fieldId}-hint`;
  // A value set from elsewhere is shown with the precision it has, so that a
  // converted or loaded number is not silently shown rounded.
  const [text, setText] = useState(() => shownText(value, decimals));
  // The last value this field passed on or showed: a change of `value` to
  // anything else comes from elsewhere and is shown.
  const known = useRef(value);
  const typed = useRef(false);
  // The range while the text is outside it, or what leaving the field changed.
  const [note, setNote] = useState<FieldNote>(null);
  const noteId = `${fieldId}-note`;

  useEffect(() => {
    if (Object.is(value, known.current)) return;
    known.current = value;
    typed.current = false;
    setText(shownText(value, decimals));
    setNote(null);
  }, [value, decimals]);

  const pass = (v: number) => {
    known.current = v;
    if (!Object.is(v, value)) onChange(v);
  };

  const onType = (next: string) => {
    setText(next);
    typed.current = true;
    const parsed = parseDecimal(next);
    setNote(rangeNote(next, parsed, min, max));
    if (parsed !== null && parsed >= min && parsed <= max) pass(parsed);
  };

  const onLeave = () => {
    const parsed = parseDecimal(text);
    const fixed = (v: number) => (decimals > 0 ? formatDecimal(v, decimals) : String(v));
    if (parsed === null || parsed < min) {
      setText(fixed(min));
      pass(min);
      setNote({ kind: 'clamped', to: 'min' });
    } else if (parsed > max) {
      setText(fixed(max));
      pass(max);
      setNote({ kind: 'clamped', to: 'max' });
    } else if (typed.current) {
      setNote(null);
      const rounded = Math.min(max, Math.max(min, decimals > 0 ? roundDecimal(parsed, decimals) : parsed));
      setText(fixed(rounded));
      pass(rounded);
    }
    typed.current = false;
  };

  const onFocus = (event: FocusEvent<HTMLInputElement>) => {
    const input = event.currentTarget;
    const before = input.value;
    // After the browser has placed the caret for the click that focused it, and
    // only if nothing was typed meanwhile: selecting then would let the next key
    // replace what was just typed.
    setTimeout(() => {
      if (document.activeElement === input && input.value === before) input.select();
    }, 0);
  };

  const inlineUnit = unit && !label;
  const size = compact ? 'px-2 py-1 text-sm rounded-lg' : 'px-3 py-2 rounded-xl';
  return (
    <div className={compact ? 'space-y-0.5' : 'space-y-1.5'}>
      {label && (
        <label
          htmlFor={fieldId}
          className={`block font-medium text-slate-700 dark:text-slate-200 ${compact ? 'text-xs' : 'text-sm'}`}
        >
          {unit ? `${label} (${unit})` : label}
        </label>
      )}
      <div className="relative">
        <input
          id={fieldId}
          type="text"
          inputMode="decimal"
          autoComplete="off"
          value={text}
          placeholder={placeholder}
          disabled={disabled}
          aria-label={label ? undefined : ariaLabel}
          aria-invalid={note?.kind === 'range' || undefined}
          aria-describedby={[note ? noteId : '', hint ? hintId : ''].filter(Boolean).join(' ') || undefined}
          data-min={min}
          data-max={max}
          data-step={step}
          onChange={(event) => onType(event.target.value)}
          onBlur={onLeave}
          onFocus={onFocus}
          className={`w-full border border-slate-300 bg-white text-slate-900 placeholder:text-slate-400 transition focus:border-cyan-500 focus:outline-none focus:ring-2 focus:ring-cyan-500/30 disabled:opacity-60 dark:border-slate-700 dark:bg-slate-800/70 dark:text-white ${size} ${
            inlineUnit ? (compact ? 'pr-10' : 'pr-14') : ''
          }`}
        />
        {inlineUnit && (
          <span
            aria-hidden
            className={`pointer-events-none absolute inset-y-0 right-0 flex items-center text-slate-500 dark:text-slate-400 ${
              compact ? 'pr-2 text-xs' : 'pr-3 text-sm'
            }`}
          >
            {unit}
          </span>
        )}
      </div>
      <FieldNoteLine id={noteId} note={note} min={min} max={max} decimals={decimals} unit={unit} />
      {hint && (
        <p id={hintId} className="text-xs text-slate-500 dark:text-slate-400">
          {hint}
        </p>
      )}
    </div>
  );
}
