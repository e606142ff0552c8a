import { defineConfig } from 'vitest/config';

// Benchmarks are not tests: they run only through their scripts (scripts/bench/*.sh) and print figures.
export default defineConfig({
  test: {
    include: ['scripts/bench/**/*.bench-run.ts'],
    environment: 'node',
    setupFiles: ['tests/support/store-domains.ts'],
    testTimeout: 1_800_000,
    hookTimeout: 180_000,
    fileParallelism: false,
  },
});
