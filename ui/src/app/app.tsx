import { Suspense } from 'react';
import { BrowserRouter } from 'react-router';
import { AppProviders } from './providers';
import { AppRoutes } from './app-routes';
import { FullWindowSpinner } from '../components/spinner';

export function App() {
  return (
    <AppProviders>
      <BrowserRouter>
        <Suspense fallback={<FullWindowSpinner />}>
          <AppRoutes />
        </Suspense>
      </BrowserRouter>
    </AppProviders>
  );
}
