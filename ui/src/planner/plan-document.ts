import {
  createGas,
  createTank,
  formatGasName,
  maxOperatingDepth,
  type BailoutConfig,
  type DiveLevel,
  type DepthUnit,
  type DivePlanInput,
  type DiverProfile,
  type Environment,
  type GasMix,
  type NucleiState,
  type SetpointConfig,
  type Tank,
  type TissueState,
} from '../engine';
import { clampProfile, DEFAULT_PROFILE, FEET_PER_METRE } from './plan-settings';
import { CONTINGENCY_FACTS, PLANNER_DIVE_FACTS, SETPOINT_FACTS, type Range } from '../lib/facts';
import { parseDecimal } from '../lib/decimal';

// The plan being edited: what the diver typed, the settings and gases, and
// every operation that changes it. Pure functions: each returns a new document.
//
// Depths live in metres. The depth and altitude entries keep the diver's own
// text, and a unit change rewrites that text from the metric value, so
// switching units back and forth (or reloading) never moves a depth.

export type CircuitType = 'open' | 'closed';
export type { DepthUnit };

export interface PreviousDive {
  enabled: boolean;
  plan: { id: number | string; name: string } | null;
  tissues: TissueState | null;
  /** VPM-B's bubble nuclei on surfacing from the chosen plan, when it was planned with VPM-B. */
  nuclei: NucleiState | null;
  /** The chosen plan was stored without a final tissue state. */
  missingTissues: boolean;
  surfaceIntervalMinutes: number;
}

export interface PlanDocument {
  circuitType: CircuitType;
  depthText: string;
  /** Metres, from the depth entry. */
  depthMeters: number;
  bottomTimeText: string;
  altitudeText: string;
  /** Metres, from the altitude entry. */
  altitudeMeters: number;
  depthUnit: DepthUnit;
  multiLevel: boolean;
  levels: DiveLevel[];
  tanks: Tank[];
  diverProfile: DiverProfile;
  waterType: Environment['waterType'];
  setpointConfig: SetpointConfig;
  diluent: GasMix;
  diluentTank: Tank;
  o2Tank: Tank;
  /** L/min. */
  metabolicRate: number;
  bailoutConfig: BailoutConfig;
  previousDive: PreviousDive;
  loadedPlanId: number | string | null;
  loadedPlanName: string | null;
  loadedPlanFolderId: number | string | null;
  sharedByName: string | null;
  /** How much deeper (m) and longer (min) the contingency plans go; absent: the defaults. */
  contingency?: ContingencyAmounts;
}

/** How a panel changes the plan: a pure change of the document, applied by the planner's state. */
export type Edit = (change: (doc: PlanDocument) => PlanDocument) => void;

export interface ContingencyAmounts {
  /** Metres added to the deepest level. */
  deeper: number;
  /** Minutes added to the last level. */
  longer: number;
}

/** The contingency amounts of a document: its own, or the defaults. */
export function contingencyAmounts(doc: Pick<PlanDocument, 'contingency'>): ContingencyAmounts {
  return doc.contingency ?? { deeper: CONTINGENCY_FACTS.defaultDeeper, longer: CONTINGENCY_FACTS.defaultLonger };
}

/** What the tank dialog returns. */
export interface TankSpec {
  type: 'bottom' | 'deco';
  o2: number;
  he: number;
  /** Litres per cylinder. */
  volume: number;
  /** Bar. */
  startPressure: number;
  reservePressure: number;
  tankCount: number;
}

/** The two tank names that are written in the interface language when a tank is made. */
export interface TankWords {
  backGas: string;
  stage: string;
}

export const MAX_ALTITUDE = PLANNER_DIVE_FACTS.altitude.max;
export const DILUENT_REF_NAME = 'Diluent (ref)';

export function diluentTankFor(diluent: GasMix, volume = 3, start = 200, reserve = 50, name = 'Diluent'): Tank {
  return createTank(diluent, volume, start, reserve, name);
}

