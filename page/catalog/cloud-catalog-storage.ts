// The catalog store of the cloud mode: the service's records through the REST client, the read-time
// fields computed here, and the local copy for failed reads and for failed attribute writes.
import { writeOrganization } from '../store/record-family';
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import type { ProductSaveOptions, VariantCodeCounts } from './catalog-operations';
import type { CollectionName } from '../store/collections';
import { IncompleteSaveError } from '../store/errors';
import { CloudStorageBase, cleanInt, isTemporaryId } from '../store/cloud/CloudStorageBase';
import { isRefusal, isUniqueRefusal } from '../store/cloud/cloudFailure';
import type { Filled, Page } from '../store/record-store';
import { matchesFilled } from '../store/matching';
import { capTotal, countLimit, paginate } from '../store/paging';
import { normalizeId, type OrgOptions, type StoredRecord } from '../store/records';
import { CloudInventoryStorage } from '../inventory/cloud-inventory-storage';
import { firstStored, newStockRecord } from '../inventory/stock-rule';
import { SyncManager } from '../store/sync/SyncManager';
import { RecordInUseError } from '../store/errors';
import { checkedProduct, checkedVariant } from '../store/value-checks';
import {
  ATTRIBUTE_USERS,
  MAIN_WAREHOUSE_NAME,
  PRODUCT_READ_FIELDS,
  PRODUCT_REFERENCES,
  STOCK_NOTES,
  cleanSeason,
  droppedIds,
  requestedStock,
  withStoredCodes,
  without,
  type AttributeCollection,
} from './catalog-records';
import { productSearchFilter, variantSearchFilter, type SearchReads } from './cloud-search-filter';
import { byId, describeVariant, productMatches, stockByVariant, stockByWarehouse, stockItemIn, variantsByProduct, withProductTotals, type SearchLookups } from './catalog-read-fields';
import { carriesCode, CODE_CARRIERS, codeSpellings } from './variant-codes';
import type { LocalCatalogStorage } from './local-catalog-storage';

type R = StoredRecord;
type Id = unknown;

const TAG = '[CloudCatalogStorage]';
const message = (error: unknown) => (error instanceof Error ? error.message : String(error));
const nowIso = () => new Date().toISOString();
const eq = (value: unknown) => ({ _eq: value });
/** Collections whose names a catalog search matches. */
const NAMED = ['brands', 'categories', 'collections', 'seasons', 'colors', 'sizes'] as const;

export const PRODUCT_LIST_FIELDS = ['id', 'organization_id', 'title', 'slug', 'category_id', 'brand_id', 'collection_id', 'season_id', 'status', 'main_image', 'description', 'tags', 'date_created'];
/** Fields as the service can filter them: 'text' is any text but empty (spaces only are checked by the caller). */
function filledFilter(filled: Readonly<Record<string, Filled>>): Record<string, unknown> {
  return { _and: Object.entries(filled).map(([field, wanted]) => ({ [field]: wanted === 'text' ? { _nempty: true } : { _empty: true } })) };
}

export const VARIANT_FIELDS = ['id', 'organization_id', 'product_id', 'color_id', 'size_id', 'sku', 'barcode', 'price', 'cost', 'image', 'status', 'sort'];
export const VARIANT_LINK_FIELDS = ['id', 'product_id', 'sku', 'barcode'];
export const STOCK_FIELDS = ['id', 'variant_id', 'warehouse_id', 'quantity'];
/** The stock fields a read needs; with a warehouse, also what makes its record's sellable units. */
const stockFields = (warehouse: number | undefined) => (warehouse === undefined ? STOCK_FIELDS : [...STOCK_FIELDS, 'reserved_quantity', 'damaged_quantity']);

const PRODUCT_DISPLAY_FIELDS = [...PRODUCT_READ_FIELDS, 'brand', 'category', 'collection', 'season', 'size_guide_template', 'variants'];
const VARIANT_DISPLAY_FIELDS = ['stock_quantity', 'warehouse_stock', 'color_name', 'size_name', 'product_title', 'product_main_image', 'color', 'size', 'product', '_tempId'];

/** An update the service refuses because it no longer has the record. */
const isMissingRecord = (error: unknown) =>
  (error as { status?: unknown } | null)?.status === 404 || /404|not found|RECORD_NOT_FOUND/i.test(message(error));

const asNumber = (value: unknown) => {
  const n = Number(value);
  return value === '' || value === null || value === undefined || !Number.isFinite(n) ? 0 : n;
};

/** Filter on a reference stored as a number or as its text. */
const eitherForm = (field: string, id: number) => ({ _or: [{ [field]: eq(id) }, { [field]: eq(String(id)) }] });
const eitherIn = (field: string, ids: number[]) => ({ _or: [{ [field]: { _in: ids } }, { [field]: { _in: ids.map(String) } }] });

export class CloudCatalogStorage {
  private readonly inventory: CloudInventoryStorage;

  constructor(private readonly base: CloudStorageBase) {
    this.inventory = new CloudInventoryStorage(base);
  }

  private get local(): LocalCatalogStorage {
    return this.base.localAdapter.catalogStorage as unknown as LocalCatalogStorage;
  }

  private get client() {
    return this.base.client;
  }

