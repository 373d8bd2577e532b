import { useTranslation } from 'react-i18next';
import { AlertTriangle, XCircle } from 'lucide-react';
import type { PlanWarning } from '../../engine';
import { warningText, type Units } from './message-text';

function MessageList({ items, units }: { items: readonly PlanWarning[]; units: Units }) {
  const { t } = useTranslation();
  return (
    <ul className="mt-2 list-disc space-y-1.5 pl-5 text-sm">
      {items.map((warning, index) => {
        const text = warningText(warning, t, units);
        return (
          <li key={`${warning.code}-${index}`}>
            <span>{text.message}</span>
            {text.details && <span className="block text-xs opacity-80">{text.details}</span>}
          </li>
        );
      })}
    </ul>
  );
}

/** Errors in a red box, warnings in an amber one, each in the diver's language. */
export function MessageBoxes({
  errors,
  warnings,
  units,
}: {
  errors: readonly PlanWarning[];
  warnings: readonly PlanWarning[];
  units: Units;
}) {
  const { t } = useTranslation();
  return (
    <>
      {errors.length > 0 && (
        <section
          aria-label={t('divePlanner.errors')}
          className="rounded-xl border border-red-300 bg-red-50 p-4 text-red-800 dark:border-red-800 dark:bg-red-950/40 dark:text-red-200"
        >
          <h3 className="flex items-center gap-2 font-semibold">
            <XCircle className="size-5" aria-hidden />
            {t('divePlanner.errors')}
          </h3>
          <MessageList items={errors} units={units} />
        </section>
      )}
      {warnings.length > 0 && (
        <section
          aria-label={t('divePlanner.warnings')}
          className="rounded-xl border border-amber-300 bg-amber-50 p-4 text-amber-900 dark:border-amber-800 dark:bg-amber-950/40 dark:text-amber-200"
        >
          <h3 className="flex items-center gap-2 font-semibold">
            <AlertTriangle className="size-5" aria-hidden />
            {t('divePlanner.warnings')}
          </h3>
          <MessageList items={warnings} units={units} />
        </section>
      )}
    </>
  );
}
