// The engine writes every error and warning as a code with a fixed English
// sentence. Here each sentence (and its details line) is read back into a
// translation key and the names and numbers it carries, so the diver reads it
// in their own language and units. A sentence of an unknown form is shown as
// the engine wrote it.
import type { PlanWarning } from '../../engine';

/** A value carried from an engine sentence into its translation. */
export type MessageValue =
  | { kind: 'text'; text: string }
  | { kind: 'depth'; metres: number }
  | { kind: 'volume'; litres: number }
  | { kind: 'tank'; name: string }
  | { kind: 'setting'; field: string };

/** One line: a key with its values, or the engine's own text when its form is unknown. */
export type MessageLine = { key: string; values: Record<string, MessageValue> } | { text: string };

export interface ReadWarning {
  message: MessageLine;
  details?: MessageLine;
}

const NUM = '(-?[0-9.]+(?:e[-+]?[0-9]+)?|NaN|-?Infinity)';

const text = (value: string): MessageValue => ({ kind: 'text', text: value });
const depth = (value: string): MessageValue => ({ kind: 'depth', metres: Number(value) });
const volume = (value: string): MessageValue => ({ kind: 'volume', litres: Number(value) });
const tank = (value: string): MessageValue => ({ kind: 'tank', name: value });
const whole = (value: string): MessageValue => text(String(Math.round(Number(value))));

// The setting labels the engine's validation sentences use, by field.
const SETTING_LABELS: Record<string, string> = {
  descentSpeed: 'Descent speed',
  ascentSpeed: 'Ascent speed',
  ascentSpeedBetweenDecoStops: 'Ascent speed between deco stops',
  decoStopsDistance: 'Deco stops distance',
  lastStopDepth: 'Last stop depth',
  activePpo2: 'Active PPO2',
  decoPpo2: 'Deco PPO2',
  gfLow: 'Gradient factor low',
  gfHigh: 'Gradient factor high',
  sacRate: 'SAC rate',
  decoSacRate: 'Deco SAC rate',
  gasSwitchDuration: 'Gas switch duration',
  emergencyStressFactor: 'Emergency stress factor',
  altitude: 'Altitude',
  surfaceIntervalMinutes: 'Surface interval',
  metabolicRate: 'Metabolic rate',
  depth: 'Depth',
  duration: 'Duration',
};
/** Translation keys of the setting names, one per field the engine names. */
export const SETTING_KEYS: Record<string, string> = Object.fromEntries(
  Object.keys(SETTING_LABELS).map((field) => [field, `divePlanner.safetyMessages.settings.${field}`]),
);
const FIELD_OF_LABEL = new Map(Object.entries(SETTING_LABELS).map(([field, label]) => [label, field]));
const LABEL = `(${Object.values(SETTING_LABELS)
  .map((label) => label.replace(/[.*+?^${}()|[\]\\]/g, '\\$&'))
  .join('|')})`;
const setting = (label: string): MessageValue => ({ kind: 'setting', field: FIELD_OF_LABEL.get(label) ?? label });

type Rule = {
  pattern: RegExp;
  key: string;
  values?: (m: RegExpMatchArray) => Record<string, MessageValue>;
  /** A details line made from the message itself (the engine put the figure there). */
  details?: (m: RegExpMatchArray) => MessageLine;
};

const rule = (source: string, key: string, rest: Omit<Rule, 'pattern' | 'key'> = {}): Rule => ({
  pattern: new RegExp(`^${source}$`),
  key: `divePlanner.${key}`,
  ...rest,
});

const line = (key: string, values: Record<string, MessageValue> = {}): MessageLine => ({
  key: `divePlanner.${key}`,
  values,
});

const cnsDetails = (m: RegExpMatchArray) => line('safetyMessages.cnsDetails', { value: whole(m[1]) });
const setpointDetails = (m: RegExpMatchArray) => line('safetyMessages.setpointDetails', { value: text(m[1]) });
const supplyDetails = (m: RegExpMatchArray) =>
  line('safetyMessages.supplyDetails', { needed: volume(m[1]), usable: volume(m[2]) });
const fieldValue: Rule = rule(`(\\w+) = ${NUM}`, 'safetyMessages.settingValue', {
  values: (m) => ({ setting: { kind: 'setting', field: m[1] }, value: text(m[2]) }),
});

