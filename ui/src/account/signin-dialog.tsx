import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { notify } from '../components/notifications';
import { resendVerification } from '../service/auth';
import { serviceErrorCode, serviceErrorText } from '../service/errors';
import type { SessionAnswer } from '../service/types';
import { ErrorBox, LinkButton, PasswordField, TextField } from '../components/form-parts';
import { useSession } from '../state/session-context';
import { VerifyEmailView } from './verify-email-view';

export interface SignInProps {
  onSuccess: () => void;
  onForgotPassword: () => void;
  onCreateAccount: () => void;
}

/** "Welcome Back!": e-mail and password, or the code view for an unverified account. */
export function SignInForm({ onSuccess, onForgotPassword, onCreateAccount }: SignInProps) {
  const { t } = useTranslation();
  const { login, loginWithToken } = useSession();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [working, setWorking] = useState(false);
  const [view, setView] = useState<'form' | 'code'>('form');

  const submit = async () => {
    setError(null);
    if (!email.trim()) return setError(t('validation.email_required'));
    if (!password) return setError(t('validation.password_required'));
    setWorking(true);
    try {
      // This build has no "keep me signed in" switch: sessions are always remembered.
      await login(email.trim(), password, true);
      onSuccess();
      return;
    } catch (failure) {
      if (serviceErrorCode(failure) === 'email_not_verified') {
        try {
          await resendVerification(email.trim());
          setView('code');
          notify.success(t('verification.code_resent'));
        } catch (resendFailure) {
          setError(serviceErrorText(resendFailure, t));
        }
      } else {
        setError(serviceErrorText(failure, t));
      }
    }
    setWorking(false);
  };

  if (view === 'code') {
    const verified = (answer: SessionAnswer) => {
      loginWithToken(answer.token, answer.user, answer.expires_at);
      notify.success(t('verification.success'));
      onSuccess();
    };
    return (
      <VerifyEmailView
        email={email.trim()}
        onVerified={verified}
        onBack={() => {
          setError(null);
          setView('form');
        }}
      />
    );
  }

  return (
    <form
      className="space-y-5"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <p className="text-slate-600 dark:text-slate-300">{t('signin.subtitle')}</p>
      <TextField
        label={t('signin.email_label')}
        type="email"
        autoComplete="email"
        placeholder={t('signin.email_placeholder')}
        value={email}
        onChange={setEmail}
        autoFocus
      />
      <PasswordField
        label={t('signin.password_label')}
        autoComplete="current-password"
        placeholder={t('signin.password_placeholder')}
        value={password}
        onChange={setPassword}
      />
      <div className="flex justify-end text-sm">
        <LinkButton onClick={onForgotPassword}>{t('signin.forgot_password')}</LinkButton>
      </div>
      <ErrorBox text={error} />
      <button type="submit" className="btn-primary w-full" disabled={working}>
        {working ? t('signin.signing_in') : t('signin.sign_in')}
      </button>
      <p className="text-center text-sm text-slate-600 dark:text-slate-300">
        {t('signin.no_account')} <LinkButton onClick={onCreateAccount}>{t('signin.create_account')}</LinkButton>
      </p>
    </form>
  );
}
