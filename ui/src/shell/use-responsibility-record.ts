import { useEffect, useRef } from 'react';
import type { SessionContextValue } from '../state/session-context';
import type { User } from '../service/types';
import { isDisclaimerAccepted } from '../state/local-store';
import { acceptResponsibility } from '../service/profile';

/**
 * Records on the service that the signed-in user accepted the safety notice on
 * this machine, when the service does not know it yet. A failure is ignored;
 * the check runs again whenever the token or the user record changes.
 */
export function useResponsibilityRecord(
  { token, user, updateUser }: Pick<SessionContextValue, 'token' | 'user' | 'updateUser'>,
  accept: (token: string) => Promise<User> = acceptResponsibility,
) {
  const inFlight = useRef<string | null>(null);
  useEffect(() => {
    if (!token || !user || user.accepted_responsibility || !isDisclaimerAccepted()) return;
    if (inFlight.current === token) return;
    inFlight.current = token;
    accept(token)
      .then(updateUser, () => {})
      .finally(() => {
        if (inFlight.current === token) inFlight.current = null;
      });
  }, [token, user, updateUser, accept]);
}
