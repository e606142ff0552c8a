// The procurement store of the desktop program, on the SQLite collection engine.
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { SqliteInventoryStorage } from '../inventory/sqlite-inventory-storage';
import { SqliteAccountingStorage } from '../accounting/sqlite-accounting-storage';
import { SqliteProductionStorage } from '../production/sqlite-production-storage';
import { RecordPurchasingStorage } from './record-purchasing-storage';

export class SqlitePurchasingStorage extends RecordPurchasingStorage {
  constructor(engine: SqliteCollectionStore) {
    super(engine, new SqliteInventoryStorage(engine), new SqliteAccountingStorage(engine), new SqliteProductionStorage(engine));
  }
}
