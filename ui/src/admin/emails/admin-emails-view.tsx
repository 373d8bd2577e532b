import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { ChevronDown, ChevronRight } from 'lucide-react';
import { TextField, inputClass } from '../../components/form-parts';
import { CardSection } from '../../components/card-section';
import { AdminResults } from '../admin-results';
import { formatDateTime } from '../format';
import type { EmailLogEntry } from '../types';
import { useDelayed } from '../use-admin-list';
import { EMAIL_STATUSES, EMAIL_TYPES, useAdminEmails } from './use-admin-emails';

/** The messages the service has sent and how their delivery went; never their text. */
export default function AdminEmailsView() {
  const { t } = useTranslation();
  const state = useAdminEmails();
  const [search, setSearch] = useState('');
  useDelayed(search, (value) => state.setFilter({ ...state.filter, search: value.trim() }));

  return (
    <div className="mx-auto max-w-6xl space-y-6 pt-2">
      <CardSection title={t('admin.emails.listTitle')}>
        <form
          role="search"
          className="grid gap-3 sm:grid-cols-[2fr_1fr_1fr]"
          onSubmit={(event) => {
            event.preventDefault();
            state.setFilter({ ...state.filter, search: search.trim() });
          }}
        >
          <TextField
            label={t('admin.emails.searchLabel')}
            placeholder={t('admin.emails.searchPlaceholder')}
            type="search"
            value={search}
            onChange={setSearch}
          />
          <Choice
            label={t('admin.emails.type')}
            value={state.filter.email_type}
            onChange={(email_type) => state.setFilter({ ...state.filter, email_type })}
          >
            <option value="">{t('admin.emails.anyType')}</option>
            {EMAIL_TYPES.map((type) => (
              <option key={type} value={type}>
                {t(`admin.emails.types.${type}`)}
              </option>
            ))}
          </Choice>
          <Choice label={t('admin.emails.status')} value={state.filter.status} onChange={(status) => state.setFilter({ ...state.filter, status })}>
            <option value="">{t('admin.emails.anyStatus')}</option>
            {EMAIL_STATUSES.map((status) => (
              <option key={status} value={status}>
                {t(`admin.emails.statuses.${status}`)}
              </option>
            ))}
          </Choice>
        </form>
        <AdminResults
          state={state}
          totalText={(count) => t('admin.emails.total', { count })}
          emptyText={t('admin.emails.empty')}
          head={
            <>
              <th className="w-8 py-2" />
              <th className="py-2 pr-3 font-semibold">{t('admin.emails.sentAt')}</th>
              <th className="py-2 pr-3 font-semibold">{t('admin.emails.searchLabel')}</th>
              <th className="py-2 pr-3 font-semibold">{t('admin.emails.type')}</th>
              <th className="py-2 pr-3 font-semibold">{t('admin.emails.subject')}</th>
              <th className="py-2 font-semibold">{t('admin.emails.status')}</th>
            </>
          }
          body={(items) => items.map((entry) => <EmailRows key={entry.id} entry={entry} />)}
        />
      </CardSection>
    </div>
  );
}

function Choice({ label, value, onChange, children }: { label: string; value: string; onChange: (value: string) => void; children: ReactNode }) {
  return (
    <label className="block space-y-1.5 text-sm font-medium text-slate-700 dark:text-slate-200">
      <span className="block">{label}</span>
      <select value={value} onChange={(event) => onChange(event.target.value)} className={inputClass(false)}>
        {children}
      </select>
    </label>
  );
}

const STATUS_TONES: Record<string, string> = {
  sent: 'bg-emerald-100 text-emerald-800 dark:bg-emerald-500/15 dark:text-emerald-300',
  failed: 'bg-red-100 text-red-800 dark:bg-red-500/15 dark:text-red-300',
  queued: 'bg-amber-100 text-amber-800 dark:bg-amber-500/15 dark:text-amber-300',
};

function StatusBadge({ status }: { status: string }) {
  const { t } = useTranslation();
  const known = (EMAIL_STATUSES as readonly string[]).includes(status);
  return (
    <span className={`inline-block rounded-full px-2 py-0.5 text-xs font-medium ${STATUS_TONES[status] ?? STATUS_TONES.queued}`}>
      {known ? t(`admin.emails.statuses.${status}` as never) : status}
    </span>
  );
}

function EmailRows({ entry }: { entry: EmailLogEntry }) {
  const { t, i18n } = useTranslation();
  const [open, setOpen] = useState(false);
  const type = (EMAIL_TYPES as readonly string[]).includes(entry.email_type)
    ? t(`admin.emails.types.${entry.email_type}` as never)
    : entry.email_type;
  return (
    <tbody className="border-b border-slate-100 dark:border-slate-800">
      <tr>
        <td className="py-2.5">
          <button
            type="button"
            className="rounded-lg p-1 text-slate-500 hover:bg-slate-100 dark:hover:bg-slate-800"
            aria-expanded={open}
            aria-label={t(open ? 'admin.emails.hideEvents' : 'admin.emails.showEvents')}
            onClick={() => setOpen((v) => !v)}
          >
            {open ? <ChevronDown className="size-4" aria-hidden /> : <ChevronRight className="size-4" aria-hidden />}
          </button>
        </td>
        <td className="py-2.5 pr-3 whitespace-nowrap text-slate-600 dark:text-slate-300">{formatDateTime(entry.created_at, i18n.language)}</td>
        <td className="py-2.5 pr-3 whitespace-nowrap text-slate-900 dark:text-white">{entry.recipient}</td>
        <td className="py-2.5 pr-3 text-slate-600 dark:text-slate-300">{type}</td>
        <td className="min-w-48 py-2.5 pr-3 text-slate-600 dark:text-slate-300">{entry.subject}</td>
        <td className="py-2.5">
          <StatusBadge status={entry.status} />
        </td>
      </tr>
      {open && (
        <tr>
          <td />
          <td colSpan={5} className="pb-3">
            <p className="mb-1 text-xs font-semibold uppercase tracking-wide text-slate-500 dark:text-slate-400">{t('admin.emails.events')}</p>
            <ul className="space-y-1 text-sm">
              {entry.events.map((event, index) => (
                <li key={index} className="flex flex-wrap items-center gap-2">
                  <span className="whitespace-nowrap text-slate-500 dark:text-slate-400">{formatDateTime(event.created_at, i18n.language)}</span>
                  <StatusBadge status={event.event} />
                  <span className="text-slate-600 dark:text-slate-300">{event.detail}</span>
                </li>
              ))}
            </ul>
          </td>
        </tr>
      )}
    </tbody>
  );
}
