import { Suspense } from 'react';
import { BrowserRouter } from 'react-router';
import { AppProviders } from './providers';
import { AppRoutes } from './app-routes';
import { FullWindowSpinner } from '../components/spinner';
import { ErrorBoundary } from '../components/error-boundary';

export function App() {
  return (
    <AppProviders>
      <BrowserRouter>
        <ErrorBoundary fullWindow>
          <Suspense fallback={<FullWindowSpinner />}>
            <AppRoutes />
          </Suspense>
        </ErrorBoundary>
      </BrowserRouter>
    </AppProviders>
  );
}
