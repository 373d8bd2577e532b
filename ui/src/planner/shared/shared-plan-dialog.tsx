import { useTranslation } from 'react-i18next';
import { Dialog } from '../../components/dialog';
import type { SharedPlanNotice } from '../use-dive-planner';

/** Shown once a shared plan has been loaded from a link. */
export function SharedPlanDialog({ notice, onClose }: { notice: SharedPlanNotice | null; onClose: () => void }) {
  const { t } = useTranslation();
  if (!notice) return null;
  return (
    <Dialog open onClose={onClose} title={t('divePlanner.sharedPlanLoadedTitle')}>
      <div className="space-y-5">
        <div className="space-y-2 rounded-xl border border-blue-200 bg-blue-50 p-4 text-sm text-blue-900 dark:border-blue-800 dark:bg-blue-950/40 dark:text-blue-200">
          {notice.sharedBy && <p className="font-semibold">{t('divePlanner.sharedPlanInfoWithName', { name: notice.sharedBy })}</p>}
          <p>{t('divePlanner.sharedPlanLoadedMessage')}</p>
        </div>
        <button type="button" className="btn-primary w-full" onClick={onClose}>
          {t('divePlanner.sharedPlanLoadedOk')}
        </button>
      </div>
    </Dialog>
  );
}
