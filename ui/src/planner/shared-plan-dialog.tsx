import { useTranslation } from 'react-i18next';
import { Dialog } from '../components/dialog';
import type { SharedPlanNotice } from './use-dive-planner';

/** Shown once a shared plan has been loaded from a link. */
export function SharedPlanDialog({ notice, onClose }: { notice: SharedPlanNotice | null; onClose: () => void }) {
  const { t } = useTranslation();
  if (!notice) return null;
  return (
    <Dialog open onClose={onClose} title={t('divePlanner.sharedPlanLoaded')}>
      <div className="space-y-4">
        {notice.name && <p className="font-semibold">{notice.name}</p>}
        {notice.sharedBy && <p className="text-sm text-slate-600 dark:text-slate-300">{t('divePlanner.sharedBy', { name: notice.sharedBy })}</p>}
        <div className="flex justify-end">
          <button type="button" className="btn-primary" onClick={onClose}>
            {t('common.close')}
          </button>
        </div>
      </div>
    </Dialog>
  );
}