export function newDocument(imperial: boolean): PlanDocument {
  const diluent = createGas(21, 0, true, false);
  return {
    circuitType: 'open',
    depthText: '',
    depthMeters: 0,
    bottomTimeText: '',
    altitudeText: '',
    altitudeMeters: 0,
    depthUnit: imperial ? 'feet' : 'meters',
    multiLevel: false,
    levels: [],
    tanks: [],
    diverProfile: { ...DEFAULT_PROFILE, useImperial: imperial },
    waterType: 'salt',
    setpointConfig: { lowSetpoint: 0.7, highSetpoint: 1.3, switchDepth: 0 },
    diluent,
    diluentTank: diluentTankFor(diluent),
    o2Tank: createTank(createGas(100, 0, false, false), 3, 200, 50, 'O₂ Supply'),
    metabolicRate: 0.85,
    bailoutConfig: { enabled: false, bailoutTanks: [], stressFactor: 2 },
    previousDive: { enabled: false, plan: null, tissues: null, nuclei: null, missingTissues: false, surfaceIntervalMinutes: 60 },
    loadedPlanId: null,
    loadedPlanName: null,
    loadedPlanFolderId: null,
    sharedByName: null,
  };
}

// ---- Entries ----------------------------------------------------------------

/** The first comma becomes a point as it is typed. */
export const withPoint = (text: string) => text.replace(',', '.');

function decimal(text: string): number {
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : NaN;
}

const toMetres = (value: number, unit: DepthUnit) => (unit === 'feet' ? value / FEET_PER_METRE : value);
const fromMetres = (metres: number, unit: DepthUnit) => (unit === 'feet' ? metres * FEET_PER_METRE : metres);

/** A depth in the entry's unit as the field shows it: whole feet, or metres to one decimal. */
export function depthEntryText(metres: number, unit: DepthUnit): string {
  const step = unit === 'feet' ? 1 : 10;
  return String(Math.round(fromMetres(metres, unit) * step) / step);
}

/** What the single-level entries take, in the entry's unit: depth, bottom time (min) and altitude. */
export function entryRanges(unit: DepthUnit): { depth: Range; bottomTime: Range; altitude: Range } {
  const inUnit = (range: Range): Range =>
    unit === 'feet' ? { min: Math.ceil(range.min * FEET_PER_METRE), max: Math.floor(range.max * FEET_PER_METRE) } : range;
  return {
    depth: inUnit(PLANNER_DIVE_FACTS.levelDepth),
    bottomTime: PLANNER_DIVE_FACTS.levelDuration,
    altitude: inUnit(PLANNER_DIVE_FACTS.altitude),
  };
}

/** The number an entry's text stands for when it reads as one and lies in its range, else null. */
export function entryValue(text: string, range: Range): number | null {
  const value = parseDecimal(text);
  return value !== null && value >= range.min && value <= range.max ? value : null;
}

export function setDepthText(doc: PlanDocument, text: string): PlanDocument {
  const depthText = withPoint(text);
  const value = entryValue(depthText, entryRanges(doc.depthUnit).depth);
  return { ...doc, depthText, depthMeters: value === null ? 0 : toMetres(value, doc.depthUnit) };
}

export function setBottomTimeText(doc: PlanDocument, text: string): PlanDocument {
  return { ...doc, bottomTimeText: withPoint(text) };
}

export function setAltitudeText(doc: PlanDocument, text: string): PlanDocument {
  const altitudeText = withPoint(text);
  const value = decimal(altitudeText);
  return { ...doc, altitudeText, altitudeMeters: value > 0 ? toMetres(value, doc.depthUnit) : 0 };
}

/** Maximum depth of the single-level entry, metres (0 when empty, not a number or outside its range). */
export const maxDepthOf = (doc: PlanDocument) => doc.depthMeters;

/** Whole minutes before any decimal point; 0 when empty, not a number or outside its range. */
export function bottomTimeOf(doc: PlanDocument): number {
  const value = entryValue(doc.bottomTimeText, entryRanges(doc.depthUnit).bottomTime);
  return value === null ? 0 : Math.trunc(value);
}

