import { describe, expect, it } from 'vitest';
import { act, render, screen, fireEvent } from '@testing-library/react';
import { cleanupLocalStore, KEEP_LIST } from './local-store';
import { applyTheme, themeFromEntry } from './theme';
import { MeasurementProvider, useMeasurement } from './measurement-context';
import { SessionContext } from './session-context';
import { testSession } from '../test/render';
import { I18nextProvider } from 'react-i18next';
import { changeLanguage, i18n, initI18n } from '../i18n';
import { ThemeProvider } from './theme-context';
import { ThemeSwitcher } from './theme-switcher';

describe('start-up clean-up', () => {
  it('removes every entry outside the keep-list', () => {
    const kept = {
      authToken: 't',
      authBackup: '{}',
      authUser: '{"name":"Ann"}',
      authTokenExpiry: '2030-01-01T00:00:00Z',
      theme: 'light',
      uiLanguage: 'pl',
      uiLanguageChosen: 'true',
      disclaimer_accepted: 'true',
    };
    for (const [k, v] of Object.entries(kept)) localStorage.setItem(k, v);
    localStorage.setItem('i18nextLng', 'de');
    localStorage.setItem('old-draft', 'x');

    expect(cleanupLocalStore().sort()).toEqual(['i18nextLng', 'old-draft']);
    expect(Object.fromEntries(Object.entries(localStorage))).toEqual(kept);
    expect([...KEEP_LIST].sort()).toEqual(Object.keys(kept).sort());
  });
});

describe('theme', () => {
  it.each([
    { entry: null, theme: 'dark' },
    { entry: 'dark', theme: 'dark' },
    { entry: 'light', theme: 'light' },
    { entry: 'garbage', theme: 'light' },
  ])('entry $entry gives $theme', ({ entry, theme }) => {
    expect(themeFromEntry(entry)).toBe(theme);
  });

  it.each([
    { theme: 'dark' as const, color: '#0f172a', dark: true },
    { theme: 'light' as const, color: '#ffffff', dark: false },
  ])('applies $theme', ({ theme, color, dark }) => {
    applyTheme(theme);
    expect(document.querySelector('meta[name="theme-color"]')?.getAttribute('content')).toBe(color);
    expect(document.documentElement.classList.contains('dark')).toBe(dark);
  });
});

describe('measurement context', () => {
  function Probe() {
    const m = useMeasurement();
    return (
      <div>
        <span data-testid="value">{`${m.measurementSystem}/${m.pressureUnit}/${m.isLoading}`}</span>
        <button onClick={() => m.setMeasurementSystem('imperial')}>imperial</button>
        <button onClick={() => m.setMeasurementSystem('metric')}>metric</button>
        <button onClick={() => m.setPressureUnit('psi')}>psi</button>
      </div>
    );
  }
  const value = () => screen.getByTestId('value').textContent;

  it('setters follow their rules; without a session nothing loads', async () => {
    const loader = () => Promise.reject(new Error('must not be called'));
    render(
      <SessionContext.Provider value={testSession({ user: null, token: null })}>
        <MeasurementProvider loadProfile={loader}>
          <Probe />
        </MeasurementProvider>
      </SessionContext.Provider>,
    );
    await act(async () => {});
    expect(value()).toBe('metric/bar/false');
    fireEvent.click(screen.getByText('psi'));
    expect(value()).toBe('metric/psi/false');
    fireEvent.click(screen.getByText('imperial'));
    expect(value()).toBe('imperial/psi/false');
    fireEvent.click(screen.getByText('metric'));
    expect(value()).toBe('metric/bar/false');
  });

  it.each([
    { name: 'imperial profile', load: async () => ({ measurement_system: 'imperial' }), expected: 'imperial/psi/false' },
    { name: 'profile without the field', load: async () => ({}), expected: 'metric/bar/false' },
    { name: 'failed load', load: () => Promise.reject(new Error('offline')), expected: 'metric/bar/false' },
  ])('with a session: $name', async ({ load, expected }) => {
    render(
      <SessionContext.Provider value={testSession()}>
        <MeasurementProvider loadProfile={load}>
          <Probe />
        </MeasurementProvider>
      </SessionContext.Provider>,
    );
    expect(value()).toBe('metric/bar/true');
    await act(async () => {});
    expect(value()).toBe(expected);
  });
});

describe('theme switcher label', () => {
  it.each(['fr', 'de', 'it', 'es', 'ru', 'pl'] as const)('is read out in %s', async (language) => {
    await initI18n(null, ['en']);
    await changeLanguage(language);
    try {
      render(
        <I18nextProvider i18n={i18n}>
          <ThemeProvider>
            <ThemeSwitcher />
          </ThemeProvider>
        </I18nextProvider>,
      );
      const expected = i18n.t('shell.switchToLight');
      expect(expected).not.toBe('Switch to light mode');
      expect(screen.getByRole('button', { name: expected })).toBeTruthy();
    } finally {
      await changeLanguage('en');
    }
  });
});
