// A shared plan as the service returns it (GET /shared-plans/{token}), read
// into plain figures for the read-only page. Missing or mistyped keys read as
// empty or zero; nothing here throws.
import type { DepthUnit, MeasurementSystem } from '../results/result-types';
import type { DecompressionModel } from '../../lib/facts';
import { isObject, num, objects as list, str } from '../../lib/json-read';


export interface SharedSegment {
  type: string;
  startDepth: number;
  endDepth: number;
  duration: number;
  runTime: number;
  gasName: string;
}

export interface SharedRecord {
  name: string;
  sharedByName: string;
  createdAt: Date | null;
  depthUnit: DepthUnit;
  system: MeasurementSystem;
  maxDepth: number;
  avgDepth: number;
  totalRuntime: number;
  totalDecoTime: number;
  waterType: 'salt' | 'fresh';
  circuit: 'open' | 'closed';
  profile: {
    /** Absent: Bühlmann. */
    decompressionModel?: DecompressionModel;
    conservatism?: number;
    gfLow: number;
    gfHigh: number;
    sacRate: number;
    decoSacRate: number;
    descentSpeed: number;
    ascentSpeed: number;
    activePpo2: number;
    decoPpo2: number;
  };
  ccr: { lowSetpoint: number; highSetpoint: number; diluentName: string } | null;
  segments: SharedSegment[];
  decoStops: Array<{ depth: number; duration: number; gasName: string; runTime: number }>;
  tanks: Array<{ name: string; gasName: string; volume: number; startPressure: number; reservePressure: number }>;
  consumption: Array<{ tankName: string; gasUsed: number; remaining: number; percentUsed: number }>;
  totalGasUsed: number;
  maxBottomPpo2: number;
  maxDecoPpo2: number;
  cnsOxygenPercent: number;
  otuUnits: number;
  maxEnd: number;
}

export function readSharedRecord(value: unknown): SharedRecord {
  const r = isObject(value) ? value : {};
  const p = isObject(r.diver_profile) ? r.diver_profile : {};
  const imperial = p.use_imperial === true;
  const env = isObject(r.environment) ? r.environment : {};
  const created = str(r.created_at) ? new Date(str(r.created_at)) : null;
  const ccrJson = isObject(r.ccr_config) ? r.ccr_config : null;
  const setpoint = ccrJson && isObject(ccrJson.setpoint) ? ccrJson.setpoint : {};
  const diluent = ccrJson && isObject(ccrJson.diluent) ? ccrJson.diluent : {};
  return {
    name: str(r.name),
    sharedByName: str(r.shared_by_name),
    createdAt: created && !Number.isNaN(created.getTime()) ? created : null,
    depthUnit: imperial ? 'feet' : 'meters',
    system: imperial ? 'imperial' : 'metric',
    maxDepth: num(r.max_depth),
    avgDepth: num(r.avg_depth),
    totalRuntime: num(r.total_runtime),
    totalDecoTime: num(r.total_deco_time),
    waterType: env.water_type === 'fresh' ? 'fresh' : 'salt',
    circuit: r.circuit_type === 'closed' ? 'closed' : 'open',
    profile: {
      ...(p.decompression_model === 'vpmb' ? { decompressionModel: 'vpmb' as const, conservatism: num(p.conservatism) } : {}),
      gfLow: num(p.gf_low),
      gfHigh: num(p.gf_high),
      sacRate: num(p.sac_rate),
      decoSacRate: num(p.deco_sac_rate),
      descentSpeed: num(p.descent_speed),
      ascentSpeed: num(p.ascent_speed),
      activePpo2: num(p.active_ppo2, 1.4),
      decoPpo2: num(p.deco_ppo2, 1.6),
    },
    ccr: ccrJson
      ? { lowSetpoint: num(setpoint.lowSetpoint, 0.7), highSetpoint: num(setpoint.highSetpoint, 1.3), diluentName: str(diluent.name) || 'Air' }
      : null,
    segments: list(r.segments).map((s) => ({
      type: str(s.type),
      startDepth: num(s.start_depth),
      endDepth: num(s.end_depth),
      duration: num(s.duration),
      runTime: num(s.run_time),
      gasName: str(s.gas_name),
    })),
    decoStops: list(r.deco_stops).map((s) => ({ depth: num(s.depth), duration: num(s.duration), gasName: str(s.gas_name), runTime: num(s.run_time) })),
    tanks: list(r.tanks).map((t) => ({
      name: str(t.name),
      gasName: isObject(t.gas) ? str(t.gas.name) : '',
      volume: num(t.volume),
      startPressure: num(t.start_pressure),
      reservePressure: num(t.reserve_pressure),
    })),
    consumption: list(r.tank_consumption).map((c) => ({
      tankName: str(c.tank_name),
      gasUsed: num(c.gas_used),
      remaining: num(c.remaining_pressure),
      percentUsed: num(c.percent_used),
    })),
    totalGasUsed: num(r.total_gas_used),
    maxBottomPpo2: num(r.max_bottom_ppo2),
    maxDecoPpo2: num(r.max_deco_ppo2),
    cnsOxygenPercent: num(r.cns_oxygen_percent),
    otuUnits: num(r.otu_units),
    maxEnd: num(r.max_end),
  };
}
