// Import rules of the interface: the engine's WebAssembly module is reached
// only through the facade, and dependencies flow from shared code to views to
// the application frame, never back.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, resolve, dirname } from 'node:path';
import { describe, expect, it } from 'vitest';

const src = __dirname;

function files(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return name === 'wasm' ? [] : files(path);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) && !name.endsWith('.d.ts') ? [path] : [];
  });
}

/** [importing file, imported path relative to src] for every relative import. */
const imports = files(src).flatMap((file) =>
  [...readFileSync(file, 'utf8').matchAll(/(?:from|import)\s*\(?\s*['"](\.[^'"]+)['"]/g)].map(
    (m) => [relative(src, file), relative(src, resolve(dirname(file), m[1]))] as const,
  ),
);
const area = (path: string) => path.split('/')[0];

describe('import rules', () => {
  it('only the engine facade imports the WebAssembly module', () => {
    const offenders = imports.filter(([from, to]) => to.startsWith('engine/wasm') && area(from) !== 'engine');
    expect(offenders).toEqual([]);
    expect(imports.some(([from, to]) => from === 'engine/engine.ts' && to === 'engine/wasm/engine.mjs')).toBe(true);
  });

  it.each([
    { layer: 'engine', mayUse: ['engine'] },
    { layer: 'lib', mayUse: ['lib'] },
    { layer: 'components', mayUse: ['components', 'lib', 'state', 'i18n'] },
  ])('$layer depends only on $mayUse', ({ layer, mayUse }) => {
    const offenders = imports.filter(([from, to]) => area(from) === layer && !mayUse.includes(area(to)));
    expect(offenders).toEqual([]);
  });

  it('nothing but the entry point imports the application frame', () => {
    const offenders = imports.filter(([from, to]) => area(to) === 'app' && area(from) !== 'app' && from !== 'main.tsx');
    expect(offenders).toEqual([]);
  });
});
