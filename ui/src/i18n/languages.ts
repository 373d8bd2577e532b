import { LANGUAGE_FACTS } from '../lib/facts';

/** The switcher's own order, with each language's name in that language. */
export const SWITCHER_LANGUAGES = [
  { code: 'en', name: 'English' },
  { code: 'fr', name: 'Français' },
  { code: 'de', name: 'Deutsch' },
  { code: 'it', name: 'Italiano' },
  { code: 'es', name: 'Español' },
  { code: 'pl', name: 'Polski' },
  { code: 'ru', name: 'Русский' },
] as const satisfies readonly { code: string; name: string }[];
export type LanguageCode = (typeof SWITCHER_LANGUAGES)[number]['code'];

/** The interface languages in their list order (engine/facts.json, shared with the service and the host). */
export const SUPPORTED_LANGUAGES = LANGUAGE_FACTS.supported as readonly LanguageCode[];
export const FALLBACK_LANGUAGE = LANGUAGE_FACTS.fallback as LanguageCode;

export function isSupportedLanguage(code: unknown): code is LanguageCode {
  return typeof code === 'string' && (SUPPORTED_LANGUAGES as readonly string[]).includes(code);
}
