import type { ReactNode } from 'react';
import { render } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router';
import { I18nextProvider } from 'react-i18next';
import { vi } from 'vitest';
import { i18n } from '../i18n';
import { SessionContext, type SessionContextValue } from '../state/session-context';
import type { User } from '../service/types';
import { MeasurementProvider } from '../state/measurement-context';
import { ThemeProvider } from '../state/theme-context';

export const testUser = (fields: Partial<User> = {}): User => ({
  name: 'Ann Diver',
  email: 'ann@example.com',
  is_superuser: false,
  accepted_responsibility: true,
  ...fields,
});

export function testSession(fields: Partial<SessionContextValue> = {}): SessionContextValue {
  const user = fields.user === undefined ? testUser() : fields.user;
  const token = fields.token === undefined ? 'token-1' : fields.token;
  return {
    user,
    token,
    isAuthenticated: Boolean(user && token),
    isLoading: false,
    login: vi.fn(async () => user ?? testUser()),
    loginWithToken: vi.fn(),
    logout: vi.fn(async () => {}),
    updateUser: vi.fn(),
    ...fields,
  };
}

function Where() {
  return <div data-testid="location">{useLocation().pathname}</div>;
}

// Views that read the measurement system find the metric one.
const metricProfile = () => Promise.resolve({ measurement_system: 'metric' });

/** Renders `element` for every path at `path`, with a session injected. */
export function renderAt(path: string, element: ReactNode, session: SessionContextValue = testSession()) {
  return render(
    <I18nextProvider i18n={i18n}>
      <ThemeProvider>
        <SessionContext.Provider value={session}>
          <MeasurementProvider loadProfile={metricProfile}>
            <MemoryRouter initialEntries={[path]}>
              <Routes>
                <Route path="/" element={<p>welcome screen</p>} />
                <Route path="*" element={element} />
              </Routes>
              <Where />
            </MemoryRouter>
          </MeasurementProvider>
        </SessionContext.Provider>
      </ThemeProvider>
    </I18nextProvider>,
  );
}
