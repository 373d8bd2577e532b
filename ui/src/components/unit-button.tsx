import { ChevronDown } from 'lucide-react';

interface Props {
  /** The unit shown, e.g. "m" or "psi"; it is also the button's name. */
  unit: string;
  onPress: () => void;
  /** What pressing it does, for the tooltip. */
  title?: string;
}

/** The unit of a field, inside the field at its right end; pressing it switches the unit. */
export function UnitButton({ unit, onPress, title }: Props) {
  return (
    <button
      type="button"
      title={title}
      onClick={onPress}
      className="inline-flex items-center gap-0.5 rounded-lg px-2 py-1 text-sm font-medium text-cyan-700 transition hover:bg-cyan-500/10 focus-visible:outline-2 focus-visible:outline-cyan-400 dark:text-cyan-300"
    >
      {unit}
      <ChevronDown className="size-3.5" aria-hidden />
    </button>
  );
}
