import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach } from 'vitest';
import { cleanup, configure } from '@testing-library/react';
import { loadEngine } from '../engine';

// Lazy views load their chunks on first render; allow for a busy machine.
configure({ asyncUtilTimeout: 15_000 });

if (typeof window !== 'undefined') {
  // jsdom has no layout: scrolling is a no-op here.
  window.scrollTo = () => {};
  Element.prototype.scrollIntoView = () => {};
}

// The web build of the engine fetches engine.wasm by URL, which Node cannot;
// hand it the bytes once so views and tests find it loaded.
await loadEngine({ wasmBinary: readFileSync(join(__dirname, '../engine/wasm/engine.wasm')) });

afterEach(() => {
  cleanup();
  if (typeof localStorage !== 'undefined') localStorage.clear();
});
