// The inventory store of a plain browser (and the cloud store's local copy), on the localStorage engine.
import { writeOrganization } from '../store/record-family';
import type { ListOptions } from '../store/adapter/operations';
import type { LocalCollectionStore } from '../store/local-collection-store';
import { getActiveOrgId, normalizeId, type StoredRecord } from '../store/records';
import { RecordInventoryStorage, type LocalFlavour } from './record-inventory-storage';
import { clockTransferNumber } from './inventory-numbers';

const LOCAL_FLAVOUR: LocalFlavour = {
  keptId: (record: StoredRecord) => normalizeId(record.id),
  defaultOrganization: () => writeOrganization({}),
  scope: (options?: ListOptions) => {
    const organizationId = getActiveOrgId(options);
    return { organizationId, none: organizationId === undefined && !!options && 'organization_id' in options };
  },
  locationType: 'shelf',
  toWarehouseId: 1,
  stampsTimes: true,
  transferNumber: clockTransferNumber,
};

export class LocalInventoryStorage extends RecordInventoryStorage {
  protected readonly defaultMovementVariant = 0;

  constructor(engine: LocalCollectionStore) {
    super(engine, LOCAL_FLAVOUR);
  }
}
