import { beforeAll, describe, expect, it, vi } from 'vitest';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { Dialog } from './dialog';
import { Notifications, notify } from './notifications';
import { ThemeProvider } from '../state/theme-context';
import { changeLanguage, initI18n } from '../i18n';

beforeAll(async () => {
  await initI18n(null, ['en']);
});

describe('dialog frame', () => {
  it.each([
    { dismissible: true, closes: true },
    { dismissible: false, closes: false },
  ])('dismissible $dismissible', ({ dismissible, closes }) => {
    const onClose = vi.fn();
    render(
      <Dialog open onClose={onClose} title="Title" dismissible={dismissible} size="large">
        <input aria-label="field" />
      </Dialog>,
    );
    const dialog = screen.getByRole('dialog', { name: 'Title' });
    expect(dialog.className).toContain('max-w-[896px]');
    expect(screen.queryByRole('button', { name: 'Close modal' }) !== null).toBe(dismissible);
    fireEvent.keyDown(dialog, { key: 'Escape' });
    expect(onClose).toHaveBeenCalledTimes(closes ? 1 : 0);
  });

  it('names its close button in the language of the interface', async () => {
    await act(() => changeLanguage('de'));
    try {
      render(
        <Dialog open onClose={() => {}} title="Titel">
          <p>Inhalt</p>
        </Dialog>,
      );
      expect(screen.getByRole('button', { name: 'Dialog schließen' })).toBeTruthy();
    } finally {
      await act(() => changeLanguage('en'));
    }
  });
});

describe('notifications', () => {
  it('shows at most three at once', async () => {
    render(
      <ThemeProvider>
        <Notifications />
      </ThemeProvider>,
    );
    await act(async () => {
      for (let i = 1; i <= 5; i++) notify.info(`message ${i}`);
    });
    await screen.findByText('message 5');
    const shown = (visible: string) => document.querySelectorAll(`[data-sonner-toast][data-visible="${visible}"]`).length;
    expect([shown('true'), shown('false')]).toEqual([3, 2]);
  });
});

describe('error boundary', () => {
  it('shows the failure with a retry instead of the view', async () => {
    const { initI18n } = await import('../i18n');
    await initI18n(null, ['en']);
    const { ErrorBoundary } = await import('./error-boundary');
    const Broken = () => {
      throw new Error('bug');
    };
    vi.spyOn(console, 'error').mockImplementation(() => {});
    render(
      <ErrorBoundary>
        <Broken />
      </ErrorBoundary>,
    );
    expect(screen.getByRole('alert').textContent).toContain('Something went wrong. Please try again.');
    expect(screen.getByRole('button', { name: 'Retry' })).toBeTruthy();
  });
});
