import type { DivePlanResult, GasMix, Tank, TissueState } from '../../engine';
import { buildEngineInput, contingencyAmounts, environmentOf, sortedLevels, type PlanDocument } from '../plan-document';
import { nucleiToWire } from './stored-plan';
import { conservatismOf, modelOf } from '../plan-settings';

// The stored form of a plan: what the service keeps for a saved plan (and, a
// little reduced, for a shared one). Inputs first, then a digest of the
// result. Keys inside `ccr_config` and `bailout_config` are camel case, all
// others snake case; both belong to the format.

export type PlanId = number | string;

/** Which stored form to build. */
export type StoredPlanVariant =
  | { kind: 'new'; name: string; folderId: PlanId | null }
  | { kind: 'update'; folderId: PlanId | null }
  | { kind: 'share'; printName?: string | null };

export type StoredPlan = Record<string, unknown>;

const gasOf = (gas: GasMix) => ({ name: gas.name, o2: gas.o2, he: gas.he, is_bottom_gas: gas.isBottomGas, is_deco_gas: gas.isDecoGas });
const cylinder = (tank: Tank) => ({ name: tank.name, volume: tank.volume, startPressure: tank.startPressure, reservePressure: tank.reservePressure });
const tissues = (state: TissueState) => ({ n2: [...state.n2], he: [...state.he] });

/**
 * The levels of a multi-level plan in their order, each with the mix it
 * breathes when that is not the bottom gas (gas ids are made afresh whenever
 * a plan is opened, so the mix is what identifies the gas).
 */
function storedLevels(doc: PlanDocument) {
  const gases = new Map(doc.tanks.map((tank) => [tank.gas.id, tank.gas]));
  return sortedLevels(doc.levels).map((level, order) => {
    const gas = level.gasId ? gases.get(level.gasId) : undefined;
    return { depth: level.depth, duration: level.duration, order, ...(gas ? { gas: { o2: gas.o2, he: gas.he } } : {}) };
  });
}

function storedProfile(doc: PlanDocument, share: boolean) {
  const p = doc.diverProfile;
  return {
    sac_rate: p.sacRate,
    deco_sac_rate: p.decoSacRate,
    gf_low: p.gfLow,
    gf_high: p.gfHigh,
    active_ppo2: p.activePpo2,
    deco_ppo2: p.decoPpo2,
    descent_speed: p.descentSpeed,
    ascent_speed: p.ascentSpeed,
    ascent_speed_between_deco_stops: p.ascentSpeedBetweenDecoStops,
    last_stop_depth: p.lastStopDepth,
    deco_stops_distance: p.decoStopsDistance,
    gas_switch_duration: p.gasSwitchDuration,
    switch_deco_gas_on_mod: p.switchDecoGasOnMod,
    switch_deco_gas_at_first_stop: p.switchDecoGasAtFirstStop,
    round_stops_to_minutes: p.roundStopsToMinutes,
    descent_included_in_bottom_time: p.descentIncludedInBottomTime,
    use_imperial: p.useImperial,
    ...(share ? {} : { emergency_analysis_enabled: p.emergencyAnalysisEnabled, emergency_stress_factor: p.emergencyStressFactor }),
    // The model only when it is not the default: a Bühlmann plan is stored as it always was.
    ...(modelOf(p) === 'vpmb' ? { decompression_model: 'vpmb', conservatism: conservatismOf(p) } : {}),
  };
}

/** Service ids are whole numbers; one that came back as text is sent as a number. */
function wireId(id: PlanId): PlanId {
  return typeof id === 'string' && /^\d+$/.test(id) ? Number(id) : id;
}

/** The earlier dive of a repetitive dive: which plan, its tissue state and the interval. */
function storedPreviousDive(doc: PlanDocument) {
  const prev = doc.previousDive;
  if (!prev.enabled || !prev.plan) return {};
  return {
    previous_plan_id: wireId(prev.plan.id),
    previous_plan_name: prev.plan.name,
    ...(prev.tissues ? { previous_dive_tissues: tissues(prev.tissues) } : {}),
    ...(prev.tissues && prev.nuclei ? { previous_dive_nuclei: nucleiToWire(prev.nuclei) } : {}),
    surface_interval_minutes: prev.surfaceIntervalMinutes,
  };
}

function identity(doc: PlanDocument, variant: StoredPlanVariant) {
  switch (variant.kind) {
    case 'new':
      return { name: variant.name.trim(), folder_id: variant.folderId === null ? null : wireId(variant.folderId) };
    case 'update':
      return { name: doc.loadedPlanName ?? 'Unnamed Plan', folder_id: variant.folderId === null ? null : wireId(variant.folderId) };
    case 'share':
      return { name: variant.printName?.trim() || doc.loadedPlanName || '' };
  }
}

