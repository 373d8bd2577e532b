/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import { factsAlias } from './vite.config';

// Browser tests: real headless Chromium (Debian's) against the built interface
// in ui/dist, served by `vite preview` on a free loopback port.
export default defineConfig({
  resolve: { alias: factsAlias },
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    globalSetup: ['e2e/global-setup.ts'],
    testTimeout: 30_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});