/** Message and details forms by engine code. */
const MESSAGES: Record<string, { message: Rule[]; details?: Rule[] }> = {
  INSUFFICIENT_GAS: {
    message: [rule('Insufficient gas in (.+)', 'safetyMessages.insufficientGas', { values: (m) => ({ tankName: tank(m[1]) }) })],
    details: [
      rule(`Missing ${NUM}L \\(reserve: ${NUM}L\\)`, 'safetyMessages.insufficientGasDetails', {
        values: (m) => ({ missing: volume(m[1]), reserve: volume(m[2]) }),
      }),
    ],
  },
  CNS_EXCEEDED: {
    message: [
      rule('CNS oxygen toxicity limit exceeded', 'safetyMessages.cnsExceeded'),
      rule(`CNS oxygen toxicity at ${NUM}% exceeds 100% limit`, 'safetyMessages.cnsExceeded', { details: cnsDetails }),
    ],
    details: [rule(`CNS = ${NUM}%`, 'safetyMessages.cnsDetails', { values: (m) => ({ value: whole(m[1]) }) })],
  },
  CNS_HIGH: {
    message: [rule('CNS oxygen toxicity is high', 'safetyMessages.cnsHigh')],
    details: [rule(`CNS = ${NUM}%`, 'safetyMessages.cnsDetails', { values: (m) => ({ value: whole(m[1]) }) })],
  },
  CNS_WARNING: {
    message: [
      rule(`CNS oxygen toxicity at ${NUM}% is approaching 100% limit`, 'safetyMessages.cnsHigh', { details: cnsDetails }),
    ],
  },
  PPO2_EXCEEDED: {
    message: [rule('Maximum PPO2 exceeded safe limits', 'safetyMessages.ppo2Exceeded')],
    details: [rule(`Max PPO2 = ${NUM} bar`, 'safetyMessages.ppo2Details', { values: (m) => ({ value: text(m[1]) }) })],
  },
  ccr_setpoint_too_high: {
    message: [
      rule(`High setpoint ${NUM} exceeds maximum safe PPO2 of 1\\.6`, 'safetyMessages.ccrSetpointTooHigh', {
        details: setpointDetails,
      }),
    ],
  },
  ccr_setpoint_too_low: {
    message: [
      rule(`Low setpoint ${NUM} is below safe hypoxia threshold of 0\\.4`, 'safetyMessages.ccrSetpointTooLow', {
        details: setpointDetails,
      }),
    ],
  },
  ccr_diluent_hypoxic_at_surface: {
    message: [
      rule(`Diluent O2 \\(${NUM}%\\) is hypoxic at surface \u2014 ensure pre-breathe on O2`, 'safetyMessages.ccrDiluentHypoxic', {
        details: (m) => line('safetyMessages.diluentO2Details', { value: text(m[1]) }),
      }),
    ],
  },
  ccr_o2_supply_insufficient: {
    message: [
      rule(`O\u2082 supply insufficient: ${NUM}L needed, ${NUM}L usable`, 'safetyMessages.ccrO2Insufficient', {
        details: supplyDetails,
      }),
    ],
  },
  ccr_diluent_insufficient: {
    message: [
      rule(`Diluent insufficient: ${NUM}L needed, ${NUM}L usable`, 'safetyMessages.ccrDiluentInsufficient', {
        details: supplyDetails,
      }),
    ],
  },
  ccr_loop_ppo2_too_high: {
    message: [
      rule(
        `Loop PPO2 of ${NUM} bar at ${NUM}m exceeds 1\\.6 \u2014 diluent (.+) is too rich for this depth`,
        'safetyMessages.ccrLoopPpo2TooHigh',
        { values: (m) => ({ ppo2: text(m[1]), depth: depth(m[2]), diluent: text(m[3]) }) },
      ),
    ],
  },
  NO_BOTTOM_GAS: { message: [rule('At least one tank must contain bottom gas', 'safetyMessages.noBottomGas')] },
  NO_TANKS: { message: [rule('At least one tank is required', 'safetyMessages.noTanks')] },
  NO_DILUENT: { message: [rule('No diluent gas defined', 'safetyMessages.noDiluent')] },
  INVALID_DEPTH: {
    message: [
      rule('(?:Maximum depth|Depth) must be greater than 0', 'safetyMessages.invalidDepth'),
      rule(`Maximum depth must not exceed ${NUM}m`, 'safetyMessages.depthTooDeep', { values: (m) => ({ depth: depth(m[1]) }) }),
    ],
  },
  INVALID_TIME: { message: [rule('Bottom time must be greater than 0', 'safetyMessages.invalidTime')] },
  INVALID_SETTING: {
    message: [
      rule(`${LABEL} must be greater than 0`, 'safetyMessages.settingPositive', { values: (m) => ({ setting: setting(m[1]) }) }),
      rule(`Deco stops distance must be at least ${NUM}m`, 'safetyMessages.stopsDistanceTooSmall', {
        values: (m) => ({ depth: depth(m[1]) }),
      }),
      rule(`Last stop depth must not exceed ${NUM}m`, 'safetyMessages.lastStopTooDeep', { values: (m) => ({ depth: depth(m[1]) }) }),
      rule(`${LABEL} must be between ${NUM} and ${NUM}`, 'safetyMessages.settingRange', {
        values: (m) => ({ setting: setting(m[1]), min: text(m[2]), max: text(m[3]) }),
      }),
      rule(`${LABEL} must not be negative`, 'safetyMessages.settingNegative', { values: (m) => ({ setting: setting(m[1]) }) }),
      rule(`${LABEL} must be a finite number`, 'safetyMessages.settingFinite', { values: (m) => ({ setting: setting(m[1]) }) }),
    ],
    details: [fieldValue],
  },
  INVALID_LEVEL: {
    message: [
      rule(`Level (\\d+) depth must be greater than 0 and at most ${NUM}m`, 'safetyMessages.levelDepth', {
        values: (m) => ({ level: text(m[1]), depth: depth(m[2]) }),
      }),
      rule('Level (\\d+) duration must not be negative', 'safetyMessages.levelDuration', { values: (m) => ({ level: text(m[1]) }) }),
    ],
    details: [fieldValue],
  },
  INVALID_TANK: {
    message: [
      rule('Gas (.*) in (.+) has an invalid composition', 'safetyMessages.tankComposition', {
        values: (m) => ({ gas: text(m[1]), tankName: tank(m[2]) }),
      }),
      rule('Volume and pressures of (.+) must be finite and not negative', 'safetyMessages.tankAmounts', {
        values: (m) => ({ tankName: tank(m[1]) }),
      }),
    ],
    details: [
      rule(`volume = ${NUM}L, startPressure = ${NUM} bar, reservePressure = ${NUM} bar`, 'safetyMessages.tankAmountsDetails', {
        values: (m) => ({ volume: text(m[1]), start: text(m[2]), reserve: text(m[3]) }),
      }),
    ],
  },
  INVALID_TISSUE_STATE: {
    message: [rule('Previous dive tissue state is invalid', 'safetyMessages.tissueStateInvalid')],
    details: [
      rule(
        'Compartment pressures must be finite, not negative and at most 1000 bar',
        'safetyMessages.tissueStateDetails',
      ),
    ],
  },
  UNSAFE_BOTTOM_GAS: {
    message: [
      rule(`Bottom gas (.+) is not safe at ${NUM}m`, 'safetyMessages.unsafeBottomGas', {
        values: (m) => ({ gas: text(m[1]), depth: depth(m[2]) }),
      }),
    ],
  },
  HYPOXIC_GAS: {
    message: [
      rule(`Gas (.+) is breathed at ${NUM}m, shallower than its minimum depth of ${NUM}m`, 'safetyMessages.hypoxicGas', {
        values: (m) => ({ gas: text(m[1]), depth: depth(m[2]), minDepth: depth(m[3]) }),
      }),
    ],
  },
  STOP_AT_GF_HIGH: {
    message: [
      rule(`Stop at ${NUM}m cannot clear at GF ${NUM}%; it is planned at GF high \\(${NUM}%\\)`, 'safetyMessages.stopAtGfHigh', {
        values: (m) => ({ depth: depth(m[1]), gf: text(m[2]), gfHigh: text(m[3]) }),
      }),
    ],
    details: [
      rule(`Breathing (.+) at ${NUM}m`, 'safetyMessages.breathingAt', { values: (m) => ({ gas: text(m[1]), depth: depth(m[2]) }) }),
    ],
  },
  DECO_STOP_TOO_LONG: {
    message: [
      rule(`Decompression stop at ${NUM}m does not clear within ${NUM} minutes`, 'safetyMessages.decoStopTooLong', {
        values: (m) => ({ depth: depth(m[1]), minutes: text(m[2]) }),
      }),
    ],
    details: [
      rule('Use other gases or settings; this schedule cannot be dived\\.', 'safetyMessages.decoStopTooLongDetails'),
    ],
  },
  NO_DECO_GAS_CONFIGURED: {
    message: [rule('"Switch at First Stop" is enabled but no deco gas is configured', 'safetyMessages.noDecoGasConfigured')],
    details: [
      rule(
        'Add a deco gas to enable gas switching at the first decompression stop\\.',
        'safetyMessages.noDecoGasConfiguredDetails',
      ),
    ],
  },
  DECO_GAS_PPO2_EXCEEDED: {
    message: [
      rule(`No safe deco gas available at first stop \\(${NUM}m\\)`, 'safetyMessages.decoGasPpo2Exceeded', {
        values: (m) => ({ depth: depth(m[1]) }),
      }),
    ],
    details: [
      rule(
        `All deco gases exceed max PPO2 \\(${NUM} bar\\) at this depth\\. Either disable "Switch at First Stop" or add a gas with lower O2% suitable for this depth\\.`,
        'safetyMessages.decoGasPpo2ExceededDetails',
        { values: (m) => ({ ppo2: text(m[1]) }) },
      ),
    ],
  },
  CCR_NOT_SUPPORTED: {
    message: [rule('Closed-circuit planning is not yet supported', 'safetyMessages.ccrNotSupported')],
  },
  BAILOUT_NO_TISSUE_STATE: { message: [rule('No tissue state available', 'ccr.bailoutNoTissueState')] },
  BAILOUT_NO_TANKS: { message: [rule('No bailout tanks configured', 'ccr.bailoutNoTanks')] },
  BAILOUT_INSUFFICIENT_GAS: {
    message: [rule('Insufficient bailout gas: (.+)', 'ccr.bailoutInsufficientGas', { values: (m) => ({ tankName: tank(m[1]) }) })],
    details: [
      rule(`Need ${NUM}L, have ${NUM}L`, 'ccr.bailoutGasDetails', {
        values: (m) => ({ needed: volume(m[1]), available: volume(m[2]) }),
      }),
    ],
  },
  // Made by the interface's engine facade for input the engine could not read;
  // the details name the field.
  INVALID_INPUT: { message: [rule('[\\s\\S]*', 'safetyMessages.invalidInput')] },
};