/**
 * A plan can be saved once the engine has scheduled it, even when it is not
 * diveable as planned (short of gas): the diver keeps the plan to fix it. It
 * is shared only when it is valid.
 */
export function canStore(result: DivePlanResult | null, variant: StoredPlanVariant['kind']): result is DivePlanResult {
  if (!result) return false;
  if (result.isValid && result.errors.length === 0) return true;
  return variant !== 'share' && result.segments.length > 0;
}

/**
 * The stored form of the document and its result; null when `canStore` says
 * no (nothing is saved or shared then). `max_depth` and `bottom_time` are
 * those the plan was computed with: the deepest level and the sum of the
 * levels' times for a multi-level dive.
 */
export function buildStoredPlan(doc: PlanDocument, result: DivePlanResult | null, variant: StoredPlanVariant): StoredPlan | null {
  if (!canStore(result, variant.kind)) return null;
  const share = variant.kind === 'share';
  const input = buildEngineInput(doc);
  const environment = environmentOf(doc);
  const plan: StoredPlan = {
    ...identity(doc, variant),
    max_depth: input.maxDepth,
    bottom_time: input.bottomTime,
    ...(doc.multiLevel && doc.levels.length > 0 ? { levels: storedLevels(doc) } : {}),
    // How much deeper (m) and longer (min) the plan's contingency plans go.
    contingency_deeper: contingencyAmounts(doc).deeper,
    contingency_longer: contingencyAmounts(doc).longer,
    environment: { water_type: environment.waterType, altitude: environment.altitude },
    diver_profile: storedProfile(doc, share),
    tanks: doc.tanks.map((tank) => ({
      name: tank.name,
      gas: gasOf(tank.gas),
      volume: tank.volume,
      start_pressure: tank.startPressure,
      reserve_pressure: tank.reservePressure,
    })),
    deco_stops: result.decoStops.map((stop) => ({ depth: stop.depth, duration: stop.duration, gas_name: stop.gasName, run_time: stop.runTime })),
    segments: result.segments.map((s) => ({
      type: s.type,
      start_depth: s.startDepth,
      end_depth: s.endDepth,
      duration: Math.max(0, s.endTime - s.startTime),
      run_time: s.endTime,
      gas_name: s.gasName,
      avg_depth: s.avgDepth,
    })),
    gas_switches: result.gasSwitches.map((g) => ({ depth: g.depth, time: g.time, from_gas: g.fromGasName, to_gas: g.toGasName })),
    tank_consumption: result.tankConsumption.map((c) => ({
      tank_name: c.tankName,
      gas_used: c.gasUsed,
      remaining_pressure: c.remaining,
      percent_used: c.percentUsed,
    })),
    total_gas_used: result.totalGasUsed,
    cns_oxygen_percent: result.cnsOxygenPercent,
    otu_units: result.otuUnits,
    max_bottom_ppo2: result.maxBottomPpo2,
    max_deco_ppo2: result.maxDecoPpo2,
    max_end: result.maxEnd,
    total_runtime: result.totalRuntime,
    total_deco_time: result.totalDecoTime,
    total_bottom_time: result.totalBottomTime,
    avg_depth: result.avgDepth,
    ...(result.finalTissueState ? { final_tissue_state: tissues(result.finalTissueState) } : {}),
    ...(result.finalNucleiState ? { final_nuclei_state: nucleiToWire(result.finalNucleiState) } : {}),
    ...(share ? {} : storedPreviousDive(doc)),
    circuit_type: doc.circuitType,
  };
  if (doc.circuitType === 'closed') {
    plan.ccr_config = {
      setpoint: { ...doc.setpointConfig },
      diluent: { o2: doc.diluent.o2, he: doc.diluent.he, name: doc.diluent.name },
      diluentTank: cylinder(doc.diluentTank),
      o2Tank: cylinder(doc.o2Tank),
      metabolicRate: doc.metabolicRate,
    };
    {
      const bailout = doc.bailoutConfig;
      plan.bailout_config = bailout.enabled
        ? {
            enabled: true,
            stressFactor: bailout.stressFactor,
            bailoutTanks: bailout.bailoutTanks.map((tank) => ({
              ...cylinder(tank),
              gas: { o2: tank.gas.o2, he: tank.gas.he, name: tank.gas.name, isBottomGas: tank.gas.isBottomGas, isDecoGas: tank.gas.isDecoGas },
            })),
          }
        : null;
    }
    plan.bailout_result = result.bailoutResult ?? null;
  }
  return plan;
}
