// Records of a fixture made in the peer for a shop: the service gives each its own id, references are
// pointed at the records made for the fixture's ones, and the ids map back.
import { COLLECTIONS, referenceTarget } from '../../cloud-peer/lib/schema.mjs';
import type { CollectionName } from '../../page/store/collections';
import type { StoredRecord } from '../../page/store/records';
import { use, type PeerShop } from './peer';

const FIELDS = COLLECTIONS as unknown as Record<string, Record<string, string>>;

export interface PeerRecords {
  seed(collection: CollectionName, records: StoredRecord[]): Promise<void>;
  /** The fixture's id of a record the service made (the negated id when it is none of the fixture's). */
  fixtureId(collection: CollectionName, id: number): number;
}

export function peerRecords(shop: PeerShop): PeerRecords {
  const ids = new Map<string, Map<number, number>>();
  const idsIn = (collection: string) => ids.get(collection) ?? ids.set(collection, new Map()).get(collection)!;
  return {
    async seed(collection, records) {
      const client = use(shop.device);
      for (const { id, ...record } of records) {
        const payload: StoredRecord = { ...record, organization_id: shop.orgId };
        // A reference to a record the fixture does not hold points nowhere.
        for (const [field, kind] of Object.entries(FIELDS[collection] ?? {})) {
          const target = referenceTarget(kind);
          if (target && target !== 'organizations' && payload[field] != null) payload[field] = idsIn(target).get(Number(payload[field])) ?? null;
        }
        const saved = await client.createItem<StoredRecord>(collection, payload);
        idsIn(collection).set(Number(id), Number(saved.id));
      }
    },
    fixtureId: (collection, id) => [...idsIn(collection)].find(([, made]) => made === id)?.[0] ?? -id,
  };
}
