import { readEntry, STORE_KEYS, writeEntry } from './local-store';

export type Theme = 'dark' | 'light';

export const THEME_COLORS: Record<Theme, string> = {
  dark: '#0f172a',
  light: '#ffffff',
};

/** An absent entry means dark; any value other than "dark" means light. */
export function themeFromEntry(value: string | null): Theme {
  return value === null || value === 'dark' ? 'dark' : 'light';
}

export function readStoredTheme(): Theme {
  return themeFromEntry(readEntry(STORE_KEYS.theme));
}

export function storeTheme(theme: Theme): void {
  writeEntry(STORE_KEYS.theme, theme);
}

/** Switches the dark styles and the window theme colour. */
export function applyTheme(theme: Theme, doc: Document = document): void {
  const root = doc.documentElement;
  root.classList.toggle('dark', theme === 'dark');
  root.style.colorScheme = theme;
  let meta = doc.querySelector<HTMLMetaElement>('meta[name="theme-color"]');
  if (!meta) {
    meta = doc.createElement('meta');
    meta.name = 'theme-color';
    doc.head.appendChild(meta);
  }
  meta.content = THEME_COLORS[theme];
}
