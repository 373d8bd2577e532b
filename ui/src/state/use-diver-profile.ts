import { useEffect, useRef } from 'react';
import { useSession } from './session-context';
import { getDiverProfile } from '../service/profile';
import type { DiverProfileWire } from '../service/types';

/**
 * Fetches the diver profile once when a view opens with a session, and hands
 * it to `onProfile`. A failure goes to the diagnostic log only, after
 * `logPrefix` (e.g. "Failed to load diver profile for PPO2:"); the view keeps
 * its defaults.
 */
export function useDiverProfileOnce(onProfile: (profile: DiverProfileWire) => void, logPrefix: string) {
  const { token } = useSession();
  const handler = useRef(onProfile);
  handler.current = onProfile;
  const fetched = useRef(false);
  useEffect(() => {
    if (!token || fetched.current) return;
    fetched.current = true;
    let current = true;
    getDiverProfile(token)
      .then((profile) => {
        if (current) handler.current(profile);
      })
      .catch((error: unknown) => {
        console.error(logPrefix, error);
      });
    return () => {
      current = false;
      // A remount (strict mode) may ask again.
      fetched.current = false;
    };
  }, [token, logPrefix]);
}
