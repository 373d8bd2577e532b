import { PLANNER_TANK_FACTS } from './facts';

// What a tank may hold, where it is entered. The saved-tank library keeps
// any gas a cylinder can carry; the planner takes only what it can plan with,
// so a saved tank picked in the planner is held to the planner's limits
// (engine/facts.json, which the service holds a plan's tanks to as well).

export interface Limit {
  min: number;
  max: number;
}

/** The saved-tank form (litres, bar, percent; whole numbers except the volume). */
export const SAVED_TANK_LIMITS = {
  o2: { min: 1, max: 100 },
  he: { min: 0, max: 99 },
  volume: { min: 1, max: 30 },
  startPressure: { min: 50, max: 300 },
  reservePressure: { min: 20, max: 100 },
} as const satisfies Record<string, Limit>;

const { bottomO2, decoO2, heliumCeiling, volume, startPressure, reservePressure } = PLANNER_TANK_FACTS;

/** The planner's tank entries (bar; psi fields convert to these). */
export const PLANNER_TANK_LIMITS = {
  /** Bottom and bailout tanks may carry hypoxic mixes; a deco gas has at least air's oxygen. */
  o2: { bottom: bottomO2, bailout: bottomO2, deco: decoO2 },
  /** Helium from 0 up to heliumCeiling − O₂ %. */
  heliumCeiling,
  volume,
  startPressure: { min: startPressure.min, max: startPressure.max },
  reservePressure: { min: reservePressure.min, max: reservePressure.max },
} as const;

/** The planner's pressure fields in the unit shown: bar, or psi as typed. */
export const PLANNER_PRESSURE_LIMITS = {
  bar: { start: PLANNER_TANK_LIMITS.startPressure, reserve: PLANNER_TANK_LIMITS.reservePressure },
  psi: { start: startPressure.imperial, reserve: reservePressure.imperial },
} as const satisfies Record<string, { start: Limit; reserve: Limit }>;

export const clampTo = (value: number, { min, max }: Limit) => Math.min(max, Math.max(min, value));

/** Oxygen and helium fit into one gas only while together they make at most 100 %. */
export const gasFits = (o2: number, he: number) => o2 + he <= 100;

export type PlannerTankType = 'bottom' | 'deco' | 'bailout';

/** The fields of a saved tank the planner's tank dialog fills (service wire names). */
export interface SavedTankValues {
  o2: number;
  he: number;
  volume: number;
  start_pressure: number;
  reserve_pressure: number;
  tank_count: number;
}

export interface PlannerTankValues {
  o2: number;
  he: number;
  /** Litres per cylinder, one decimal. */
  volume: number;
  /** Bar. */
  startPressure: number;
  /** Bar. */
  reservePressure: number;
  /** Cylinders of a bottom set; at least 1. */
  tankCount: number;
}

const finite = (value: unknown, fallback: number) =>
  typeof value === 'number' && Number.isFinite(value) ? value : fallback;

/**
 * A saved tank as the planner's tank dialog may take it: every value held to
 * the planner's entry limits for that kind of tank (a stored 12 % O₂ becomes
 * 21 % for a deco tank, He is cut to 90 − O₂, a 40 L volume becomes 30 L).
 * Unreadable numbers become the lower limit, as an empty entry would.
 */
export function clampSavedTank(tank: SavedTankValues, type: PlannerTankType): PlannerTankValues {
  const limits = PLANNER_TANK_LIMITS;
  const o2 = clampTo(Math.round(finite(tank.o2, limits.o2[type].min)), limits.o2[type]);
  const he = clampTo(Math.round(finite(tank.he, 0)), { min: 0, max: Math.max(0, limits.heliumCeiling - o2) });
  return {
    o2,
    he,
    volume: Math.round(clampTo(finite(tank.volume, limits.volume.min), limits.volume) * 10) / 10,
    startPressure: clampTo(finite(tank.start_pressure, limits.startPressure.min), limits.startPressure),
    reservePressure: clampTo(finite(tank.reserve_pressure, limits.reservePressure.min), limits.reservePressure),
    tankCount: Math.max(1, Math.floor(finite(tank.tank_count, 1))),
  };
}
