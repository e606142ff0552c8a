// The sales and profit report summed by the real peer from the same small shop as the device's engines:
// the shop's records are made in the service with ids of its own, mapped back to the fixture's.
import { describe, vi } from 'vitest';
import { openShop, use } from '../../tests/support/peer';
import { peerRecords } from '../../tests/support/peerRecords';
import { inTimeZone } from '../../tests/support/timeZone';
import { asServiceRecords, salesReportCases } from '../../tests/support/salesReportShop';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import type { CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';

describe('the sales and profit report summed by the peer', () => {
  inTimeZone('Asia/Tehran', -210);
  salesReportCases(async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const shop = await openShop('dara');
    const records = peerRecords(shop);
    const seed = async (collection: CollectionName, list: StoredRecord[]) => {
      for (const [name, part] of asServiceRecords(collection, list)) await records.seed(name, part);
    };
    use(shop.device);
    const adapter = new CloudDirectusAdapter({ base: new CloudStorageBase({ client: shop.device.client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
    return { adapter, organizationId: shop.orgId, seed, fixtureId: records.fixtureId, dispose: () => vi.restoreAllMocks() };
  });
});
