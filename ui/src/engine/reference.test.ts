// @vitest-environment node
// The engine's reference tables (engine/tests/reference/*.json) through the
// WebAssembly build. The native engine test runs the same files through the
// same dispatcher, so both builds answer to one table.
import { readFileSync, readdirSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { callEngine } from './index';

interface ReferenceCase {
  name: string;
  function: string;
  args: object;
  expected?: unknown;
  error?: string;
  tolerance?: number;
}

const folder = new URL('../../../engine/tests/reference/', import.meta.url);
const tables = readdirSync(folder)
  .filter((file) => file.endsWith('.json'))
  .sort()
  .map((file) => ({
    file,
    cases: (JSON.parse(readFileSync(new URL(file, folder), 'utf8')) as { cases: ReferenceCase[] }).cases,
  }));

/** Paths where `actual` does not match the subset `expected` (the native test's rule). */
function mismatches(expected: unknown, actual: unknown, tolerance: number, path = ''): string[] {
  if (typeof expected === 'number' && typeof actual === 'number') {
    const allowed = Math.max(tolerance, 1e-9 * Math.max(1, Math.abs(expected)));
    return Math.abs(expected - actual) <= allowed ? [] : [`${path}: ${actual} != ${expected}`];
  }
  if (Array.isArray(expected) && Array.isArray(actual)) {
    if (expected.length !== actual.length) return [`${path}: ${actual.length} items, expected ${expected.length}`];
    return expected.flatMap((item, i) => mismatches(item, actual[i], tolerance, `${path}[${i}]`));
  }
  if (expected && actual && typeof expected === 'object' && typeof actual === 'object' && !Array.isArray(expected)) {
    return Object.entries(expected).flatMap(([key, value]) =>
      key in actual
        ? mismatches(value, (actual as Record<string, unknown>)[key], tolerance, `${path}.${key}`)
        : [`${path}.${key}: missing`],
    );
  }
  return expected === actual ? [] : [`${path}: ${JSON.stringify(actual)} != ${JSON.stringify(expected)}`];
}

describe.each(tables)('$file through WebAssembly', ({ cases }) => {
  it.each(cases)('$name', (c) => {
    const outcome = callEngine<unknown>(c.function, c.args);
    if (c.error !== undefined) {
      expect(outcome.ok).toBe(false);
      if (!outcome.ok) expect(outcome.reason.field).toBe(c.error);
      return;
    }
    expect(outcome.ok).toBe(true);
    if (outcome.ok) expect(mismatches(c.expected, outcome.value, c.tolerance ?? 0)).toEqual([]);
  });
});
