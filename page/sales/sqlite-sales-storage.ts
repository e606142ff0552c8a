// The sales store of the desktop program, on the SQLite collection engine.
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { SqliteInventoryStorage } from '../inventory/sqlite-inventory-storage';
import { SqliteAccountingStorage } from '../accounting/sqlite-accounting-storage';
import { RecordSalesStorage } from './record-sales-storage';

export class SqliteSalesStorage extends RecordSalesStorage {
  constructor(engine: SqliteCollectionStore) {
    super(engine, new SqliteInventoryStorage(engine), new SqliteAccountingStorage(engine));
  }
}
