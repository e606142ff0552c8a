// Small cloud domain stores built on the cloud frame, one per write pattern, for the frame's and the
// change queue's tests (the real stores come with their business areas).
import type { CollectionName } from '../../page/store/collections';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import type { DirectusClient } from '../../page/store/cloud/directusClient';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import type { LocalCollectionStore } from '../../page/store/local-collection-store';
import type { MediaManager } from '../../page/store/media/MediaManager';
import { filterByOrg, normalizeId, type OrgOptions, type StoredRecord } from '../../page/store/records';

type R = StoredRecord;

/** The local copy as a local adapter would keep it: a new record gets the next id. */
export function localCopy(copies: LocalCollectionStore) {
  return {
    async save(collection: CollectionName, record: R): Promise<R> {
      if (normalizeId(record.id) !== undefined) {
        const stored = await copies.getItemById(collection, record.id);
        return copies.saveItem(collection, { ...(stored ?? {}), ...record });
      }
      return copies.saveItem(collection, { ...record, id: await copies.nextId(collection) });
    },
    async list(collection: CollectionName, options?: OrgOptions): Promise<R[]> {
      return filterByOrg(await copies.getItems(collection), options ?? {});
    },
    remove: (collection: CollectionName, id: unknown) => copies.deleteItem(collection, id),
  };
}

export function testCloudAdapter(client: DirectusClient, media?: MediaManager) {
  const localAdapter = new LocalStorageAdapter();
  const copies = localAdapter.engine;
  const local = localCopy(copies);
  const base = new CloudStorageBase({ client, localAdapter, ...(media ? { media } : {}) });
  const catalog = (b: CloudStorageBase) => ({
    getCategories: (options?: OrgOptions) =>
      b.readList('categories', options, { sort: 'name' }, () => local.list('categories', options)),
    saveCategory: (record: R) =>
      b.saveOrQueue({ collection: 'categories', record, saveLocal: (r) => local.save('categories', r) }),
    saveBrand: (record: R) => b.saveOrQueue({ collection: 'brands', record, saveLocal: (r) => local.save('brands', r) }),
    deleteCategory: (id: unknown) =>
      b.deleteOrQueue({ collection: 'categories', id, deleteLocal: (i) => local.remove('categories', i) }),
    saveProduct: (record: R) =>
      b.saveCloudOnly({
        collection: 'products',
        record,
        saveLocal: (r) => local.save('products', r),
        log: { tag: '[CloudCatalogStorage]', operation: 'saveProduct' },
      }),
  });
  const sales = (b: CloudStorageBase) => ({
    saveCustomer: (record: R) =>
      b.saveWithCopy({ collection: 'customers', record, saveLocal: (r) => local.save('customers', r) }),
    saveOrder: (order: R, lines: R[] = []) =>
      b.saveWithCopy({
        collection: 'orders',
        record: order,
        children: [lines],
        toCloud: ({ items: _items, ...fields }) => fields,
        sendChildren: async (saved) => {
          for (const { id: _id, ...line } of lines) {
            await b.client.createItem('order_items', { ...line, order_id: saved.id, organization_id: saved.organization_id });
          }
        },
        saveLocal: (r) => local.save('orders', r),
        log: { tag: '[CloudSalesStorage]', operation: 'saveOrder' },
      }),
    getPaginatedOrders: (options: OrgOptions & { page?: number; limit?: number }) =>
      b.readPage('orders', options, { sort: '-date_created' }, async () => ({
        items: [],
        totalCount: 0,
        page: 1,
        pageSize: 25,
        totalPages: 1,
      })),
  });
  const accounting = (b: CloudStorageBase) => ({
    saveExpense: (record: R) =>
      b.saveLocalFirst({ collection: 'expenses', record, saveLocal: (r) => local.save('expenses', r) }),
  });
  const adapter = new CloudDirectusAdapter({ base, stores: { catalog, sales, accounting } });
  return { adapter, base, copies, local };
}
