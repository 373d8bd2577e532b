import { createGas, createTank, type DiveLevel, type DiverProfile, type GasMix, type NucleiState, type Tank, type TissueState } from '../../engine';
import { CONTINGENCY_FACTS } from '../../lib/facts';
import { flag, isObject, num, text, type Json } from '../../lib/json-read';
import {
  depthEntryText,
  diluentTankFor,
  newDocument,
  newLevelId,
  type ContingencyAmounts,
  type PlanDocument,
  type PreviousDive,
} from '../plan-document';
import { clampProfile, DEFAULT_PROFILE, profileFromWire } from '../plan-settings';

// Reading a stored plan (or a shared one) back into the document. Missing or
// mistyped keys take the defaults named below; nothing here throws.

function storedProfile(plan: Json, imperial: boolean, current: DiverProfile): DiverProfile {
  if (!isObject(plan.diver_profile)) return { ...current, useImperial: imperial };
  const base: DiverProfile = { ...DEFAULT_PROFILE, emergencyAnalysisEnabled: true, emergencyStressFactor: 2, useImperial: imperial };
  return clampProfile({ ...profileFromWire(plan.diver_profile, base), useImperial: imperial });
}

/** Open-circuit tanks; a deco gas gets the deco ppO₂ limit, a bottom gas the active one. */
function storedTanks(plan: Json, profile: DiverProfile): Tank[] | null {
  if (!Array.isArray(plan.tanks) || plan.tanks.length === 0) return null;
  return plan.tanks.filter(isObject).map((entry) => {
    const gas = isObject(entry.gas) ? entry.gas : {};
    const bottom = flag(gas.is_bottom_gas, true);
    const deco = flag(gas.is_deco_gas, false);
    const limit = deco && !bottom ? profile.decoPpo2 : profile.activePpo2;
    const mix = createGas(num(gas.o2, 21), num(gas.he, 0), bottom, deco, limit);
    return createTank(mix, num(entry.volume, 12), num(entry.start_pressure, 200), num(entry.reserve_pressure, 50), text(entry.name, 'Tank'));
  });
}

/**
 * The levels of a multi-level plan, or null for a single-level one (plans
 * saved before levels were stored have none). A later level's gas is found
 * again among the deco tanks by its mix; one that is no longer there leaves
 * the level on the bottom gas.
 */
function storedLevels(plan: Json, tanks: readonly Tank[]): DiveLevel[] | null {
  if (!Array.isArray(plan.levels)) return null;
  const entries = plan.levels
    .filter(isObject)
    .map((entry, index) => ({ entry, depth: num(entry.depth, 0), duration: num(entry.duration, 0), order: num(entry.order, index) }))
    .filter(({ depth, duration }) => depth > 0 && duration > 0)
    .sort((a, b) => a.order - b.order);
  if (entries.length === 0) return null;
  return entries.map(({ entry, depth, duration }, order) => {
    const level: DiveLevel = { id: newLevelId(), depth, duration, order };
    const gas = isObject(entry.gas) ? entry.gas : null;
    if (gas && order > 0) {
      const o2 = num(gas.o2, NaN);
      const he = num(gas.he, 0);
      const tank = tanks.find((t) => t.gas.isDecoGas && t.gas.o2 === o2 && t.gas.he === he);
      if (tank) level.gasId = tank.gas.id;
    }
    return level;
  });
}

export function isTissueState(value: unknown): value is TissueState {
  const ok = (list: unknown) => Array.isArray(list) && list.length === 16 && list.every((v) => typeof v === 'number' && Number.isFinite(v));
  return isObject(value) && ok(value.n2) && ok(value.he);
}

type NucleiWire = { n2_radius: number[]; he_radius: number[]; n2_crush: number[]; he_crush: number[]; dive_minutes: number };

/** VPM-B's nuclei in the stored plan's snake_case form. */
export function nucleiToWire(nuclei: NucleiState): NucleiWire {
  return {
    n2_radius: [...nuclei.n2Radius],
    he_radius: [...nuclei.heRadius],
    n2_crush: [...nuclei.n2Crush],
    he_crush: [...nuclei.heCrush],
    dive_minutes: nuclei.diveMinutes,
  };
}

/** The nuclei of a stored plan, or null when absent or malformed. */
export function nucleiFromWire(value: unknown): NucleiState | null {
  const ok = (list: unknown): list is number[] =>
    Array.isArray(list) && list.length === 16 && list.every((v) => typeof v === 'number' && Number.isFinite(v));
  if (!isObject(value)) return null;
  const { n2_radius, he_radius, n2_crush, he_crush, dive_minutes } = value;
  if (!ok(n2_radius) || !ok(he_radius) || !ok(n2_crush) || !ok(he_crush)) return null;
  if (typeof dive_minutes !== 'number' || !Number.isFinite(dive_minutes)) return null;
  return { n2Radius: n2_radius, heRadius: he_radius, n2Crush: n2_crush, heCrush: he_crush, diveMinutes: dive_minutes };
}