/** Every code the messages panel reads back. */
export const KNOWN_CODES = Object.keys(MESSAGES);

// The bottom gas's safety check lists its findings in one details line.
const GAS_CHECK_FINDINGS: Rule[] = [
  rule(`Hypoxia risk: PPO2 = ${NUM} bar \\(< 0\\.18\\)`, 'safetyMessages.hypoxiaRisk', { values: (m) => ({ ppo2: text(m[1]) }) }),
  rule(`Oxygen toxicity risk: PPO2 = ${NUM} bar \\(> ${NUM}\\)`, 'safetyMessages.toxicityRisk', {
    values: (m) => ({ ppo2: text(m[1]), limit: text(m[2]) }),
  }),
  rule(`DANGER: PPO2 = ${NUM} bar exceeds safe limits!`, 'safetyMessages.ppo2Danger', { values: (m) => ({ ppo2: text(m[1]) }) }),
];

function match(rules: readonly Rule[] | undefined, sentence: string): { rule: Rule; m: RegExpMatchArray } | null {
  for (const r of rules ?? []) {
    const m = sentence.match(r.pattern);
    if (m) return { rule: r, m };
  }
  return null;
}

function readLine(rules: readonly Rule[] | undefined, sentence: string): MessageLine {
  const found = match(rules, sentence);
  return found ? { key: found.rule.key, values: found.rule.values?.(found.m) ?? {} } : { text: sentence };
}

/** A list of findings ("a; b") read one by one, or null when one is of an unknown form. */
function readFindings(details: string): MessageLine[] | null {
  const lines = details.split('; ').map((part) => readLine(GAS_CHECK_FINDINGS, part));
  return lines.every((l) => 'key' in l) ? lines : null;
}

/** Reads an engine warning back into keys and values. */
export function readWarning(warning: PlanWarning): ReadWarning & { findings?: MessageLine[] } {
  const forms = MESSAGES[warning.code];
  const found = match(forms?.message, warning.message);
  if (!found) {
    return warning.details ? { message: { text: warning.message }, details: { text: warning.details } } : { message: { text: warning.message } };
  }
  const message: MessageLine = { key: found.rule.key, values: found.rule.values?.(found.m) ?? {} };
  if (warning.details) {
    if (warning.code === 'UNSAFE_BOTTOM_GAS') {
      const findings = readFindings(warning.details);
      return findings ? { message, findings } : { message, details: { text: warning.details } };
    }
    return { message, details: readLine(forms.details, warning.details) };
  }
  const made = found.rule.details?.(found.m);
  return made ? { message, details: made } : { message };
}
