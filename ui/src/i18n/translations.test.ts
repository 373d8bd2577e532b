// The translation tables: every key used by the interface exists with a real
// text in all seven languages.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { SUPPORTED_LANGUAGES } from './languages';

type Tree = { [key: string]: string | Tree };

const localesDir = join(__dirname, 'locales');
const srcDir = join(__dirname, '..');

function flatten(tree: Tree, prefix = ''): Map<string, string> {
  const out = new Map<string, string>();
  for (const [key, value] of Object.entries(tree)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (typeof value === 'string') out.set(path, value);
    else for (const [k, v] of flatten(value, path)) out.set(k, v);
  }
  return out;
}

const tables = Object.fromEntries(
  SUPPORTED_LANGUAGES.map((lang) => [
    lang,
    flatten(JSON.parse(readFileSync(join(localesDir, `${lang}.json`), 'utf8')) as Tree),
  ]),
) as Record<(typeof SUPPORTED_LANGUAGES)[number], Map<string, string>>;
const english = tables.en;
const groups = new Set([...english.keys()].map((key) => key.split('.')[0]));

// Texts that are rightly the same as in English (acronyms, loan words).
const SAME_AS_ENGLISH = JSON.parse(readFileSync(join(__dirname, 'same-as-english.json'), 'utf8')) as Record<
  string,
  readonly string[]
>;

function sourceFiles(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return name === 'wasm' || name === 'locales' ? [] : sourceFiles(path);
    return /\.(ts|tsx)$/.test(name) && !/\.test\.tsx?$/.test(name) ? [path] : [];
  });
}

/** Keys the code names: arguments of t(...) and dotted literals of a known group. */
function usedKeys(): Map<string, string> {
  const used = new Map<string, string>();
  const literal = /(['"`])([A-Za-z_][\w]*(?:\.[\w]+)+)\1/g;
  const tCall = /\bt\(\s*(['"`])([^'"`]+)\1/g;
  for (const file of sourceFiles(srcDir)) {
    // Comments may name record fields in dotted form (`diverProfile.gfLow`); only code counts.
    const text = readFileSync(file, 'utf8').replace(/\/\*[\s\S]*?\*\//g, '').replace(/^\s*\/\/.*$/gm, '');
    // Keys built at run time (`group.${name}`) are listed in the tables by their authors.
    for (const m of text.matchAll(tCall)) if (!m[2].includes('${')) used.set(m[2], file);
    for (const m of text.matchAll(literal)) if (groups.has(m[2].split('.')[0])) used.set(m[2], file);
  }
  return used;
}

const placeholders = (text: string) => [...text.matchAll(/\{\{\s*(\w+)\s*\}\}/g)].map((m) => m[1]).sort();

describe('translation tables', () => {
  it('finds the keys used by the interface', () => {
    expect(usedKeys().size).toBeGreaterThan(50);
  });

  it.each(SUPPORTED_LANGUAGES.map((lang) => ({ lang })))('$lang has every used key', ({ lang }) => {
    const missing = [...usedKeys()].filter(([key]) => !tables[lang].has(key)).map(([key, file]) => `${key} (${file})`);
    expect(missing).toEqual([]);
  });

  it.each(SUPPORTED_LANGUAGES.filter((l) => l !== 'en').map((lang) => ({ lang })))(
    '$lang holds exactly the English keys, each with its own text and the same placeholders',
    ({ lang }) => {
      const table = tables[lang];
      expect([...table.keys()].sort()).toEqual([...english.keys()].sort());
      const problems: string[] = [];
      for (const [key, text] of table) {
        const en = english.get(key) ?? '';
        if (text.trim() === '') problems.push(`${key}: empty`);
        if (text === en && !SAME_AS_ENGLISH[lang]?.includes(key)) problems.push(`${key}: English copy`);
        if (placeholders(text).join() !== placeholders(en).join()) problems.push(`${key}: placeholders differ`);
      }
      expect(problems).toEqual([]);
    },
  );

  it('English has no empty text', () => {
    expect([...english].filter(([, text]) => text.trim() === '')).toEqual([]);
  });
});
