import { FALLBACK_LANGUAGE, isSupportedLanguage, type LanguageCode } from './languages';

/**
 * Start-up language: the stored choice, then the system's preferred languages.
 * An exact supported code anywhere in the list beats a partial match ("de" of
 * "de-CH") of an earlier entry; nothing found gives English.
 */
export function detectLanguage(stored: string | null, systemLanguages: readonly string[]): LanguageCode {
  const candidates = [...(stored ? [stored] : []), ...systemLanguages];
  const exact = candidates.find(isSupportedLanguage);
  if (exact) return exact;
  for (const candidate of candidates) {
    const base = candidate.split('-')[0];
    if (isSupportedLanguage(base)) return base;
  }
  return FALLBACK_LANGUAGE;
}

/** The documentation path of the public website for a language. */
export function docsPath(language: string | null | undefined): string {
  return !language || language === 'en' ? '/docs' : `/docs/${language}/`;
}

/** Paths of the website links in the shell's footer. */
export function websitePaths(language: string | null | undefined) {
  const lang = language || 'en';
  return {
    docs: docsPath(lang),
    terms: `/${lang}/terms`,
    privacy: `/${lang}/privacy`,
    legalNotice: `/${lang}/legal-notice`,
    contact: `/${lang}/contact`,
  };
}
