// The procurement store of a plain browser (and the cloud store's local copy), on the localStorage engine.
import type { LocalCollectionStore } from '../store/local-collection-store';
import { LocalInventoryStorage } from '../inventory/local-inventory-storage';
import { LocalAccountingStorage } from '../accounting/local-accounting-storage';
import { LocalProductionStorage } from '../production/local-production-storage';
import { RecordPurchasingStorage } from './record-purchasing-storage';

export class LocalPurchasingStorage extends RecordPurchasingStorage {
  constructor(engine: LocalCollectionStore) {
    super(engine, new LocalInventoryStorage(engine), new LocalAccountingStorage(engine), new LocalProductionStorage(engine));
  }
}