  /** A side list of the organization; its failure leaves it empty. */
  private side(collection: CollectionName, options: OrgOptions | undefined, query: { fields?: string[]; filter?: Record<string, unknown>; sort?: string }): Promise<R[]> {
    return this.base.readList(collection, options, query, async () => []);
  }

  /** The main list of a read; null when the service failed (the caller answers from the local copy). */
  private async mainList(collection: CollectionName, options: OrgOptions | undefined, query: { fields?: string[]; filter?: Record<string, unknown>; sort?: string }): Promise<R[] | null> {
    let failed = false;
    const rows = await this.base.readList(collection, options, query, async () => {
      failed = true;
      return [];
    });
    return failed ? null : rows;
  }

  // ----- products

  async getProducts(options?: ListOptions): Promise<R[]> {
    const products = await this.mainList('products', options, { sort: '-id', fields: PRODUCT_LIST_FIELDS });
    if (!products) return this.local.getProducts(options);
    const search = typeof options?.search === 'string' ? options.search.trim() : '';
    const [variants, stock, lookups] = await Promise.all([
      this.side('product_variants', options, { fields: search ? [...VARIANT_LINK_FIELDS, 'color_id', 'size_id'] : VARIANT_LINK_FIELDS }),
      this.side('inventory_items', options, { fields: STOCK_FIELDS }),
      search ? this.searchLookups(options) : Promise.resolve({}),
    ]);
    const variantsOf = variantsByProduct(variants);
    const kept = search ? products.filter((p) => productMatches(search, p, variantsOf.get(normalizeId(p.id) ?? -1) ?? [], lookups)) : products;
    const stockOf = stockByVariant(stock);
    return kept.map((p) => withProductTotals(p, variantsOf, stockOf));
  }

  private async searchLists(options?: OrgOptions): Promise<Record<(typeof NAMED)[number], R[]>> {
    const lists = await Promise.all(NAMED.map((c) => this.side(c, options, { fields: ['id', 'name'] })));
    return Object.fromEntries(NAMED.map((c, i) => [c, lists[i]!])) as Record<(typeof NAMED)[number], R[]>;
  }

  private async searchLookups(options?: OrgOptions): Promise<SearchLookups> {
    const lists = await this.searchLists(options);
    return Object.fromEntries(NAMED.map((c) => [c, byId(lists[c])])) as SearchLookups;
  }

  /** What a search filter reads from the service: the names, and a field of the records a filter finds. */
  private searchReads(options: OrgOptions): SearchReads {
    return {
      lists: () => this.searchLists(options),
      values: async (collection, field, filter) => (await this.side(collection, options, { fields: [field], filter })).map((r) => r[field]),
    };
  }

  async getPaginatedProducts(options: PageOptions): Promise<Page> {
    const category = cleanInt(options.category_id);
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    const searched = search ? await productSearchFilter(search, this.searchReads(options)) : null;
    const filters = [...(category ? [{ category_id: eq(category) }] : []), ...(searched ? [searched] : [])];
    let local = false;
    const page = await this.base.readPage(
      'products',
      { ...options, search: '', sort: typeof options.sort === 'string' && options.sort ? options.sort : '-id' },
      { sort: '-id', fields: PRODUCT_LIST_FIELDS, ...(filters.length > 0 ? { filter: { _and: filters } } : {}) },
      () => {
        local = true;
        return this.base.localAdapter.getPaginatedProducts(options);
      },
    );
    if (local || page.items.length === 0) return page;
    const ids = page.items.map((p) => normalizeId(p.id)).filter((id): id is number => id !== undefined);
    const variants = await this.side('product_variants', options, { fields: VARIANT_LINK_FIELDS, filter: { product_id: { _in: ids } } });
    const variantIds = variants.map((v) => normalizeId(v.id)).filter((id): id is number => id !== undefined);
    const stock = variantIds.length ? await this.side('inventory_items', options, { fields: STOCK_FIELDS, filter: { variant_id: { _in: variantIds } } }) : [];
    const variantsOf = variantsByProduct(variants);
    const stockOf = stockByVariant(stock);
    return { ...page, items: page.items.map((p) => withProductTotals(p, variantsOf, stockOf)) };
  }

  getProductById(id: Id): Promise<R | null> {
    return this.base.readById('products', id, undefined, { fields: ['*'] }, () => this.local.getProductById(id));
  }

  /** The service alone: a refusal reaches the caller and nothing is kept locally. */
  async saveProduct(product: R): Promise<R> {
    product = checkedProduct(product, cleanInt(product.id) === null);
    try {
      return await this.base.saveCloudOnly({ collection: 'products', record: product, toCloud: (r) => this.productForCloud(r), saveLocal: async (r) => r });
    } catch (error) {
      console.error(`${TAG} Cloud saveProduct failed:`, message(error));
      throw error;
    }
  }

  private async productForCloud(product: R): Promise<R> {
    const body = without(product, PRODUCT_DISPLAY_FIELDS);
    const isNew = cleanInt(product.id) === null || isTemporaryId(product.id);
    await this.imageForCloud(body, 'main_image', 'Auto-uploading local image to cloud failed:');
    for (const field of PRODUCT_REFERENCES) if (field in body) body[field] = cleanInt(body[field]);
    if (isNew || 'sort' in body) body.sort = asNumber(body.sort);
    if (isNew || 'status' in body) body.status = body.status || 'published';
    return body;
  }

