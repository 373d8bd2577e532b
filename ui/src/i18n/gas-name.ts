import type { TFunction } from 'i18next';

// Names the engine gives gases that are words ("Air", "Oxygen"); mixes such as
// "EAN 32" or "Tx 18/45" read the same in every language. Stored plans and
// tanks keep the engine's name: only what is shown is translated.
const GAS_WORDS: Record<string, string> = { Air: 'gases.air', Oxygen: 'gases.oxygen' };
const GAS_WORD = /\b(Air|Oxygen)\b/g;

/** A gas name in the diver's language. */
export function gasName(name: string, t: TFunction): string {
  const key = GAS_WORDS[name];
  return key ? (t(key as never) as unknown as string) : name;
}

/** A text made from gas names ("Stage Oxygen") with the gas words in the diver's language. */
export function gasWords(text: string, t: TFunction): string {
  return text.replace(GAS_WORD, (word) => gasName(word, t));
}
