// The inventory store of the desktop program, on the SQLite collection engine.
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { getActiveOrgId, type StoredRecord } from '../store/records';
import { isOwnRecord, writeOrganization } from '../store/record-family';
import type { ListOptions } from '../store/adapter/operations';
import { RecordInventoryStorage, type LocalFlavour } from './record-inventory-storage';
import { fourDigitTransferNumber } from './inventory-numbers';

const SQLITE_FLAVOUR: LocalFlavour = {
  keptId: (record: StoredRecord) => (typeof record.id === 'number' && Number.isInteger(record.id) && record.id > 0 ? record.id : undefined),
  defaultOrganization: () => writeOrganization({}),
  scope: (options?: ListOptions) => ({ organizationId: getActiveOrgId(options) }),
  locationType: 'rack',
  toWarehouseId: 2,
  stampsTimes: false,
  transferNumber: () => fourDigitTransferNumber(),
};

export class SqliteInventoryStorage extends RecordInventoryStorage {
  protected readonly defaultMovementVariant = 1;

  constructor(engine: SqliteCollectionStore) {
    super(engine, SQLITE_FLAVOUR);
  }

  /** Only a warehouse of the active organization (or of none). */
  override async getWarehouseById(id: unknown): Promise<StoredRecord | null> {
    const warehouse = await super.getWarehouseById(id);
    return isOwnRecord(warehouse) ? warehouse : null;
  }
}
