// The sales store of a plain browser (and the cloud store's local copy), on the localStorage engine.
import type { LocalCollectionStore } from '../store/local-collection-store';
import { LocalInventoryStorage } from '../inventory/local-inventory-storage';
import { LocalAccountingStorage } from '../accounting/local-accounting-storage';
import { RecordSalesStorage } from './record-sales-storage';

export class LocalSalesStorage extends RecordSalesStorage {
  constructor(engine: LocalCollectionStore) {
    super(engine, new LocalInventoryStorage(engine), new LocalAccountingStorage(engine));
  }
}
