// The catalog store of a plain browser (and the cloud store's local copy), on the localStorage engine.
import { writeOrganization } from '../store/record-family';
import type { CollectionName } from '../store/collections';
import type { LocalCollectionStore } from '../store/local-collection-store';
import { LocalInventoryStorage } from '../inventory/local-inventory-storage';
import { RecordCatalogStorage, type CatalogFlavour } from './record-catalog-storage';

const nowIso = () => new Date().toISOString();

const LOCAL_FLAVOUR: CatalogFlavour = {
  defaultOrganization: () => writeOrganization({}),
  newRecordExtras: (collection: CollectionName) => {
    if (collection === 'products') return { title: 'محصول جدید' };
    if (collection === 'categories') return { slug: 'cat-new' };
    if (collection === 'collections') return { name: 'مجموعه جدید', slug: 'col-new' };
    if (collection === 'brands') return { code: '', date_created: nowIso(), date_updated: nowIso() };
    return {};
  },
  updateStamp: (collection: CollectionName) => (collection === 'brands' ? { date_updated: nowIso() } : {}),
  mainWarehouseCode: 'MAIN',
  deletesMovements: true,
  allWithoutTemplate: false,
  slugsNewProducts: false,
};

export class LocalCatalogStorage extends RecordCatalogStorage {
  constructor(engine: LocalCollectionStore) {
    super(engine, new LocalInventoryStorage(engine), LOCAL_FLAVOUR);
  }
}