/** A main entry whose text is given but not a number within its range. */
export type InvalidEntry = 'depth' | 'bottomTime' | 'altitude';

/** The main entries the diver has typed something unusable into (the field says why). */
export function invalidEntries(doc: PlanDocument): InvalidEntry[] {
  const ranges = entryRanges(doc.depthUnit);
  const bad = (text: string, range: Range) => text.trim() !== '' && entryValue(text, range) === null;
  const invalid: InvalidEntry[] = [];
  if (!doc.multiLevel && bad(doc.depthText, ranges.depth)) invalid.push('depth');
  if (!doc.multiLevel && bad(doc.bottomTimeText, ranges.bottomTime)) invalid.push('bottomTime');
  if (bad(doc.altitudeText, ranges.altitude)) invalid.push('altitude');
  return invalid;
}

export const environmentOf = (doc: PlanDocument): Environment => ({
  waterType: doc.waterType,
  altitude: Math.min(doc.altitudeMeters, MAX_ALTITUDE),
});

/**
 * Shows the entries in another unit. The metric values stay as they are; an
 * entry that holds no number is left as typed.
 */
export function withDepthUnit(doc: PlanDocument, unit: DepthUnit): PlanDocument {
  if (unit === doc.depthUnit) return { ...doc, diverProfile: { ...doc.diverProfile, useImperial: unit === 'feet' } };
  const rewrite = (text: string, metres: number) =>
    Number.isFinite(decimal(text)) ? (metres > 0 ? depthEntryText(metres, unit) : String(Math.round(fromMetres(decimal(text), unit)))) : text;
  return {
    ...doc,
    depthUnit: unit,
    depthText: rewrite(doc.depthText, doc.depthMeters),
    altitudeText: rewrite(doc.altitudeText, doc.altitudeMeters),
    diverProfile: { ...doc.diverProfile, useImperial: unit === 'feet' },
  };
}

export const toggleDepthUnit = (doc: PlanDocument) => withDepthUnit(doc, doc.depthUnit === 'feet' ? 'meters' : 'feet');

// ---- Settings -----------------------------------------------------------------

export function changeSetting<K extends keyof DiverProfile>(doc: PlanDocument, key: K, value: DiverProfile[K]): PlanDocument {
  let next = doc;
  if (key === 'useImperial' && value !== doc.diverProfile.useImperial) {
    next = withDepthUnit(doc, value ? 'feet' : 'meters');
  }
  const diverProfile = { ...next.diverProfile, [key]: value };
  if (key === 'switchDecoGasOnMod') diverProfile.switchDecoGasAtFirstStop = !value;
  if (key === 'switchDecoGasAtFirstStop') diverProfile.switchDecoGasOnMod = !value;
  return { ...next, diverProfile };
}

/** Settings from elsewhere (the diver profile): held to the planner's ranges, in the document's unit. */
export function replaceSettings(doc: PlanDocument, profile: DiverProfile): PlanDocument {
  const next = withDepthUnit(doc, profile.useImperial ? 'feet' : 'meters');
  return { ...next, diverProfile: clampProfile(profile) };
}

/** GF low above GF high plans as given, but the diver should see it. */
export const gfOrderWarning = (profile: DiverProfile) => profile.gfLow > profile.gfHigh;

// ---- Multi-level ------------------------------------------------------------------

export const sortedLevels = (levels: readonly DiveLevel[]) => [...levels].sort((a, b) => a.order - b.order);

let lastLevelStamp = 0;
/** "level-" + creation time in milliseconds, kept unique within a burst of additions. */
export function newLevelId(now = Date.now()): string {
  lastLevelStamp = Math.max(now, lastLevelStamp + 1);
  return `level-${lastLevelStamp}`;
}

/**
 * Turning the switch on seeds one level from the single-level entries, but
 * only when there are no levels yet: levels the diver already built are kept.
 */
export function toggleMultiLevel(doc: PlanDocument): PlanDocument {
  if (doc.multiLevel) return { ...doc, multiLevel: false };
  const depth = maxDepthOf(doc);
  const time = bottomTimeOf(doc);
  if (doc.levels.length === 0 && depth > 0 && time > 0) {
    return { ...doc, multiLevel: true, levels: [{ id: newLevelId(), depth, duration: time, order: 0 }] };
  }
  return { ...doc, multiLevel: true };
}

