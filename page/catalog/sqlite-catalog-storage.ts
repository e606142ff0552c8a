// The catalog store of the desktop program, on the SQLite collection engine.
import type { CollectionName } from '../store/collections';
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { SqliteInventoryStorage } from '../inventory/sqlite-inventory-storage';
import { RecordCatalogStorage, type CatalogFlavour } from './record-catalog-storage';

const SQLITE_FLAVOUR: CatalogFlavour = {
  defaultOrganization: () => 1,
  newRecordExtras: (collection: CollectionName, id: number) => {
    if (collection === 'products') return { title: '' };
    if (collection === 'categories') return { slug: `cat-${id}` };
    if (collection === 'collections') return { slug: `col-${id}` };
    return {};
  },
  updateStamp: () => ({}),
  mainWarehouseCode: 'MAIN-WH',
  deletesMovements: false,
  allWithoutTemplate: true,
  slugsNewProducts: true,
};

export class SqliteCatalogStorage extends RecordCatalogStorage {
  constructor(engine: SqliteCollectionStore) {
    super(engine, new SqliteInventoryStorage(engine), {
      ...SQLITE_FLAVOUR,
      readFields: (collection, fields, organizationId) => engine.selectFields(collection, fields, organizationId),
    });
  }
}
