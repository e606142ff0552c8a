import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';

// unit: logic and components in happy-dom; browser: the built page in Debian's chromium;
// desktop: the real host window under Xvfb through WebKitWebDriver; peer: the cloud engine against a local
// Directus server (cloud-peer/), started by its global set-up.
export default defineConfig({
  plugins: [react()],
  test: {
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          environment: 'happy-dom',
          include: ['page/**/*.test.{ts,tsx}', 'tests/**/*.test.{ts,tsx}'],
          exclude: ['**/*.browser.test.*', '**/*.desktop.test.*', '**/*.peer.test.*', 'node_modules/**'],
          setupFiles: ['tests/support/unit-setup.ts'],
          // Generous limits: a loaded machine must not turn slow into failed.
          testTimeout: 20_000,
        },
      },
      {
        extends: true,
        test: {
          name: 'browser',
          environment: 'node',
          setupFiles: ['tests/support/store-domains.ts'],
          // A page drawn on a busy machine can take seconds to show what a poll waits for.
          expect: { poll: { timeout: 15_000 } },
          include: ['page/**/*.browser.test.ts', 'tests/**/*.browser.test.ts'],
          globalSetup: ['tests/support/page-build-global-setup.ts'],
          testTimeout: 60_000,
          hookTimeout: 120_000,
          fileParallelism: false,
        },
      },
      {
        extends: true,
        test: {
          name: 'desktop',
          environment: 'node',
          setupFiles: ['tests/support/store-domains.ts'],
          expect: { poll: { timeout: 15_000 } },
          include: ['tests/desktop/**/*.desktop.test.ts'],
          testTimeout: 120_000,
          hookTimeout: 180_000,
          fileParallelism: false,
        },
      },
      {
        extends: true,
        test: {
          name: 'peer',
          environment: 'node',
          setupFiles: ['tests/support/store-domains.ts'],
          expect: { poll: { timeout: 15_000 } },
          include: ['page/**/*.peer.test.ts', 'tests/**/*.peer.test.ts'],
          globalSetup: ['tests/support/peer-global-setup.ts', 'tests/support/page-build-global-setup.ts'],
          testTimeout: 60_000,
          hookTimeout: 120_000,
          fileParallelism: false,
        },
      },
    ],
  },
});