  /**
   * A local picture is uploaded first and its asset id sent. One whose upload fails is left out of the
   * request, so the service keeps the picture it has; an empty one clears it.
   */
  private async imageForCloud(body: R, field: 'main_image' | 'image', warning: string): Promise<void> {
    if (!(field in body)) return;
    const value = body[field];
    if (value === null || value === undefined || value === '') {
      body[field] = null;
      return;
    }
    try {
      const asset = await this.base.mediaForCloud(value);
      if (asset) {
        body[field] = asset;
        return;
      }
      console.warn(`${TAG} ${warning}`, 'the picture could not be uploaded');
    } catch (error) {
      console.warn(`${TAG} ${warning}`, message(error));
    }
    delete body[field];
  }

  async deleteProduct(id: Id): Promise<boolean> {
    try {
      const productId = cleanInt(id);
      // A variant that cannot be deleted keeps the product: none is left without its product.
      const variants = productId ? await this.cloudRowsOrFail('product_variants', eitherForm('product_id', productId), ['id']) : [];
      for (const variant of variants) await this.deleteVariant(variant.id);
      return await this.base.deleteCloudOnly({ collection: 'products', id, deleteLocal: async () => true });
    } catch (error) {
      console.error(`${TAG} Cloud deleteProduct failed:`, message(error));
      throw error;
    }
  }

  /** Rows of the active organization straight from the service; a failure reaches the caller. */
  private async cloudRowsOrFail(collection: CollectionName, filter: Record<string, unknown>, fields?: string[], options?: OrgOptions): Promise<R[]> {
    const organizationId = this.base.organizationFor(options);
    if (!organizationId) throw new Error('Active organization ID required');
    const scope = { organizationId };
    const rows = await this.client.getItems<R>(collection, { filter: this.base.scopeFilter(scope, filter), ...(fields ? { fields: [...fields, 'organization_id'] } : {}) });
    return rows.filter((row) => this.base.inScope(row, scope));
  }

  // ----- variants

  async getVariants(options?: ListOptions): Promise<R[]> {
    const variants = await this.mainList('product_variants', options, { sort: '-id', fields: VARIANT_FIELDS });
    if (!variants) return this.local.getVariants(options);
    const [products, colors, sizes, stock] = await Promise.all([
      this.side('products', options, { fields: ['id', 'title'] }),
      this.side('colors', options, { fields: ['id', 'name', 'hex'] }),
      this.side('sizes', options, { fields: ['id', 'name'] }),
      this.side('inventory_items', options, { fields: STOCK_FIELDS }),
    ]);
    const lookups = { products: byId(products), colors: byId(colors), sizes: byId(sizes), stock: stockByVariant(stock) };
    return variants.map((v) => describeVariant(v, lookups));
  }

  /**
   * Counted by the service, one count per group; the service cannot trim, so the few codes that start with
   * a space are read and checked here. The local copy counts when the service fails.
   */
  async countVariantsWithCode(options?: ListOptions): Promise<VariantCodeCounts> {
    const organizationId = this.base.organizationFor(options);
    if (!organizationId) return { all: 0, withCode: 0 };
    const scoped = (filter: Record<string, unknown>) => this.base.scopeFilter({ organizationId }, filter);
    const count = async (filter: Record<string, unknown>) =>
      (await this.client.getPaginatedItems<R>('product_variants', { filter: scoped(filter), fields: ['id'], limit: 1 })).meta.filter_count;
    const carrying = async (filled: Readonly<Record<string, Filled>>) => {
      const texts = Object.keys(filled).filter((field) => filled[field] === 'text');
      const spaced = { _or: texts.map((field) => ({ [field]: { _starts_with: ' ' } })) };
      const [total, doubtful] = await Promise.all([
        count(filledFilter(filled)),
        this.client.getItems<R>('product_variants', { filter: scoped({ _and: [filledFilter(filled), spaced] }), fields: ['id', ...texts], limit: -1 }),
      ]);
      return total - doubtful.filter((row) => !matchesFilled(row, filled)).length;
    };
    try {
      const [all, ...carriers] = await Promise.all([count({}), ...CODE_CARRIERS.map(carrying)]);
      return { all: all!, withCode: carriers.reduce((sum, n) => sum + n, 0) };
    } catch (error) {
      console.warn(`${TAG} Counting the variants with a code failed; the local copy answers:`, message(error));
      return this.local.countVariantsWithCode(options);
    }
  }

