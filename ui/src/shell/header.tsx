import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation } from 'react-router';
import { Menu } from 'lucide-react';
import { headerTitle, titleCase } from './navigation';
import { UserMenu } from './user-menu';

export function Header({ onOpenMenu }: { onOpenMenu: () => void }) {
  const { t, i18n } = useTranslation();
  const { pathname } = useLocation();
  const [compact, setCompact] = useState(false);

  useEffect(() => {
    const onScroll = () => setCompact(window.scrollY > 10);
    onScroll();
    window.addEventListener('scroll', onScroll, { passive: true });
    return () => window.removeEventListener('scroll', onScroll);
  }, []);

  const { labelKey, icon: Icon } = headerTitle(pathname);
  // Scrolled, the header lies over the page almost opaque: the desktop window
  // paints without compositing, where a backdrop blur is not drawn, and a
  // see-through header would show the page's text through its title.
  return (
    <header
      data-compact={compact}
      className={`sticky top-0 z-20 flex items-center gap-3 px-4 transition-all sm:px-6 ${
        compact
          ? 'h-14 bg-white/95 shadow-md shadow-slate-900/5 backdrop-blur-md dark:bg-slate-950/95 dark:shadow-black/30'
          : 'h-20 bg-transparent'
      }`}
    >
      <button type="button" className="icon-button md:hidden" onClick={onOpenMenu} aria-label={t('shell.openMenu')}>
        <Menu className="size-5" aria-hidden />
      </button>
      <span className="flex size-9 items-center justify-center rounded-xl bg-gradient-to-br from-cyan-400 to-blue-600 text-white shadow-sm shadow-cyan-500/30">
        <Icon className="size-5" aria-hidden />
      </span>
      <h1 className="flex-1 truncate text-xl font-semibold tracking-tight text-slate-900 dark:text-white">
        {titleCase(t(labelKey), i18n.language)}
      </h1>
      <UserMenu />
    </header>
  );
}
