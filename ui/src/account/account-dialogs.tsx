import { useTranslation } from 'react-i18next';
import { Dialog } from '../components/dialog';
import { ResetPasswordForm } from './reset-dialog';
import { SignInForm } from './signin-dialog';
import { SignUpForm } from './signup-dialog';

export type AccountDialogKind = 'signin' | 'signup' | 'reset';

export interface AccountDialogsProps {
  /** The dialog shown, or none. */
  open: AccountDialogKind | null;
  /** Opens another dialog (hand-over) or closes them all. */
  onOpen: (kind: AccountDialogKind | null) => void;
  /** Sign-in or verification succeeded. */
  onSignedIn: () => void;
}

/** The three account dialogs of the welcome screen and their hand-overs. */
export function AccountDialogs({ open, onOpen, onSignedIn }: AccountDialogsProps) {
  const { t } = useTranslation();
  const close = () => onOpen(null);
  return (
    <>
      <Dialog open={open === 'signin'} onClose={close} title={t('signin.title')}>
        {open === 'signin' && (
          <SignInForm
            onSuccess={onSignedIn}
            onForgotPassword={() => onOpen('reset')}
            onCreateAccount={() => onOpen('signup')}
          />
        )}
      </Dialog>
      <Dialog open={open === 'signup'} onClose={close} title={t('common.signup')} size="large">
        {open === 'signup' && <SignUpForm onSuccess={onSignedIn} onSignIn={() => onOpen('signin')} />}
      </Dialog>
      <Dialog open={open === 'reset'} onClose={close} title={t('forgot_password.title')}>
        {open === 'reset' && <ResetPasswordForm onBackToLogin={() => onOpen('signin')} onSuccess={() => onOpen('signin')} />}
      </Dialog>
    </>
  );
}