/**
 * The earlier dive a repetitive dive was saved with, so it plans again with
 * the same residual loading. A plan saved without one starts clean.
 */
function storedPreviousDive(plan: Json): PreviousDive {
  const fresh = newDocument(false).previousDive;
  const id = plan.previous_plan_id;
  if (!(typeof id === 'number' || (typeof id === 'string' && id !== ''))) return fresh;
  const tissues = isTissueState(plan.previous_dive_tissues) ? plan.previous_dive_tissues : null;
  const interval = num(plan.surface_interval_minutes, fresh.surfaceIntervalMinutes);
  return {
    enabled: true,
    plan: { id, name: text(plan.previous_plan_name, `#${id}`) },
    tissues,
    nuclei: nucleiFromWire(plan.previous_dive_nuclei),
    missingTissues: tissues === null,
    surfaceIntervalMinutes: interval >= 0 ? Math.floor(interval) : fresh.surfaceIntervalMinutes,
  };
}

/**
 * How much deeper and longer a plan's contingency plans go: each amount as
 * stored when it is one the planner offers, else its default; a plan stored
 * without them (before they were kept) takes the defaults.
 */
function storedContingency(plan: Json): ContingencyAmounts | undefined {
  if (!('contingency_deeper' in plan) && !('contingency_longer' in plan)) return undefined;
  const pick = (value: unknown, choices: readonly number[], fallback: number) =>
    typeof value === 'number' && choices.includes(value) ? value : fallback;
  return {
    deeper: pick(plan.contingency_deeper, CONTINGENCY_FACTS.deeperChoices, CONTINGENCY_FACTS.defaultDeeper),
    longer: pick(plan.contingency_longer, CONTINGENCY_FACTS.longerChoices, CONTINGENCY_FACTS.defaultLonger),
  };
}

/** The part shared by stored and shared plans: unit, entries, environment, settings, tanks, levels. */
function applyCommon(doc: PlanDocument, plan: Json): PlanDocument {
  const profileJson = isObject(plan.diver_profile) ? plan.diver_profile : {};
  const imperial = flag(profileJson.use_imperial, false);
  const unit = imperial ? 'feet' : 'meters';
  const depth = Math.max(0, num(plan.max_depth, 0));
  const time = num(plan.bottom_time, 0);
  const environment = isObject(plan.environment) ? plan.environment : {};
  const altitude = Math.max(0, num(environment.altitude, 0));
  const diverProfile = storedProfile(plan, imperial, doc.diverProfile);
  const tanks = storedTanks(plan, diverProfile);
  const levels = storedLevels(plan, tanks ?? doc.tanks);
  // What belonged to the dive open before goes: its levels and its previous dive.
  const fresh = newDocument(imperial);
  return {
    ...doc,
    depthUnit: unit,
    depthText: depth > 0 ? depthEntryText(depth, unit) : '',
    depthMeters: depth,
    bottomTimeText: time > 0 ? String(Math.floor(time)) : '',
    altitudeText: depthEntryText(altitude, unit),
    altitudeMeters: altitude,
    waterType: environment.water_type === 'fresh' ? 'fresh' : 'salt',
    diverProfile,
    tanks: tanks ?? doc.tanks,
    multiLevel: levels !== null,
    levels: levels ?? [],
    previousDive: fresh.previousDive,
    contingency: storedContingency(plan),
  };
}

function storedGas(json: Json, bottom: boolean, deco: boolean, limit?: number): GasMix {
  return createGas(num(json.o2, 21), num(json.he, 0), bottom, deco, limit);
}

