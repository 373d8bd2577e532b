// Small builders of engine inputs for interface tests.
import { createGas, createTank, type DivePlanInput, type DiverProfile, type Tank } from '../engine';

export const bottomGas = (o2: number, he = 0, limit = 1.4) => createGas(o2, he, true, false, limit);
export const decoGas = (o2: number) => createGas(o2, 0, false, true, 1.6);

/** An open-circuit plan; one 24 L 200 bar tank of air unless told. */
export function openDive(
  depth: number,
  minutes: number,
  fields: { tanks?: Tank[]; profile?: Partial<DiverProfile> } & Partial<Omit<DivePlanInput, 'tanks'>> = {},
): DivePlanInput {
  const { tanks, profile, ...rest } = fields;
  return {
    maxDepth: depth,
    bottomTime: minutes,
    tanks: tanks ?? [createTank(bottomGas(21), 24, 200)],
    diverProfile: profile ?? {},
    ...rest,
  };
}

/** A rebreather plan on a setpoint pair of 0.7/1.3 with 3 L diluent and oxygen cylinders. */
export function ccrDive(
  depth: number,
  minutes: number,
  fields: Partial<NonNullable<DivePlanInput['ccrConfig']>> & { o2?: number; he?: number; profile?: Partial<DiverProfile> } = {},
): DivePlanInput {
  const { o2 = 21, he = 0, profile = {}, ...config } = fields;
  const diluent = bottomGas(o2, he);
  return {
    maxDepth: depth,
    bottomTime: minutes,
    tanks: [],
    diverProfile: profile,
    circuitType: 'closed',
    ccrConfig: {
      setpoint: { lowSetpoint: 0.7, highSetpoint: 1.3, switchDepth: 0 },
      diluent,
      diluentTank: createTank(diluent, 3, 200, 50, 'Diluent'),
      o2Tank: createTank(createGas(100, 0, false, false, 1.6), 3, 200, 50, 'O₂ Supply'),
      metabolicRate: 0.85,
      ...config,
    },
  };
}