  /**
   * One page of variants from the service, newest first (`sort: 'id'`: in the order made), narrowed as the
   * local stores narrow it. The search asks the service for variants whose SKU (any case) or barcode holds
   * it, or whose product's title (any case) does.
   */
  async getPaginatedVariants(options: PageOptions): Promise<Page> {
    const search = typeof options.search === 'string' ? options.search : '';
    const searched = (await variantSearchFilter(search, this.searchReads(options))) ?? undefined;
    const narrowed = await this.productsNarrowedTo(options);
    if (narrowed === null) return this.base.localAdapter.getPaginatedVariants(options);
    // The service refuses an empty list to be in; no product is no variant.
    if (narrowed?.length === 0) return capTotal(paginate([], options), countLimit(options));
    const byProduct = narrowed === undefined ? undefined : { product_id: { _in: narrowed } };
    const filter = searched && byProduct ? { _and: [searched, byProduct] } : (searched ?? byProduct);
    const sort = options.sort === 'id' ? 'id' : '-id';
    let local = false;
    const page = await this.base.readPage(
      'product_variants',
      { ...options, search: '', sort },
      { sort, fields: VARIANT_FIELDS, ...(filter ? { filter } : {}) },
      () => {
        local = true;
        return this.base.localAdapter.getPaginatedVariants(options);
      },
    );
    if (local) return page;
    // The service counts exactly; a capped total answers the same as the local engines.
    if (page.items.length === 0) return capTotal(page, countLimit(options));
    const productIds = [...new Set(page.items.map((v) => normalizeId(v.product_id)).filter((id): id is number => id !== undefined))];
    const variantIds = page.items.map((v) => normalizeId(v.id)).filter((id): id is number => id !== undefined);
    const warehouse = normalizeId(options.warehouse_id);
    const [products, colors, sizes, stock] = await Promise.all([
      productIds.length ? this.side('products', options, { fields: ['id', 'title', 'main_image'], filter: { id: { _in: productIds } } }) : Promise.resolve([]),
      this.side('colors', options, { fields: ['id', 'name', 'hex'] }),
      this.side('sizes', options, { fields: ['id', 'name'] }),
      variantIds.length ? this.side('inventory_items', options, { fields: stockFields(warehouse), filter: eitherIn('variant_id', variantIds) }) : Promise.resolve([]),
    ]);
    const lookups = { products: byId(products), colors: byId(colors), sizes: byId(sizes), stock: stockByVariant(stock) };
    const items = page.items.map((v) => ({ ...describeVariant(v, lookups), ...(warehouse !== undefined ? { warehouse_item: stockItemIn(stock, v.id, warehouse) } : {}) }));
    return capTotal({ ...page, items }, countLimit(options));
  }

  /**
   * The products a variant list is narrowed to by `product_id`, `brand_id` and `category_id`, asked of the
   * service; undefined for all, null when the service did not answer.
   */
  private async productsNarrowedTo(options: PageOptions): Promise<number[] | undefined | null> {
    const product = normalizeId(options.product_id);
    const brand = normalizeId(options.brand_id);
    const category = normalizeId(options.category_id);
    if (brand === undefined && category === undefined) return product === undefined ? undefined : [product];
    const parts = [...(category !== undefined ? [eitherForm('category_id', category)] : []), ...(brand !== undefined ? [eitherForm('brand_id', brand)] : []), ...(product !== undefined ? [{ id: eq(product) }] : [])];
    const found = await this.mainList('products', options, { fields: ['id'], filter: parts.length === 1 ? parts[0]! : { _and: parts } });
    return found && found.map((p) => normalizeId(p.id)).filter((id): id is number => id !== undefined);
  }

  /**
   * Variants whose SKU or barcode is the code (ignoring case), asked of the service in one request with the
   * names and stock their lines show (a scan waits for it); the local copy when it fails.
   */
  async findVariantsByCode(code: string, options?: ListOptions): Promise<R[]> {
    const spellings = codeSpellings(code);
    if (spellings.length === 0) return [];
    const answer = await this.codeLookup(spellings, options);
    if (!answer) return this.local.findVariantsByCode(code, options);
    const exact = answer.variants.filter((v) => carriesCode(v, code));
    const warehouse = normalizeId(options?.warehouse_id);
    const lookups = { products: byId(answer.products), colors: byId(answer.colors), sizes: byId(answer.sizes), stock: stockByVariant(answer.stock) };
    return exact.map((v) => ({ ...describeVariant(v, lookups), ...(warehouse !== undefined ? { warehouse_item: stockItemIn(answer.stock, v.id, warehouse) } : {}) }));
  }

  /** The service's answer to a scanned code, its lists kept in the device copy; null when it could not be asked. */
  private async codeLookup(spellings: string[], options?: ListOptions): Promise<Record<'variants' | 'products' | 'colors' | 'sizes' | 'stock', R[]> | null> {
    const org = this.base.organizationFor(options);
    if (!org) return null;
    let answer: unknown;
    try {
      answer = await this.client.request(`/dashboard/code?organization_id=${org}&${spellings.map((c) => `code=${encodeURIComponent(c)}`).join('&')}`);
    } catch (error) {
      if (isRefusal(error)) throw error;
      return null;
    }
    const given = (answer ?? {}) as Record<string, unknown>;
    const list = (name: string) => (Array.isArray(given[name]) ? (given[name] as R[]) : []).filter((r) => normalizeId(r.organization_id) === org);
    const parts = { variants: list('variants'), products: list('products'), colors: list('colors'), sizes: list('sizes'), stock: list('stock') };
    const collections = { variants: 'product_variants', products: 'products', colors: 'colors', sizes: 'sizes', stock: 'inventory_items' } as const;
    for (const [part, collection] of Object.entries(collections)) this.base.deviceCopy.keep(collection, parts[part as keyof typeof parts], { organizationId: org, whole: false });
    return parts;
  }

