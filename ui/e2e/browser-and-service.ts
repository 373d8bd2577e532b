// The set-up a browser test file shares: headless Chromium and a fresh account
// service (and, where the file plans dives itself, the WebAssembly engine),
// started together before the file's tests and stopped after them.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Browser } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { loadEngine } from '../src/engine';
import { launchBrowser } from './browser';
import { startService, type Service } from './service-harness';

/** The engine the tests plan with, from the same WebAssembly build the page loads. */
export const loadTestEngine = () =>
  loadEngine({ wasmBinary: readFileSync(fileURLToPath(new URL('../src/engine/wasm/engine.wasm', import.meta.url))) });

export interface BrowserAndService {
  browser: Browser;
  service: Service;
}

/**
 * Registers the file's start and stop; `started` receives both once they run.
 * `serviceArgs`: further service options (e.g. a wider sign-up limit);
 * `engine`: load the engine beside them.
 */
export function withBrowserAndService(
  started: (up: BrowserAndService) => void,
  { serviceArgs = [], engine = false }: { serviceArgs?: string[]; engine?: boolean } = {},
): void {
  let up: Partial<BrowserAndService> = {};
  beforeAll(async () => {
    const [browser, service] = await Promise.all([launchBrowser(), startService(serviceArgs), engine ? loadTestEngine() : undefined]);
    up = { browser, service };
    started({ browser, service });
  });
  afterAll(async () => {
    await up.browser?.close();
    await up.service?.stop();
  });
}
