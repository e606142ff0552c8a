// The accounting store of the desktop program, on the SQLite collection engine.
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import type { StoredRecord } from '../store/records';
import { COLLECTION } from './accounting-records';
import { RecordAccountingStorage } from './record-accounting-storage';

const BALANCE_FIELDS = ['organization_id', 'type', 'source_account_id', 'destination_account_id', 'amount'] as const;

export class SqliteAccountingStorage extends RecordAccountingStorage {
  constructor(private readonly sqlite: SqliteCollectionStore) {
    super(sqlite, { defaultAccountWarehouse: async () => null });
  }

  /** Balances read five fields of each transaction, not whole records. */
  protected override balanceRows(organizationId: number): Promise<StoredRecord[]> {
    return this.sqlite.selectFields(COLLECTION.treasury, BALANCE_FIELDS, organizationId);
  }
}
