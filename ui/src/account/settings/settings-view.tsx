import { useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { AlertTriangle, Camera, Info, UserRound } from 'lucide-react';
import { CardSection } from '../../components/card-section';
import { Dialog } from '../../components/dialog';
import { Spinner } from '../../components/spinner';
import { useNeedsNetwork, type NetworkControl } from '../../components/needs-network';
import { SixDigitCodeInput, codeText } from '../code-input';
import { CropDialog } from '../crop-dialog';
import { PasswordField, TextField, inputClass } from '../../components/form-parts';
import { AVATAR_ACCEPT } from '../picture';
import { useSession } from '../../state/session-context';
import {
  useAccountDeletion,
  useAvatarUpload,
  useEmailChange,
  useNameForm,
  usePasswordChange,
  useWorking,
  type Working,
} from './use-account-settings';

/** Account settings: picture and name, e-mail address, password, deletion. */
export default function SettingsView() {
  const { user } = useSession();
  const shared = useWorking();
  const network = useNeedsNetwork('account');
  if (!user) return null;
  return (
    <div className="mx-auto max-w-3xl space-y-6 pt-2">
      {network.reason}
      <ProfileCard shared={shared} net={network.control} />
      <EmailCard shared={shared} net={network.control} />
      <PasswordCard shared={shared} net={network.control} />
      <DeleteAccountCard net={network.control} />
    </div>
  );
}

function FieldError({ text }: { text: string | null }) {
  if (!text) return null;
  return (
    <p role="alert" className="text-sm text-red-600 dark:text-red-400">
      {text}
    </p>
  );
}

function ProfileCard({ shared, net }: { shared: Working; net: NetworkControl }) {
  const { t } = useTranslation();
  const { user } = useSession();
  const avatar = useAvatarUpload();
  const nameForm = useNameForm(shared);
  const chooser = useRef<HTMLInputElement>(null);
  const picture = user?.avatar?.large;

  return (
    <CardSection title={t('navigation.profile')}>
      <div role="group" aria-label={t('profile.profile_picture')} className="flex flex-col gap-4 sm:flex-row sm:items-center">
        <div className="flex size-24 shrink-0 items-center justify-center overflow-hidden rounded-full bg-slate-100 ring-4 ring-cyan-500/20 dark:bg-slate-800">
          {picture ? (
            <img src={picture} alt={t('profile.profile_picture')} className="size-full object-cover" />
          ) : (
            <UserRound className="size-12 text-slate-400" aria-hidden />
          )}
        </div>
        <div className="space-y-2">
          <p className="text-sm font-medium text-slate-700 dark:text-slate-200">{t('profile.profile_picture')}</p>
          <p className="text-sm text-slate-500 dark:text-slate-400">{t('profile.avatar_desc')}</p>
          <button
            type="button"
            className="btn-secondary"
            disabled={avatar.uploading || shared.working}
            {...net}
            onClick={() => chooser.current?.click()}
          >
            {avatar.uploading ? <Spinner className="size-4" /> : <Camera className="size-4" aria-hidden />}
            {avatar.uploading ? t('common.uploading') : t('profile.change_avatar')}
          </button>
          <input
            ref={chooser}
            type="file"
            accept={AVATAR_ACCEPT}
            className="hidden"
            data-testid="avatar-file"
            onChange={(event) => {
              const file = event.target.files?.[0];
              event.target.value = '';
              void avatar.choose(file);
            }}
          />
        </div>
      </div>
      {avatar.cropping && <CropDialog image={avatar.cropping.image} onSave={(r) => void avatar.save(r)} onCancel={avatar.cancel} />}

      <form
        className="space-y-3 border-t border-slate-100 pt-4 dark:border-slate-800"
        onSubmit={(event) => {
          event.preventDefault();
          nameForm.submit();
        }}
      >
        <TextField
          label={t('profile.name_label')}
          placeholder={t('profile.name_placeholder')}
          value={nameForm.name}
          onChange={nameForm.change}
          error={nameForm.error}
          disabled={shared.working}
          autoComplete="name"
        />
        <div className="flex justify-end">
          <button type="submit" className="btn-primary" disabled={shared.working || nameForm.unchanged} {...net}>
            {shared.busy === 'name' ? t('common.saving') : t('profile.update_name')}
          </button>
        </div>
      </form>
    </CardSection>
  );
}

function EmailCard({ shared, net }: { shared: Working; net: NetworkControl }) {
  const { t } = useTranslation();
  const { user } = useSession();
  const email = useEmailChange(shared);

  return (
    <CardSection title={t('profile.email_settings')}>
      {!email.codeSent ? (
        <form
          className="space-y-3"
          onSubmit={(event) => {
            event.preventDefault();
            email.request();
          }}
        >
          <TextField label={t('profile.current_email')} value={user?.email ?? ''} onChange={() => {}} readOnly />
          <TextField
            label={t('profile.new_email_label')}
            placeholder={t('profile.new_email_placeholder')}
            type="email"
            value={email.newEmail}
            onChange={email.changeEmail}
            error={email.error}
            disabled={shared.working}
            autoComplete="email"
          />
          <PasswordField
            label={t('profile.current_password')}
            placeholder={t('profile.current_password_placeholder')}
            value={email.password}
            onChange={email.changePassword}
            disabled={shared.working}
            autoComplete="current-password"
          />
          <div className="flex justify-end">
            <button type="submit" className="btn-primary" disabled={shared.working || email.newEmail === '' || email.password === ''} {...net}>
              {shared.busy === 'email' ? t('common.sending') : t('profile.request_email_change')}
            </button>
          </div>
        </form>
      ) : (
        <form
          className="space-y-4"
          onSubmit={(event) => {
            event.preventDefault();
            email.confirm();
          }}
        >
          <p className="text-sm text-slate-600 dark:text-slate-300">
            {t('profile.email_verification_sent')} <strong className="text-slate-900 dark:text-white">{email.newEmail.trim()}</strong>
          </p>
          <div className="space-y-2">
            <p className="text-center text-sm font-medium text-slate-700 dark:text-slate-200">{t('verification.code_label')}</p>
            <SixDigitCodeInput value={email.code} onChange={email.changeCode} autoFocus disabled={shared.working} />
            <p className="text-center text-xs text-slate-500 dark:text-slate-400">{t('verification.code_expires')}</p>
          </div>
          <FieldError text={email.error} />
          <div className="flex justify-end gap-3">
            <button type="button" className="btn-secondary" disabled={shared.working} onClick={email.cancel}>
              {t('common.cancel')}
            </button>
            <button type="submit" className="btn-primary" disabled={shared.working || codeText(email.code).length !== 6} {...net}>
              {shared.busy === 'email' ? t('verification.verifying') : t('profile.confirm_email_change')}
            </button>
          </div>
        </form>
      )}
    </CardSection>
  );
}

function PasswordCard({ shared, net }: { shared: Working; net: NetworkControl }) {
  const { t } = useTranslation();
  const password = usePasswordChange(shared);
  const { fields } = password;

  return (
    <CardSection title={t('profile.change_password')}>
      <form
        className="space-y-3"
        onSubmit={(event) => {
          event.preventDefault();
          password.submit();
        }}
      >
        <PasswordField
          label={t('profile.current_password')}
          placeholder={t('profile.current_password_placeholder')}
          value={fields.current}
          onChange={(v) => password.change('current', v)}
          disabled={shared.working}
          autoComplete="current-password"
        />
        <PasswordField
          label={t('profile.new_password')}
          placeholder={t('profile.new_password_placeholder')}
          value={fields.next}
          onChange={(v) => password.change('next', v)}
          disabled={shared.working}
          autoComplete="new-password"
        />
        <PasswordField
          label={t('profile.confirm_new_password')}
          placeholder={t('profile.confirm_password_placeholder')}
          value={fields.confirmation}
          onChange={(v) => password.change('confirmation', v)}
          disabled={shared.working}
          autoComplete="new-password"
        />
        <div className="flex gap-3 rounded-xl border border-blue-200 bg-blue-50 p-3 text-sm text-blue-900 dark:border-blue-500/40 dark:bg-blue-500/10 dark:text-blue-100">
          <Info className="mt-0.5 size-4 shrink-0" aria-hidden />
          <div>
            <p className="font-medium">{t('profile.password_requirements')}</p>
            <ul className="list-disc pl-5">
              <li>{t('profile.password_req_length')}</li>
            </ul>
          </div>
        </div>
        <FieldError text={password.error} />
        <div className="flex gap-3 rounded-xl border border-amber-300 bg-amber-50 p-3 text-sm text-amber-900 dark:border-amber-500/40 dark:bg-amber-500/10 dark:text-amber-100">
          <AlertTriangle className="mt-0.5 size-4 shrink-0" aria-hidden />
          <p>{t('profile.password_change_warning')}</p>
        </div>
        <div className="flex justify-end">
          <button type="submit" className="btn-primary" disabled={shared.working || password.incomplete} {...net}>
            {shared.busy === 'password' ? t('common.updating') : t('profile.update_password')}
          </button>
        </div>
      </form>
    </CardSection>
  );
}

const dangerButton =
  'inline-flex items-center justify-center gap-2 rounded-xl bg-red-600 px-4 py-2.5 text-sm font-semibold text-white transition hover:bg-red-700 disabled:opacity-50';

function DeleteAccountCard({ net }: { net: NetworkControl }) {
  const { t } = useTranslation();
  const deletion = useAccountDeletion();

  return (
    <CardSection title={t('profile.deleteAccount')} danger>
      <p className="text-sm text-slate-600 dark:text-slate-300">{t('profile.deleteAccountDesc')}</p>
      <button type="button" className={dangerButton} {...net} onClick={deletion.start}>
        {t('profile.deleteAccountButton')}
      </button>
      <Dialog open={deletion.open} onClose={deletion.close} dismissible={!deletion.deleting} title={t('profile.deleteAccountConfirmTitle')}>
        <div className="space-y-4">
          <div className="flex items-start gap-3">
            <span className="flex size-10 shrink-0 items-center justify-center rounded-full bg-red-100 text-red-600 dark:bg-red-500/15 dark:text-red-400">
              <AlertTriangle className="size-5" aria-hidden />
            </span>
            <p className="text-slate-600 dark:text-slate-300">{t('profile.deleteAccountConfirmMessage')}</p>
          </div>
          <p className="text-sm font-medium text-red-600 dark:text-red-400">{t('profile.deleteAccountWarning')}</p>
          <div className="space-y-1.5">
            <label htmlFor="delete-account-confirm" className="block text-sm font-medium text-slate-700 dark:text-slate-200">
              {t('profile.deleteAccountConfirmType', { word: deletion.word })}
            </label>
            <input
              id="delete-account-confirm"
              value={deletion.typed}
              placeholder={deletion.word}
              onChange={(event) => deletion.type(event.target.value)}
              disabled={deletion.deleting}
              autoComplete="off"
              className={inputClass(false)}
            />
          </div>
          <PasswordField
            label={t('profile.current_password')}
            placeholder={t('profile.current_password_placeholder')}
            value={deletion.password}
            onChange={deletion.typePassword}
            disabled={deletion.deleting}
            autoComplete="current-password"
          />
          <div className="flex flex-wrap justify-end gap-3">
            <button type="button" className="btn-secondary" disabled={deletion.deleting} onClick={deletion.close}>
              {t('common.cancel')}
            </button>
            <button
              type="button"
              className={dangerButton}
              disabled={!deletion.confirmed || deletion.deleting}
              onClick={() => void deletion.confirm()}
            >
              {deletion.deleting && <Spinner className="size-4" />}
              {deletion.deleting ? t('profile.deletingAccount') : t('profile.deleteAccountButton')}
            </button>
          </div>
        </div>
      </Dialog>
    </CardSection>
  );
}
