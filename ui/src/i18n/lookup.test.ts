import { beforeAll, describe, expect, it } from 'vitest';
import { changeLanguage, i18n, initI18n } from './index';
import { readEntry, STORE_KEYS } from '../state/local-store';

// The real lookup, with a few test-only keys added to the loaded tables.
beforeAll(async () => {
  await initI18n(null, ['de-DE']);
  i18n.addResourceBundle('en', 'translation', { lookupTest: { both: 'English', onlyEn: 'Only English', count: '{{count}} dives', greet: 'Hello {{name}}' } }, true, false);
  i18n.addResourceBundle('de', 'translation', { lookupTest: { both: 'Deutsch', count: '{{count}} Tauchgänge' } }, true, false);
});

const t = (key: string, options?: Record<string, unknown>) => String(i18n.t(key as never, options as never));

describe('translation lookup', () => {
  it('starts in the detected language and stores it', () => {
    expect(i18n.language).toBe('de');
    expect(readEntry(STORE_KEYS.uiLanguage)).toBe('de');
  });

  it.each([
    { name: 'current language', key: 'lookupTest.both', options: {}, expected: 'Deutsch' },
    { name: 'English when the language lacks the key', key: 'lookupTest.onlyEn', options: {}, expected: 'Only English' },
    { name: 'default text when English lacks it too', key: 'lookupTest.none', options: { defaultValue: 'Fallback' }, expected: 'Fallback' },
    { name: 'the key itself without a default', key: 'lookupTest.none', options: {}, expected: 'lookupTest.none' },
    { name: 'placeholder filled', key: 'lookupTest.greet', options: { name: '<b>Ann</b>' }, expected: 'Hello <b>Ann</b>' },
    { name: 'placeholder without a value stays', key: 'lookupTest.greet', options: {}, expected: 'Hello {{name}}' },
    { name: 'no plural forms: count 1', key: 'lookupTest.count', options: { count: 1 }, expected: '1 Tauchgänge' },
    { name: 'no plural forms: count 5', key: 'lookupTest.count', options: { count: 5 }, expected: '5 Tauchgänge' },
  ])('$name', ({ key, options, expected }) => {
    expect(t(key, options)).toBe(expected);
  });

  it('switching language changes texts, the stored choice and the document language', async () => {
    await changeLanguage('ru');
    expect(t('navigation.divePlanner')).toBe('Планировщик Погружений');
    expect(readEntry(STORE_KEYS.uiLanguage)).toBe('ru');
    expect(document.documentElement.lang).toBe('ru');
    await changeLanguage('de');
  });
});
