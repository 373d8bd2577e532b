import { lazy, Suspense, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router';
import { LogIn, UserPlus } from 'lucide-react';
import { Logo } from '../components/logo';
import { LanguageSwitcher } from '../i18n/language-switcher';
import { ThemeSwitcher } from '../state/theme-switcher';
import { useTheme } from '../state/theme-context';
import { acceptDisclaimer, isDisclaimerAccepted } from '../state/local-store';
import type { AccountDialogKind } from '../account/account-dialogs';
import { SafetyNotice } from './safety-notice';

// The dialogs' code is fetched when the first one opens.
const AccountDialogs = lazy(() => import('../account/account-dialogs').then((m) => ({ default: m.AccountDialogs })));

export function WelcomeScreen() {
  const { t } = useTranslation();
  const { theme } = useTheme();
  const navigate = useNavigate();
  const [accepted, setAccepted] = useState(isDisclaimerAccepted);
  const [dialog, setDialog] = useState<AccountDialogKind | null>(null);

  const accept = () => {
    acceptDisclaimer();
    setAccepted(true);
  };

  return (
    <main className="welcome-backdrop relative flex min-h-dvh flex-col items-center px-4 py-8 text-slate-900 dark:text-white">
      <div className="flex w-full flex-1 flex-col items-center justify-center gap-8">
        <Logo size="lg" variant={theme === 'dark' ? 'white' : 'black'} />
        {accepted ? (
          <div className="flex w-full max-w-md flex-col items-center gap-6 text-center" data-testid="welcome-actions">
            <p className="text-lg text-slate-600 dark:text-slate-300">{t('native.welcome.tagline')}</p>
            <div className="flex w-full max-w-sm flex-col gap-3">
              <button type="button" className="btn-primary w-full" onClick={() => setDialog('signin')}>
                <LogIn className="size-5" aria-hidden />
                {t('common.login')}
              </button>
              <button type="button" className="btn-outline w-full" onClick={() => setDialog('signup')}>
                <UserPlus className="size-5" aria-hidden />
                {t('common.signup')}
              </button>
            </div>
            <button
              type="button"
              className="text-sm text-cyan-700 hover:underline dark:text-cyan-300"
              onClick={() => setDialog('reset')}
            >
              {t('signin.forgot_password')}
            </button>
          </div>
        ) : (
          <SafetyNotice onAccept={accept} />
        )}
      </div>
      <div className="mt-8 flex items-center gap-2">
        <LanguageSwitcher placement="above" />
        <ThemeSwitcher />
      </div>
      {dialog !== null && (
        <Suspense fallback={null}>
          <AccountDialogs
            open={dialog}
            onOpen={setDialog}
            onSignedIn={() => {
              setDialog(null);
              navigate('/dashboard');
            }}
          />
        </Suspense>
      )}
    </main>
  );
}
