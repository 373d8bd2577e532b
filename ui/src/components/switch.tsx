import { useId } from 'react';
import { HelpBubble } from './help-bubble';

interface Props {
  label: string;
  checked: boolean;
  onChange: (checked: boolean) => void;
  /** A small grey line under the label. */
  hint?: string;
  /** A help bubble beside the label. */
  help?: string;
}

/** An on/off toggle whose accessible name is its visible label. */
export function Switch({ label, checked, onChange, hint, help }: Props) {
  const labelId = useId();
  return (
    <div className="flex items-center justify-between gap-3">
      <div>
        <div className="flex items-center text-sm font-medium text-slate-700 dark:text-slate-200">
          <span id={labelId}>{label}</span>
          {help && <HelpBubble text={help} />}
        </div>
        {hint && <p className="text-xs text-slate-500 dark:text-slate-400">{hint}</p>}
      </div>
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-labelledby={labelId}
        onClick={() => onChange(!checked)}
        className={`relative h-6 w-11 shrink-0 rounded-full transition focus-visible:outline-2 focus-visible:outline-offset-2 focus-visible:outline-cyan-400 ${
          checked ? 'bg-cyan-500' : 'bg-slate-300 dark:bg-slate-700'
        }`}
      >
        <span className={`absolute top-0.5 size-5 rounded-full bg-white shadow transition-all ${checked ? 'left-5.5' : 'left-0.5'}`} />
      </button>
    </div>
  );
}
