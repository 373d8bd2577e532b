import { useId, type ComponentType, type ReactNode } from 'react';
import { StaleLine } from './notice';

/** Accent colours of the calculator cards (icon tile and heading rule). */
export const CARD_ACCENTS = {
  cyan: 'from-cyan-400 to-blue-600 shadow-cyan-500/20',
  blue: 'from-blue-500 to-indigo-600 shadow-blue-500/20',
  emerald: 'from-emerald-400 to-teal-600 shadow-emerald-500/20',
  violet: 'from-violet-500 to-purple-600 shadow-violet-500/20',
  amber: 'from-amber-400 to-orange-500 shadow-amber-500/20',
  rose: 'from-rose-500 to-pink-600 shadow-rose-500/20',
  slate: 'from-slate-500 to-slate-700 shadow-slate-500/20',
} as const;

interface Props {
  title: string;
  subtitle?: string;
  icon?: ComponentType<{ className?: string; 'aria-hidden'?: boolean }>;
  accent?: keyof typeof CARD_ACCENTS;
  children: ReactNode;
  className?: string;
  /** The figures are those of the last valid entries: a dashed frame and a line that says so. */
  stale?: boolean;
}

/** A calculator card: a region named by its visible title. */
export function ToolCard({ title, subtitle, icon: Icon, accent = 'cyan', children, className = '', stale = false }: Props) {
  const titleId = useId();
  const staleId = useId();
  return (
    <section
      aria-labelledby={titleId}
      aria-describedby={stale ? staleId : undefined}
      data-stale={stale || undefined}
      className={`card flex flex-col gap-5 p-5 sm:p-6 ${stale ? '!border-2 !border-dashed !border-amber-500' : ''} ${className}`}
    >
      <header className="flex items-center gap-3">
        {Icon && (
          <span
            className={`flex size-11 shrink-0 items-center justify-center rounded-xl bg-gradient-to-br text-white shadow-lg ${CARD_ACCENTS[accent]}`}
          >
            <Icon className="size-6" aria-hidden />
          </span>
        )}
        <div className="min-w-0">
          <h2 id={titleId} className="text-lg font-semibold text-slate-900 dark:text-white">
            {title}
          </h2>
          {subtitle && <p className="text-sm text-slate-500 dark:text-slate-400">{subtitle}</p>}
        </div>
      </header>
      {stale && <StaleLine id={staleId} />}
      {children}
    </section>
  );
}
