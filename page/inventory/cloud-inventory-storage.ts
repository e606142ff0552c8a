// The inventory store of the cloud mode: the service's records through the REST client, the stock
// rule applied on the service, and the local copy for failed reads and for most failed writes.
import { isRefusal } from '../store/cloud/cloudFailure';
import { writeOrganization } from '../store/record-family';
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import type { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { cleanInt, isTemporaryId } from '../store/cloud/CloudStorageBase';
import type { Page } from '../store/record-store';
import { getActiveOrgId, normalizeId, type OrgOptions, type StoredRecord } from '../store/records';
import { SyncManager } from '../store/sync/SyncManager';
import { WriteQueue } from '../store/unit-of-work';
import { withStoredCodes } from '../i18n/numberEntry';
import { COLLECTION, LOCATION_CODES, LOCATION_REFERENCES, MOVEMENT_DISPLAY_FIELDS, STOCK_DISPLAY_FIELDS, WAREHOUSE_CODES, WAREHOUSE_REFERENCES, nowIso, without, type Movement } from './inventory-records';
import type { LocalInventoryStorage } from './local-inventory-storage';
import { missingMovements, transferBooking, TRANSFER_TYPES, type StockBooking } from './stock-booking';
import { InventoryError } from './inventory-errors';
import { screenTransferNumber } from './inventory-numbers';
import { adjustmentMovement, alreadyBooked, checkDestinationHolds, checkSourceHolds, checkTransferLines, manualReference, thresholdFields, type OnReference, type StockAdjustment } from './stock-adjustment';
import { matchesAtOrBelow } from '../store/matching';
import { LOW_STOCK_RULE } from './stock-queries';
import { matchesNameOrCode, newestFirst, stockDescriber, transferMatches, withVariantNames, type StockLookups } from './stock-display';
import { searchWords } from '../store/search-index';
import { everyWordIn } from '../catalog/cloud-search-filter';
import { availableQuantity, firstStored, movementQuantity } from './stock-rule';

type R = StoredRecord;

const TAG = '[CloudInventoryStorage]';
const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

const STOCK_FIELDS = [
  'id', 'organization_id', 'variant_id', 'warehouse_id', 'location_id', 'quantity', 'reserved_quantity',
  'damaged_quantity', 'available_quantity', 'reorder_point', 'safety_stock', 'updated_at',
];
const MOVEMENT_FIELDS = [
  'id', 'organization_id', 'variant_id', 'warehouse_id', 'location_id', 'type', 'quantity', 'reference_type',
  'reference_id', 'note', 'user_id', 'created_at',
];
const TRANSFER_DISPLAY_FIELDS = ['from_warehouse_name', 'to_warehouse_name'];
/** Names a read lends a transfer's lines; lines read and handed back are sent without them. */
const TRANSFER_LINE_DISPLAY_FIELDS = ['variant_sku', 'product_title'];

const eq = (value: unknown) => ({ _eq: value });
/** A filter on a path through references: "a.b" asks { a: { b: … } }. */
const nested = (path: string, test: unknown): Record<string, unknown> => path.split('.').reduceRight<unknown>((inner, key) => ({ [key]: inner }), test) as Record<string, unknown>;
/** A variant's stock in a warehouse is kept on its first stored record, whatever the service's own order. */
const FIRST_STORED = 'id';

/** Filter of the options' organization, warehouse and variant (each when given). */
/** A variant's texts a stock or journal search looks in. */
/** More variant ids than this in one journal search go as a filter through the variant instead. */
const MOST_NAMED_VARIANTS = 300;
const variantTextOf = (form: string) => ['sku', 'barcode', 'product_id.title'].map((path) => nested(path, { _icontains: form }));

function listFilter(options: ListOptions | undefined, withType: boolean): Record<string, unknown> {
  const filter: Record<string, unknown> = {};
  const warehouse = cleanInt(options?.warehouse_id);
  const variant = cleanInt(options?.variant_id);
  if (warehouse) filter.warehouse_id = eq(warehouse);
  if (variant) filter.variant_id = eq(variant);
  if (withType && options?.type && options.type !== 'all') filter.type = eq(options.type);
  return filter;
}

const floored = (value: unknown) => Math.max(0, Number(value) || 0);

const movesStock = (status: unknown) => status === 'in_transit' || status === 'completed';


/** A new transfer kept in the queue before its first request (see `keptNew`). */
interface KeptTransfer {
  record: R;
  temporaryId: number;
  clientKey: string;
  end: (landed: boolean) => Promise<void>;
}

export class CloudInventoryStorage {
  /** Movements read and then write their stock record, so they go to the service one after another. */
  private readonly movements = new WriteQueue();

  constructor(private readonly base: CloudStorageBase) {}

  private get local(): LocalInventoryStorage {
    return this.base.localAdapter.inventoryStorage as unknown as LocalInventoryStorage;
  }

  private get client() {
    return this.base.client;
  }

  /** An enrichment list; its failure leaves it empty. */
  private lookup(collection: Parameters<CloudStorageBase['readList']>[0], options: OrgOptions | undefined, fields: string[], ids?: unknown[]): Promise<R[]> {
    const filter = ids ? { id: { _in: ids } } : undefined;
    return this.base.readList(collection, options, { fields, ...(filter ? { filter } : {}) }, async () => []);
  }

  // ----- warehouses

  async getWarehouses(options?: ListOptions): Promise<R[]> {
    const rows = await this.base.readList(COLLECTION.warehouses, options, {}, () => this.local.getWarehouses(options));
    return rows.filter((w) => matchesNameOrCode(w, options?.search));
  }

  getWarehouseById(id: unknown): Promise<R | null> {
    return this.base.readById(COLLECTION.warehouses, id, undefined, {}, () => this.local.getWarehouseById(id));
  }

  saveWarehouse(warehouse: R): Promise<R> {
    return this.base.saveOrQueue({ collection: COLLECTION.warehouses, record: withStoredCodes(warehouse, WAREHOUSE_CODES), saveLocal: (r) => this.local.saveWarehouse(r) });
  }

  /** Only after the service says nothing refers to it (a warehouse holding stock stays). */
  async deleteWarehouse(id: unknown): Promise<boolean> {
    await this.refuseWhenReferred(WAREHOUSE_REFERENCES, id, 'warehouseInUse');
    return this.base.deleteOrQueue({ collection: COLLECTION.warehouses, id, deleteLocal: (i) => this.local.deleteWarehouse(i).catch(() => true) });
  }

  /** Asks the service; a failed question refuses the delete too, since nothing could be checked. */
  private async refuseWhenReferred(references: typeof WAREHOUSE_REFERENCES, id: unknown, reason: 'warehouseInUse' | 'locationInUse'): Promise<void> {
    const wanted = cleanInt(id);
    if (!wanted || isTemporaryId(wanted)) return;
    const organizationId = getActiveOrgId();
    if (!organizationId) throw new InventoryError('organizationRequired');
    for (const [collection, field] of references) {
      const scope = collection === COLLECTION.locations ? { organizationId, through: 'warehouse_id' } : { organizationId };
      const rows = await this.client.getItems<R>(collection, { filter: this.base.scopeFilter(scope, { [field]: eq(wanted) }), fields: ['id'], limit: 1 });
      if (rows.length > 0) throw new InventoryError(reason);
    }
  }

  // ----- locations

  /** The service keeps locations to the organization through their warehouse. */
  getWarehouseLocations(options?: ListOptions): Promise<R[]> {
    const warehouse = cleanInt(options?.warehouse_id);
    const filter = warehouse ? { warehouse_id: eq(warehouse) } : undefined;
    return this.base.readList(COLLECTION.locations, undefined, filter ? { filter } : {}, () => this.local.getWarehouseLocations(options));
  }
  getLocations(options?: ListOptions): Promise<R[]> {
    return this.getWarehouseLocations(options);
  }
  getLocationsByWarehouseId(warehouseId: unknown): Promise<R[]> {
    return this.getWarehouseLocations({ warehouse_id: warehouseId });
  }
  saveWarehouseLocation(location: R): Promise<R> {
    return this.base.saveOrQueue({ collection: COLLECTION.locations, record: withStoredCodes(location, LOCATION_CODES), saveLocal: (r) => this.local.saveWarehouseLocation(r) });
  }
  saveLocation(location: R): Promise<R> {
    return this.saveWarehouseLocation(location);
  }
  async deleteWarehouseLocation(id: unknown): Promise<boolean> {
    await this.refuseWhenReferred(LOCATION_REFERENCES, id, 'locationInUse');
    return this.base.deleteOrQueue({ collection: COLLECTION.locations, id, deleteLocal: (i) => this.local.deleteWarehouseLocation(i).catch(() => true) });
  }
  deleteLocation(id: unknown): Promise<boolean> {
    return this.deleteWarehouseLocation(id);
  }

  // ----- stock records

  async getInventoryItems(options?: ListOptions): Promise<R[]> {
    let failed = false;
    const rows = await this.base.readList(
      COLLECTION.stock,
      options,
      { filter: listFilter(options, false), sort: '-id', fields: STOCK_FIELDS },
      async () => {
        failed = true;
        return [];
      },
    );
    if (failed) return this.localStock(options);
    if (rows.length === 0) return rows;
    const [variants, products, colors, sizes, warehouses, locations] = await Promise.all([
      this.lookup('product_variants', options, ['id', 'sku', 'product_id', 'color_id', 'size_id']),
      this.lookup('products', options, ['id', 'title']),
      this.lookup('colors', options, ['id', 'name']),
      this.lookup('sizes', options, ['id', 'name']),
      this.lookup(COLLECTION.warehouses, options, ['id', 'name']),
      this.lookup(COLLECTION.locations, options, ['id', 'name']),
    ]);
    const describe = stockDescriber({ variants, products, colors, sizes, warehouses, locations });
    return rows.map((r) => describe.stock(r));
  }

  private async localStock(options?: ListOptions): Promise<R[]> {
    console.warn(`${TAG} Error fetching inventory items from cloud:`, 'the service did not answer');
    return this.local.getInventoryItems(options);
  }

  /**
   * One page with its counts; only the variants and warehouses on the page are read. A search finds the
   * variants first; the low-stock rule compares fields of one record, which the service's filter cannot,
   * so the few fields of every candidate are read and the page is cut from the low ones.
   */
  async getPaginatedInventoryItems(options: PageOptions): Promise<Page> {
    const { search: _search, low_stock: _low, ...plain } = options;
    const filter = listFilter(options, false);
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    try {
      if (searchWords(search).length) filter.variant_id = { _in: await this.variantIdsOfSearch(search, options) };
      if (options.low_stock) filter.id = { _in: await this.lowStockIds(filter, options) };
    } catch {
      return this.base.localAdapter.getPaginatedInventoryItems(options);
    }
    if ((filter.variant_id as { _in?: unknown[] } | undefined)?._in?.length === 0 || (filter.id as { _in?: unknown[] } | undefined)?._in?.length === 0) {
      return { items: [], totalCount: 0, page: Number(options.page) || 1, pageSize: Number(options.limit) || 25, totalPages: 1 };
    }
    return this.pageWithNames(
      COLLECTION.stock,
      plain,
      { sort: '-id', fields: STOCK_FIELDS, filter },
      (describe, row) => without(describe.stock(row), ['location_name']),
      () => this.base.localAdapter.getPaginatedInventoryItems(options),
    );
  }

  private async variantIdsOfSearch(search: string, options: ListOptions): Promise<number[]> {
    const organizationId = getActiveOrgId(options);
    if (!organizationId) throw new InventoryError('organizationRequired');
    const rows = await this.client.getItems<R>('product_variants', {
      // Each word in the forms stored text may hold it, as the local search folds them (a SKU typed in Persian digits).
      filter: this.base.scopeFilter({ organizationId }, { _and: everyWordIn(searchWords(search), variantTextOf) }),
      fields: ['id'],
      limit: -1,
    });
    return rows.map((r) => cleanInt(r.id)).filter((id): id is number => id !== null);
  }

  private async lowStockIds(filter: Record<string, unknown>, options: ListOptions): Promise<number[]> {
    const organizationId = getActiveOrgId(options);
    if (!organizationId) throw new InventoryError('organizationRequired');
    const rows = await this.client.getItems<R>(COLLECTION.stock, {
      filter: this.base.scopeFilter({ organizationId }, filter),
      fields: ['id', 'quantity', 'reorder_point', 'safety_stock'],
      limit: -1,
    });
    return rows.filter((r) => matchesAtOrBelow(r, LOW_STOCK_RULE)).map((r) => Number(r.id));
  }

  private async pageWithNames(
    collection: typeof COLLECTION.stock | typeof COLLECTION.movements,
    options: PageOptions,
    query: { sort: string; fields: string[]; filter: Record<string, unknown> },
    name: (describe: ReturnType<typeof stockDescriber>, row: R) => R,
    fallback: () => Promise<Page>,
  ): Promise<Page> {
    const { status: _status, ...rest } = options;
    let local = false;
    const page = await this.base.readPage(collection, rest, query, () => {
      local = true;
      return fallback();
    });
    if (local || page.items.length === 0) return page;
    const onPage = (field: string) => [...new Set(page.items.map((r) => cleanInt(r[field])).filter((id) => id !== null))];
    const variantIds = onPage('variant_id');
    const warehouseIds = onPage('warehouse_id');
    const lookups: StockLookups = {};
    [lookups.variants, lookups.warehouses] = await Promise.all([
      variantIds.length ? this.lookup('product_variants', options, ['id', 'sku', 'barcode', 'price', 'image', 'product_id.id', 'product_id.title', 'color_id.name', 'color_id.hex', 'size_id.name'], variantIds) : [],
      warehouseIds.length ? this.lookup(COLLECTION.warehouses, options, ['id', 'name'], warehouseIds) : [],
    ]);
    const describe = stockDescriber(lookups);
    return { ...page, items: page.items.map((row) => name(describe, row)) };
  }

  async getInventoryItem(variantId: unknown, warehouseId: unknown): Promise<R | null> {
    if (!cleanInt(variantId) || !cleanInt(warehouseId)) return null;
    const rows = await this.getInventoryItems({ variant_id: variantId, warehouse_id: warehouseId });
    return firstStored(rows) ?? null;
  }

  /** No fallback: the service's refusal reaches the caller. */
  saveInventoryItem(item: R): Promise<R> {
    return this.base.saveCloudOnly({
      collection: COLLECTION.stock,
      record: item,
      toCloud: (record) => this.stockForCloud(record),
      saveLocal: async (r) => r,
      log: { tag: TAG, operation: 'saveInventoryItem' },
    });
  }

  private stockForCloud(record: R): R {
    const fields = without(record, STOCK_DISPLAY_FIELDS);
    const isNew = normalizeId(record.id) === undefined || isTemporaryId(record.id);
    const out: R = { id: isNew ? undefined : record.id };
    const carries = (field: string) => isNew || field in fields;
    if (carries('organization_id')) out.organization_id = cleanInt(fields.organization_id) ?? writeOrganization({});
    if (carries('variant_id')) out.variant_id = cleanInt(fields.variant_id);
    if (carries('warehouse_id')) out.warehouse_id = cleanInt(fields.warehouse_id) ?? 1;
    if (carries('location_id')) out.location_id = cleanInt(fields.location_id);
    const quantities = ['quantity', 'reserved_quantity', 'damaged_quantity'];
    if (quantities.some(carries)) {
      for (const field of quantities) out[field] = floored(fields[field]);
      out.available_quantity = availableQuantity(out.quantity, out.reserved_quantity, out.damaged_quantity);
      if (!isNew) for (const field of quantities) if (!(field in fields)) delete out[field];
    }
    for (const field of ['reorder_point', 'safety_stock']) if (field in fields) out[field] = floored(fields[field]);
    out.updated_at = nowIso();
    return out;
  }

  deleteInventoryItem(id: unknown): Promise<boolean> {
    return this.base.deleteCloudOnly({
      collection: COLLECTION.stock,
      id,
      deleteLocal: async () => true,
      log: { tag: TAG, operation: 'deleteInventoryItem' },
    });
  }

  // ----- the movement journal

  async getInventoryMovements(options?: ListOptions): Promise<R[]> {
    let failed = false;
    const rows = await this.base.readList(
      COLLECTION.movements,
      options,
      { filter: listFilter(options, true), sort: '-created_at', fields: MOVEMENT_FIELDS },
      async () => {
        failed = true;
        return [];
      },
    );
    if (failed) return this.local.getInventoryMovements(options);
    if (rows.length === 0) return rows;
    const [variants, warehouses] = await Promise.all([
      this.lookup('product_variants', options, ['id', 'sku']),
      this.lookup(COLLECTION.warehouses, options, ['id', 'name']),
    ]);
    const describe = stockDescriber({ variants, warehouses });
    return newestFirst(rows).map((m) => describe.movement(m));
  }

  /** One page of the journal; each word of the search in the movement's reference or note, or its variant's SKU, barcode or product. */
  async getPaginatedInventoryMovements(options: PageOptions): Promise<Page> {
    const { search: _search, ...rest } = options;
    const filter = listFilter(options, true);
    const words = typeof options.search === 'string' ? searchWords(options.search) : [];
    if (words.length) {
      // The variants each word names are found first: a filter through the variant inside the journal's own
      // query fails on a service that runs on PostgreSQL. A word naming more variants than an address can
      // carry keeps the filter through the variant.
      let named: number[][];
      try {
        named = await Promise.all(words.map((word) => this.variantIdsOfSearch(word, options)));
      } catch (error) {
        if (isRefusal(error)) throw error;
        return this.base.localAdapter.getPaginatedInventoryMovements(options);
      }
      const own = (form: string) => ['reference_id', 'note'].map((field) => ({ [field]: { _icontains: form } }));
      const through = (form: string) => [...own(form), ...variantTextOf(form).map((test) => ({ variant_id: test }))];
      const ownText = everyWordIn(words, own);
      const throughText = everyWordIn(words, through);
      filter._and = named.map((ids, i) =>
        ids.length > MOST_NAMED_VARIANTS ? throughText[i]! : { _or: [...(ownText[i]!._or as unknown[]), ...(ids.length ? [{ variant_id: { _in: ids } }] : [])] },
      );
    }
    return this.pageWithNames(
      COLLECTION.movements,
      rest,
      { sort: '-created_at', fields: MOVEMENT_FIELDS, filter },
      (describe, row) => describe.movement(row),
      () => this.base.localAdapter.getPaginatedInventoryMovements(options),
    );
  }

  /** The movement as the service stores it: ids cleaned, display fields dropped, the quantity as the rule reads it. */
  private movementForCloud(movement: Movement): R {
    const body: R = without(movement, [...MOVEMENT_DISPLAY_FIELDS, 'notes', 'id']);
    if (body.note === undefined && typeof movement.notes === 'string') body.note = movement.notes;
    const type = typeof movement.type === 'string' && movement.type ? movement.type : 'adjustment';
    const q = movementQuantity(movement.quantity);
    return {
      ...body,
      organization_id: cleanInt(movement.organization_id) ?? writeOrganization({}),
      variant_id: cleanInt(movement.variant_id),
      warehouse_id: cleanInt(movement.warehouse_id) ?? 1,
      location_id: cleanInt(movement.location_id),
      type,
      reference_type: movement.reference_type || 'manual',
      quantity: type === 'adjustment' ? q : Math.abs(q),
      created_at: typeof movement.created_at === 'string' && movement.created_at ? movement.created_at : nowIso(),
    };
  }

  /**
   * No fallback: a movement the service refuses is neither kept nor queued, and the error reaches the caller.
   * The service moves the stock with the movement, in one transaction.
   */
  recordMovement(movement: Movement): Promise<R> {
    return this.movements.run(() => this.recordOne(movement));
  }

  private async recordOne(movement: Movement): Promise<R> {
    const body = this.movementForCloud(movement);
    const options = { organization_id: body.organization_id };
    const saved = await this.base.saveCloudOnly({
      collection: COLLECTION.movements,
      record: body,
      options,
      saveLocal: async (r) => r,
      log: { tag: TAG, operation: 'recordMovement' },
    });
    await this.keepServiceStock(body, options);
    return saved;
  }

  /**
   * The stock record the service moved, read back so the device copy holds it: the till offline sells from
   * that copy, and a first movement makes a record the page has never seen.
   */
  private async keepServiceStock(movement: R, options: OrgOptions): Promise<void> {
    const variant = cleanInt(movement.variant_id);
    const warehouse = cleanInt(movement.warehouse_id);
    if (variant === null || warehouse === null) return;
    const filter = { _and: [{ variant_id: { _eq: variant } }, { warehouse_id: { _eq: warehouse } }] };
    await this.base.readList(COLLECTION.stock, options, { filter, fields: STOCK_FIELDS }, async () => []).catch((error: unknown) => console.warn(TAG, 'the stock was not read back:', error));
  }
  saveInventoryMovement(movement: Movement): Promise<R> {
    return this.recordMovement(movement);
  }

  /** Books what a document calls for and the service's journal does not hold yet, one movement after another. */
  bookReferenceStock(booking: StockBooking): Promise<R[]> {
    return this.movements.run(() => this.bookOnce(booking));
  }

  private async bookOnce(booking: StockBooking, check: 'source' | 'destination' | null = null): Promise<R[]> {
    const organizationId = getActiveOrgId({ organization_id: booking.organization_id });
    if (!organizationId) throw new Error('Active organization ID required');
    const journal = await this.journalOf(booking.reference_type, booking.reference_id, organizationId);
    const missing = missingMovements({ ...booking, organization_id: organizationId }, journal);
    if (check === 'source') await checkSourceHolds(missing, (m) => this.onHand(m, organizationId));
    if (check === 'destination') await checkDestinationHolds(missing, (m) => this.onHand(m, organizationId), (variant) => this.skuOf(variant, organizationId));
    const booked: R[] = [];
    for (const movement of missing) booked.push(await this.recordOne(movement));
    return booked;
  }

  private async skuOf(variant: unknown, organizationId: number): Promise<string> {
    const [record] = await this.client.getItems<R>('product_variants', {
      filter: this.base.scopeFilter({ organizationId }, { id: eq(cleanInt(variant)) }),
      fields: ['id', 'sku'],
      limit: 1,
    });
    return String(record?.sku || `#${String(variant)}`);
  }

  private async onHand(movement: Movement, organizationId: number): Promise<number> {
    const [record] = await this.client.getItems<R>(COLLECTION.stock, {
      filter: this.base.scopeFilter({ organizationId }, { _and: [{ variant_id: eq(cleanInt(movement.variant_id)) }, { warehouse_id: eq(cleanInt(movement.warehouse_id)) }] }),
      fields: ['id', 'quantity'],
      sort: FIRST_STORED,
      limit: 1,
    });
    return floored(record?.quantity);
  }

  /**
   * A hand adjustment: the movement, unless the service's journal holds it under its reference already
   * (a retry), then the thresholds the user changed. Nothing falls back: a failure reaches the caller.
   */
  adjustStock(adjustment: StockAdjustment, onReference?: OnReference): Promise<R | null> {
    return this.movements.run(async () => {
      const organizationId = getActiveOrgId({ organization_id: adjustment.organization_id });
      if (!organizationId) throw new InventoryError('organizationRequired');
      const reference = adjustment.reference_id ?? (await this.freeManualReference(organizationId));
      onReference?.(reference);
      const movement = adjustmentMovement({ ...adjustment, organization_id: organizationId }, reference);
      const journal = await this.journalOf('manual', reference, organizationId);
      const booked = alreadyBooked(journal, movement) ? null : await this.recordOne(movement);
      const thresholds = thresholdFields(adjustment.thresholds);
      if (thresholds) {
        const [record] = await this.client.getItems<R>(COLLECTION.stock, {
          filter: this.base.scopeFilter({ organizationId }, { _and: [{ variant_id: eq(movement.variant_id) }, { warehouse_id: eq(movement.warehouse_id) }] }),
          fields: ['id'],
          sort: FIRST_STORED,
          limit: 1,
        });
        if (record) await this.client.updateItem(COLLECTION.stock, Number(record.id), { ...thresholds, updated_at: nowIso() }, this.base.scopeFilter({ organizationId }));
      }
      return booked;
    });
  }

  private journalOf(referenceType: string, referenceId: unknown, organizationId: number): Promise<R[]> {
    return this.client.getItems<R>(COLLECTION.movements, {
      filter: this.base.scopeFilter(
        { organizationId },
        { _and: [{ reference_type: eq(referenceType) }, { reference_id: eq(String(referenceId ?? '')) }] },
      ),
      fields: MOVEMENT_FIELDS,
      limit: -1,
    });
  }

  private async freeManualReference(organizationId: number): Promise<string> {
    for (let attempt = 0; attempt < 50; attempt++) {
      const reference = manualReference(attempt);
      if ((await this.journalOf('manual', reference, organizationId)).length === 0) return reference;
    }
    throw new Error('No free adjustment reference left');
  }

  // ----- transfers

  /** The service's transfers carry no warehouse names: the search looks at their numbers and notes. */
  async getStockTransfers(options?: ListOptions): Promise<R[]> {
    const rows = await this.base.readList(COLLECTION.transfers, options, {}, () => this.local.getStockTransfers(options));
    return rows.filter((t) => transferMatches(t, options?.search));
  }

  /** One page, newest first; each word of the search in the number, the notes or a warehouse's name, in the forms stored text may hold it. */
  async getPaginatedStockTransfers(options: PageOptions): Promise<Page> {
    const { search: _search, status: _status, ...rest } = options;
    const filter: Record<string, unknown> = {};
    if (options.status && options.status !== 'all') filter.status = eq(options.status);
    const words = typeof options.search === 'string' ? searchWords(options.search) : [];
    const textOf = (form: string) => ['transfer_number', 'notes', 'from_warehouse_id.name', 'to_warehouse_id.name'].map((path) => nested(path, { _icontains: form }));
    if (words.length) filter._and = everyWordIn(words, textOf);
    let local = false;
    const page = await this.base.readPage(COLLECTION.transfers, rest, { sort: '-id', filter }, () => {
      local = true;
      return this.base.localAdapter.getPaginatedStockTransfers(options);
    });
    if (local || page.items.length === 0) return page;
    const named = [...new Set(page.items.flatMap((t) => [cleanInt(t.from_warehouse_id), cleanInt(t.to_warehouse_id)]).filter((id): id is number => id !== null))];
    const describe = stockDescriber({ warehouses: await this.lookup(COLLECTION.warehouses, options, ['id', 'name'], named) });
    return {
      ...page,
      items: page.items.map((t) => ({ ...t, from_warehouse_name: describe.warehouseName(t.from_warehouse_id) ?? '', to_warehouse_name: describe.warehouseName(t.to_warehouse_id) ?? '' })),
    };
  }

  getStockTransferById(id: unknown): Promise<R | null> {
    return this.base.readById(COLLECTION.transfers, id, undefined, {}, () => this.local.getStockTransferById(id));
  }

  /** The lines of one transfer carry their variant's `variant_sku` and `product_title`, read for those lines only. */
  async getStockTransferItems(transferId?: unknown): Promise<R[]> {
    const transfer = cleanInt(transferId);
    const query = transfer ? { filter: { transfer_id: eq(transfer) }, sort: 'id' } : {};
    let local = false;
    const lines = await this.base.readList(COLLECTION.transferLines, undefined, query, () => {
      local = true;
      return this.local.getStockTransferItems(transferId);
    });
    const variantIds = [...new Set(lines.map((l) => cleanInt(l.variant_id)).filter((id): id is number => id !== null))];
    if (local || !transfer || variantIds.length === 0) return lines;
    const variants = await this.base.readList('product_variants', undefined, { filter: { id: { _in: variantIds } }, fields: ['id', 'sku', 'product_id.id', 'product_id.title'] }, async () => []);
    return lines.map((line) => withVariantNames(line, variants, []));
  }

  /**
   * A draft or a change of fields: the transfer, then its lines (which replace the service's lines of
   * that transfer), then the local copy of both; on failure the local copy keeps them and one queued
   * change carries the lines. A status that moves stock goes through `sendTransfer` instead.
   */
  async saveStockTransfer(transfer: R, lines?: R[]): Promise<R> {
    if (!SyncManager.isReplayWrite(transfer)) checkTransferLines(lines);
    const given = Array.isArray(lines) && lines.length > 0 ? lines : undefined;
    if (movesStock(transfer.status)) return this.sendTransfer(transfer, given);
    let saved: R | undefined;
    let kept: KeptTransfer | null = null;
    try {
      kept = await this.keptNew(transfer, given);
      await this.saveTransferInService(kept?.record ?? transfer, given, (r) => (saved = r), kept);
    } catch (error) {
      await kept?.end(!saved && isRefusal(error));
      if (SyncManager.isReplayWrite(transfer) || (!saved && isRefusal(error))) throw error;
      console.warn(`${TAG} saveStockTransfer failed, fallback to local:`, message(error));
      // Kept already: the queued creation is the one this joins.
      return this.keepTransferLocally(saved ? { ...transfer, ...saved } : (kept?.record ?? transfer), given, kept?.temporaryId);
    }
    await this.copyTransfer(saved!, given);
    await kept?.end(true);
    return saved!;
  }

  /**
   * A new transfer with lines goes in several requests: it is kept in the queue first (under a temporary
   * id and its creation key) until all have landed, so a kill part-way is finished by the replay, which
   * finds it by its key. Answers the record to send (its number drawn) and what ends the kept change.
   */
  private async keptNew(transfer: R, lines: R[] | undefined, status: unknown = transfer.status): Promise<KeptTransfer | null> {
    if (SyncManager.isReplayWrite(transfer) || normalizeId(transfer.id) !== undefined || !lines || !SyncManager.keepsChanges()) return null;
    const organizationId = getActiveOrgId({ organization_id: transfer.organization_id });
    if (!organizationId) throw new InventoryError('organizationRequired');
    const record = { ...transfer, organization_id: organizationId, transfer_number: await this.freeTransferNumber(transfer) };
    const drawn = await this.base.withTemporaryId(COLLECTION.transfers, record);
    const temporaryId = await SyncManager.freshTemporaryId(COLLECTION.transfers, Number(drawn.id));
    const clientKey = SyncManager.newClientKey();
    const end = await SyncManager.intend({ action: 'CREATE', collection: COLLECTION.transfers, payload: { ...record, status, id: temporaryId }, children: [lines], clientKey, organizationId });
    return { record, temporaryId, clientKey, end };
  }

  /** Told of the transfer as soon as the service holds it, before its lines are sent. */
  private async saveTransferInService(transfer: R, lines: R[] | undefined, onHeld?: (saved: R) => void, kept?: KeptTransfer | null): Promise<R> {
    const record = !kept && (transfer.id === undefined || transfer.id === null || transfer.id === '') ? { ...transfer, transfer_number: await this.freeTransferNumber(transfer) } : transfer;
    const saved = await this.base.sendSave({
      collection: COLLECTION.transfers,
      record,
      toCloud: (r) => without(r, TRANSFER_DISPLAY_FIELDS),
      saveLocal: (r) => this.local.saveStockTransfer(r, lines, undefined, false),
      ...(kept ? { clientKey: kept.clientKey } : {}),
    });
    // The kept creation now names the service's transfer: a replay updates it, never makes another.
    if (kept) await SyncManager.landed(COLLECTION.transfers, kept.temporaryId, saved.id);
    onHeld?.(saved);
    if (lines) await this.replaceCloudLines(saved, lines);
    return saved;
  }

  /** A new transfer keeps its number unless another transfer of the organization holds it: then one is drawn. */
  private async freeTransferNumber(transfer: R): Promise<string> {
    const organizationId = getActiveOrgId({ organization_id: transfer.organization_id });
    if (!organizationId) throw new InventoryError('organizationRequired');
    const held = async (number: string) =>
      (await this.client.getItems<R>(COLLECTION.transfers, { filter: this.base.scopeFilter({ organizationId }, { transfer_number: eq(number) }), fields: ['id'], limit: 1 })).length > 0;
    const wanted = String(transfer.transfer_number ?? '').trim();
    if (wanted && !(await held(wanted))) return wanted;
    for (let attempt = 0; attempt < 50; attempt++) {
      const number = screenTransferNumber();
      if (!(await held(number))) return number;
    }
    throw new Error('No free transfer number left');
  }

  private async copyTransfer(saved: R, lines: R[] | undefined): Promise<void> {
    const copy = lines?.map((line) => ({ ...line, transfer_id: saved.id }));
    await this.local.saveStockTransfer(saved, copy, undefined, false).catch((error: unknown) => console.warn(`${TAG} Local copy of the transfer not updated:`, message(error)));
  }

  /**
   * Stock is booked only once the service holds the transfer: a new one is created as a draft first,
   * then the stock its new status calls for is booked by difference, then the status is saved. Each
   * step repeats safely, so pressing again after a failure finishes the transfer. A new one is kept in
   * the queue from before its first request, so a cut before the service held it is finished by the
   * replay (the caller hears its stock is not booked yet); otherwise nothing falls back.
   */
  private async sendTransfer(transfer: R, lines: R[] | undefined): Promise<R> {
    const { status, ...fields } = transfer;
    const replay = SyncManager.isReplayWrite(transfer);
    const organizationId = getActiveOrgId({ organization_id: transfer.organization_id });
    if (!organizationId) throw new InventoryError('organizationRequired');
    if (isTemporaryId(transfer.id) && !replay) throw new InventoryError('waitForSync');
    const isNew = !cleanInt(transfer.id);
    if (isNew) {
      const planned = missingMovements(transferBooking({ ...fields, id: 0, status }, lines ?? []), []);
      await checkSourceHolds(planned, (m) => this.onHand(m, organizationId));
    }
    const changed = isNew || lines !== undefined || Object.keys(fields).some((f) => f !== 'id' && !TRANSFER_DISPLAY_FIELDS.includes(f));
    // A kept creation the service never held is made as a draft, as a new one is.
    const unheld = isNew || (isTemporaryId(transfer.id) && (await SyncManager.serviceIdOf(COLLECTION.transfers, transfer.id)) === undefined);
    let held: R | undefined;
    let kept: KeptTransfer | null = null;
    let end: ((landed: boolean) => Promise<void>) | null = null;
    try {
      kept = await this.keptNew(fields, lines, status);
      end = kept?.end ?? null;
      const draft = kept?.record ?? fields;
      held = changed
        ? await this.saveTransferInService(unheld ? { ...draft, status: 'draft' } : draft, lines, (r) => (held = r), kept)
        : await this.transferInService(transfer.id, organizationId);
      // From here the stock moves before the status is saved: the status is kept in the queue until both
      // landed, so a cut or a kill between them is finished by the replay (it books by difference).
      if (!end && !replay) end = await SyncManager.intend({ action: 'UPDATE', collection: COLLECTION.transfers, payload: { id: Number(held.id), status }, organizationId });
      const heldLines = await this.client.getItems<R>(COLLECTION.transferLines, {
        filter: this.base.scopeFilter({ organizationId }, { transfer_id: eq(Number(held.id)) }),
        limit: -1,
      });
      await this.movements.run(() => this.bookOnce(transferBooking({ ...held, status }, heldLines), 'source'));
      const saved = await this.base.sendSave({ collection: COLLECTION.transfers, record: { id: held.id, status }, saveLocal: async (r) => r });
      await this.copyTransfer({ ...held, ...saved }, heldLines);
      await end?.(true);
      return { ...held, ...saved };
    } catch (error) {
      // Refused (the stock is not there), it is not sent again; cut, the replay finishes it.
      const refused = error instanceof InventoryError || isRefusal(error);
      await end?.(refused);
      if (!held && kept && !refused) {
        // Cut before the service held it: kept in the queue and on the device, finished by the replay.
        const local = await this.local.saveStockTransfer({ ...kept.record, status, id: kept.temporaryId }, lines, undefined, false).catch(() => ({ ...kept!.record, status, id: kept!.temporaryId }));
        throw new InventoryError('stockNotBooked', { record: { ...local, client_key: kept.clientKey } }, error);
      }
      if (!held) throw error;
      if (error instanceof InventoryError) throw new InventoryError(error.reason, { ...error.detail, record: held }, error.cause);
      throw new InventoryError('stockNotBooked', { record: held }, error);
    }
  }

  private async transferInService(id: unknown, organizationId: number): Promise<R> {
    const [row] = await this.client.getItems<R>(COLLECTION.transfers, {
      filter: this.base.scopeFilter({ organizationId }, { id: eq(cleanInt(id)) }),
      limit: 1,
    });
    if (!row) throw new Error(`Transfer ${String(id)} not found in the service`);
    return row;
  }

  /** A transfer the service already created is queued as an update, so the replay never creates it twice. */
  private async keepTransferLocally(transfer: R, lines: R[] | undefined, temporaryId?: number): Promise<R> {
    SyncManager.mustKeep();
    const given = await SyncManager.withServiceIds(COLLECTION.transfers, normalizeId(transfer.id) === undefined && temporaryId !== undefined ? { ...transfer, id: temporaryId } : transfer);
    const local = await this.local.saveStockTransfer(await this.base.withTemporaryId(COLLECTION.transfers, given), lines, undefined, false);
    // The lines as stored, without the names a read lends them.
    const localLines = lines ? (await this.local.getStockTransferItems(local.id)).map((line) => without(line, TRANSFER_LINE_DISPLAY_FIELDS)) : undefined;
    const created = isTemporaryId(local.id);
    // An update of a cloud transfer carries only the fields given, never local defaults.
    await this.base.syncManager.enqueue({
      action: created ? 'CREATE' : 'UPDATE',
      collection: COLLECTION.transfers,
      payload: created ? local : { ...given, id: local.id },
      ...(localLines ? { children: [localLines] } : {}),
    });
    return local;
  }

  /** New lines first, then the old ones go: a failure half-way never leaves the transfer without lines. */
  private async replaceCloudLines(transfer: R, lines: R[]): Promise<void> {
    const organizationId = writeOrganization(transfer);
    const scope = this.base.scopeFilter({ organizationId }, { transfer_id: eq(Number(transfer.id)) });
    const old = await this.client.getItems<R>(COLLECTION.transferLines, { filter: scope, fields: ['id'] });
    for (const line of lines) {
      const { id: _id, ...fields } = without(line, TRANSFER_LINE_DISPLAY_FIELDS);
      await this.client.createItem(COLLECTION.transferLines, {
        variant_id: 1,
        quantity: 1,
        ...fields,
        transfer_id: transfer.id,
        organization_id: organizationId,
      });
    }
    for (const row of old) await this.client.deleteRead(COLLECTION.transferLines, Number(row.id), this.base.scopeFilter({ organizationId }));
  }

  /** Books back what the transfer had moved (by difference, so a retry books nothing twice), then deletes it. */
  async deleteStockTransfer(id: unknown): Promise<boolean> {
    const wanted = cleanInt(id);
    if (wanted && !isTemporaryId(wanted)) {
      const organizationId = getActiveOrgId();
      if (!organizationId) throw new InventoryError('organizationRequired');
      await this.movements.run(() => this.bookOnce({ reference_type: 'transfer', reference_id: wanted, organization_id: organizationId, calls: [], types: TRANSFER_TYPES }, 'destination'));
    }
    return this.base.deleteOrQueue({
      collection: COLLECTION.transfers,
      id,
      alsoLocal: true,
      deleteLocal: (i) => this.local.deleteStockTransfer(i, false),
      log: { tag: TAG, operation: 'deleteStockTransfer' },
    });
  }
}