function applyRebreather(doc: PlanDocument, plan: Json): PlanDocument {
  let next = { ...doc, circuitType: plan.circuit_type === 'closed' ? ('closed' as const) : ('open' as const) };
  const offBailout = { enabled: false, bailoutTanks: [], stressFactor: 2 };
  if (next.circuitType === 'open') return { ...next, bailoutConfig: offBailout };
  const ccr = plan.ccr_config;
  if (isObject(ccr)) {
    if (isObject(ccr.setpoint)) {
      const initial = newDocument(false).setpointConfig;
      next.setpointConfig = {
        lowSetpoint: num(ccr.setpoint.lowSetpoint, initial.lowSetpoint),
        highSetpoint: num(ccr.setpoint.highSetpoint, initial.highSetpoint),
        switchDepth: Math.max(0, num(ccr.setpoint.switchDepth, initial.switchDepth)),
      };
    }
    if (isObject(ccr.diluent)) {
      const diluent = storedGas(ccr.diluent, true, false);
      next = { ...next, diluent, diluentTank: { ...next.diluentTank, gas: diluent, name: `Diluent (${diluent.name})` } };
      if (isObject(ccr.diluentTank)) {
        const t = ccr.diluentTank;
        next.diluentTank = diluentTankFor(diluent, num(t.volume, 3), num(t.startPressure, 200), num(t.reservePressure, 50), text(t.name, 'Diluent'));
      }
    }
    if (isObject(ccr.o2Tank)) {
      const t = ccr.o2Tank;
      next.o2Tank = createTank(createGas(100, 0, false, false), num(t.volume, 3), num(t.startPressure, 200), num(t.reservePressure, 50), text(t.name, 'O₂ Supply'));
    }
    next.metabolicRate = num(ccr.metabolicRate, 0.85) > 0 ? num(ccr.metabolicRate, 0.85) : 0.85;
  }
  if ('bailout_config' in plan) {
    const bailout = plan.bailout_config;
    if (isObject(bailout) && bailout.enabled === true) {
      const tanks = (Array.isArray(bailout.bailoutTanks) ? bailout.bailoutTanks : []).filter(isObject).map((t) => {
        const gas = isObject(t.gas) ? t.gas : {};
        const bottom = flag(gas.isBottomGas, true);
        const deco = flag(gas.isDecoGas, false);
        const limit = deco && !bottom ? next.diverProfile.decoPpo2 : next.diverProfile.activePpo2;
        return createTank(storedGas(gas, bottom, deco, limit), num(t.volume, 11), num(t.startPressure, 200), num(t.reservePressure, 50), text(t.name, 'Bailout'));
      });
      next.bailoutConfig = { enabled: true, stressFactor: num(bailout.stressFactor, 2), bailoutTanks: tanks };
    } else {
      next.bailoutConfig = offBailout;
    }
  }
  return next;
}

/** A stored plan (GET /dive-plans/{id}) becomes the loaded plan. */
export function applyStoredPlan(doc: PlanDocument, plan: unknown, id: number | string, folderId: number | string | null): PlanDocument {
  const json = isObject(plan) ? plan : {};
  const next = applyRebreather(applyCommon(doc, json), json);
  const storedFolder = json.folder_id;
  return {
    ...next,
    previousDive: storedPreviousDive(json),
    loadedPlanId: id,
    loadedPlanName: typeof json.name === 'string' ? json.name : null,
    loadedPlanFolderId: typeof storedFolder === 'number' || typeof storedFolder === 'string' ? storedFolder : folderId,
    sharedByName: null,
  };
}

/**
 * A shared plan: its inputs, its circuit and its rebreather configuration
 * (a rebreather plan shared before bailout tanks were part of the share keeps
 * the document's bailout). Saving afterwards makes a new plan.
 */
export function applySharedPlan(doc: PlanDocument, plan: unknown): PlanDocument {
  const json = isObject(plan) ? plan : {};
  const next = applyRebreather(applyCommon(doc, json), json);
  return {
    ...next,
    loadedPlanId: null,
    loadedPlanFolderId: null,
    loadedPlanName: text(json.name, '') || null,
    sharedByName: text(json.shared_by_name, '') || null,
  };
}

/** A whole-number plan id from the address, or null. */
export function planIdFrom(query: string | null): number | null {
  if (query === null || !/^\d+$/.test(query.trim())) return null;
  const id = Number.parseInt(query, 10);
  return Number.isSafeInteger(id) && id > 0 ? id : null;
}

/**
 * The answer to the previous-dive choice: applied only while that plan is
 * still the chosen one, so an answer that arrives after the diver chose
 * another plan (or turned the previous dive off, or loaded another plan) is
 * dropped. `stored` is null when the request failed.
 */
export function applyPreviousDiveAnswer(doc: PlanDocument, planId: number | string, stored: unknown): PlanDocument {
  const prev = doc.previousDive;
  if (!prev.enabled || !prev.plan || String(prev.plan.id) !== String(planId)) return doc;
  if (stored === null) return { ...doc, previousDive: { ...prev, tissues: null, nuclei: null, missingTissues: false } };
  const tissues = isObject(stored) ? stored.final_tissue_state : undefined;
  const nuclei = isObject(stored) ? nucleiFromWire(stored.final_nuclei_state) : null;
  return {
    ...doc,
    previousDive: isTissueState(tissues)
      ? { ...prev, tissues, nuclei, missingTissues: false }
      : { ...prev, tissues: null, nuclei: null, missingTissues: true },
  };
}
