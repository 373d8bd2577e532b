// Import rules of the interface: the engine's WebAssembly module is reached
// only through the facade, and dependencies flow one way: the application
// frame → the shell → views → service and state → lib, engine and shared
// components, never back, and views never import each other.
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

  // Every folder of src and what it may import besides itself. A new folder
  // fails 'every folder has a layer' until it is placed here.
  const views = ['account', 'admin', 'planner', 'tools'];
  const shared = ['service', 'state', 'i18n', 'components', 'lib', 'engine'];
  const layers: Record<string, string[]> = {
    app: ['shell', ...views, ...shared],
    shell: [...views, ...shared],
    ...Object.fromEntries(views.map((view) => [view, shared])),
    components: ['state', 'i18n', 'lib'],
    i18n: ['state', 'service', 'lib'],
    state: ['service', 'lib'],
    service: ['lib'],
    lib: [],
    engine: [],
    // Helpers of the tests; nothing that ships imports them.
    test: shared,
  };

  it('every folder has a layer', () => {
    const folders = readdirSync(src).filter((name) => statSync(join(src, name)).isDirectory());
    expect(folders.filter((folder) => !(folder in layers))).toEqual([]);
  });

  it.each(Object.entries(layers))('%s imports only from itself and %j', (layer, mayUse) => {
    const offenders = imports.filter(
      ([from, to]) => area(from) === layer && area(to) !== layer && !mayUse.includes(area(to)),
    );
    expect(offenders).toEqual([]);
  });

  // The planner's folders by what a diver does: edit (the plan's inputs),
  // results (the computed plan), export (print, PDF, share), library (saved
  // plans) and shared (a plan opened from a link). Its root holds the view,
  // its state hook and the plan document they all read.
  const plannerFolders = ['edit', 'results', 'export', 'library', 'shared'];
  const plannerPart = (path: string) => {
    const parts = path.split('/');
    return parts[0] !== 'planner' ? null : parts.length > 2 ? parts[1] : 'root';
  };

  it('the planner holds only its known folders', () => {
    const folders = readdirSync(join(src, 'planner')).filter((name) => statSync(join(src, 'planner', name)).isDirectory());
    expect(folders.filter((folder) => !plannerFolders.includes(folder))).toEqual([]);
  });

  it('the result parts import nothing from the editor, the library, the export or the shared page', () => {
    const offenders = imports.filter(
      ([from, to]) => plannerPart(from) === 'results' && ['edit', 'library', 'export', 'shared'].includes(plannerPart(to) ?? ''),
    );
    expect(offenders).toEqual([]);
  });

  it('no part of the planner imports the planner view', () => {
    const offenders = imports.filter(
      ([from, to]) => to === 'planner/dive-planner-view' && area(from) === 'planner',
    );
    expect(offenders).toEqual([]);
  });

  it('nothing that ships imports the tests\' helpers', () => {
    const offenders = imports.filter(([from, to]) => area(to) === 'test' && area(from) !== 'test');
    expect(offenders).toEqual([]);
  });

  it('nothing but the entry point imports the application frame', () => {
    const offenders = imports.filter(([from, to]) => area(to) === 'app' && area(from) !== 'app' && from !== 'main.tsx');
    expect(offenders).toEqual([]);
  });
});