  async getVariantsByProductId(productId: Id): Promise<R[]> {
    const id = normalizeId(productId);
    if (id === undefined) return [];
    const ofProduct = (rows: R[]) => rows.filter((v) => normalizeId(v.product_id) === id);
    let variants = await this.mainList('product_variants', undefined, { fields: VARIANT_FIELDS, filter: eitherForm('product_id', id) });
    if (variants) variants = ofProduct(variants);
    if (!variants || variants.length === 0) {
      const all = await this.mainList('product_variants', undefined, { fields: VARIANT_FIELDS });
      if (!all) return this.local.getVariantsByProductId(productId);
      variants = ofProduct(all);
    }
    const ids = variants.map((v) => normalizeId(v.id)).filter((v): v is number => v !== undefined);
    const [stock, colors, sizes, products] = await Promise.all([
      ids.length ? this.side('inventory_items', undefined, { fields: STOCK_FIELDS, filter: eitherIn('variant_id', ids) }) : Promise.resolve([]),
      this.side('colors', undefined, { fields: ['id', 'name', 'hex'] }),
      this.side('sizes', undefined, { fields: ['id', 'name'] }),
      this.side('products', undefined, { fields: ['id', 'title'], filter: { id: eq(id) } }),
    ]);
    const lookups = { products: byId(products), colors: byId(colors), sizes: byId(sizes), stock: stockByVariant(stock) };
    const perWarehouse = stockByWarehouse(stock);
    return variants.map((v) => ({ ...describeVariant({ ...v, product_id: id }, lookups), warehouse_stock: perWarehouse.get(normalizeId(v.id) ?? -1) ?? {} }));
  }

  /**
   * The service alone; a given stock quantity is then set on the service. When that step fails the
   * variant is stored all the same: the step is queued to finish on replay and the caller is told the
   * save is incomplete (the error carries the stored variant).
   */
  async saveVariant(variant: R, warehouseId?: Id, locationId?: Id): Promise<R> {
    const quantity = requestedStock(variant.stock_quantity);
    let saved: R;
    try {
      saved = await this.sendVariant(variant);
    } catch (error) {
      console.error(`${TAG} Cloud saveVariant failed:`, message(error));
      throw error;
    }
    const id = normalizeId(saved.id)!;
    const organizationId = normalizeId(saved.organization_id) ?? writeOrganization(variant);
    const answer = {
      ...saved,
      id,
      product_id: normalizeId(saved.product_id) ?? saved.product_id,
      organization_id: organizationId,
      stock_quantity: quantity ?? asNumber(saved.stock_quantity),
    };
    if (quantity !== null) {
      try {
        await this.setStock(id, organizationId, quantity, warehouseId, locationId);
      } catch (error) {
        console.warn(`${TAG} Update inventory failed:`, message(error));
        await this.queueStockStep(id, organizationId, quantity, warehouseId, locationId);
        throw new IncompleteSaveError(`The variant was saved but its stock was not set: ${message(error)}`, answer, error);
      }
    }
    return answer;
  }

  /** The stock step as an adjustment to the wanted count: replayed once or twice, it sets the same count. */
  private queueStockStep(variantId: number, organizationId: number, quantity: number, warehouseArg?: Id, locationArg?: Id): Promise<void> {
    const warehouse = normalizeId(warehouseArg);
    const location = normalizeId(locationArg);
    return this.base.syncManager.enqueue({
      action: 'CREATE',
      collection: 'inventory_movements',
      payload: {
        organization_id: organizationId,
        variant_id: variantId,
        type: 'adjustment',
        quantity,
        reference_type: 'manual',
        reference_id: `ADJ-${variantId}`,
        note: STOCK_NOTES.raised,
        ...(warehouse ? { warehouse_id: warehouse } : {}),
        ...(location ? { location_id: location } : {}),
      },
    });
  }

  /** An update of a variant the service no longer has creates it again (with the service's new id). */
  private async sendVariant(variant: R): Promise<R> {
    const organizationId = this.base.organizationFor(undefined, variant);
    if (!organizationId) throw new Error('Active organization ID required');
    const scope = { organizationId };
    const id = isTemporaryId(variant.id) ? null : cleanInt(normalizeId(variant.id));
    const holders = (sku: string) =>
      this.client.getItems<R>('product_variants', { filter: this.base.scopeFilter(scope, { sku: { _eq: sku } }), fields: ['id'] }).then((rows) => rows.map((r) => normalizeId(r.id) ?? 0));
    const body = await this.variantForCloud(await checkedVariant(variant, id ?? undefined, holders), !id);
    body.organization_id = organizationId;
    let saved: R;
    if (id) {
      try {
        saved = await this.client.updateItem<R>('product_variants', id, body, this.base.scopeFilter(scope));
      } catch (error) {
        if (!isMissingRecord(error)) throw error;
        saved = await this.client.createItem<R>('product_variants', body);
      }
    } else {
      // A creation queued offline whose earlier try landed is found by its key.
      const clientKey = await SyncManager.clientKeyOf('product_variants', variant.id);
      const before = await this.base.landedBefore('product_variants', clientKey, scope);
      if (clientKey) body.client_key = clientKey;
      saved = before !== null ? await this.client.updateItem<R>('product_variants', before, body, this.base.scopeFilter(scope)) : await this.client.createItem<R>('product_variants', body);
    }
    if (saved.organization_id !== undefined && !this.base.inScope(saved, scope)) throw new Error('The service answered product_variants of another organization');
    return saved;
  }

