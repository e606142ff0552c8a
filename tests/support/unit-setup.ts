import { afterEach, beforeEach } from 'vitest';
import { cleanup, configure } from '@testing-library/react';
import './store-domains';

// findBy/waitFor wait longer than the default second, so a busy machine does not fail a correct screen.
configure({ asyncUtilTimeout: 5_000 });

// Each test starts with an empty change queue kept in memory (imported here, after the file's mocks).
beforeEach(async () => {
  const [{ SyncManager }, { MemoryQueueStore }] = await Promise.all([
    import('../../page/store/sync/SyncManager'),
    import('../../page/store/sync/queueStore'),
  ]);
  SyncManager.useStore(new MemoryQueueStore());
});

afterEach(() => {
  cleanup();
  // Tests that talk to local servers run in node, which has no storage.
  globalThis.localStorage?.clear();
  globalThis.sessionStorage?.clear();
});
