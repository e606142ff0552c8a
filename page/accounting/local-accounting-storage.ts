// The accounting store of a plain browser (and the cloud store's local copy), on the localStorage engine.
import type { LocalCollectionStore } from '../store/local-collection-store';
import { normalizeId } from '../store/records';
import { RecordAccountingStorage } from './record-accounting-storage';

export class LocalAccountingStorage extends RecordAccountingStorage {
  constructor(engine: LocalCollectionStore) {
    super(engine, {
      // The default till and card reader belong to the organization's own first warehouse, if it has one.
      defaultAccountWarehouse: async (unit, organizationId) => {
        const ids = (await unit.getItems('warehouses', organizationId))
          .filter((w) => normalizeId(w.organization_id) === organizationId)
          .map((w) => normalizeId(w.id))
          .filter((id): id is number => id !== undefined);
        return ids.length > 0 ? Math.min(...ids) : null;
      },
    });
  }
}