  private async variantForCloud(variant: R, creating = true): Promise<R> {
    const { id: _id, ...body } = withStoredCodes(without(variant, VARIANT_DISPLAY_FIELDS));
    await this.imageForCloud(body, 'image', 'Auto-uploading variant image to cloud failed:');
    // A variant always names its colour and size: one without sends null, so the service drops the old one.
    body.color_id = cleanInt(normalizeId(body.color_id));
    body.size_id = cleanInt(normalizeId(body.size_id));
    if ('product_id' in body) body.product_id = normalizeId(body.product_id) ?? asNumber(body.product_id);
    // An update sends only the fields given; a cost left empty stays unknown (null), never 0.
    if (creating || 'price' in body) body.price = asNumber(body.price);
    if ('cost' in body) body.cost = body.cost === undefined || body.cost === null || body.cost === '' ? null : asNumber(body.cost);
    if (creating || 'sort' in body) body.sort = asNumber(body.sort);
    body.status = body.status || 'published';
    return body;
  }

  /** The variant's on-hand stock in one warehouse, booked as an adjustment through the service's stock rule. */
  private async setStock(variantId: number, organizationId: number, quantity: number, warehouseArg?: Id, locationArg?: Id): Promise<void> {
    const options = { organization_id: organizationId };
    const records = await this.cloudRowsOrFail('inventory_items', eitherForm('variant_id', variantId), undefined, options);
    const wantedWarehouse = normalizeId(warehouseArg);
    // The record the till shows and a booking lands on: the first stored, whatever order the service answers in.
    const record = firstStored(wantedWarehouse === undefined ? records : records.filter((r) => normalizeId(r.warehouse_id) === wantedWarehouse));
    const location = normalizeId(locationArg);
    const movement = { organization_id: organizationId, variant_id: variantId, type: 'adjustment', quantity, reference_type: 'manual', ...(location ? { location_id: location } : {}) };
    if (record) {
      const held = asNumber(record.quantity);
      if (held === quantity) return;
      await this.recordMovement({
        ...movement,
        warehouse_id: normalizeId(record.warehouse_id) ?? wantedWarehouse ?? 1,
        reference_id: `ADJ-${variantId}`,
        note: quantity > held ? STOCK_NOTES.raised : STOCK_NOTES.lowered,
      });
      return;
    }
    const warehouseId = await this.chooseWarehouse(organizationId, wantedWarehouse);
    if (warehouseId === null) return;
    if (quantity === 0) {
      try {
        await this.client.createItem('inventory_items', {
          organization_id: organizationId,
          variant_id: variantId,
          warehouse_id: warehouseId,
          ...(location ? { location_id: location } : {}),
          ...newStockRecord('adjustment', 0),
          updated_at: nowIso(),
        });
      } catch (error) {
        // Another device's first movement (a sale, a receipt) made the record a moment before: the variant
        // has its record, holding what that movement booked, which a zero of ours must not overwrite.
        if (!isUniqueRefusal(error)) throw error;
        const made = await this.cloudRowsOrFail('inventory_items', { _and: [eitherForm('variant_id', variantId), { warehouse_id: eq(warehouseId) }] }, ['id'], options);
        if (made.length === 0) throw error;
      }
      return;
    }
    await this.recordMovement({ ...movement, warehouse_id: warehouseId, reference_id: `INIT-${variantId}`, note: STOCK_NOTES.initial });
  }

  private recordMovement(movement: R): Promise<unknown> {
    return this.inventory.recordMovement(movement);
  }

  /** The given warehouse when it is the organization's, else its first, else a new main warehouse. */
  private async chooseWarehouse(organizationId: number, wanted?: number): Promise<number | null> {
    const warehouses = await this.cloudRowsOrFail('warehouses', {}, ['id'], { organization_id: organizationId });
    const chosen = (wanted !== undefined && warehouses.find((w) => normalizeId(w.id) === wanted)) || warehouses[0];
    if (chosen) return normalizeId(chosen.id) ?? null;
    const made = await this.client.createItem<R>('warehouses', { organization_id: organizationId, name: MAIN_WAREHOUSE_NAME, code: 'MAIN', type: 'warehouse', status: 'active' });
    return normalizeId(made.id) ?? null;
  }

  /**
   * The variant, its stock records and its movements on the service. Any failure (also of a lookup)
   * reaches the caller: a variant is never reported deleted while it or its stock is still there.
   */
  async deleteVariant(id: Id): Promise<boolean> {
    const variantId = normalizeId(id);
    try {
      if (variantId === undefined) throw new Error('Invalid id for product_variants');
      for (const record of await this.cloudRowsOrFail('inventory_items', eitherForm('variant_id', variantId), ['id'])) {
        await this.base.deleteCloudOnly({ collection: 'inventory_items', id: record.id, deleteLocal: async () => true });
      }
      for (const movement of await this.cloudRowsOrFail('inventory_movements', eitherForm('variant_id', variantId), ['id'])) {
        await this.base.deleteCloudOnly({ collection: 'inventory_movements', id: movement.id, deleteLocal: async () => true });
      }
      await this.base.deleteCloudOnly({ collection: 'product_variants', id: variantId, deleteLocal: async () => true });
      return true;
    } catch (error) {
      console.error(`${TAG} Cloud deleteVariant failed:`, message(error));
      throw error;
    }
  }

