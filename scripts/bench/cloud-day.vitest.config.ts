import { defineConfig } from 'vitest/config';

// The cloud owner-day benchmark drives the host window against the local Directus peer, which the peer set-up
// starts; run by hand
// through scripts/bench/cloud-day.sh.
export default defineConfig({
  test: {
    include: ['scripts/bench/cloud-day.peer-bench.ts'],
    environment: 'node',
    testTimeout: 3_600_000,
    hookTimeout: 300_000,
    globalSetup: ['tests/support/peer-global-setup.ts'],
  },
});
