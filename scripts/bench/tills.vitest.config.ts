import { defineConfig } from 'vitest/config';

// The till benchmark needs the local Directus peer, which the peer set-up starts; run by hand:
//   BENCH_SECONDS=20 npx vitest run --config scripts/bench/tills.vitest.config.ts
export default defineConfig({
  test: {
    include: ['scripts/bench/tills.peer-bench.ts'],
    environment: 'happy-dom',
    testTimeout: 3_600_000,
    hookTimeout: 300_000,
    globalSetup: ['tests/support/peer-global-setup.ts'],
    setupFiles: ['tests/support/unit-setup.ts'],
  },
});
