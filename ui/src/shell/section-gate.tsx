import { lazy, Suspense, useEffect } from 'react';
import { Navigate, useLocation } from 'react-router';
import { useSession } from '../state/session-context';
import { FullWindowSpinner } from '../components/spinner';
import { gatePath } from './paths';
import { SECTION_VIEWS } from './sections';

// The shell and the not-found page are fetched when first shown.
const ShellLayout = lazy(() => import('./shell-layout').then((m) => ({ default: m.ShellLayout })));
const NotFoundPage = lazy(() => import('./not-found-page').then((m) => ({ default: m.NotFoundPage })));

/** Every path other than /, /shared/:token and /404. */
export function SectionGate() {
  const { pathname } = useLocation();
  const { isLoading, isAuthenticated, user } = useSession();
  const decision = gatePath(pathname, user?.is_superuser === true);

  useEffect(() => {
    // An unknown first segment reloads the interface at /404.
    if (decision.kind === 'reject') window.location.replace(new URL('/404', window.location.href).href);
  }, [decision.kind]);

  if (decision.kind === 'reject') return null;
  if (isLoading) return <FullWindowSpinner />;
  if (!isAuthenticated) return <Navigate to="/" replace />;

  const View = decision.kind === 'section' ? SECTION_VIEWS[decision.path] : null;
  return (
    <Suspense fallback={<FullWindowSpinner />}>
      <ShellLayout>{View ? <View /> : <NotFoundPage />}</ShellLayout>
    </Suspense>
  );
}
