import { useState } from 'react';
import { calculateNitroxBlend, type NitroxBlend } from '../../engine';
import { convertPressureText, parseAll, useBlendingPressureUnit } from './use-pressure-fields';

export interface NitroxFields {
  currentPressure: string;
  currentO2: string;
  targetPressure: string;
  targetO2: string;
}

const EMPTY: NitroxFields = { currentPressure: '', currentO2: '', targetPressure: '', targetO2: '' };

/** The nitrox card: its four fields and the blend computed from them as shown. */
export function useNitroxBlend() {
  const [fields, setFields] = useState<NitroxFields>(EMPTY);
  const { pressureUnit, flipPressureUnit } = useBlendingPressureUnit((to) =>
    setFields((f) => ({
      ...f,
      currentPressure: convertPressureText(f.currentPressure, to),
      targetPressure: convertPressureText(f.targetPressure, to),
    })),
  );
  const setField = (name: keyof NitroxFields, text: string) => setFields((f) => ({ ...f, [name]: text }));
  const numbers = parseAll(fields);
  const blend: NitroxBlend | null = numbers ? calculateNitroxBlend({ ...numbers, pressureUnit }) : null;
  return { fields, setField, pressureUnit, flipPressureUnit, blend };
}
