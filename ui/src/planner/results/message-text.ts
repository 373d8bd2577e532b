// Turns read-back engine messages into text in the interface language and the
// diver's units.
import type { TFunction } from 'i18next';
import type { MessageFill, PlanWarning } from '../../engine';
import { i18n } from '../../i18n';
import { gasName, gasWords } from '../../i18n/gas-name';
import { formatNumber } from '../../lib/numbers';
import { formatDepthFine, formatVolume } from './result-format';
import { readFill, readWarning, SETTING_KEYS, type MessageLine, type MessageValue } from './messages';
import type { DepthUnit, MeasurementSystem } from './result-types';

export interface Units {
  depthUnit: DepthUnit;
  system: MeasurementSystem;
}

// Names the engine gives tanks and supply lines, translated where they appear.
const NAME_PARTS: ReadonlyArray<readonly [RegExp, string]> = [
  [/Back Gas/g, 'divePlanner.backGas'],
  [/Stage/g, 'divePlanner.stage'],
  [/Bailout/g, 'divePlanner.ccr.bailoutLabel'],
  [/O\u2082 Supply/g, 'divePlanner.ccr.o2Supply'],
  [/^Diluent$/g, 'divePlanner.ccr.diluentLabel'],
];

/** A tank name with the engine's own words ("Back Gas", "Stage", "Oxygen", …) translated. */
export function tankName(name: string, t: TFunction): string {
  return gasWords(
    NAME_PARTS.reduce((text, [pattern, key]) => text.replace(pattern, () => t(key as never)), name),
    t,
  );
}

/** The language `t` writes in. */
export function languageOf(t: TFunction): string {
  return (t as unknown as { lng?: string | null }).lng || i18n.language || 'en';
}

export { gasName };

function valueText(value: MessageValue, t: TFunction, units: Units): string {
  const language = languageOf(t);
  switch (value.kind) {
    case 'text':
      return value.text;
    case 'number':
      return formatNumber(value.value, language, value.decimals);
    case 'depth':
      return Number.isFinite(value.metres) ? formatDepthFine(value.metres, units.depthUnit, language) : formatNumber(value.metres, language);
    case 'volume':
      return formatVolume(value.litres, units.system, language);
    case 'tank':
      return tankName(value.name, t);
    case 'gas':
      return gasName(value.name, t);
    case 'setting': {
      const key = SETTING_KEYS[value.field];
      return key ? t(key as never) : value.field;
    }
  }
}

export function lineText(line: MessageLine, t: TFunction, units: Units): string {
  if ('text' in line) return line.text;
  const values = Object.fromEntries(Object.entries(line.values).map(([name, v]) => [name, valueText(v, t, units)]));
  return t(line.key as never, values as never) as unknown as string;
}

export interface WarningText {
  message: string;
  details?: string;
}

/** An engine warning in words: its sentence and, when it has one, its details line. */
export function warningText(warning: PlanWarning, t: TFunction, units: Units): WarningText {
  const read = readWarning(warning);
  const message = lineText(read.message, t, units);
  if (read.findings) return { message, details: read.findings.map((f) => lineText(f, t, units)).join('; ') };
  return read.details ? { message, details: lineText(read.details, t, units) } : { message };
}

/** A line of the engine (a successive-dives finding) in words, or its English text when it has no fill. */
export function fillText(fill: MessageFill | undefined, english: string, t: TFunction, units: Units): string {
  const read = fill ? readFill(fill) : null;
  return read ? lineText(read, t, units) : english;
}
