import { useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Check, Globe } from 'lucide-react';
import { chooseLanguage } from './index';
import { SWITCHER_LANGUAGES, type LanguageCode } from './languages';
import { Flag } from './flag';
import { useSession } from '../state/session-context';
import { updateLanguage } from '../service/profile';
import { useDismiss } from '../lib/use-dismiss';

interface Props {
  /** Where the list opens relative to the button. */
  placement?: 'above' | 'below';
  className?: string;
}

export function LanguageSwitcher({ placement = 'below', className = '' }: Props) {
  const { t, i18n } = useTranslation();
  const { token, isAuthenticated, updateUser } = useSession();
  const [open, setOpen] = useState(false);
  // The list opens toward the middle of the window, so it never meets an edge.
  const [side, setSide] = useState<'left' | 'right'>('right');
  const close = useCallback(() => setOpen(false), []);
  const root = useRef<HTMLDivElement>(null);

  useDismiss(open, root, close);

  const choose = async (code: LanguageCode) => {
    setOpen(false);
    await chooseLanguage(code);
    if (isAuthenticated && token) {
      updateLanguage(token, code).then(updateUser, (error: unknown) =>
        console.error('Failed to update language in backend:', error),
      );
    }
  };

  return (
    <div ref={root} className={`relative ${className}`}>
      <button
        type="button"
        className="icon-button"
        aria-label={t('shell.language')}
        title={t('shell.language')}
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => {
          const box = root.current?.getBoundingClientRect();
          if (box) setSide(box.left + box.width / 2 > window.innerWidth / 2 ? 'right' : 'left');
          setOpen((v) => !v);
        }}
      >
        <Globe className="size-5" aria-hidden />
      </button>
      {open && (
        <ul
          role="listbox"
          aria-label={t('shell.language')}
          className={`absolute z-50 w-48 overflow-hidden ${side === 'right' ? 'right-0' : 'left-0'} rounded-xl border border-slate-200 bg-white py-1 shadow-xl shadow-slate-900/10 dark:border-slate-700 dark:bg-slate-800 dark:shadow-black/40 ${
            placement === 'above' ? 'bottom-full mb-2' : 'top-full mt-2'
          }`}
        >
          {SWITCHER_LANGUAGES.map(({ code, name }) => {
            const current = i18n.language === code;
            return (
              <li key={code} role="option" aria-selected={current} lang={code}>
                <button
                  type="button"
                  onClick={() => void choose(code)}
                  className={`flex w-full items-center gap-3 px-3 py-2 text-left text-sm text-slate-700 hover:bg-slate-100 dark:text-slate-200 dark:hover:bg-slate-700/60 ${
                    current ? 'font-semibold' : ''
                  }`}
                >
                  <Flag code={code} />
                  <span className="flex-1">{name}</span>
                  {current && <Check className="size-4 text-cyan-600 dark:text-cyan-400" aria-hidden />}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
