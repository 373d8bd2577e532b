// Small building blocks shared by the result panels.
import { useId, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { AlertTriangle, Info } from 'lucide-react';
import type { Band } from './result-format';

/** A card that assistive technology and tests find by its visible title. */
export function Panel({
  title,
  subtitle,
  children,
  className = '',
  aside,
}: {
  title: string;
  subtitle?: string;
  children: ReactNode;
  className?: string;
  aside?: ReactNode;
}) {
  const id = useId();
  return (
    <section aria-labelledby={id} className={`card p-5 ${className}`}>
      <div className="mb-4 flex flex-wrap items-start justify-between gap-3">
        <div>
          <h3 id={id} className="text-lg font-semibold tracking-tight">
            {title}
          </h3>
          {subtitle && <p className="text-sm text-slate-600 dark:text-slate-400">{subtitle}</p>}
        </div>
        {aside}
      </div>
      {children}
    </section>
  );
}

/** An information mark whose text shows on hover or keyboard focus. */
export function HelpText({ text }: { text: string }) {
  const { t } = useTranslation();
  const id = useId();
  return (
    <span className="group relative inline-flex align-middle">
      <button
        type="button"
        aria-describedby={id}
        aria-label={t('divePlanner.help')}
        className="rounded-full text-slate-400 hover:text-slate-600 focus-visible:outline-2 focus-visible:outline-cyan-400 dark:hover:text-slate-200"
      >
        <Info className="size-3.5" aria-hidden />
      </button>
      <span
        id={id}
        role="tooltip"
        className="pointer-events-none absolute bottom-full left-1/2 z-20 mb-2 hidden w-64 max-w-[calc(100vw-2rem)] -translate-x-1/2 rounded-lg bg-slate-900 px-3 py-2 text-xs font-normal leading-snug text-white shadow-lg group-focus-within:block group-hover:block"
      >
        {text}
      </span>
    </span>
  );
}

export const BAND_TEXT: Record<Band, string> = {
  ok: 'text-emerald-700 dark:text-emerald-400',
  warning: 'text-amber-700 dark:text-amber-400',
  danger: 'text-red-700 dark:text-red-400',
};

const TILE: Record<Band, string> = {
  ok: 'border-emerald-200 bg-emerald-50 dark:border-emerald-900/60 dark:bg-emerald-950/30',
  warning: 'border-amber-400 bg-amber-50 dark:bg-amber-950/30 pulse-warning',
  danger: 'border-red-500 bg-red-50 dark:bg-red-950/30 pulse-danger',
};

/** A safety tile: green, or amber/red with a pulsing border and a warning mark. */
export function Tile({ label, help, band, children }: { label: string; help?: string; band: Band; children: ReactNode }) {
  const id = useId();
  return (
    <div
      role="group"
      aria-labelledby={id}
      data-band={band}
      className={`relative rounded-xl border-2 p-3 ${TILE[band]}`}
    >
      <div className="flex items-center gap-1 text-xs font-medium text-slate-600 dark:text-slate-400">
        <span id={id}>{label}</span>
        {help && <HelpText text={help} />}
      </div>
      <div className={`mt-1 text-lg font-semibold ${BAND_TEXT[band]}`}>{children}</div>
      {band !== 'ok' && (
        <AlertTriangle
          aria-hidden
          className={`absolute top-2 right-2 size-6 ${band === 'danger' ? 'text-red-500' : 'text-amber-500'}`}
        />
      )}
    </div>
  );
}

/** A label and its value, both readable as one group. */
export function Figure({ label, children, className = '' }: { label: string; children: ReactNode; className?: string }) {
  const id = useId();
  return (
    <div role="group" aria-labelledby={id} className={`rounded-lg bg-slate-50 p-3 dark:bg-slate-800/60 ${className}`}>
      <div id={id} className="text-xs text-slate-600 dark:text-slate-400">
        {label}
      </div>
      <div className="font-semibold">{children}</div>
    </div>
  );
}

/**
 * A gas name in a pill of its table colour: the tint and the dot carry the
 * colour, the name stays in the text colour so it reads on any row tint.
 */
export function GasPill({ name, color }: { name: string; color: string }) {
  return (
    <span
      className="inline-flex items-center gap-1.5 rounded-full px-2 py-0.5 text-xs font-medium text-slate-800 dark:text-slate-100"
      style={{ backgroundColor: `${color}20` }}
    >
      <span aria-hidden className="size-2 rounded-full" style={{ backgroundColor: color }} />
      {name}
    </span>
  );
}
