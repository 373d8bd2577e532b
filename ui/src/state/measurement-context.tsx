import { createContext, useCallback, useContext, useEffect, useMemo, useState, type ReactNode } from 'react';
import { useSession } from './session-context';
import { getDiverProfile } from '../service/profile';

export type MeasurementSystem = 'metric' | 'imperial';
export type PressureUnit = 'bar' | 'psi';

export interface MeasurementContextValue {
  measurementSystem: MeasurementSystem;
  pressureUnit: PressureUnit;
  isLoading: boolean;
  setMeasurementSystem: (value: MeasurementSystem) => void;
  setPressureUnit: (unit: PressureUnit) => void;
}

export const pressureUnitFor = (system: MeasurementSystem): PressureUnit =>
  system === 'imperial' ? 'psi' : 'bar';

const MeasurementContext = createContext<MeasurementContextValue | null>(null);

type ProfileLoader = (token: string) => Promise<{ measurement_system?: unknown }>;

export function MeasurementProvider({
  children,
  loadProfile = getDiverProfile,
}: {
  children: ReactNode;
  loadProfile?: ProfileLoader;
}) {
  const { token, isAuthenticated, isLoading: sessionLoading } = useSession();
  const [measurementSystem, setSystem] = useState<MeasurementSystem>('metric');
  const [pressureUnit, setPressureUnit] = useState<PressureUnit>('bar');
  const [isLoading, setIsLoading] = useState(true);

  const setMeasurementSystem = useCallback((value: MeasurementSystem) => {
    setSystem(value);
    setPressureUnit(pressureUnitFor(value));
  }, []);

  // Reloaded from the diver profile at start and whenever the session changes.
  useEffect(() => {
    if (sessionLoading) return;
    if (!isAuthenticated || !token) {
      setIsLoading(false);
      return;
    }
    let current = true;
    loadProfile(token)
      .then((profile) => {
        if (current) setMeasurementSystem(profile.measurement_system === 'imperial' ? 'imperial' : 'metric');
      })
      .catch((error: unknown) => {
        console.error('Failed to load measurement system:', error);
        if (current) setMeasurementSystem('metric');
      })
      .finally(() => {
        if (current) setIsLoading(false);
      });
    return () => {
      current = false;
    };
  }, [token, isAuthenticated, sessionLoading, loadProfile, setMeasurementSystem]);

  const value = useMemo(
    () => ({ measurementSystem, pressureUnit, isLoading, setMeasurementSystem, setPressureUnit }),
    [measurementSystem, pressureUnit, isLoading, setMeasurementSystem],
  );
  return <MeasurementContext.Provider value={value}>{children}</MeasurementContext.Provider>;
}

export function useMeasurement(): MeasurementContextValue {
  const value = useContext(MeasurementContext);
  if (!value) throw new Error('useMeasurement outside MeasurementProvider');
  return value;
}
