import { useTranslation } from 'react-i18next';
import { ChevronLeft, ChevronRight } from 'lucide-react';

/** "Page 2 of 5" between the previous and next buttons; nothing for a single page. */
export function Pager({ page, pages, onPage }: { page: number; pages: number; onPage: (page: number) => void }) {
  const { t } = useTranslation();
  if (pages <= 1) return null;
  return (
    <nav aria-label={t('admin.pageOf', { page, pages })} className="flex items-center justify-end gap-3 text-sm text-slate-600 dark:text-slate-300">
      <button type="button" className="icon-button" aria-label={t('admin.previousPage')} disabled={page <= 1} onClick={() => onPage(page - 1)}>
        <ChevronLeft className="size-5" aria-hidden />
      </button>
      <span>{t('admin.pageOf', { page, pages })}</span>
      <button type="button" className="icon-button" aria-label={t('admin.nextPage')} disabled={page >= pages} onClick={() => onPage(page + 1)}>
        <ChevronRight className="size-5" aria-hidden />
      </button>
    </nav>
  );
}
