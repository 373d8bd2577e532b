import { beforeAll, describe, expect, it } from 'vitest';
import { fireEvent, screen, waitFor } from '@testing-library/react';
import { WelcomeScreen } from './welcome-screen';
import { StartRoute } from './start-route';
import { initI18n } from '../i18n';
import { renderAt, testSession } from '../test/render';

beforeAll(async () => {
  await initI18n(null, ['en']);
});

describe('welcome screen', () => {
  it('shows the safety notice until it is accepted, then the account buttons', async () => {
    renderAt('/welcome', <WelcomeScreen />, testSession({ user: null, token: null }));
    expect(screen.getByRole('heading', { name: 'Important Safety Notice' })).toBeTruthy();
    expect(screen.getAllByRole('listitem')).toHaveLength(4);
    expect(screen.queryByRole('button', { name: 'Login' })).toBeNull();

    fireEvent.click(screen.getByRole('button', { name: 'I Understand and Accept' }));
    expect(localStorage.getItem('disclaimer_accepted')).toBe('true');
    expect(screen.queryByRole('heading', { name: 'Important Safety Notice' })).toBeNull();
    expect(screen.getByText('Professional dive planning tools at your fingertips')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Sign Up' })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Forgot password?' })).toBeTruthy();
  });

  it.each([
    { button: 'Login', title: 'Welcome Back!' },
    { button: 'Sign Up', title: 'Sign Up' },
    { button: 'Forgot password?', title: 'Forgot Password' },
  ])('$button opens its dialog, which the close button dismisses', async ({ button, title }) => {
    localStorage.setItem('disclaimer_accepted', 'true');
    renderAt('/welcome', <WelcomeScreen />, testSession({ user: null, token: null }));
    fireEvent.click(screen.getByRole('button', { name: button }));
    const dialog = await screen.findByRole('dialog', { name: title });
    expect(dialog).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Close modal' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('the theme switcher flips the theme and writes it', () => {
    renderAt('/welcome', <WelcomeScreen />, testSession({ user: null, token: null }));
    expect(localStorage.getItem('theme')).toBe('dark');
    fireEvent.click(screen.getByRole('button', { name: 'Switch to light mode' }));
    expect(localStorage.getItem('theme')).toBe('light');
    expect(document.querySelector('meta[name="theme-color"]')?.getAttribute('content')).toBe('#ffffff');
    expect(screen.getByRole('button', { name: 'Switch to dark mode' })).toBeTruthy();
  });

  it('the language switcher lists the seven languages in its order and switches', async () => {
    renderAt('/welcome', <WelcomeScreen />, testSession({ user: null, token: null }));
    fireEvent.click(screen.getByRole('button', { name: 'Language' }));
    const options = screen.getAllByRole('option');
    expect(options.map((o) => o.textContent)).toEqual([
      'English',
      'Français',
      'Deutsch',
      'Italiano',
      'Español',
      'Polski',
      'Русский',
    ]);
    expect(options.filter((o) => o.getAttribute('aria-selected') === 'true').map((o) => o.textContent)).toEqual([
      'English',
    ]);
    fireEvent.click(screen.getByText('Polski'));
    await screen.findByRole('heading', { name: 'Ważna informacja dotycząca bezpieczeństwa' });
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(localStorage.getItem('uiLanguage')).toBe('pl');
    fireEvent.click(screen.getByRole('button', { name: 'Język' }));
    fireEvent.click(screen.getByText('English'));
    await screen.findByRole('heading', { name: 'Important Safety Notice' });
  });
});

describe('start path', () => {
  it.each([
    { name: 'no session: welcome screen', session: testSession({ user: null, token: null }), path: '/start' },
    { name: 'session: dashboard, replacing the entry', session: testSession(), path: '/dashboard' },
  ])('$name', async ({ session, path }) => {
    renderAt('/start', <StartRoute />, session);
    await waitFor(() => expect(screen.getByTestId('location').textContent).toBe(path));
  });
});
