// The hand-computed shop against a real Directus peer: the same figures as in the other engines, and
// they keep still when a cost is raised and a landed cost applied.
import { beforeEach, describe, it, vi } from 'vitest';
import { openShop, use } from '../../tests/support/peer';
import { LANDED_COST, expectHandFigures, makeFiguresShop, raiseCosts } from '../../tests/support/figuresShop';
import { inTimeZone } from '../../tests/support/timeZone';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import { MemoryQueueStore } from '../store/sync/queueStore';
import { SyncManager } from '../store/sync/SyncManager';

describe('the hand-computed shop in the peer', () => {
  inTimeZone('Asia/Tehran', -210);
  beforeEach(() => {
    SyncManager.useStore(new MemoryQueueStore());
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  });

  it('has the hand figures, and keeps them when a cost is raised and a landed cost applied', async () => {
    const shop = await openShop('figures');
    use(shop.device);
    const adapter = new CloudDirectusAdapter({ base: new CloudStorageBase({ client: shop.device.client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
    const made = await makeFiguresShop(adapter, shop.orgId);
    await expectHandFigures(adapter, shop.orgId);
    await raiseCosts(adapter, shop.orgId, made);
    await expectHandFigures(adapter, shop.orgId, LANDED_COST);
  });
});
