import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Pager } from '../components/pager';
import type { AdminPage } from './types';

interface Props<T> {
  state: { data: AdminPage<T> | null; failed: boolean; page: number; setPage: (page: number) => void };
  totalText: (count: number) => string;
  emptyText: string;
  /** The header row's cells. */
  head: ReactNode;
  /** The table's body (or bodies) for the page's records. */
  body: (items: T[]) => ReactNode;
}

/** An administrator's list under its search form: how many, the page's records (or a line saying there are none) and the pager. */
export function AdminResults<T>({ state, totalText, emptyText, head, body }: Props<T>) {
  const { t } = useTranslation();
  return (
    <>
      {state.failed && <p className="text-sm text-red-600 dark:text-red-400">{t('admin.loadFailed')}</p>}
      {state.data && (
        <>
          <p className="text-sm text-slate-500 dark:text-slate-400" role="status">
            {totalText(state.data.total)}
          </p>
          {state.data.items.length === 0 ? (
            <p className="py-6 text-center text-slate-500 dark:text-slate-400">{emptyText}</p>
          ) : (
            <div className="overflow-x-auto">
              <table className="w-full text-left text-sm">
                <thead className="border-b border-slate-200 text-xs uppercase tracking-wide text-slate-500 dark:border-slate-700 dark:text-slate-400">
                  <tr>{head}</tr>
                </thead>
                {body(state.data.items)}
              </table>
            </div>
          )}
          <Pager page={state.page} pages={state.data.pages} onPage={state.setPage} />
        </>
      )}
    </>
  );
}
