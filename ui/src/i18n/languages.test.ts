import { describe, expect, it } from 'vitest';
import { SUPPORTED_LANGUAGES, SWITCHER_LANGUAGES } from './languages';

// The supported list comes from engine/facts.json; the switcher's names are the
// interface's own and must cover exactly that list.
describe('interface languages', () => {
  it('the switcher offers every supported language once', () => {
    expect(SWITCHER_LANGUAGES.map((l) => l.code).sort()).toEqual([...SUPPORTED_LANGUAGES].sort());
  });
});
