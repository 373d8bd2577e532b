import { useState } from 'react';
import { convertUnit, type UnitQuantity } from '../../engine';
import { parseDecimal } from '../../lib/decimal';

/** The six pairs, in the order the cards are shown. */
export const CONVERSION_QUANTITIES: readonly UnitQuantity[] = ['depth', 'temperature', 'pressure', 'volume', 'weight', 'speed'];

export type Side = 'metric' | 'imperial';
export type PairTexts = Record<Side, string>;

/**
 * The text of the partner field after `side` was typed as `text`: empty for
 * empty, the converted value with the pair's decimals for a number, and
 * `undefined` (leave the partner as it is) for a partial entry such as "-".
 */
export function partnerText(quantity: UnitQuantity, side: Side, text: string): string | undefined {
  if (text.trim() === '') return '';
  const value = parseDecimal(text);
  if (value === null) return undefined;
  const converted = convertUnit(quantity, side === 'metric' ? 'toImperial' : 'toMetric', value);
  return converted.isValid ? converted.value.toFixed(converted.decimals) : undefined;
}

const EMPTY: PairTexts = { metric: '', imperial: '' };

/** The texts of every card; typing one field converts into its partner. */
export function useConversions() {
  const [texts, setTexts] = useState<Record<UnitQuantity, PairTexts>>(
    () => Object.fromEntries(CONVERSION_QUANTITIES.map((q) => [q, EMPTY])) as Record<UnitQuantity, PairTexts>,
  );
  const type = (quantity: UnitQuantity, side: Side, text: string) => {
    const other: Side = side === 'metric' ? 'imperial' : 'metric';
    const partner = partnerText(quantity, side, text);
    setTexts((all) => ({
      ...all,
      [quantity]: { ...all[quantity], [side]: text, ...(partner === undefined ? {} : { [other]: partner }) },
    }));
  };
  return { texts, type };
}
