// The sales and profit report summed by the real peer from the same small shop as the device's engines:
// the shop's records are made in the service with ids of its own, mapped back to the fixture's.
import { vi } from 'vitest';
import { describe } from 'vitest';
import { openShop, use } from '../../tests/support/peer';
import { inTimeZone } from '../../tests/support/timeZone';
import { asServiceRecords, salesReportCases } from '../../tests/support/salesReportShop';
import { COLLECTIONS, referenceTarget } from '../../cloud-peer/lib/schema.mjs';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import type { CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';

const fields = COLLECTIONS as unknown as Record<string, Record<string, string>>;

describe('the sales and profit report summed by the peer', () => {
  inTimeZone('Asia/Tehran', -210);
  salesReportCases(async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const shop = await openShop('dara');
    const client = use(shop.device);
    const ids = new Map<string, Map<number, number>>();
    const idsIn = (collection: string) => ids.get(collection) ?? ids.set(collection, new Map()).get(collection)!;
    const seed = async (collection: CollectionName, records: StoredRecord[]) => {
      for (const [name, list] of asServiceRecords(collection, records)) {
        for (const { id, ...record } of list) {
          const payload: StoredRecord = { ...record, organization_id: shop.orgId };
          // A reference names the record the service made for the fixture's one, or none.
          for (const [field, kind] of Object.entries(fields[name] ?? {})) {
            const target = referenceTarget(kind);
            if (target && target !== 'organizations' && payload[field] != null) payload[field] = idsIn(target).get(Number(payload[field])) ?? null;
          }
          const saved = await client.createItem<StoredRecord>(name, payload);
          idsIn(name).set(Number(id), Number(saved.id));
        }
      }
    };
    use(shop.device);
    const adapter = new CloudDirectusAdapter({ base: new CloudStorageBase({ client: shop.device.client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
    return {
      adapter,
      organizationId: shop.orgId,
      seed,
      fixtureId: (collection, id) => [...idsIn(collection)].find(([, made]) => made === id)?.[0] ?? -id,
      dispose: () => vi.restoreAllMocks(),
    };
  });
});
