import { useId, type ReactNode } from 'react';
import { AlertTriangle, Info } from 'lucide-react';

interface Props {
  title: string;
  tone: 'info' | 'warning';
  children: ReactNode;
}

/** A standing information or warning box under a calculator, named by its title. */
export function Notice({ title, tone, children }: Props) {
  const titleId = useId();
  const Icon = tone === 'warning' ? AlertTriangle : Info;
  const colours =
    tone === 'warning'
      ? 'border-amber-300 bg-amber-50 text-amber-900 dark:border-amber-500/40 dark:bg-amber-500/10 dark:text-amber-100'
      : 'border-blue-200 bg-blue-50 text-blue-900 dark:border-blue-500/40 dark:bg-blue-500/10 dark:text-blue-100';
  return (
    <aside aria-labelledby={titleId} className={`flex gap-3 rounded-2xl border p-4 ${colours}`}>
      <Icon className="mt-0.5 size-5 shrink-0" aria-hidden />
      <div className="space-y-1 text-sm">
        <p id={titleId} className="font-semibold">
          {title}
        </p>
        {children}
      </div>
    </aside>
  );
}

/** A result area inside a card: a region named by its visible title. */
export function ResultRegion({ title, children, className = '' }: { title: string; children: ReactNode; className?: string }) {
  const titleId = useId();
  return (
    <section
      aria-labelledby={titleId}
      className={`rounded-xl border border-cyan-200 bg-gradient-to-br from-cyan-50 to-blue-50 p-4 dark:border-cyan-500/30 dark:from-cyan-500/10 dark:to-blue-500/10 ${className}`}
    >
      <h3 id={titleId} className="mb-2 text-sm font-semibold text-slate-600 dark:text-slate-300">
        {title}
      </h3>
      {children}
    </section>
  );
}