  /**
   * A product, its dropped variants and its variants, one request after another (the service has no
   * unit of work). Each stored record is reported at once, so a caller that repeats the save after a
   * failure half-way updates what was stored instead of creating it again. A failed delete is reported
   * and the save goes on.
   */
  async saveProductWithVariants(product: R, variants: R[] = [], warehouseId?: Id, locationId?: Id, options: ProductSaveOptions = {}): Promise<R> {
    const saved = await this.saveProduct(product);
    options.onStored?.({ kind: 'product', record: saved });
    for (const id of droppedIds(options.deleteVariantIds, variants)) {
      try {
        await this.deleteVariant(id);
        options.onStored?.({ kind: 'deleted', id });
      } catch (error) {
        options.onStored?.({ kind: 'deleteFailed', id, error });
      }
    }
    const savedVariants: R[] = [];
    for (const [index, variant] of variants.entries()) {
      let record: R;
      try {
        record = await this.saveVariant({ organization_id: saved.organization_id, ...variant, product_id: saved.id }, warehouseId, locationId);
      } catch (error) {
        // Stored without its stock: reported as stored, so a repeat updates it instead of making another.
        if (error instanceof IncompleteSaveError) options.onStored?.({ kind: 'variant', index, record: error.record });
        throw error;
      }
      options.onStored?.({ kind: 'variant', index, record });
      savedVariants.push(record);
    }
    return { ...saved, variants: savedVariants };
  }

  // ----- attribute collections: the service, else the local copy and the change queue

  private readAttributes(collection: AttributeCollection, options?: ListOptions): Promise<R[]> {
    const query = collection === 'categories' ? { sort: 'name' } : {};
    const localRead = this.local[LOCAL_READS[collection]].bind(this.local) as (o?: ListOptions) => Promise<R[]>;
    return this.base.readList(collection, options, query, () => localRead(options));
  }

  private saveAttribute(collection: AttributeCollection, record: R): Promise<R> {
    const given = collection === 'seasons' ? cleanSeason(record) : record;
    const localSave = this.local[LOCAL_SAVES[collection]].bind(this.local) as (r: R) => Promise<R>;
    return this.base.saveOrQueue({ collection, record: given, saveLocal: localSave });
  }

  /** An attribute in use is kept: the service counts its users, else the local copy does. */
  private async deleteAttribute(collection: AttributeCollection, id: Id): Promise<boolean> {
    const use = await this.attributeUse(collection, id);
    if (use) throw new RecordInUseError(collection, id, use.collection, use.count);
    const localDelete = this.local[LOCAL_DELETES[collection]].bind(this.local) as (i: Id) => Promise<boolean>;
    return this.base.deleteOrQueue({ collection, id, deleteLocal: localDelete });
  }

  private async attributeUse(collection: AttributeCollection, id: Id): Promise<{ collection: string; count: number } | null> {
    const wanted = cleanInt(normalizeId(id));
    const organizationId = this.base.organizationFor();
    if (!wanted || !organizationId || isTemporaryId(wanted)) return this.local.attributeUse(this.local.engine, collection, id);
    try {
      for (const user of ATTRIBUTE_USERS[collection]) {
        const filter = this.base.scopeFilter({ organizationId }, eitherForm(user.field, wanted));
        const answer = await this.client.getPaginatedItems<R>(user.collection, { filter, fields: ['id'], limit: 1 });
        if (answer.meta.filter_count > 0) return { collection: user.collection, count: answer.meta.filter_count };
      }
      return null;
    } catch (error) {
      console.warn(`${TAG} Counting the users of ${collection} ${String(id)} failed; the local copy answers:`, message(error));
      return this.local.attributeUse(this.local.engine, collection, id);
    }
  }

  getCategories(options?: ListOptions) { return this.readAttributes('categories', options); }
  saveCategory(record: R) { return this.saveAttribute('categories', record); }
  deleteCategory(id: Id) { return this.deleteAttribute('categories', id); }
  getCollections(options?: ListOptions) { return this.readAttributes('collections', options); }
  saveCollection(record: R) { return this.saveAttribute('collections', record); }
  deleteCollection(id: Id) { return this.deleteAttribute('collections', id); }
  getBrands(options?: ListOptions) { return this.readAttributes('brands', options); }
  saveBrand(record: R) { return this.saveAttribute('brands', record); }
  deleteBrand(id: Id) { return this.deleteAttribute('brands', id); }
  getSeasons(options?: ListOptions) { return this.readAttributes('seasons', options); }
  saveSeason(record: R) { return this.saveAttribute('seasons', record); }
  deleteSeason(id: Id) { return this.deleteAttribute('seasons', id); }
  getColors(options?: ListOptions) { return this.readAttributes('colors', options); }
  saveColor(record: R) { return this.saveAttribute('colors', record); }
  deleteColor(id: Id) { return this.deleteAttribute('colors', id); }
  getSizeGroups(options?: ListOptions) { return this.readAttributes('size_groups', options); }
  saveSizeGroup(record: R) { return this.saveAttribute('size_groups', record); }
  deleteSizeGroup(id: Id) { return this.deleteAttribute('size_groups', id); }
  getSizes(options?: ListOptions) { return this.readAttributes('sizes', options); }
  saveSize(record: R) { return this.saveAttribute('sizes', record); }
  deleteSize(id: Id) { return this.deleteAttribute('sizes', id); }

