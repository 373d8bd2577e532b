import type { ReactNode } from 'react';
import { I18nextProvider } from 'react-i18next';
import { i18n } from '../i18n';
import { ThemeProvider } from '../state/theme-context';
import { SessionProvider } from '../state/session-context';
import { MeasurementProvider } from '../state/measurement-context';
import { Notifications } from '../components/notifications';

export function AppProviders({ children }: { children: ReactNode }) {
  return (
    <I18nextProvider i18n={i18n}>
      <ThemeProvider>
        <SessionProvider>
          <MeasurementProvider>
            {children}
            <Notifications />
          </MeasurementProvider>
        </SessionProvider>
      </ThemeProvider>
    </I18nextProvider>
  );
}
