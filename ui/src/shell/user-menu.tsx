import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { LogOut, Mail, UserCog, UserRound, Users } from 'lucide-react';
import { useSession } from '../state/session-context';
import { useDismiss } from '../lib/use-dismiss';

export function UserMenu() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { user, logout } = useSession();
  const [open, setOpen] = useState(false);
  const close = useCallback(() => setOpen(false), []);
  const root = useRef<HTMLDivElement>(null);

  useDismiss(open, root, close);

  const go = (path: string) => {
    setOpen(false);
    navigate(path);
  };
  const picture = user?.avatar?.small ? user.avatar.medium ?? user.avatar.small : null;
  const item =
    'flex w-full items-center gap-3 px-4 py-2 text-left text-sm text-slate-700 hover:bg-slate-100 dark:text-slate-200 dark:hover:bg-slate-700/60';

  return (
    <div ref={root} className="relative">
      <button
        type="button"
        aria-label={t('shell.userMenu')}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
        className="flex size-10 items-center justify-center overflow-hidden rounded-full bg-slate-200 text-slate-600 ring-2 ring-transparent transition hover:ring-cyan-400/60 dark:bg-slate-800 dark:text-slate-300"
      >
        {picture ? (
          <img src={picture} alt="" className="size-full object-cover" />
        ) : (
          <UserRound className="size-5" aria-hidden />
        )}
      </button>
      {open && (
        <div
          role="menu"
          className="absolute right-0 z-50 mt-2 w-60 overflow-hidden rounded-xl border border-slate-200 bg-white py-1 shadow-xl shadow-slate-900/10 dark:border-slate-700 dark:bg-slate-800 dark:shadow-black/40"
        >
          {user && (
            <div className="border-b border-slate-100 px-4 py-3 dark:border-slate-700">
              <p className="truncate text-sm font-semibold text-slate-900 dark:text-white">{user.name}</p>
              <p className="truncate text-xs text-slate-500 dark:text-slate-400">{user.email}</p>
            </div>
          )}
          <button type="button" role="menuitem" className={item} onClick={() => go('/settings')}>
            <UserCog className="size-4" aria-hidden />
            {t('navigation.account')}
          </button>
          <button type="button" role="menuitem" className={item} onClick={() => go('/diver-profile')}>
            <UserRound className="size-4" aria-hidden />
            {t('navigation.diverProfile')}
          </button>
          {user?.is_superuser && (
            <>
              <div role="separator" className="my-1 border-t border-slate-100 dark:border-slate-700" />
              <p className="px-4 pt-1 pb-1 text-xs font-semibold uppercase tracking-wide text-slate-400">
                {t('navigation.admin')}
              </p>
              <button type="button" role="menuitem" className={item} onClick={() => go('/admin/users')}>
                <Users className="size-4" aria-hidden />
                {t('navigation.adminUsers')}
              </button>
              <button type="button" role="menuitem" className={item} onClick={() => go('/admin/emails')}>
                <Mail className="size-4" aria-hidden />
                {t('navigation.adminEmails')}
              </button>
              <div role="separator" className="my-1 border-t border-slate-100 dark:border-slate-700" />
            </>
          )}
          <button
            type="button"
            role="menuitem"
            className={`${item} text-red-600 dark:text-red-400`}
            onClick={() => {
              setOpen(false);
              void logout();
            }}
          >
            <LogOut className="size-4" aria-hidden />
            {t('common.logout')}
          </button>
        </div>
      )}
    </div>
  );
}
