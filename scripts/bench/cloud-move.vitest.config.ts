import { defineConfig } from 'vitest/config';

// The cloud move benchmark needs the local Directus peer, which the peer set-up starts; run by hand:
//   BENCH_FACTOR=0.01 npx vitest run --config scripts/bench/cloud-move.vitest.config.ts
export default defineConfig({
  test: {
    include: ['scripts/bench/cloud-move.peer-bench.ts'],
    environment: 'node',
    setupFiles: ['tests/support/store-domains.ts'],
    testTimeout: 3_600_000,
    hookTimeout: 300_000,
    globalSetup: ['tests/support/peer-global-setup.ts'],
  },
});
