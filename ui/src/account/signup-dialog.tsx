import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Check } from 'lucide-react';
import { notify } from '../components/notifications';
import { signup } from '../service/auth';
import { serviceErrorText } from '../service/errors';
import { updateDiverProfile } from '../service/profile';
import type { DiverProfileWire, SessionAnswer } from '../service/types';
import { readEntry, STORE_KEYS } from '../state/local-store';
import { AvatarPicker, type ChosenAvatar } from './avatar-picker';
import { EMAIL_PATTERN, ErrorBox, LinkButton, PasswordField, TextField } from './form-parts';
import { PlannerDefaultsStep } from './planner-defaults-step';
import { customisedProfile, emptyDefaults, signupLanguage, type PlannerDefaultsForm } from './planner-defaults';
import { useSession } from './session-context';
import { VerifyEmailView } from './verify-email-view';

type Step = 1 | 2 | 3 | 4 | 5;
type FieldName = 'name' | 'email' | 'password' | 'confirm';
type ValidationKey =
  | 'validation.username_required'
  | 'validation.username_min_length'
  | 'validation.email_required'
  | 'validation.email_invalid'
  | 'validation.password_required'
  | 'validation.password_min_length'
  | 'validation.passwords_no_match';

export interface SignUpProps {
  onSuccess: () => void;
  onSignIn: () => void;
}

const STEP_LABELS = ['signup.step_username', 'signup.step_email', 'signup.step_password', 'signup.step_diver_profile'] as const;

/** Four steps (about you, contact, security, planner defaults) and the e-mail code. */
export function SignUpForm({ onSuccess, onSignIn }: SignUpProps) {
  const { t, i18n } = useTranslation();
  const { loginWithToken } = useSession();
  const [step, setStep] = useState<Step>(1);
  const [avatar, setAvatar] = useState<ChosenAvatar | null>(null);
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [defaults, setDefaults] = useState<PlannerDefaultsForm>(emptyDefaults);
  const [fieldError, setFieldError] = useState<{ field: FieldName; text: string } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  // The customised settings kept when the account was created, sent after verification.
  const [kept, setKept] = useState<DiverProfileWire>({});

  const edit = <T,>(set: (value: T) => void) => (value: T) => {
    set(value);
    setFieldError(null);
    setError(null);
  };
  const fail = (field: FieldName, key: ValidationKey) => {
    setFieldError({ field, text: t(key) });
    return false;
  };

  const stepIsValid = (current: Step): boolean => {
    if (current === 1) {
      if (!name.trim()) return fail('name', 'validation.username_required');
      if (name.trim().length < 3) return fail('name', 'validation.username_min_length');
    }
    if (current === 2) {
      if (!email.trim()) return fail('email', 'validation.email_required');
      if (!EMAIL_PATTERN.test(email.trim())) return fail('email', 'validation.email_invalid');
    }
    if (current === 3) {
      if (!password) return fail('password', 'validation.password_required');
      if (password.length < 8) return fail('password', 'validation.password_min_length');
      if (!confirm) return fail('confirm', 'validation.password_required');
      if (confirm !== password) return fail('confirm', 'validation.passwords_no_match');
    }
    return true;
  };
  const next = () => {
    setError(null);
    if (step <= 3 && stepIsValid(step)) {
      setFieldError(null);
      setStep((step + 1) as Step);
    }
  };
  const goTo = (target: Step) => {
    setFieldError(null);
    setError(null);
    setStep(target);
  };

  const create = async (useDefaults: boolean) => {
    setError(null);
    setCreating(true);
    const profile = useDefaults ? {} : customisedProfile(defaults);
    try {
      await signup({
        email: email.trim(),
        name: name.trim(),
        password,
        language: signupLanguage(readEntry(STORE_KEYS.uiLanguage), i18n.language),
        avatar: avatar ? { file: avatar.file, fileName: avatar.file.name, crop: avatar.crop } : undefined,
      });
      setKept(profile);
      setStep(5);
    } catch (failure) {
      setError(serviceErrorText(failure, t));
    }
    setCreating(false);
  };

  const verified = async (answer: SessionAnswer) => {
    // The planner defaults are written before the session starts, so the
    // measurement system loaded at sign-in already reads them.
    if (Object.keys(kept).length > 0) {
      try {
        await updateDiverProfile(answer.token, kept);
      } catch (failure) {
        console.error('Failed to save the planner defaults:', failure);
        notify.error(t('signup.defaults_save_failed'));
      }
    }
    loginWithToken(answer.token, answer.user, answer.expires_at);
    notify.success(t('verification.success'));
    onSuccess();
  };

  if (step === 5) return <VerifyEmailView email={email.trim()} onVerified={verified} />;

  const errorFor = (field: FieldName) => (fieldError?.field === field ? fieldError.text : null);
  return (
    <div className="space-y-6">
      <ol className="flex items-center gap-2" aria-label={t('common.signup')}>
        {STEP_LABELS.map((label, index) => {
          const number = (index + 1) as Step;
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
          if (step <= 3) next();
        }}
      >
        {step === 1 && (
          <>
            <StepHeading title={t('signup.choose_username')} line={t('signup.choose_username_desc')} />
            <AvatarPicker value={avatar} onChange={edit(setAvatar)} />
            <TextField
              label={t('signup.username_label')}
              placeholder={t('signup.username_placeholder')}
              hint={t('signup.username_hint')}
              autoComplete="nickname"
              value={name}
              onChange={edit(setName)}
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
              value={email}
              onChange={edit(setEmail)}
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
              value={password}
              onChange={edit(setPassword)}
              error={errorFor('password')}
              onEnter={() => document.getElementById('signup-confirm')?.focus()}
              autoFocus
            />
            <PasswordField
              id="signup-confirm"
              label={t('signup.confirm_password_label')}
              autoComplete="new-password"
              placeholder={t('signup.confirm_password_placeholder')}
              value={confirm}
              onChange={edit(setConfirm)}
              error={errorFor('confirm')}
            />
          </>
        )}
        {step === 4 && (
          <>
            <StepHeading title={t('signup.diver_profile_title')} line={t('signup.diver_profile_desc')} />
            <button type="button" className="btn-outline w-full" disabled={creating} onClick={() => void create(true)}>
              {creating ? t('signup.creating_account') : t('signup.use_defaults')}
            </button>
            <p className="text-center text-xs text-slate-500 dark:text-slate-400">{t('signup.defaults_note')}</p>
            <p className="text-sm font-medium text-slate-700 dark:text-slate-200">{t('signup.or_customize')}</p>
            <PlannerDefaultsStep value={defaults} onChange={edit(setDefaults)} />
          </>
        )}

        {!fieldError && <ErrorBox text={error} />}

        {step <= 3 ? (
          <div className="flex gap-3">
            {step >= 2 && (
              <button type="button" className="btn-secondary flex-1" onClick={() => goTo((step - 1) as Step)}>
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
            <button type="button" className="btn-primary flex-1" disabled={creating} onClick={() => void create(false)}>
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
