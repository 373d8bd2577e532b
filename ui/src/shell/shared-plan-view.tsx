import { useTranslation } from 'react-i18next';
import { useParams } from 'react-router';
import { Share2 } from 'lucide-react';
import { Logo } from '../components/logo';

/** `/shared/:token` — opens without a session. */
export default function SharedPlanView() {
  const { t } = useTranslation();
  const { token } = useParams();
  return (
    <main className="welcome-backdrop flex min-h-dvh flex-col items-center justify-center gap-8 px-4 text-center">
      <Logo size="lg" />
      <div className="card flex max-w-md flex-col items-center gap-3 px-8 py-10" data-token={token}>
        <Share2 className="size-8 text-cyan-500" aria-hidden />
        <h1 className="text-xl font-semibold text-slate-900 dark:text-white">{t('shell.sharedPlan')}</h1>
        <p className="text-slate-600 dark:text-slate-300">{t('shell.sharedPlanComingSoon')}</p>
      </div>
    </main>
  );
}
