import { defineConfig } from 'vitest/config';

// Crash runs are not tests: they run only through their scripts (scripts/crash/*.sh) and print a tally.
export default defineConfig({
  test: {
    include: ['scripts/crash/**/*.crash-run.ts'],
    environment: 'node',
    setupFiles: ['tests/support/store-domains.ts'],
    testTimeout: 7_200_000,
    hookTimeout: 180_000,
    fileParallelism: false,
  },
});
