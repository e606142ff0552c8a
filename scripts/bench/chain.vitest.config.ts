import { defineConfig } from 'vitest/config';

// The chain-of-shops benchmark starts its own services (one instance on SQLite, one and two on a throwaway
// PostgreSQL cluster with Redis); run by hand, it prints one line per case:
//   npx vitest run --config scripts/bench/chain.vitest.config.ts
// BENCH_TILLS (10; a list runs each) tills, each selling BENCH_SALES (20) sales one after another, all
// tills at once; BENCH_INSTANCES (1,2) the PostgreSQL rounds' instance counts; BENCH_SHOPS (1,all) the
// shops the tills belong to (one, or one each).
export default defineConfig({
  test: {
    include: ['scripts/bench/chain.peer-bench.ts'],
    environment: 'node',
    // The tills' stores are made as the program makes them: its business areas registered first.
    setupFiles: ['tests/support/store-domains.ts'],
    testTimeout: 3_600_000,
    hookTimeout: 600_000,
  },
});