export interface LevelEntry {
  depth: number;
  duration: number;
  gasId?: string;
}

export function addLevel(doc: PlanDocument, entry: LevelEntry): PlanDocument {
  const level: DiveLevel = { id: newLevelId(), depth: entry.depth, duration: entry.duration, order: doc.levels.length };
  if (entry.gasId) level.gasId = entry.gasId;
  return { ...doc, levels: [...doc.levels, level] };
}

export function editLevel(doc: PlanDocument, id: string, entry: LevelEntry): PlanDocument {
  return {
    ...doc,
    levels: doc.levels.map((level) => {
      if (level.id !== id) return level;
      const next: DiveLevel = { id: level.id, order: level.order, depth: entry.depth, duration: entry.duration };
      if (entry.gasId) next.gasId = entry.gasId;
      return next;
    }),
  };
}

export function deleteLevel(doc: PlanDocument, id: string): PlanDocument {
  const rest = sortedLevels(doc.levels.filter((level) => level.id !== id));
  return { ...doc, levels: rest.map((level, order) => ({ ...level, order })) };
}

export function moveLevel(doc: PlanDocument, id: string, direction: -1 | 1): PlanDocument {
  const sorted = sortedLevels(doc.levels);
  const index = sorted.findIndex((level) => level.id === id);
  const other = sorted[index + direction];
  if (index < 0 || !other) return doc;
  const mine = sorted[index];
  return {
    ...doc,
    levels: doc.levels.map((level) =>
      level.id === mine.id ? { ...level, order: other.order } : level.id === other.id ? { ...level, order: mine.order } : level,
    ),
  };
}

/** MOD in whole metres for an O₂ percentage at a ppO₂ limit. */
export const modAt = (o2: number, ppo2: number) => maxOperatingDepth(o2, ppo2);

export const bottomTanks = (tanks: readonly Tank[]) => tanks.filter((tank) => tank.gas.isBottomGas);
export const decoTanks = (tanks: readonly Tank[]) => tanks.filter((tank) => tank.gas.isDecoGas && !tank.gas.isBottomGas);
export const bottomGasOf = (doc: PlanDocument): GasMix | null => bottomTanks(doc.tanks)[0]?.gas ?? null;

/** Bottom-gas MOD a level is held to: at the active ppO₂, or 40 m without a bottom gas. */
export function levelBottomMod(doc: PlanDocument): number {
  const gas = bottomGasOf(doc);
  return gas ? modAt(gas.o2, doc.diverProfile.activePpo2) : 40;
}

/** Deco gases a level at `depth` may breathe (their MOD at the deco ppO₂ reaches it). */
export function eligibleLevelGases(doc: PlanDocument, depth: number): { gas: GasMix; mod: number }[] {
  const seen = new Set<string>();
  return doc.tanks
    .filter((tank) => tank.gas.isDecoGas)
    .map((tank) => ({ gas: tank.gas, mod: modAt(tank.gas.o2, doc.diverProfile.decoPpo2) }))
    .filter(({ gas, mod }) => mod >= depth && !seen.has(gas.id) && seen.add(gas.id));
}

/** Values the level dialog opens with. */
export function levelDialogDefaults(doc: PlanDocument, editing: DiveLevel | null): LevelEntry {
  if (editing) {
    return { depth: editing.depth || 20, duration: editing.duration || 10, gasId: editing.gasId };
  }
  const depths = doc.levels.map((level) => level.depth);
  return { depth: depths.length ? Math.max(5, Math.max(...depths) - 10) : 20, duration: 10 };
}

// ---- Open-circuit tanks ---------------------------------------------------------------

