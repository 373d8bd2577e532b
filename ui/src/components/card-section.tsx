import { useId, type ReactNode } from 'react';

/** A card of a view: a region named by its visible title. */
export function CardSection({
  title,
  danger = false,
  children,
}: {
  title: string;
  /** A red border for actions that destroy data. */
  danger?: boolean;
  children: ReactNode;
}) {
  const titleId = useId();
  return (
    <section
      aria-labelledby={titleId}
      className={`card space-y-4 p-5 sm:p-6 ${danger ? 'border-red-300! dark:border-red-500/50!' : ''}`}
    >
      <h2 id={titleId} className={`text-lg font-semibold ${danger ? 'text-red-700 dark:text-red-400' : 'text-slate-900 dark:text-white'}`}>
        {title}
      </h2>
      {children}
    </section>
  );
}
