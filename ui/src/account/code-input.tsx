import { useEffect, useRef, type ClipboardEvent, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

export const CODE_LENGTH = 6;

/** The digits of a text, at most six ("12-34-56" gives "123456"). */
export const digitsOf = (text: string) => text.replace(/\D/g, '').slice(0, CODE_LENGTH);

interface CodeInputProps {
  /** Six characters, a space for an empty box. */
  value: string;
  onChange: (value: string) => void;
  autoFocus?: boolean;
  disabled?: boolean;
}

/** The code as the service wants it, or the digits so far. */
export const codeText = (value: string) => value.replace(/\s/g, '');

/**
 * Six single-digit boxes. Typing moves on, Backspace steps back, the arrow
 * keys move, and a pasted text fills the boxes with its digits.
 */
export function SixDigitCodeInput({ value, onChange, autoFocus = false, disabled = false }: CodeInputProps) {
  const { t } = useTranslation();
  const boxes = useRef<(HTMLInputElement | null)[]>([]);
  const cells = Array.from({ length: CODE_LENGTH }, (_, i) => (value[i] && value[i] !== ' ' ? value[i] : ''));

  useEffect(() => {
    if (!autoFocus) return;
    // Only when the user has not already started typing in a box: a late
    // focus would send the remaining digits back into the first box.
    const timer = setTimeout(() => {
      if (!boxes.current.some((box) => box !== null && box === document.activeElement)) boxes.current[0]?.focus();
    }, 100);
    return () => clearTimeout(timer);
  }, [autoFocus]);

  const focus = (index: number) => {
    const box = boxes.current[Math.max(0, Math.min(CODE_LENGTH - 1, index))];
    box?.focus();
    box?.select();
  };
  const set = (index: number, digit: string) => {
    const next = [...cells];
    next[index] = digit;
    onChange(next.map((c) => c || ' ').join(''));
  };

  const onInput = (index: number, text: string) => {
    const digits = text.replace(/\D/g, '');
    if (!digits) {
      if (text === '') set(index, '');
      return;
    }
    // Of several digits typed at once only the last stays.
    set(index, digits[digits.length - 1]);
    if (index < CODE_LENGTH - 1) focus(index + 1);
  };

  const onKeyDown = (index: number, event: KeyboardEvent<HTMLInputElement>) => {
    switch (event.key) {
      case 'Backspace':
        event.preventDefault();
        if (cells[index]) set(index, '');
        else if (index > 0) {
          set(index - 1, '');
          focus(index - 1);
        }
        break;
      case 'Delete':
        event.preventDefault();
        set(index, '');
        break;
      case 'ArrowLeft':
        event.preventDefault();
        focus(index - 1);
        break;
      case 'ArrowRight':
        event.preventDefault();
        focus(index + 1);
        break;
    }
  };

  const onPaste = (event: ClipboardEvent<HTMLInputElement>) => {
    event.preventDefault();
    const digits = digitsOf(event.clipboardData.getData('text'));
    if (!digits) return;
    const next = Array.from({ length: CODE_LENGTH }, (_, i) => digits[i] ?? '');
    onChange(next.map((c) => c || ' ').join(''));
    focus(Math.min(digits.length, CODE_LENGTH - 1));
  };

  return (
    <div className="flex justify-center gap-2 sm:gap-3">
      {cells.map((cell, index) => (
        <input
          key={index}
          ref={(el) => {
            boxes.current[index] = el;
          }}
          value={cell}
          inputMode="numeric"
          autoComplete={index === 0 ? 'one-time-code' : 'off'}
          aria-label={t('verification.code_digit', { position: index + 1 })}
          disabled={disabled}
          onChange={(event) => onInput(index, event.target.value)}
          onKeyDown={(event) => onKeyDown(index, event)}
          onPaste={onPaste}
          onFocus={(event) => event.target.select()}
          onClick={(event) => event.currentTarget.select()}
          className="h-12 min-w-0 max-w-12 flex-1 basis-0 rounded-xl border border-slate-300 bg-white text-center text-xl font-semibold text-slate-900 transition focus:border-cyan-500 focus:outline-none focus:ring-2 focus:ring-cyan-500/30 disabled:opacity-60 dark:border-slate-700 dark:bg-slate-800/70 dark:text-white sm:h-14 sm:max-w-14"
        />
      ))}
    </div>
  );
}
