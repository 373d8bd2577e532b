import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Search } from 'lucide-react';
import { TextField } from '../../components/form-parts';
import { CardSection } from '../../components/card-section';
import { Dialog } from '../../components/dialog';
import { AdminResults } from '../admin-results';
import { formatDateTime } from '../format';
import type { AdminUser } from '../types';
import { useDelayed } from '../use-admin-list';
import { useAdminUsers } from './use-admin-users';

/** Every account: found by part of a name or address, a page at a time. */
export default function AdminUsersView() {
  const { t, i18n } = useTranslation();
  const state = useAdminUsers();
  const [search, setSearch] = useState('');
  useDelayed(search, (value) => state.setFilter(value.trim()));
  const when = (iso: string | null) => formatDateTime(iso, i18n.language) ?? t('admin.never');

  return (
    <div className="mx-auto max-w-6xl space-y-6 pt-2">
      <CardSection title={t('admin.users.listTitle')}>
        <form
          role="search"
          className="flex items-end gap-3"
          onSubmit={(event) => {
            event.preventDefault();
            state.setFilter(search.trim());
          }}
        >
          <div className="flex-1">
            <TextField
              label={t('admin.users.searchLabel')}
              placeholder={t('admin.users.searchPlaceholder')}
              type="search"
              value={search}
              onChange={setSearch}
            />
          </div>
          <button type="submit" className="btn-secondary h-12" aria-label={t('admin.search')}>
            <Search className="size-4" aria-hidden />
          </button>
        </form>
        <AdminResults
          state={state}
          totalText={(count) => t('admin.users.total', { count })}
          emptyText={t('admin.users.empty')}
          head={
            <>
              <th className="py-2 pr-3 font-semibold">{t('admin.users.name')}</th>
              <th className="py-2 pr-3 font-semibold">{t('admin.users.status')}</th>
              <th className="py-2 pr-3 font-semibold">{t('admin.users.joined')}</th>
              <th className="py-2 pr-3 font-semibold">{t('admin.users.lastLogin')}</th>
              <th className="py-2" />
            </>
          }
          body={(items) => (
            <tbody className="divide-y divide-slate-100 dark:divide-slate-800">
              {items.map((account) => (
                <tr key={account.id}>
                  <td className="py-2.5 pr-3">
                    <p className="font-medium text-slate-900 dark:text-white">{account.name}</p>
                    <p className="text-slate-500 dark:text-slate-400">{account.email}</p>
                  </td>
                  <td className="py-2.5 pr-3">
                    <StatusBadges account={account} />
                  </td>
                  <td className="py-2.5 pr-3 whitespace-nowrap text-slate-600 dark:text-slate-300">{when(account.created_at)}</td>
                  <td className="py-2.5 pr-3 whitespace-nowrap text-slate-600 dark:text-slate-300">{when(account.last_login)}</td>
                  <td className="py-2.5 text-right">
                    <button
                      type="button"
                      className="btn-secondary"
                      aria-label={t('admin.users.detailsOf', { name: account.email })}
                      onClick={() => state.choose(account)}
                    >
                      {t('admin.users.details')}
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          )}
        />
      </CardSection>
      {state.chosen && <AccountDialog account={state.chosen} state={state} />}
    </div>
  );
}

function Badge({ tone, children }: { tone: 'green' | 'slate' | 'amber' | 'cyan'; children: ReactNode }) {
  const colours = {
    green: 'bg-emerald-100 text-emerald-800 dark:bg-emerald-500/15 dark:text-emerald-300',
    slate: 'bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200',
    amber: 'bg-amber-100 text-amber-800 dark:bg-amber-500/15 dark:text-amber-300',
    cyan: 'bg-cyan-100 text-cyan-800 dark:bg-cyan-500/15 dark:text-cyan-300',
  }[tone];
  return <span className={`inline-block rounded-full px-2 py-0.5 text-xs font-medium ${colours}`}>{children}</span>;
}

function StatusBadges({ account }: { account: AdminUser }) {
  const { t } = useTranslation();
  return (
    <span className="flex flex-wrap gap-1">
      {account.is_active ? <Badge tone="green">{t('admin.users.active')}</Badge> : <Badge tone="slate">{t('admin.users.inactive')}</Badge>}
      {!account.is_verified && <Badge tone="amber">{t('admin.users.unverified')}</Badge>}
      {account.is_superuser && <Badge tone="cyan">{t('admin.users.administrator')}</Badge>}
    </span>
  );
}

function AccountDialog({ account, state }: { account: AdminUser; state: ReturnType<typeof useAdminUsers> }) {
  const { t, i18n } = useTranslation();
  const [confirming, setConfirming] = useState(false);
  const yesNo = (value: boolean) => t(value ? 'admin.yes' : 'admin.no');
  const self = state.isSelf(account);
  const rows: [string, string][] = [
    [t('admin.users.email'), account.email],
    [t('admin.users.status'), t(account.is_active ? 'admin.users.active' : 'admin.users.inactive')],
    [t('admin.users.verified'), yesNo(account.is_verified)],
    [t('admin.users.administrator'), yesNo(account.is_superuser)],
    [t('admin.users.language'), account.language],
    [t('admin.users.joined'), formatDateTime(account.created_at, i18n.language) ?? t('admin.never')],
    [t('admin.users.lastLogin'), formatDateTime(account.last_login, i18n.language) ?? t('admin.never')],
    [t('admin.users.plans'), String(account.plan_count)],
    [t('admin.users.tanks'), String(account.tank_count)],
    [t('admin.users.shares'), String(account.shared_plan_count)],
  ];

  return (
    <Dialog open onClose={() => !state.busy && state.choose(null)} dismissible={!state.busy} title={account.name}>
      {!confirming ? (
        <div className="space-y-5">
          <dl className="grid grid-cols-[auto_1fr] gap-x-6 gap-y-2 text-sm">
            {rows.map(([label, value]) => (
              <div key={label} className="contents">
                <dt className="text-slate-500 dark:text-slate-400">{label}</dt>
                <dd className="font-medium break-all text-slate-900 dark:text-white">{value}</dd>
              </div>
            ))}
          </dl>
          {self && <p className="text-sm text-slate-500 dark:text-slate-400">{t('admin.users.ownAccount')}</p>}
          <div className="flex flex-wrap justify-end gap-3">
            <button
              type="button"
              className="btn-secondary"
              disabled={state.busy || self}
              onClick={() => void state.setActive(account, !account.is_active)}
            >
              {t(account.is_active ? 'admin.users.deactivate' : 'admin.users.activate')}
            </button>
            <button
              type="button"
              className="inline-flex items-center rounded-xl bg-red-600 px-4 py-2 text-sm font-semibold text-white hover:bg-red-700 disabled:opacity-50"
              disabled={state.busy || self}
              onClick={() => setConfirming(true)}
            >
              {t('admin.users.delete')}
            </button>
          </div>
        </div>
      ) : (
        <div className="space-y-5">
          <p className="font-semibold text-red-700 dark:text-red-400">{t('admin.users.deleteTitle')}</p>
          <p className="text-slate-600 dark:text-slate-300">{t('admin.users.deleteMessage', { email: account.email })}</p>
          <div className="flex flex-wrap justify-end gap-3">
            <button type="button" className="btn-secondary" disabled={state.busy} onClick={() => setConfirming(false)}>
              {t('common.cancel')}
            </button>
            <button
              type="button"
              className="inline-flex items-center rounded-xl bg-red-600 px-4 py-2 text-sm font-semibold text-white hover:bg-red-700 disabled:opacity-50"
              disabled={state.busy}
              onClick={() => void state.remove(account)}
            >
              {t('admin.users.delete')}
            </button>
          </div>
        </div>
      )}
    </Dialog>
  );
}
