/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

// Relative asset URLs: the same build is served under the desktop host's
// private scheme and over http by the service.
export default defineConfig({
  base: './',
  plugins: [react(), tailwindcss()],
  build: {
    target: 'es2022',
    chunkSizeWarningLimit: 600,
  },
  preview: {
    host: '127.0.0.1',
  },
  // A page served over http calls /api on its own origin (src/service/base-url.ts);
  // the development server hands those calls to a local service.
  server: {
    proxy: { '/api': 'http://127.0.0.1:8470' },
  },
  test: {
    environment: 'jsdom',
    include: ['src/**/*.test.{ts,tsx}'],
    setupFiles: ['src/test/setup.ts'],
    restoreMocks: true,
    // Generous limits: CI runs these beside other builds on two cores.
    testTimeout: 30_000,
  },
});