  // ----- size guides: the service, else the local copy only

  getSizeGuideTemplates(options?: ListOptions): Promise<R[]> {
    return this.base.readList('size_guide_templates', options, {}, () => this.local.getSizeGuideTemplates(options));
  }

  getSizeGuideTemplateById(id: Id): Promise<R | null> {
    return this.base.readById('size_guide_templates', id, undefined, {}, () => this.local.getSizeGuideTemplateById(id));
  }

  getSizeGuideMeasurements(templateId?: Id): Promise<R[]> {
    return this.ofTemplates('size_guide_measurements', templateId, () => this.local.getSizeGuideMeasurements(templateId ?? 0));
  }

  async getSizeGuideValues(templateId?: Id): Promise<R[]> {
    const rows = await this.ofTemplates('size_guide_values', templateId, () => this.local.getSizeGuideValues(templateId ?? 0));
    return rows.map((row) => (row.value === undefined || row.value === null) && row.value_exact !== undefined ? { ...row, value: Number(row.value_exact) } : row);
  }

  /**
   * Measurements and values carry no organization: they are asked for among the organization's
   * templates, and rows of any other template are dropped.
   */
  private async ofTemplates(collection: 'size_guide_measurements' | 'size_guide_values', templateId: Id, fallback: () => Promise<R[]>): Promise<R[]> {
    try {
      const organizationId = this.base.organizationFor();
      if (!organizationId) throw new Error('Active organization ID required');
      const templates = await this.client.getItems<R>('size_guide_templates', { filter: this.base.scopeFilter({ organizationId }), fields: ['id', 'organization_id'] });
      const own = new Set(templates.filter((t) => this.base.inScope(t, { organizationId })).map((t) => normalizeId(t.id)));
      const wanted = cleanInt(templateId);
      const ids = wanted ? (own.has(wanted) ? [wanted] : []) : [...own].filter((id): id is number => id !== undefined);
      if (ids.length === 0) return [];
      const rows = await this.client.getItems<R>(collection, { filter: { template_id: { _in: ids } } });
      return rows.filter((row) => own.has(normalizeId(row.template_id)));
    } catch {
      return fallback();
    }
  }

  saveSizeGuideTemplate(record: R) { return this.saveGuide('size_guide_templates', record, (r) => this.local.saveSizeGuideTemplate(r)); }
  saveSizeGuideMeasurement(record: R) { return this.saveGuide('size_guide_measurements', record, (r) => this.local.saveSizeGuideMeasurement(r)); }
  saveSizeGuideValue(record: R) { return this.saveGuide('size_guide_values', record, (r) => this.local.saveSizeGuideValue(r)); }
  deleteSizeGuideTemplate(id: Id) { return this.base.deleteOrQueue({ collection: 'size_guide_templates', id, deleteLocal: (i) => this.local.deleteSizeGuideTemplate(i), alsoLocal: true }); }
  deleteSizeGuideMeasurement(id: Id) { return this.base.deleteOrQueue({ collection: 'size_guide_measurements', id, deleteLocal: (i) => this.local.deleteSizeGuideMeasurement(i), alsoLocal: true }); }
  deleteSizeGuideValue(id: Id) { return this.base.deleteOrQueue({ collection: 'size_guide_values', id, deleteLocal: (i) => this.local.deleteSizeGuideValue(i), alsoLocal: true }); }

  /** Without the service a size guide's change is kept on the device and queued, never only there. */
  private saveGuide(collection: CollectionName, record: R, saveLocal: (r: R) => Promise<R>): Promise<R> {
    return this.base.saveWithCopy({ collection, record, saveLocal, log: { tag: TAG, operation: `save ${collection}` } });
  }
}

const LOCAL_READS = {
  categories: 'getCategories', collections: 'getCollections', brands: 'getBrands', seasons: 'getSeasons',
  colors: 'getColors', size_groups: 'getSizeGroups', sizes: 'getSizes',
} as const satisfies Record<AttributeCollection, keyof LocalCatalogStorage>;
const LOCAL_SAVES = {
  categories: 'saveCategory', collections: 'saveCollection', brands: 'saveBrand', seasons: 'saveSeason',
  colors: 'saveColor', size_groups: 'saveSizeGroup', sizes: 'saveSize',
} as const satisfies Record<AttributeCollection, keyof LocalCatalogStorage>;
const LOCAL_DELETES = {
  categories: 'deleteCategory', collections: 'deleteCollection', brands: 'deleteBrand', seasons: 'deleteSeason',
  colors: 'deleteColor', size_groups: 'deleteSizeGroup', sizes: 'deleteSize',
} as const satisfies Record<AttributeCollection, keyof LocalCatalogStorage>;
