import { useEffect } from 'react';
import { useTranslation } from 'react-i18next';
import { Moon, Sun } from 'lucide-react';
import { useTheme } from './theme-context';
import { storeTheme } from './theme';

export function ThemeSwitcher({ className = '' }: { className?: string }) {
  const { t } = useTranslation();
  const { theme, toggleTheme } = useTheme();

  // Once the switcher has been shown the entry always holds the current theme.
  useEffect(() => storeTheme(theme), [theme]);

  const label = theme === 'dark' ? t('shell.switchToLight') : t('shell.switchToDark');
  return (
    <button
      type="button"
      onClick={toggleTheme}
      aria-label={label}
      title={label}
      className={`icon-button ${className}`}
    >
      {theme === 'dark' ? <Sun className="size-5" aria-hidden /> : <Moon className="size-5" aria-hidden />}
    </button>
  );
}