function bottomSet(tankSpec: TankSpec, profile: DiverProfile, words: TankWords): Tank[] {
  const gas = createGas(tankSpec.o2, tankSpec.he, true, false, profile.activePpo2);
  const count = Math.max(1, Math.floor(tankSpec.tankCount));
  return Array.from({ length: count }, (_, i) =>
    createTank(gas, tankSpec.volume, tankSpec.startPressure, tankSpec.reservePressure, count === 1 ? words.backGas : `${words.backGas} ${i + 1}`),
  );
}

export function addBottomGas(doc: PlanDocument, tankSpec: TankSpec, words: TankWords): PlanDocument {
  return { ...doc, tanks: [...bottomSet(tankSpec, doc.diverProfile, words), ...doc.tanks] };
}

export function editBottomGas(doc: PlanDocument, tankSpec: TankSpec, words: TankWords): PlanDocument {
  return { ...doc, tanks: [...bottomSet(tankSpec, doc.diverProfile, words), ...decoTanks(doc.tanks)] };
}

function decoGas(tankSpec: Pick<TankSpec, 'o2' | 'he'>, profile: DiverProfile): GasMix {
  return createGas(tankSpec.o2, tankSpec.he, false, true, profile.decoPpo2);
}

export function addDecoGas(doc: PlanDocument, tankSpec: TankSpec, words: TankWords): PlanDocument {
  const gas = decoGas(tankSpec, doc.diverProfile);
  const tank = createTank(gas, tankSpec.volume, tankSpec.startPressure, tankSpec.reservePressure, `${words.stage} ${gas.name}`);
  return { ...doc, tanks: [...doc.tanks, tank] };
}

/**
 * The tank keeps its id and its gas keeps its id, so levels that breathe it
 * still name it. A level whose depth the new gas can no longer reach goes back
 * to the bottom gas.
 */
export function editDecoGas(doc: PlanDocument, id: string, tankSpec: TankSpec, words: TankWords): PlanDocument {
  const old = doc.tanks.find((tank) => tank.id === id);
  if (!old) return doc;
  const gas = { ...decoGas(tankSpec, doc.diverProfile), id: old.gas.id };
  const tank: Tank = {
    ...old,
    gas,
    name: `${words.stage} ${gas.name}`,
    volume: tankSpec.volume,
    startPressure: tankSpec.startPressure,
    reservePressure: tankSpec.reservePressure,
    gasAvailable: tankSpec.volume * tankSpec.startPressure,
  };
  const next = { ...doc, tanks: doc.tanks.map((t) => (t.id === id ? tank : t)) };
  return { ...next, levels: dropUnreachableLevelGases(next) };
}

/** Levels that breathed the deleted tank's gas go back to the bottom gas. */
export function deleteDecoTank(doc: PlanDocument, id: string): PlanDocument {
  const next = { ...doc, tanks: doc.tanks.filter((tank) => tank.id !== id) };
  const known = new Set(next.tanks.map((tank) => tank.gas.id));
  return { ...next, levels: next.levels.map((level) => (level.gasId && !known.has(level.gasId) ? withoutGas(level) : level)) };
}

function withoutGas(level: DiveLevel): DiveLevel {
  const { gasId: _dropped, ...rest } = level;
  return rest;
}

function dropUnreachableLevelGases(doc: PlanDocument): DiveLevel[] {
  return doc.levels.map((level) => {
    if (!level.gasId) return level;
    const reachable = eligibleLevelGases(doc, level.depth).some(({ gas }) => gas.id === level.gasId);
    return reachable ? level : withoutGas(level);
  });
}

/** The dialog's starting values for the bottom set. */
export function bottomSetSpec(doc: PlanDocument): TankSpec | null {
  const set = bottomTanks(doc.tanks);
  const first = set[0];
  if (!first) return null;
  return specOf(first, 'bottom', set.length);
}

export function specOf(tank: Tank, type: TankSpec['type'], tankCount = 1): TankSpec {
  return {
    type,
    o2: tank.gas.o2,
    he: tank.gas.he,
    volume: tank.volume,
    startPressure: tank.startPressure,
    reservePressure: tank.reservePressure,
    tankCount,
  };
}

// ---- Rebreather ---------------------------------------------------------------------

