// The production store of the desktop program, on the SQLite collection engine.
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { SqliteAccountingStorage } from '../accounting/sqlite-accounting-storage';
import { RecordProductionStorage } from './record-production-storage';

export class SqliteProductionStorage extends RecordProductionStorage {
  constructor(engine: SqliteCollectionStore) {
    super(engine, new SqliteAccountingStorage(engine));
  }
}
