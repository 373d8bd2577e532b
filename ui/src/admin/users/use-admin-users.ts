import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSession } from '../../state/session-context';
import { notify } from '../../components/notifications';
import { adminDeleteUser, adminListUsers, adminUpdateUser, serviceErrorCode, serviceErrorText } from '../../service';
import type { AdminPage, AdminUser } from '../types';
import { useAdminList } from '../use-admin-list';

const OWN_ACCOUNT_CODES = ['cannot_modify_self', 'cannot_delete_self'];

/** The accounts list: search, pages, the chosen account and its actions. */
export function useAdminUsers() {
  const { t } = useTranslation();
  const { token, user: me } = useSession();
  const list = useAdminList<AdminUser, string>(
    (tok, page, search) => adminListUsers<AdminPage<AdminUser>>(tok, { page, search: search || undefined }),
    '',
  );
  const [chosenId, setChosenId] = useState<number | null>(null);
  const [busy, setBusy] = useState(false);
  const chosen = list.data?.items.find((u) => u.id === chosenId) ?? null;

  const failed = (error: unknown) => {
    const code = serviceErrorCode(error);
    notify.error(code && OWN_ACCOUNT_CODES.includes(code) ? t('admin.users.ownAccount') : serviceErrorText(error, t));
  };

  const setActive = async (account: AdminUser, active: boolean) => {
    if (!token) return;
    setBusy(true);
    try {
      const next = await adminUpdateUser<AdminUser>(token, account.id, { is_active: active });
      list.replace((u) => u.id === account.id, next);
      notify.success(t(active ? 'admin.users.activated' : 'admin.users.deactivated'));
    } catch (error) {
      failed(error);
    } finally {
      setBusy(false);
    }
  };

  const remove = async (account: AdminUser) => {
    if (!token) return;
    setBusy(true);
    try {
      await adminDeleteUser(token, account.id);
      setChosenId(null);
      notify.success(t('admin.users.deleted'));
      list.reload();
    } catch (error) {
      failed(error);
    } finally {
      setBusy(false);
    }
  };

  return {
    ...list,
    chosen,
    busy,
    isSelf: (account: AdminUser) => me?.id === account.id,
    choose: (account: AdminUser | null) => setChosenId(account?.id ?? null),
    setActive,
    remove,
  };
}
