// What the SQLite and localStorage inventory stores share: every write is a unit of work of the
// engine, and a movement is stored together with the change of its stock record.
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import type { CollectionName } from '../store/collections';
import { summariseInventory, type InventorySummary } from '../store/adapter/summaries';
import { withStoredCodes } from '../i18n/numberEntry';
import { paginate } from '../store/paging';
import type { FieldMatch, Page, PageQuery, RecordReader, RecordStore, TotalsQuery, UnitOfWork } from '../store/record-store';
import { getActiveOrgId, normalizeId, TEMPORARY_ID_FLOOR, type StoredRecord } from '../store/records';
import {
  COLLECTION,
  DEFAULT_REORDER_POINT,
  DEFAULT_SAFETY_STOCK,
  LOCATION_CODES,
  LOCATION_REFERENCES,
  NEW_LOCATION_NAME,
  WAREHOUSE_CODES,
  WAREHOUSE_REFERENCES,
  NEW_WAREHOUSE_NAME,
  nowIso,
  type Movement,
  type StockRecord,
} from './inventory-records';
import { missingMovements, transferBooking, TRANSFER_TYPES, type StockBooking } from './stock-booking';
import { InventoryError } from './inventory-errors';
import { adjustmentMovement, alreadyBooked, checkDestinationHolds, checkSourceHolds, checkTransferLines, manualReference, thresholdFields, type OnReference, type StockAdjustment } from './stock-adjustment';
import { LOW_STOCK_RULE, variantIdsOfSearch } from './stock-queries';
import { idsOf, matchesNameOrCode, newestFirst, sameReference, stockDescriber, transferMatches, withVariantNames, type StockLookups } from './stock-display';
import { applyStockRule, availableQuantity, firstStored, newStockRecord } from './stock-rule';
import { uniqueTransferNumber } from './inventory-numbers';

type R = StoredRecord;

/**
 * Stock records of a variant (in one warehouse when given), whether their ids are stored as numbers or
 * as text: a record kept as "12" is the same record as 12, so it is found and never doubled.
 */
async function stockRecordsOf(reader: RecordReader, variant: number, warehouse?: number, organizationId?: number): Promise<R[]> {
  const [asNumber, asText] = await Promise.all([
    reader.find(COLLECTION.stock, { variant_id: variant }, organizationId),
    reader.find(COLLECTION.stock, { variant_id: String(variant) }, organizationId),
  ]);
  return [...asNumber, ...asText].filter((r) => warehouse === undefined || normalizeId(r.warehouse_id) === warehouse);
}

/** Where the two local stores differ. */
export interface LocalFlavour {
  /** The id a saved record keeps (an update when a stored record has it); none: a new record. */
  keptId(record: R): number | undefined;
  /** Organization of a new record that names none. */
  defaultOrganization(): number;
  /** Scope of a list read: the organization, or `none` for options naming one that resolves to nothing. */
  scope(options?: ListOptions): { organizationId?: number; none?: boolean };
  locationType: string;
  toWarehouseId: number;
  /** Warehouses and transfers carry their creation and change times. */
  stampsTimes: boolean;
  transferNumber(attempt: number): string;
}

const quantityOf = (value: unknown) => Math.max(0, Number(value) || 0);

/** References folded to numbers, so lookups by variant and warehouse find the record. */
function foldedReferences<T extends R>(record: T, fields: readonly string[]): T {
  const copy: R = { ...record };
  for (const field of fields) {
    if (!(field in copy)) continue;
    const id = normalizeId(copy[field]);
    if (id !== undefined) copy[field] = id;
  }
  return copy as T;
}

export abstract class RecordInventoryStorage {
  protected constructor(
    readonly engine: RecordStore,
    protected readonly flavour: LocalFlavour,
  ) {}

  // ----- scope and saves shared by every collection

  protected async scoped(collection: (typeof COLLECTION)[keyof typeof COLLECTION], options?: ListOptions): Promise<R[]> {
    const { organizationId, none } = this.flavour.scope(options);
    if (none) return [];
    return this.engine.getItems(collection, organizationId);
  }

