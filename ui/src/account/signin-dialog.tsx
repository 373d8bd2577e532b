import { useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { notify } from '../components/notifications';
import { resendVerification } from '../service/auth';
import { serviceErrorCode, serviceErrorText } from '../service/errors';
import type { SessionAnswer } from '../service/types';
import { ErrorBox, LinkButton, PasswordField, TextField } from '../components/form-parts';
import { adoptAccountLanguage } from '../i18n';
import { useSession } from '../state/session-context';
import { codeText, SixDigitCodeInput } from './code-input';
import { MailFolderHint } from './mail-folder-hint';
import { VerifyEmailView } from './verify-email-view';

export interface SignInProps {
  onSuccess: () => void;
  onForgotPassword: () => void;
  onCreateAccount: () => void;
}

/**
 * "Welcome Back!": e-mail and password, or the code view for an unverified
 * account. After many wrong passwords for an account the service asks for a
 * code it mailed to the account; the form then shows a code field, and the
 * password and the code go together.
 */
export function SignInForm({ onSuccess, onForgotPassword, onCreateAccount }: SignInProps) {
  const { t } = useTranslation();
  const { login, loginWithToken } = useSession();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [working, setWorking] = useState(false);
  const [view, setView] = useState<'form' | 'code'>('form');
  const [codeAsked, setCodeAsked] = useState(false);
  const [code, setCode] = useState('');
  const codeLabel = useId();

  const submit = async () => {
    setError(null);
    if (!email.trim()) return setError(t('validation.email_required'));
    if (!password) return setError(t('validation.password_required'));
    if (codeAsked && codeText(code).length !== 6) return setError(t('signin.code_missing'));
    setWorking(true);
    try {
      // This build has no "keep me signed in" switch: sessions are always remembered.
      const user = await login(email.trim(), password, true, codeAsked ? codeText(code) : undefined);
      await adoptAccountLanguage(user.language);
      onSuccess();
      return;
    } catch (failure) {
      if (serviceErrorCode(failure) === 'sign_in_code_required') {
        // The service answers alike for a wrong password and a wrong code.
        if (codeAsked) setError(t('signin.code_or_password_wrong'));
        setCodeAsked(true);
        setCode('');
      } else if (serviceErrorCode(failure) === 'email_not_verified') {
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
        onChange={(value) => {
          setEmail(value);
          setCodeAsked(false);
        }}
        autoFocus
      />
      <PasswordField
        label={t('signin.password_label')}
        autoComplete="current-password"
        placeholder={t('signin.password_placeholder')}
        value={password}
        onChange={setPassword}
      />
      {codeAsked && (
        <div role="group" aria-labelledby={codeLabel} className="space-y-2">
          <p id={codeLabel} className="text-sm font-medium text-slate-700 dark:text-slate-200">
            {t('signin.code_label')}
          </p>
          <p className="text-sm text-slate-600 dark:text-slate-300">{t('signin.code_sent')}</p>
          <MailFolderHint />
          <SixDigitCodeInput
            value={code}
            onChange={(value) => {
              setCode(value);
              setError(null);
            }}
            autoFocus
            disabled={working}
          />
          <p className="text-center text-xs text-slate-500 dark:text-slate-400">{t('verification.code_expires')}</p>
        </div>
      )}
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
