// The production store of a plain browser (and the cloud store's local copy), on the localStorage engine.
import type { LocalCollectionStore } from '../store/local-collection-store';
import { LocalAccountingStorage } from '../accounting/local-accounting-storage';
import { RecordProductionStorage } from './record-production-storage';

export class LocalProductionStorage extends RecordProductionStorage {
  constructor(engine: LocalCollectionStore) {
    super(engine, new LocalAccountingStorage(engine));
  }
}
