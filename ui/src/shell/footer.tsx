import { Fragment, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { websitePaths } from '../i18n/detect';
import { LanguageSwitcher } from '../i18n/language-switcher';
import { ThemeSwitcher } from '../state/theme-switcher';
import { WEBSITE_URL } from '../lib/config';
import { openExternal } from '../lib/open-external';

export function Footer() {
  const { t, i18n } = useTranslation();
  const paths = websitePaths(i18n.language);
  const links = [
    { label: t('landing.footer.docs'), url: WEBSITE_URL + paths.docs },
    { label: t('landing.footer.terms'), url: WEBSITE_URL + paths.terms },
    { label: t('landing.footer.privacy'), url: WEBSITE_URL + paths.privacy },
    { label: t('landing.footer.legalNotice'), url: WEBSITE_URL + paths.legalNotice },
  ];
  // Links open in the system browser; the in-window navigation is cancelled.
  const open = (url: string) => (event: MouseEvent) => {
    event.preventDefault();
    void openExternal(url);
  };
  const linkClass = 'hover:text-slate-900 hover:underline dark:hover:text-white';
  return (
    <footer className="flex flex-col items-center justify-between gap-3 border-t border-slate-200 px-6 py-4 text-sm text-slate-500 dark:border-slate-800 dark:text-slate-400 sm:flex-row">
      <nav className="flex flex-wrap items-center justify-center gap-x-2 gap-y-1">
        {links.map(({ label, url }) => (
          <Fragment key={url}>
            <a href={url} onClick={open(url)} className={linkClass}>
              {label}
            </a>
            <span aria-hidden>·</span>
          </Fragment>
        ))}
        <button type="button" onClick={open(WEBSITE_URL + paths.contact)} className={linkClass}>
          {t('landing.navbar.contact')}
        </button>
      </nav>
      <div className="flex items-center gap-1">
        <LanguageSwitcher placement="above" />
        <ThemeSwitcher />
      </div>
    </footer>
  );
}