  /** The stored record the save updates, or null for a new record (which then gets `id`). */
  protected async target(unit: UnitOfWork, collection: (typeof COLLECTION)[keyof typeof COLLECTION], record: R): Promise<{ id: number; stored: R | null }> {
    const kept = this.flavour.keptId(record);
    if (kept === undefined) return { id: await unit.nextId(collection), stored: null };
    return { id: kept, stored: await unit.getItemById(collection, kept) };
  }

  // ----- warehouses

  async getWarehouses(options?: ListOptions): Promise<R[]> {
    const rows = await this.scoped(COLLECTION.warehouses, options);
    return rows.filter((w) => (!options?.status || w.status === options.status) && matchesNameOrCode(w, options?.search));
  }

  async getWarehouseById(id: unknown): Promise<R | null> {
    const wanted = normalizeId(id);
    if (wanted === undefined) return null;
    return this.engine.getItemById(COLLECTION.warehouses, wanted);
  }

  saveWarehouse(warehouse: R): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const { id, stored } = await this.target(unit, COLLECTION.warehouses, warehouse);
      const stamp = this.flavour.stampsTimes ? { date_updated: nowIso() } : {};
      const base = stored ?? {
        organization_id: normalizeId(warehouse.organization_id) ?? this.flavour.defaultOrganization(),
        name: NEW_WAREHOUSE_NAME,
        type: 'warehouse',
        status: 'active',
        ...(this.flavour.stampsTimes ? { is_default: false, date_created: nowIso() } : {}),
      };
      return unit.put(COLLECTION.warehouses, { ...base, ...withStoredCodes(warehouse, WAREHOUSE_CODES), ...stamp, id });
    });
  }

  /** A warehouse that holds stock or that records refer to stays; the refusal says why. */
  deleteWarehouse(id: unknown): Promise<boolean> {
    return this.engine.unitOfWork(async (unit) => {
      const wanted = normalizeId(id);
      if (wanted !== undefined && (await this.isReferred(WAREHOUSE_REFERENCES, wanted))) throw new InventoryError('warehouseInUse');
      unit.remove(COLLECTION.warehouses, id);
      return true;
    });
  }

  /** Whether any record of the listed collections names the id in the listed field. */
  private async isReferred(references: readonly (readonly [CollectionName, string])[], id: number): Promise<boolean> {
    for (const [collection, field] of references) {
      const page = await this.engine.queryPage(collection, { where: { [field]: id }, limit: 1 });
      if (page.totalCount > 0) return true;
    }
    return false;
  }

  // ----- locations (they belong to their warehouse, not to an organization)

  /** Locations of the organization's warehouses (or of the one warehouse asked for). */
  async getWarehouseLocations(options?: ListOptions): Promise<R[]> {
    // Read together: the warehouses do not wait for the locations.
    const [rows, warehouses] = await Promise.all([this.engine.getItems(COLLECTION.locations), this.scoped(COLLECTION.warehouses, options)]);
    const own = new Set(warehouses.map((w) => normalizeId(w.id)));
    return rows.filter(
      (l) =>
        own.has(normalizeId(l.warehouse_id)) &&
        sameReference(l.warehouse_id, options?.warehouse_id) &&
        (!options?.status || l.status === options.status) &&
        matchesNameOrCode(l, options?.search),
    );
  }
  getLocations(options?: ListOptions): Promise<R[]> {
    return this.getWarehouseLocations(options);
  }
  getLocationsByWarehouseId(warehouseId: unknown): Promise<R[]> {
    return this.getWarehouseLocations({ warehouse_id: warehouseId });
  }

  saveWarehouseLocation(location: R): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const { id, stored } = await this.target(unit, COLLECTION.locations, location);
      const base = stored ?? {
        warehouse_id: 1,
        name: NEW_LOCATION_NAME,
        type: this.flavour.locationType,
        status: 'active',
        ...(this.flavour.stampsTimes ? { date_created: nowIso() } : {}),
      };
      return unit.put(COLLECTION.locations, foldedReferences({ ...base, ...withStoredCodes(location, LOCATION_CODES), id }, ['warehouse_id', 'parent_id']));
    });
  }
  saveLocation(location: R): Promise<R> {
    return this.saveWarehouseLocation(location);
  }
  /** A location that stock, movements or other locations name stays; the refusal says why. */
  deleteWarehouseLocation(id: unknown): Promise<boolean> {
    return this.engine.unitOfWork(async (unit) => {
      const wanted = normalizeId(id);
      if (wanted !== undefined && (await this.isReferred(LOCATION_REFERENCES, wanted))) throw new InventoryError('locationInUse');
      unit.remove(COLLECTION.locations, id);
      return true;
    });
  }
  deleteLocation(id: unknown): Promise<boolean> {
    return this.deleteWarehouseLocation(id);
  }

  // ----- stock records

  async getInventoryItems(options?: ListOptions): Promise<R[]> {
    const rows = (await this.scoped(COLLECTION.stock, options)).filter(
      (r) => sameReference(r.warehouse_id, options?.warehouse_id) && sameReference(r.variant_id, options?.variant_id),
    );
    if (rows.length === 0) return rows;
    const org = this.flavour.scope(options).organizationId;
    const [variants, products, colors, sizes, warehouses, locations] = await Promise.all([
      this.engine.getItems('product_variants', org),
      this.engine.getItems('products', org),
      this.engine.getItems('colors', org),
      this.engine.getItems('sizes', org),
      this.engine.getItems(COLLECTION.warehouses, org),
      this.engine.getItems(COLLECTION.locations),
    ]);
    const describe = stockDescriber({ variants, products, colors, sizes, warehouses, locations });
    return rows.map((r) => describe.stock(r));
  }

  /** One page of stock records, paged in the engine; only the records on the page get their names. */
  async getPaginatedInventoryItems(options: PageOptions): Promise<Page> {
    const where = this.referenceFilter(options, ['warehouse_id', 'variant_id']);
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    const filters: Pick<PageQuery, 'whereIn' | 'atOrBelow'> = options.low_stock ? { atOrBelow: LOW_STOCK_RULE } : {};
    if (search) {
      const org = this.flavour.scope(options).organizationId;
      filters.whereIn = { variant_id: await variantIdsOfSearch(this.engine, search, org) };
    }
    const page = await this.enginePage(COLLECTION.stock, options, where, undefined, undefined, filters);
    const describe = stockDescriber(await this.lookupsFor(page.items, true));
    return { ...page, items: page.items.map((r) => describe.stock(r)) };
  }

  /** One page of the journal, newest first, of one type unless "all"; the search looks at SKU (its own or its variant's), document number and note. */
  async getPaginatedInventoryMovements(options: PageOptions): Promise<Page> {
    const where = this.referenceFilter(options, ['warehouse_id', 'variant_id']);
    if (where && options.type && options.type !== 'all') where.type = options.type;
    const searched = typeof options.search === 'string' && options.search.trim() ? options.search : undefined;
    const page = await this.enginePage(COLLECTION.movements, options, where, undefined, { field: 'created_at', direction: 'desc' }, { broadFilters: ['type', 'warehouse_id'], ...(searched ? { searched } : {}) });
    const describe = stockDescriber(await this.lookupsFor(page.items, false));
    return { ...page, items: page.items.map((m) => describe.movement(m)) };
  }

  /** Exact-match filter of the given reference options (folded); null when one of them can match nothing. */
  private referenceFilter(options: ListOptions, fields: readonly string[]): FieldMatch | null {
    const where: FieldMatch = {};
    for (const field of fields) {
      const given = options[field];
      if (given === undefined || given === null || given === '') continue;
      const id = normalizeId(given);
      if (id === undefined) return null;
      where[field] = id;
    }
    return where;
  }

  private async enginePage(
    collection: (typeof COLLECTION)[keyof typeof COLLECTION],
    options: PageOptions,
    where: FieldMatch | null,
    search?: PageQuery['search'],
    orderBy?: PageQuery['orderBy'],
    filters: Pick<PageQuery, 'whereIn' | 'atOrBelow' | 'broadFilters' | 'searched'> = {},
  ): Promise<Page> {
    const { organizationId, none } = this.flavour.scope(options);
    if (none || where === null) return paginate([], options);
    return this.engine.queryPage(collection, { organizationId, page: options.page, limit: options.limit, where, search, orderBy, ...filters });
  }

  /** The records the page's rows name, read one by one (a page holds few). */
  private async lookupsFor(rows: readonly R[], full: boolean): Promise<StockLookups> {
    const read = async (collection: Parameters<RecordStore['getItemById']>[0], ids: Iterable<unknown>) => {
      const wanted = [...new Set([...ids].map((id) => normalizeId(id)).filter((id) => id !== undefined))];
      return (await Promise.all(wanted.map((id) => this.engine.getItemById(collection, id)))).filter((r): r is R => r !== null);
    };
    const variants = await read('product_variants', rows.map((r) => r.variant_id));
    const warehouses = await read(COLLECTION.warehouses, rows.map((r) => r.warehouse_id));
    if (!full) return { variants, warehouses };
    const [products, colors, sizes, locations] = await Promise.all([
      read('products', variants.map((v) => v.product_id)),
      read('colors', variants.map((v) => v.color_id)),
      read('sizes', variants.map((v) => v.size_id)),
      read(COLLECTION.locations, rows.map((r) => r.location_id)),
    ]);
    return { variants, warehouses, products, colors, sizes, locations };
  }

  /** The overview's figures, computed by the database when there is one, else from the stock records. */
  async getInventorySummary(organizationId: unknown, warehouseId?: unknown): Promise<InventorySummary> {
    const org = normalizeId(organizationId);
    const warehouse = normalizeId(warehouseId);
    const engine = this.engine as RecordStore & { totals?: (c: CollectionName, q: TotalsQuery) => Promise<Record<string, number> | null> };
    const totals = await engine.totals?.(COLLECTION.stock, {
      organizationId: org,
      ...(warehouse !== undefined ? { where: { warehouse_id: warehouse } } : {}),
      sums: { totalQuantity: ['quantity'], totalAvailable: ['available_quantity', 'quantity'], totalReserved: ['reserved_quantity'], totalDamaged: ['damaged_quantity'] },
      counts: { lowStockCount: LOW_STOCK_RULE },
    });
    if (totals) {
      const { count, totalQuantity, totalAvailable, totalReserved, totalDamaged, lowStockCount } = totals as Record<string, number>;
      return { totalItems: count!, totalQuantity: totalQuantity!, totalAvailable: totalAvailable!, totalReserved: totalReserved!, totalDamaged: totalDamaged!, lowStockCount: lowStockCount! };
    }
    return summariseInventory(await engine.getItems(COLLECTION.stock, org), warehouseId);
  }

  /** The first stock record of the variant in the warehouse, in the active organization. */
  async getInventoryItem(variantId: unknown, warehouseId: unknown): Promise<R | null> {
    const variant = normalizeId(variantId);
    const warehouse = normalizeId(warehouseId);
    if (variant === undefined || warehouse === undefined) return null;
    return firstStored(await stockRecordsOf(this.engine, variant, warehouse, getActiveOrgId())) ?? null;
  }

  saveInventoryItem(item: R): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const { id, stored } = await this.target(unit, COLLECTION.stock, item);
      const base: StockRecord = stored ?? {
        organization_id: normalizeId(item.organization_id) ?? this.flavour.defaultOrganization(),
        variant_id: 0,
        warehouse_id: 1,
        reorder_point: DEFAULT_REORDER_POINT,
        safety_stock: DEFAULT_SAFETY_STOCK,
      };
      const merged: StockRecord = foldedReferences({ ...base, ...item, id }, ['variant_id', 'warehouse_id', 'location_id']);
      const quantity = quantityOf(merged.quantity);
      const reserved = quantityOf(merged.reserved_quantity);
      const damaged = quantityOf(merged.damaged_quantity);
      return unit.put(COLLECTION.stock, {
        ...merged,
        quantity,
        reserved_quantity: reserved,
        damaged_quantity: damaged,
        available_quantity: availableQuantity(quantity, reserved, damaged),
        updated_at: nowIso(),
      });
    });
  }

  deleteInventoryItem(id: unknown): Promise<boolean> {
    return this.engine.deleteItem(COLLECTION.stock, id);
  }

  // ----- the movement journal

  async getInventoryMovements(options?: ListOptions): Promise<R[]> {
    const type = options?.type && options.type !== 'all' ? options.type : undefined;
    const rows = (await this.scoped(COLLECTION.movements, options)).filter(
      (m) =>
        sameReference(m.warehouse_id, options?.warehouse_id) &&
        sameReference(m.variant_id, options?.variant_id) &&
        (!type || m.type === type),
    );
    if (rows.length === 0) return rows;
    const org = this.flavour.scope(options).organizationId;
    const [variants, warehouses] = await Promise.all([
      this.engine.getItems('product_variants', org),
      this.engine.getItems(COLLECTION.warehouses, org),
    ]);
    const describe = stockDescriber({ variants, warehouses });
    return newestFirst(rows).map((m) => describe.movement(m));
  }

  /** The movements booked under a document's reference, every organization. */
  getMovementsByReference(referenceType: string, referenceId: unknown, outer?: UnitOfWork): Promise<R[]> {
    return (outer ?? this.engine).findByReference(COLLECTION.movements, referenceType, referenceId);
  }

  recordMovement(movement: Movement): Promise<R> {
    return this.engine.unitOfWork((unit) => this.recordMovementIn(unit, movement));
  }
  saveInventoryMovement(movement: Movement): Promise<R> {
    return this.recordMovement(movement);
  }

  /** Stores the movement and changes its stock record in the given unit of work. */
  async recordMovementIn(unit: UnitOfWork, movement: Movement): Promise<R> {
    const carried = this.flavour.keptId(movement);
    const free = carried !== undefined && !(await unit.getItemById(COLLECTION.movements, carried));
    const id = free ? carried : await unit.nextId(COLLECTION.movements);
    const variant = normalizeId(movement.variant_id);
    const warehouse = normalizeId(movement.warehouse_id);
    const location = normalizeId(movement.location_id);
    const stored = unit.put(COLLECTION.movements, {
      organization_id: normalizeId(movement.organization_id) ?? this.flavour.defaultOrganization(),
      variant_id: variant ?? this.defaultMovementVariant,
      warehouse_id: warehouse ?? 1,
      ...(location !== undefined ? { location_id: location } : {}),
      type: 'adjustment',
      quantity: 0,
      reference_type: 'manual',
      created_at: nowIso(),
      ...movement,
      id,
    });
    await this.applyToStock(unit, stored, variant, warehouse, location);
    return stored;
  }

  /** Variant of a movement that names none. */
  protected abstract readonly defaultMovementVariant: number;

  private async applyToStock(unit: UnitOfWork, movement: R, variant?: number, warehouse?: number, location?: number): Promise<void> {
    if (variant === undefined) return;
    const record = firstStored(await stockRecordsOf(unit, variant, warehouse));
    const type = movement.type ?? 'adjustment';
    if (record) {
      const levels = applyStockRule(type, movement.quantity, record);
      if (!levels) return;
      unit.put(COLLECTION.stock, { ...record, ...levels, ...(location !== undefined ? { location_id: location } : {}), updated_at: nowIso() });
      return;
    }
    const fresh = warehouse === undefined ? null : newStockRecord(type, movement.quantity);
    if (!fresh) return;
    unit.put(COLLECTION.stock, {
      id: await unit.nextId(COLLECTION.stock),
      organization_id: normalizeId(movement.organization_id) ?? this.flavour.defaultOrganization(),
      variant_id: variant,
      warehouse_id: warehouse,
      ...(location !== undefined ? { location_id: location } : {}),
      ...fresh,
      updated_at: nowIso(),
    });
  }

  /**
   * Books what a document calls for and its journal does not hold yet, in one unit of work (the
   * caller's, when given): repeating the call after a failure books nothing twice.
   */
  bookReferenceStock(booking: StockBooking, outer?: UnitOfWork): Promise<R[]> {
    return this.engine.unitOfWork(async (unit) => {
      const journal = await this.getMovementsByReference(booking.reference_type, booking.reference_id, unit);
      // Movements of one stock record go one after another; those of different records together, so
      // their stock reads cross the bridge as one call.
      const groups = new Map<string, Movement[]>();
      for (const movement of missingMovements(booking, journal)) {
        const key = `${String(normalizeId(movement.variant_id))}:${String(normalizeId(movement.warehouse_id))}`;
        groups.set(key, [...(groups.get(key) ?? []), movement]);
      }
      const booked = await Promise.all([...groups.values()].map(async (movements) => {
        const done: R[] = [];
        for (const movement of movements) done.push(await this.recordMovementIn(unit, movement));
        return done;
      }));
      return booked.flat().sort((a, b) => Number(a.id) - Number(b.id));
    }, outer);
  }

  /**
   * A hand adjustment as one unit: its movement, unless the journal holds it under its reference
   * already (a retry), and the thresholds the user changed on the stock record it lands on.
   */
  adjustStock(adjustment: StockAdjustment, onReference?: OnReference): Promise<R | null> {
    return this.engine.unitOfWork(async (unit) => {
      const organizationId = normalizeId(adjustment.organization_id) ?? getActiveOrgId();
      const reference = adjustment.reference_id ?? (await this.freeManualReference(unit, organizationId));
      onReference?.(reference);
      const movement = adjustmentMovement(adjustment, reference);
      const journal = await unit.findByReference(COLLECTION.movements, 'manual', reference, organizationId);
      const booked = alreadyBooked(journal, movement) ? null : await this.recordMovementIn(unit, movement);
      const thresholds = thresholdFields(adjustment.thresholds);
      if (thresholds) {
        const record = firstStored(await unit.find(COLLECTION.stock, { variant_id: movement.variant_id as number, warehouse_id: movement.warehouse_id as number }));
        if (record) unit.put(COLLECTION.stock, { ...record, ...thresholds, updated_at: nowIso() });
      }
      return booked;
    });
  }

  private async freeManualReference(unit: UnitOfWork, organizationId?: number): Promise<string> {
    for (let attempt = 0; attempt < 50; attempt++) {
      const reference = manualReference(attempt);
      if ((await unit.findByReference(COLLECTION.movements, 'manual', reference, organizationId)).length === 0) return reference;
    }
    throw new Error('No free adjustment reference left');
  }

  // ----- transfers

  async getStockTransfers(options?: ListOptions): Promise<R[]> {
    const rows = await this.scoped(COLLECTION.transfers, options);
    if (rows.length === 0) return rows;
    const describe = stockDescriber({ warehouses: await this.engine.getItems(COLLECTION.warehouses) });
    return rows
      .map((t) => ({
        ...t,
        from_warehouse_name: describe.warehouseName(t.from_warehouse_id) ?? '',
        to_warehouse_name: describe.warehouseName(t.to_warehouse_id) ?? '',
      }))
      .filter((t) => transferMatches(t, options?.search));
  }

  /** One page of transfers, newest first, filtered by status and searched in the engine (number, notes, warehouse names). */
  async getPaginatedStockTransfers(options: PageOptions): Promise<Page> {
    const { organizationId, none } = this.flavour.scope(options);
    if (none) return paginate([], options);
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    const page = await this.engine.queryPage(COLLECTION.transfers, {
      organizationId,
      page: options.page,
      limit: options.limit,
      where: options.status && options.status !== 'all' ? { status: String(options.status) } : {},
      ...(search ? { searched: search } : {}),
    });
    if (page.items.length === 0) return page;
    const named = idsOf(page.items.flatMap((t) => [t.from_warehouse_id, t.to_warehouse_id]));
    const describe = stockDescriber({ warehouses: await this.engine.findIn(COLLECTION.warehouses, 'id', named, undefined, ['name']) });
    return {
      ...page,
      items: page.items.map((t) => ({ ...t, from_warehouse_name: describe.warehouseName(t.from_warehouse_id) ?? '', to_warehouse_name: describe.warehouseName(t.to_warehouse_id) ?? '' })),
    };
  }

  /** The transfer of the active organization with that id, else null. */
  async getStockTransferById(id: unknown): Promise<R | null> {
    const wanted = normalizeId(id);
    if (wanted === undefined) return null;
    const transfer = await this.engine.getItemById(COLLECTION.transfers, wanted);
    const org = getActiveOrgId();
    if (!transfer || (org !== undefined && normalizeId(transfer.organization_id) !== undefined && normalizeId(transfer.organization_id) !== org)) return null;
    return transfer;
  }

  /**
   * Lines in the order they were written (by id). The lines of one transfer also carry their variant's
   * `variant_sku` and `product_title`, read for those lines only.
   */
  async getStockTransferItems(transferId?: unknown): Promise<R[]> {
    if (transferId === undefined || transferId === null || transferId === '') {
      return [...(await this.engine.getItems(COLLECTION.transferLines))].sort((a, b) => Number(a.id) - Number(b.id));
    }
    const wanted = normalizeId(transferId);
    if (wanted === undefined) return [];
    const lines = (await this.engine.findIn(COLLECTION.transferLines, 'transfer_id', [wanted, String(wanted)])).sort((a, b) => Number(a.id) - Number(b.id));
    if (lines.length === 0) return lines;
    const variants = await this.engine.findIn('product_variants', 'id', idsOf(lines.map((l) => l.variant_id)), undefined, ['sku', 'product_id', 'product_title']);
    const products = await this.engine.findIn('products', 'id', idsOf(variants.map((v) => v.product_id)), undefined, ['title']);
    return lines.map((line) => withVariantNames(line, variants, products));
  }

  /**
   * Saves the transfer and, when lines are given, makes them its only lines, and books the stock its
   * status calls for, all in one unit of work (the cloud's local copy books nothing: `booksStock` off).
   */
  saveStockTransfer(transfer: R, lines?: R[], outer?: UnitOfWork, booksStock = true): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      checkTransferLines(lines);
      const { id, stored } = await this.target(unit, COLLECTION.transfers, transfer);
      const stamp = this.flavour.stampsTimes ? { date_updated: nowIso() } : {};
      let saved: R;
      if (stored) {
        saved = { ...stored, ...transfer, ...stamp, id };
      } else {
        const organizationId = normalizeId(transfer.organization_id) ?? this.flavour.defaultOrganization();
        const number = (await this.numberIsFree(unit, transfer, organizationId))
          ? {}
          : { transfer_number: await uniqueTransferNumber(unit, organizationId, (n) => this.flavour.transferNumber(n)) };
        saved = {
          organization_id: organizationId,
          from_warehouse_id: 1,
          to_warehouse_id: this.flavour.toWarehouseId,
          status: 'draft',
          date_created: nowIso(),
          ...stamp,
          ...transfer,
          ...number,
          id,
        };
      }
      saved = unit.put(COLLECTION.transfers, foldedReferences(saved, ['from_warehouse_id', 'to_warehouse_id']));
      if (Array.isArray(lines) && lines.length > 0) await this.replaceLines(unit, saved, lines);
      if (booksStock) await this.bookTransfer(unit, saved);
      return saved;
    }, outer);
  }

  /**
   * Whether a new transfer keeps the number it was given: none, or one another transfer of the
   * organization holds, is drawn again. The service's own transfers, copied here, keep theirs.
   */
  private async numberIsFree(unit: UnitOfWork, transfer: R, organizationId: number | undefined): Promise<boolean> {
    const number = String(transfer.transfer_number ?? '').trim();
    if (!number) return false;
    const id = normalizeId(transfer.id);
    if (id !== undefined && id < TEMPORARY_ID_FLOOR) return true;
    return (await unit.find(COLLECTION.transfers, { transfer_number: number }, organizationId)).length === 0;
  }

  /** Books the stock the transfer's status calls for, refusing to send more than the source holds. */
  private async bookTransfer(unit: UnitOfWork, transfer: R): Promise<void> {
    const lines = await unit.find(COLLECTION.transferLines, { transfer_id: Number(transfer.id) });
    const booking = transferBooking(transfer, lines);
    const journal = await this.getMovementsByReference(booking.reference_type, booking.reference_id, unit);
    const missing = missingMovements(booking, journal);
    await checkSourceHolds(missing, async (m) => {
      const record = firstStored(await unit.find(COLLECTION.stock, { variant_id: m.variant_id as number, warehouse_id: m.warehouse_id as number }));
      return Math.max(0, Number(record?.quantity) || 0);
    });
    for (const movement of missing) await this.recordMovementIn(unit, movement);
  }

  private async replaceLines(unit: UnitOfWork, transfer: R, lines: R[]): Promise<void> {
    const kept = new Set<number>();
    for (const line of lines) {
      const own = this.flavour.keptId(line);
      const storedLine = own === undefined ? null : await unit.getItemById(COLLECTION.transferLines, own);
      const sameTransfer = storedLine && normalizeId(storedLine.transfer_id) === normalizeId(transfer.id);
      const id = own !== undefined && (!storedLine || sameTransfer) ? own : await unit.nextId(COLLECTION.transferLines);
      kept.add(id);
      unit.put(
        COLLECTION.transferLines,
        foldedReferences(
          {
            organization_id: transfer.organization_id ?? this.flavour.defaultOrganization(),
            variant_id: this.defaultMovementVariant,
            quantity: 1,
            ...(this.flavour.stampsTimes ? { created_at: nowIso() } : {}),
            ...line,
            id,
            transfer_id: transfer.id,
          },
          ['variant_id'],
        ),
      );
    }
    for (const old of await unit.find(COLLECTION.transferLines, { transfer_id: Number(transfer.id) })) {
      const oldId = normalizeId(old.id);
      if (oldId !== undefined && !kept.has(oldId)) unit.remove(COLLECTION.transferLines, oldId);
    }
  }

  /** Removes the transfer and its lines together and books back the stock it had moved. */
  async deleteStockTransfer(id: unknown, booksStock = true): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const wanted = normalizeId(id);
      const transfer = wanted === undefined ? null : await unit.getItemById(COLLECTION.transfers, wanted);
      const booking: StockBooking | null =
        wanted === undefined
          ? null
          : { reference_type: 'transfer', reference_id: wanted, organization_id: transfer?.organization_id, calls: [], types: TRANSFER_TYPES, note: transfer?.transfer_number ? String(transfer.transfer_number) : undefined };
      if (booking && booksStock) {
        // Taking the units back out of the destination must find them there; else nothing changes.
        const journal = await this.getMovementsByReference(booking.reference_type, booking.reference_id, unit);
        await checkDestinationHolds(
          missingMovements(booking, journal),
          async (m) => Math.max(0, Number(firstStored(await unit.find(COLLECTION.stock, { variant_id: m.variant_id as number, warehouse_id: m.warehouse_id as number }))?.quantity) || 0),
          async (variant) => String((await unit.getItemById('product_variants', normalizeId(variant) ?? 0))?.sku || `#${String(variant)}`),
        );
      }
      unit.remove(COLLECTION.transfers, id);
      if (!booking) return;
      if (booksStock) await this.bookReferenceStock(booking, unit);
      for (const line of await unit.find(COLLECTION.transferLines, { transfer_id: Number(booking.reference_id) })) unit.remove(COLLECTION.transferLines, line.id);
    });
    return true;
  }
}
