import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { notify } from '../components/notifications';
import { EMAIL_PATTERN } from '../components/form-parts';
import { signup } from '../service/auth';
import { serviceErrorText } from '../service/errors';
import { updateDiverProfile } from '../service/profile';
import type { DiverProfileWire, SessionAnswer } from '../service/types';
import { readEntry, STORE_KEYS } from '../state/local-store';
import { useSession } from '../state/session-context';
import type { ChosenAvatar } from './avatar-picker';
import { customisedProfile, emptyDefaults, signupLanguage, type PlannerDefaultsForm } from './planner-defaults';

/** 1 about you, 2 contact, 3 security, 4 planner defaults, 5 the e-mail code. */
export type SignUpStep = 1 | 2 | 3 | 4 | 5;
export type SignUpField = 'name' | 'email' | 'password' | 'confirm';
type ValidationKey =
  | 'validation.username_required'
  | 'validation.username_min_length'
  | 'validation.email_required'
  | 'validation.email_invalid'
  | 'validation.password_required'
  | 'validation.password_min_length'
  | 'validation.passwords_no_match';

/** Why the entries of a step cannot be accepted, or null when they can. */
function stepProblem(
  step: SignUpStep,
  entries: { name: string; email: string; password: string; confirm: string },
): { field: SignUpField; key: ValidationKey } | null {
  const { name, email, password, confirm } = entries;
  if (step === 1) {
    if (!name.trim()) return { field: 'name', key: 'validation.username_required' };
    if (name.trim().length < 3) return { field: 'name', key: 'validation.username_min_length' };
  }
  if (step === 2) {
    if (!email.trim()) return { field: 'email', key: 'validation.email_required' };
    if (!EMAIL_PATTERN.test(email.trim())) return { field: 'email', key: 'validation.email_invalid' };
  }
  if (step === 3) {
    if (!password) return { field: 'password', key: 'validation.password_required' };
    if (password.length < 8) return { field: 'password', key: 'validation.password_min_length' };
    if (!confirm) return { field: 'confirm', key: 'validation.password_required' };
    if (confirm !== password) return { field: 'confirm', key: 'validation.passwords_no_match' };
  }
  return null;
}

/**
 * State of the sign-up form: the entries of each step, their checks, the
 * account's creation and, once the e-mail code is accepted, the session.
 */
export function useSignUp(onSuccess: () => void) {
  const { t, i18n } = useTranslation();
  const { loginWithToken } = useSession();
  const [step, setStep] = useState<SignUpStep>(1);
  const [avatar, setAvatar] = useState<ChosenAvatar | null>(null);
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [confirm, setConfirm] = useState('');
  const [defaults, setDefaults] = useState<PlannerDefaultsForm>(emptyDefaults);
  const [fieldError, setFieldError] = useState<{ field: SignUpField; text: string } | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  // The customised settings kept when the account was created, sent after verification.
  const [kept, setKept] = useState<DiverProfileWire>({});

  // An edit clears the messages about the entry before it.
  const edit =
    <T>(set: (value: T) => void) =>
    (value: T) => {
      set(value);
      setFieldError(null);
      setError(null);
    };

  const next = () => {
    setError(null);
    if (step > 3) return;
    const problem = stepProblem(step, { name, email, password, confirm });
    if (problem) {
      setFieldError({ field: problem.field, text: t(problem.key) });
      return;
    }
    setFieldError(null);
    setStep((step + 1) as SignUpStep);
  };
  const goTo = (target: SignUpStep) => {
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

  return {
    step,
    avatar,
    name,
    email,
    password,
    confirm,
    defaults,
    setAvatar: edit(setAvatar),
    setName: edit(setName),
    setEmail: edit(setEmail),
    setPassword: edit(setPassword),
    setConfirm: edit(setConfirm),
    setDefaults: edit(setDefaults),
    /** The message under a field, when its entry was refused. */
    errorFor: (field: SignUpField) => (fieldError?.field === field ? fieldError.text : null),
    /** A message about the whole form (the service's answer), shown when no field has one. */
    formError: fieldError ? null : error,
    creating,
    next,
    goTo,
    create,
    verified,
  };
}
