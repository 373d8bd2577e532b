import i18next from 'i18next';
import { initReactI18next } from 'react-i18next';
import en from './locales/en.json';
import { detectLanguage } from './detect';
import { FALLBACK_LANGUAGE, isSupportedLanguage, type LanguageCode } from './languages';
import { readEntry, STORE_KEYS, writeEntry } from '../state/local-store';

export type TranslationTable = typeof en;

// English is the fallback of every lookup and ships with the entry chunk; the
// other tables are fetched when their language is first needed.
const loaders: Record<Exclude<LanguageCode, 'en'>, () => Promise<{ default: unknown }>> = {
  fr: () => import('./locales/fr.json'),
  de: () => import('./locales/de.json'),
  it: () => import('./locales/it.json'),
  es: () => import('./locales/es.json'),
  ru: () => import('./locales/ru.json'),
  pl: () => import('./locales/pl.json'),
};

export const i18n = i18next.createInstance();

async function ensureLoaded(code: LanguageCode): Promise<void> {
  if (code === 'en' || i18n.hasResourceBundle(code, 'translation')) return;
  const table = (await loaders[code]()).default as Record<string, unknown>;
  i18n.addResourceBundle(code, 'translation', table, true, true);
}

function systemLanguages(): readonly string[] {
  if (typeof navigator === 'undefined') return [];
  if (navigator.languages?.length) return navigator.languages;
  return navigator.language ? [navigator.language] : [];
}

/** Chooses the start-up language, loads its table and readies the lookup. */
export async function initI18n(
  stored: string | null = readEntry(STORE_KEYS.uiLanguage),
  system: readonly string[] = systemLanguages(),
): Promise<LanguageCode> {
  const language = detectLanguage(stored, system);
  writeEntry(STORE_KEYS.uiLanguage, language);
  await i18n.use(initReactI18next).init({
    lng: language,
    fallbackLng: FALLBACK_LANGUAGE,
    supportedLngs: false,
    resources: { en: { translation: en } },
    partialBundledLanguages: true,
    // Values are inserted as they are; React shows every text as plain text.
    interpolation: { escapeValue: false },
    returnNull: false,
    returnEmptyString: false,
    nsSeparator: false,
  });
  await ensureLoaded(language);
  setDocumentLanguage(language);
  return language;
}

function setDocumentLanguage(code: LanguageCode) {
  if (typeof document !== 'undefined') document.documentElement.lang = code;
}

/** Makes `code` the current language, remembers it and redraws every text. */
export async function changeLanguage(code: LanguageCode): Promise<void> {
  if (!isSupportedLanguage(code)) return;
  await ensureLoaded(code);
  await i18n.changeLanguage(code);
  writeEntry(STORE_KEYS.uiLanguage, code);
  setDocumentLanguage(code);
}

/** The diver's own pick in the language switcher: kept above what the account says. */
export async function chooseLanguage(code: LanguageCode): Promise<void> {
  await changeLanguage(code);
  writeEntry(STORE_KEYS.uiLanguageChosen, 'true');
}

/**
 * The language saved with the account, applied when the diver signs in on a
 * machine where no language was picked (a new machine, a fresh browser): the
 * one detected from the system gives way to the diver's own. A language picked
 * here stays.
 */
export async function adoptAccountLanguage(accountLanguage: unknown): Promise<void> {
  if (readEntry(STORE_KEYS.uiLanguageChosen) === 'true') return;
  if (typeof accountLanguage !== 'string' || !isSupportedLanguage(accountLanguage)) return;
  if (accountLanguage !== currentLanguage()) await changeLanguage(accountLanguage);
}

export function currentLanguage(): LanguageCode {
  const code = i18n.language;
  return isSupportedLanguage(code) ? code : FALLBACK_LANGUAGE;
}
