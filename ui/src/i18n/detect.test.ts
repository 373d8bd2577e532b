import { describe, expect, it } from 'vitest';
import { detectLanguage, docsPath, websitePaths } from './detect';

describe('detectLanguage', () => {
  it.each([
    { name: 'stored choice wins', stored: 'ru', system: ['de-DE', 'fr'], expected: 'ru' },
    { name: 'exact system code', stored: null, system: ['it'], expected: 'it' },
    { name: 'exact code beats an earlier partial match', stored: null, system: ['de-CH', 'fr'], expected: 'fr' },
    { name: 'partial match in the second pass', stored: null, system: ['pt-BR', 'es-ES'], expected: 'es' },
    { name: 'unsupported only gives English', stored: null, system: ['ja'], expected: 'en' },
    { name: 'no languages at all', stored: null, system: [], expected: 'en' },
    { name: 'unsupported stored code is ignored', stored: 'pt', system: ['pl-PL'], expected: 'pl' },
    { name: 'stored partial code only in the second pass', stored: 'de-AT', system: ['ru'], expected: 'ru' },
    { name: 'stored partial code when nothing else matches', stored: 'de-AT', system: ['ja'], expected: 'de' },
  ])('$name', ({ stored, system, expected }) => {
    expect(detectLanguage(stored, system)).toBe(expected);
  });
});

describe('website paths', () => {
  it.each([
    { lang: 'en', docs: '/docs', terms: '/en/terms' },
    { lang: undefined, docs: '/docs', terms: '/en/terms' },
    { lang: 'pl', docs: '/docs/pl/', terms: '/pl/terms' },
    { lang: 'de', docs: '/docs/de/', terms: '/de/terms' },
  ])('$lang', ({ lang, docs, terms }) => {
    expect(docsPath(lang)).toBe(docs);
    const paths = websitePaths(lang);
    expect(paths.docs).toBe(docs);
    expect(paths.terms).toBe(terms);
    expect(paths.privacy).toBe(terms.replace('terms', 'privacy'));
    expect(paths.legalNotice).toBe(terms.replace('terms', 'legal-notice'));
    expect(paths.contact).toBe(terms.replace('terms', 'contact'));
  });
});
