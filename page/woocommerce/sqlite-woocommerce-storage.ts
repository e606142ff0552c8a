// The WooCommerce store inside the desktop host, on the database file.
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { RecordWooCommerceStorage } from './record-woocommerce-storage';

export class SqliteWooCommerceStorage extends RecordWooCommerceStorage {
  constructor(engine: SqliteCollectionStore) {
    super(engine);
  }
}