export const SETPOINT_LIMITS = SETPOINT_FACTS;

export function setSetpoints(doc: PlanDocument, change: Partial<SetpointConfig>): PlanDocument {
  const next = { ...doc.setpointConfig, ...change };
  const limit = (v: number, { min, max }: { min: number; max: number }) => Math.min(max, Math.max(min, v));
  return {
    ...doc,
    setpointConfig: {
      lowSetpoint: limit(next.lowSetpoint, SETPOINT_LIMITS.low),
      highSetpoint: limit(next.highSetpoint, SETPOINT_LIMITS.high),
      switchDepth: Math.max(0, next.switchDepth),
    },
  };
}

export function setDiluent(doc: PlanDocument, o2: number, he: number): PlanDocument {
  const safeO2 = Math.min(100, Math.max(0, o2));
  const safeHe = Math.min(100 - safeO2, Math.max(0, he));
  const diluent = createGas(safeO2, safeHe, true, false);
  return { ...doc, diluent, diluentTank: { ...doc.diluentTank, gas: diluent, name: `Diluent (${diluent.name})` } };
}

export interface CylinderChange {
  volume?: number;
  startPressure?: number;
  reservePressure?: number;
}

export function editCcrCylinder(doc: PlanDocument, which: 'o2Tank' | 'diluentTank', change: CylinderChange): PlanDocument {
  const tank = { ...doc[which], ...change };
  tank.gasAvailable = tank.volume * tank.startPressure;
  return { ...doc, [which]: tank };
}

// ---- Bailout --------------------------------------------------------------------------

export function bailoutTankFrom(tankSpec: TankSpec, profile: DiverProfile): Tank {
  const bottom = tankSpec.type === 'bottom';
  const gas = createGas(tankSpec.o2, tankSpec.he, bottom, !bottom, bottom ? profile.activePpo2 : profile.decoPpo2);
  return createTank(gas, tankSpec.volume, tankSpec.startPressure, tankSpec.reservePressure, `${bottom ? 'Bailout' : 'Stage'} ${gas.name}`);
}

export function setBailout(doc: PlanDocument, change: Partial<BailoutConfig>): PlanDocument {
  return { ...doc, bailoutConfig: { ...doc.bailoutConfig, ...change } };
}

/**
 * A bailout tankSpec with several cylinders adds that many tanks (a bailout set is
 * planned as separate cylinders); one cylinder adds one.
 */
export function addBailoutTank(doc: PlanDocument, tankSpec: TankSpec): PlanDocument {
  const count = Math.max(1, Math.floor(tankSpec.tankCount));
  const tanks = Array.from({ length: count }, () => bailoutTankFrom(tankSpec, doc.diverProfile));
  return setBailout(doc, { bailoutTanks: [...doc.bailoutConfig.bailoutTanks, ...tanks] });
}

export function editBailoutTank(doc: PlanDocument, id: string, tankSpec: TankSpec): PlanDocument {
  const built = bailoutTankFrom(tankSpec, doc.diverProfile);
  const tanks = doc.bailoutConfig.bailoutTanks.flatMap((tank) => {
    if (tank.id !== id) return [tank];
    const first = { ...built, id: tank.id };
    const extra = Array.from({ length: Math.max(1, Math.floor(tankSpec.tankCount)) - 1 }, () => bailoutTankFrom(tankSpec, doc.diverProfile));
    return [first, ...extra];
  });
  return setBailout(doc, { bailoutTanks: tanks });
}

export function deleteBailoutTank(doc: PlanDocument, id: string): PlanDocument {
  return setBailout(doc, { bailoutTanks: doc.bailoutConfig.bailoutTanks.filter((tank) => tank.id !== id) });
}

// ---- Previous dive -------------------------------------------------------------------

export function setPreviousDive(doc: PlanDocument, change: Partial<PreviousDive>): PlanDocument {
  return { ...doc, previousDive: { ...doc.previousDive, ...change } };
}

