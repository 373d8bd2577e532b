import { Navigate } from 'react-router';
import { useSession } from '../state/session-context';
import { WelcomeScreen } from './welcome-screen';

/** `/`: the welcome screen, or the dashboard as soon as a session is active. */
export function StartRoute() {
  const { isAuthenticated } = useSession();
  if (isAuthenticated) return <Navigate to="/dashboard" replace />;
  return <WelcomeScreen />;
}
