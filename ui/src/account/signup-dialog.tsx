import { useTranslation } from 'react-i18next';
import { Check } from 'lucide-react';
import { ErrorBox, LinkButton, PasswordField, TextField } from '../components/form-parts';
import { AvatarPicker } from './avatar-picker';
import { PlannerDefaultsStep } from './planner-defaults-step';
import { useSignUp, type SignUpStep } from './use-sign-up';
import { VerifyEmailView } from './verify-email-view';

export interface SignUpProps {
  onSuccess: () => void;
  onSignIn: () => void;
}

const STEP_LABELS = ['signup.step_username', 'signup.step_email', 'signup.step_password', 'signup.step_diver_profile'] as const;

/** Four steps (about you, contact, security, planner defaults) and the e-mail code. */
export function SignUpForm({ onSuccess, onSignIn }: SignUpProps) {
  const { t } = useTranslation();
  const form = useSignUp(onSuccess);
  const { step, creating, errorFor, goTo } = form;

  if (step === 5) return <VerifyEmailView email={form.email.trim()} onVerified={form.verified} />;

  return (
    <div className="space-y-6">
      <ol className="flex items-center gap-2" aria-label={t('common.signup')}>
        {STEP_LABELS.map((label, index) => {
          const number = (index + 1) as SignUpStep;
          const done = number < step;
          const currentStep = number === step;
          return (
            <li key={label} className="flex flex-1 flex-col items-center gap-1">
              <button
                type="button"
                disabled={!done}
                onClick={() => goTo(number)}
                aria-current={currentStep ? 'step' : undefined}
                className={`flex size-9 items-center justify-center rounded-full text-sm font-semibold transition ${
                  done
                    ? 'bg-cyan-500 text-white hover:brightness-110'
                    : currentStep
                      ? 'bg-gradient-to-br from-cyan-400 to-blue-600 text-white ring-4 ring-cyan-500/20'
                      : 'bg-slate-200 text-slate-500 dark:bg-slate-800 dark:text-slate-400'
                }`}
              >
                {done ? <Check className="size-4" aria-hidden /> : number}
              </button>
              <span className={`text-center text-xs ${currentStep ? 'font-semibold text-slate-900 dark:text-white' : 'text-slate-500 dark:text-slate-400'}`}>
                {t(label)}
              </span>
            </li>
          );
        })}
      </ol>

      <form
        className="space-y-5"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          if (step <= 3) form.next();
        }}
      >
        {step === 1 && (
          <>
            <StepHeading title={t('signup.choose_username')} line={t('signup.choose_username_desc')} />
            <AvatarPicker value={form.avatar} onChange={form.setAvatar} />
            <TextField
              label={t('signup.username_label')}
              placeholder={t('signup.username_placeholder')}
              hint={t('signup.username_hint')}
              autoComplete="nickname"
              value={form.name}
              onChange={form.setName}
              error={errorFor('name')}
              autoFocus
            />
          </>
        )}
        {step === 2 && (
          <>
            <StepHeading title={t('signup.email_address')} line={t('signup.email_desc')} />
            <TextField
              label={t('signup.email_label')}
              type="email"
              autoComplete="email"
              placeholder={t('signup.email_placeholder')}
              value={form.email}
              onChange={form.setEmail}
              error={errorFor('email')}
              autoFocus
            />
          </>
        )}
        {step === 3 && (
          <>
            <StepHeading title={t('signup.create_password')} line={t('signup.create_password_desc')} />
            <PasswordField
              label={t('signup.password_label')}
              autoComplete="new-password"
              placeholder={t('signup.password_placeholder')}
              value={form.password}
              onChange={form.setPassword}
              error={errorFor('password')}
              onEnter={() => document.getElementById('signup-confirm')?.focus()}
              autoFocus
            />
            <PasswordField
              id="signup-confirm"
              label={t('signup.confirm_password_label')}
              autoComplete="new-password"
              placeholder={t('signup.confirm_password_placeholder')}
              value={form.confirm}
              onChange={form.setConfirm}
              error={errorFor('confirm')}
            />
          </>
        )}
        {step === 4 && (
          <>
            <StepHeading title={t('signup.diver_profile_title')} line={t('signup.diver_profile_desc')} />
            <button type="button" className="btn-outline w-full" disabled={creating} onClick={() => void form.create(true)}>
              {creating ? t('signup.creating_account') : t('signup.use_defaults')}
            </button>
            <p className="text-center text-xs text-slate-500 dark:text-slate-400">{t('signup.defaults_note')}</p>
            <p className="text-sm font-medium text-slate-700 dark:text-slate-200">{t('signup.or_customize')}</p>
            <PlannerDefaultsStep value={form.defaults} onChange={form.setDefaults} />
          </>
        )}

        <ErrorBox text={form.formError} />

        {step <= 3 ? (
          <div className="flex gap-3">
            {step >= 2 && (
              <button type="button" className="btn-secondary flex-1" onClick={() => goTo((step - 1) as SignUpStep)}>
                {t('common.back')}
              </button>
            )}
            <button type="submit" className="btn-primary flex-1">
              {t('common.next')}
            </button>
          </div>
        ) : (
          <div className="flex gap-3">
            <button type="button" className="btn-secondary flex-1" disabled={creating} onClick={() => goTo(3)}>
              {t('common.back')}
            </button>
            <button type="button" className="btn-primary flex-1" disabled={creating} onClick={() => void form.create(false)}>
              {creating ? t('signup.creating_account') : t('signup.create_account')}
            </button>
          </div>
        )}
      </form>
      <p className="text-center text-sm text-slate-600 dark:text-slate-300">
        {t('signup.already_have_account')} <LinkButton onClick={onSignIn}>{t('signup.sign_in')}</LinkButton>
      </p>
    </div>
  );
}

function StepHeading({ title, line }: { title: string; line: string }) {
  return (
    <div className="space-y-1 text-center">
      <h3 className="text-lg font-semibold text-slate-900 dark:text-white">{title}</h3>
      <p className="text-sm text-slate-600 dark:text-slate-300">{line}</p>
    </div>
  );
}
