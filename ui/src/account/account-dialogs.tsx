import { useTranslation } from 'react-i18next';
import { Dialog } from '../components/dialog';

export type AccountDialogKind = 'signin' | 'signup' | 'reset';

export interface AccountDialogsProps {
  /** The dialog shown, or none. */
  open: AccountDialogKind | null;
  /** Opens another dialog (hand-over) or closes them all. */
  onOpen: (kind: AccountDialogKind | null) => void;
  /** Sign-in or verification succeeded. */
  onSignedIn: () => void;
}

/**
 * The three account dialogs of the welcome screen. Accounts are not part of
 * this build yet: each dialog shows its heading and says so.
 */
export function AccountDialogs({ open, onOpen }: AccountDialogsProps) {
  const { t } = useTranslation();
  const heading = {
    signin: { title: t('signin.title'), line: t('signin.subtitle') },
    signup: { title: t('common.signup'), line: t('signup.choose_username') },
    reset: { title: t('forgot_password.title'), line: t('forgot_password.subtitle') },
  };
  const current = open ? heading[open] : null;
  return (
    <Dialog open={open !== null} onClose={() => onOpen(null)} title={current?.title}>
      <p className="text-slate-600 dark:text-slate-300">{current?.line}</p>
      <p className="mt-4 rounded-xl bg-slate-100 px-4 py-3 text-sm text-slate-600 dark:bg-slate-800 dark:text-slate-300">
        {t('shell.accountsComingSoon')}
      </p>
      <div className="mt-6 flex justify-end">
        <button type="button" className="btn-secondary" onClick={() => onOpen(null)}>
          {t('common.close')}
        </button>
      </div>
    </Dialog>
  );
}
