import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router';
import { headerTitle } from './navigation';

/** Content of a section whose view is not part of this build yet. */
export default function SectionPlaceholder() {
  const { t } = useTranslation();
  const { icon: Icon } = headerTitle(useLocation().pathname);
  return (
    <div className="card flex flex-col items-center gap-4 px-6 py-16 text-center">
      <span className="flex size-14 items-center justify-center rounded-2xl bg-gradient-to-br from-cyan-400 to-blue-600 text-white shadow-lg shadow-cyan-500/20">
        <Icon className="size-7" aria-hidden />
      </span>
      <p className="max-w-md text-slate-600 dark:text-slate-300">{t('shell.comingSoon')}</p>
    </div>
  );
}
