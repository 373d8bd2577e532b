import { useId } from 'react';
import { useTranslation } from 'react-i18next';
import { FileText } from 'lucide-react';
import { SavedTanksCard } from '../account/saved-tanks/saved-tanks-card';

/** The signed-in start page: saved dive plans and saved tanks, side by side on wide windows. */
export default function DashboardView() {
  return (
    <div className="grid items-start gap-6 pt-2 md:grid-cols-2">
      <SavedPlansSoon />
      <SavedTanksCard />
    </div>
  );
}

function SavedPlansSoon() {
  const { t } = useTranslation();
  const titleId = useId();
  return (
    <section aria-labelledby={titleId} className="card p-5 sm:p-6">
      <h2 id={titleId} className="text-lg font-semibold text-slate-900 dark:text-white">
        {t('dashboard.savedPlans')}
      </h2>
      <p className="text-sm text-slate-500 dark:text-slate-400">{t('dashboard.savedPlansSubtitle')}</p>
      <div className="mt-6 flex items-center gap-3 rounded-xl bg-slate-100 px-4 py-3 text-sm text-slate-600 dark:bg-slate-800/60 dark:text-slate-300">
        <FileText className="size-5 shrink-0 text-cyan-500" aria-hidden />
        <span>{t('dashboard.savedPlansSoon')}</span>
      </div>
    </section>
  );
}
