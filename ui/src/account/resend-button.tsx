import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { RotateCw } from 'lucide-react';

export const RESEND_COUNTDOWN_S = 60;

/**
 * "Resend Code", locked for a minute after each code was sent. A failed
 * resend says nothing and leaves the button available.
 */
export function ResendCodeButton({ onResend }: { onResend: () => Promise<void> }) {
  const { t } = useTranslation();
  const [remaining, setRemaining] = useState(RESEND_COUNTDOWN_S);
  const [sending, setSending] = useState(false);

  useEffect(() => {
    if (remaining <= 0) return;
    const timer = setTimeout(() => setRemaining((r) => r - 1), 1000);
    return () => clearTimeout(timer);
  }, [remaining]);

  const resend = async () => {
    setSending(true);
    try {
      await onResend();
      setRemaining(RESEND_COUNTDOWN_S);
    } catch {
      // The caller reported nothing; the user may try again at once.
    } finally {
      setSending(false);
    }
  };

  const label = sending
    ? t('verification.sending')
    : remaining > 0
      ? `${t('verification.resend_code')} (${remaining}s)`
      : t('verification.resend_code');
  return (
    <button
      type="button"
      onClick={() => void resend()}
      disabled={sending || remaining > 0}
      className="inline-flex items-center gap-2 text-sm font-medium text-cyan-700 hover:underline disabled:cursor-not-allowed disabled:text-slate-400 disabled:no-underline dark:text-cyan-300 dark:disabled:text-slate-500"
    >
      <RotateCw className="size-4" aria-hidden />
      {label}
    </button>
  );
}
