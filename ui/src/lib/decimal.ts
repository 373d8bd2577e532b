// Reading and writing the decimal numbers people type into fields. Only text
// handling lives here: what the numbers mean is the engine's business.

const DECIMAL = /^[-+]?(?:\d+\.?\d*|\.\d+)$/;

/**
 * The number a field's text stands for, or null while it is empty or not a
 * plain decimal (a lone "-", "1e5", "12abc"). The first comma counts as the
 * decimal point, so "1,6" is 1.6.
 */
export function parseDecimal(text: string): number | null {
  const plain = text.trim().replace(',', '.');
  if (!DECIMAL.test(plain)) return null;
  const value = Number(plain);
  return Number.isFinite(value) ? value : null;
}

/**
 * Rounds to `decimals` places, halves away from zero, working on the number's
 * shortest decimal text rather than its binary value: 1.45 is the 1.45 that
 * was typed, so it gives 1.5 (binary arithmetic would see 1.4499999… and give 1.4).
 */
export function roundDecimal(value: number, decimals: number): number {
  if (!Number.isFinite(value)) return value;
  const places = Math.max(0, Math.min(20, Math.trunc(decimals)));
  const text = String(Math.abs(value));
  if (text.includes('e')) return Number(value.toFixed(places));
  const [whole, fraction = ''] = text.split('.');
  if (fraction.length <= places) return value;
  const digits = (whole + fraction.slice(0, places)).split('').map(Number);
  if (fraction.charCodeAt(places) - 48 >= 5) {
    let i = digits.length - 1;
    while (i >= 0 && digits[i] === 9) digits[i--] = 0;
    if (i < 0) digits.unshift(1);
    else digits[i] += 1;
  }
  const cut = digits.length - places;
  const rounded = Number(`${digits.slice(0, cut).join('')}.${digits.slice(cut).join('') || '0'}`);
  return value < 0 && rounded !== 0 ? -rounded : rounded;
}

/** The value with exactly `decimals` places (rounded as roundDecimal does). */
export function formatDecimal(value: number, decimals: number): string {
  return roundDecimal(value, decimals).toFixed(Math.max(0, Math.min(20, Math.trunc(decimals))));
}

/**
 * The value with `decimals` places, or with as many more as it needs (up to
 * `decimals + extra`) when rounding would show a different number than the
 * one in use: 0.3531 with one decimal shows 0.3531, 1.2 shows 1.2.
 */
export function formatKeepingPrecision(value: number, decimals: number, extra = 3): string {
  for (let places = decimals; places < decimals + extra; places++) {
    if (roundDecimal(value, places) === value) return formatDecimal(value, places);
  }
  return formatDecimal(value, decimals + extra).replace(/(\.\d*?[1-9])0+$/, '$1');
}