export function togglePreviousDive(doc: PlanDocument): PlanDocument {
  if (doc.previousDive.enabled) {
    return setPreviousDive(doc, { enabled: false, plan: null, tissues: null, nuclei: null, missingTissues: false });
  }
  return setPreviousDive(doc, { enabled: true });
}

/** Hours and minutes fields → whole minutes (a field that is not a whole number counts as 0). */
export function surfaceIntervalFrom(hoursText: string, minutesText: string): number {
  const whole = (text: string) => (/^\s*\d+\s*$/.test(text) ? Number.parseInt(text, 10) : 0);
  return Math.max(0, whole(hoursText) * 60 + Math.min(59, whole(minutesText)));
}

// ---- Readiness and the engine input ---------------------------------------------------------

/** An entry a plan still needs before the engine can plan it. */
export type MissingEntry = 'bottomGas' | 'depth' | 'bottomTime' | 'levels';

/** What the diver still has to give, in the order the editor asks for it. */
export function missingEntries(doc: PlanDocument): MissingEntry[] {
  const missing: MissingEntry[] = [];
  if (!doc.multiLevel && doc.depthText.trim() === '') missing.push('depth');
  if (!doc.multiLevel && doc.bottomTimeText.trim() === '') missing.push('bottomTime');
  if (doc.multiLevel && doc.levels.length === 0) missing.push('levels');
  if (doc.circuitType === 'open' && !doc.tanks.some((tank) => tank.gas.isBottomGas)) missing.push('bottomGas');
  return missing;
}

export const isReady = (doc: PlanDocument): boolean => missingEntries(doc).length === 0 && invalidEntries(doc).length === 0;

/**
 * A gas as the engine should see it now: its MOD follows the plan's current
 * ppO₂ limits, whatever they were when the tank was made.
 */
export function withCurrentMod(gas: GasMix, profile: DiverProfile): GasMix {
  const limit = gas.isBottomGas ? profile.activePpo2 : gas.isDecoGas ? profile.decoPpo2 : profile.activePpo2;
  return { ...gas, mod: modAt(gas.o2, limit) };
}

const withCurrentMods = (tanks: readonly Tank[], profile: DiverProfile) =>
  tanks.map((tank) => ({ ...tank, gas: withCurrentMod(tank.gas, profile) }));

export function buildEngineInput(doc: PlanDocument): DivePlanInput {
  const levels = sortedLevels(doc.levels);
  const input: DivePlanInput = doc.multiLevel
    ? {
        maxDepth: Math.max(...levels.map((level) => level.depth)),
        bottomTime: levels.reduce((sum, level) => sum + level.duration, 0),
        levels,
        tanks: [],
        diverProfile: doc.diverProfile,
      }
    : { maxDepth: maxDepthOf(doc), bottomTime: bottomTimeOf(doc), tanks: [], diverProfile: doc.diverProfile };
  input.tanks = withCurrentMods(doc.tanks, doc.diverProfile);
  input.environment = environmentOf(doc);
  if (doc.circuitType === 'closed') {
    input.circuitType = 'closed';
    input.ccrConfig = {
      setpoint: doc.setpointConfig,
      diluent: doc.diluent,
      diluentTank: doc.diluentTank,
      o2Tank: doc.o2Tank,
      metabolicRate: doc.metabolicRate,
    };
    if (doc.bailoutConfig.enabled && doc.bailoutConfig.bailoutTanks.length > 0) {
      input.bailoutConfig = { ...doc.bailoutConfig, bailoutTanks: withCurrentMods(doc.bailoutConfig.bailoutTanks, doc.diverProfile) };
    }
    if (input.tanks.length === 0) input.tanks = [createTank(doc.diluent, 3, 200, 50, DILUENT_REF_NAME)];
  }
  if (doc.previousDive.enabled && doc.previousDive.tissues) {
    input.previousDiveTissues = doc.previousDive.tissues;
    if (doc.previousDive.nuclei) input.previousDiveNuclei = doc.previousDive.nuclei;
    input.surfaceIntervalMinutes = doc.previousDive.surfaceIntervalMinutes;
  }
  return input;
}

export const gasLabel = (o2: number, he: number) => formatGasName(o2, he);
