// What the SQLite and localStorage production stores share. Every write is one unit of work: a parent
// with its children replaced inside the same unit, a material's stock moved by the movement that records
// the delta, a settlement by the contractor's ledger entry, and the fees a completed order owes its
// contractors brought to what the order calls for now, by difference against what it has already
// credited, so a repeat credits nothing twice. A movement or entry carries a key, and one already
// booked under its key changes nothing.
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import { paginate } from '../store/paging';
import { isOwnRecord, ownRecordById, writeOrganization } from '../store/record-family';
import type { Page, RecordStore, Scalar, UnitOfWork } from '../store/record-store';
import { getActiveOrgId, normalizeId, type StoredRecord } from '../store/records';
import { growingDocumentNumber } from '../store/document-numbers';
import type { CollectionName } from '../store/collections';
import { matchesSearch, normalizeSearchText } from '../i18n/searchFolding';
import type { RecordAccountingStorage } from '../accounting/record-accounting-storage';
import {
  COLLECTION,
  CONTRACTOR_ENTRY,
  MATERIAL_CODE_PREFIX,
  MATERIAL_MOVEMENT,
  BOM_SEARCH_FIELDS,
  CONTRACTOR_SEARCH_FIELDS,
  MATERIAL_SEARCH_FIELDS,
  SETTLEMENT_REFERENCE,
  bomUnitCost,
  checkedBomLines,
  contractorFees,
  productionFigures,
  type ProductionFigures,
  cutNumberPrefix,
  nowIso,
  storedFields,
  withDefaults,
  type ProductionCollection,
} from './production-records';
import { ProductionError } from './production-errors';
import { MATERIAL_QUANTITY_FIELDS, checkQuantityFields, storedAmount } from '../store/value-checks';

type R = StoredRecord;

/**
 * How a save is meant: "screen" (a user's action: an update of an id that is not stored is refused, and
 * effects are booked) or "copy" (the cloud store keeping the service's record: stored under the given
 * id, as it stands, with no effect of its own).
 */
export interface SaveMode {
  mode?: 'screen' | 'copy';
}

export interface SettlementInput {
  contractor_id: unknown;
  amount: unknown;
  /** None or 0: no treasury entry, only the balance. */
  account_id?: unknown;
  description?: string;
  /** Drawn when the settlement dialog opens; a repeat with the same key changes nothing. */
  settlement_key: string;
}

const ids = (values: Iterable<unknown>): number[] => [...new Set([...values].map((v) => normalizeId(v)).filter((v): v is number => v !== undefined))];
const asScalars = (list: readonly number[]): Scalar[] => list.flatMap((id) => [id, String(id)]);
const byId = (rows: readonly R[]) => new Map(rows.map((r) => [normalizeId(r.id) as number, r]));

/** The record already booked under the key (none without a key). */
async function bookedUnderKey(unit: UnitOfWork, collection: CollectionName, field: string, key: unknown): Promise<R | null> {
  const text = typeof key === 'string' ? key.trim() : '';
  if (!text) return null;
  return (await unit.find(collection, { [field]: text }))[0] ?? null;
}

/** The ledger entry of a settlement: what the contractor is owed lowered by the amount, under the settlement's key. */
export function settlementEntry(input: SettlementInput, amount: number, key: string): R {
  return {
    contractor_id: normalizeId(input.contractor_id),
    type: CONTRACTOR_ENTRY.settlement,
    amount: -amount,
    entry_key: key,
    reference_type: SETTLEMENT_REFERENCE,
    reference_id: key,
    description: String(input.description ?? ''),
  };
}

export abstract class RecordProductionStorage {
  protected constructor(
    readonly engine: RecordStore,
    private readonly accounting: RecordAccountingStorage,
  ) {}

  // ----- scope

  private async listOf(collection: CollectionName, options?: ListOptions | null): Promise<R[] | null> {
    const org = getActiveOrgId(options);
    if (org === undefined && options && 'organization_id' in options) return null;
    return this.engine.getItems(collection, org);
  }

  /**
   * Saves one parent record inside the unit: an update merges the given fields into the stored record of
   * this organization; a new record gets its defaults, a new id and its organization. An update of an id
   * that is not stored (or another organization's) is refused, except when keeping the service's copy.
   */
  private async saveParent(unit: UnitOfWork, collection: ProductionCollection, record: R, mode: SaveMode['mode']): Promise<{ saved: R; before: R | null }> {
    const id = normalizeId(record.id);
    const given = storedFields(collection, record);
    delete given.id;
    const stored = id === undefined ? null : await unit.getItemById(collection, id);
    if (id !== undefined && stored && isOwnRecord(stored)) {
      const org = normalizeId(given.organization_id) ?? normalizeId(stored.organization_id) ?? writeOrganization(given);
      return { saved: unit.put(collection, { ...stored, ...given, id: stored.id, organization_id: org, date_updated: nowIso() }), before: stored };
    }
    if (id !== undefined && mode !== 'copy') throw new ProductionError('unknownRecord');
    const org = writeOrganization(given);
    const created: R = {
      ...withDefaults(collection, given),
      organization_id: org,
      date_created: given.date_created ?? nowIso(),
      date_updated: nowIso(),
      id: id ?? (await unit.nextId(collection)),
    };
    return { saved: unit.put(collection, created), before: null };
  }

  /**
   * Makes the given children the parent's only children. A child keeps its id only when that id is a
   * child of this parent (or, keeping the service's copy, is not stored at all); any other gets a new one.
   */
  private async replaceChildren(unit: UnitOfWork, collection: ProductionCollection & CollectionName, parentField: string, parent: R, children: readonly R[], mode: SaveMode['mode']): Promise<R[]> {
    const parentId = Number(parent.id);
    const current = await unit.find(collection, { [parentField]: parentId });
    const ownIds = new Set(current.map((c) => normalizeId(c.id)));
    const kept = new Set<number>();
    const written: R[] = [];
    for (const child of children) {
      const own = normalizeId(child.id);
      let id: number | undefined;
      if (own !== undefined && !kept.has(own)) {
        if (ownIds.has(own)) id = own;
        else if (mode === 'copy' && !(await unit.getItemById(collection, own))) id = own;
      }
      id ??= await unit.nextId(collection);
      kept.add(id);
      written.push(unit.put(collection, { ...withDefaults(collection, child), id, [parentField]: parentId, organization_id: parent.organization_id }));
    }
    for (const old of current) {
      const oldId = normalizeId(old.id);
      if (oldId !== undefined && !kept.has(oldId)) unit.remove(collection, oldId);
    }
    return written;
  }

  /**
   * Takes records the service answered into this store as they stand (the cloud engine's local copy):
   * their fields laid over the stored ones, children and local-only fields kept. One unit for all.
   */
  /** An order's lines or stages as the service holds them, in place of the ones the device kept for it. */
  keepServiceChildren(collection: CollectionName, orderId: number, rows: readonly R[]): Promise<void> {
    return this.engine.unitOfWork(async (unit) => {
      const wanted = new Set(rows.map((row) => normalizeId(row.id)));
      for (const old of await unit.find(collection, { production_order_id: orderId })) if (!wanted.has(normalizeId(old.id))) unit.remove(collection, old.id);
      for (const row of rows) {
        const id = normalizeId(row.id);
        if (id === undefined) continue;
        unit.put(collection, { ...storedFields(collection as ProductionCollection, row), production_order_id: orderId, id });
      }
    });
  }

  keepServiceRecords(collection: CollectionName, rows: readonly R[]): Promise<void> {
    if (rows.length === 0) return Promise.resolve();
    return this.engine.unitOfWork(async (unit) => {
      const stored = await Promise.all(rows.map((row) => (normalizeId(row.id) === undefined ? null : unit.getItemById(collection, row.id))));
      rows.forEach((row, i) => {
        const id = normalizeId(row.id);
        if (id === undefined) return;
        const fields = storedFields(collection as ProductionCollection, row);
        unit.put(collection, { ...(stored[i] ?? {}), ...fields, id });
      });
    });
  }

  /** Whether the active organization holds a record of the collection under this id. */
  async holds(collection: CollectionName, id: unknown): Promise<boolean> {
    return (await ownRecordById(this.engine, collection, id)) !== null;
  }

  // ----- raw materials

  async getRawMaterials(options?: ListOptions): Promise<R[]> {
    const rows = await this.listOf(COLLECTION.materials, options);
    if (!rows) return [];
    return rows.filter((m) => (!options?.status || m.status === options.status) && matchesSearch(options?.search ?? '', ...MATERIAL_SEARCH_FIELDS.map((f) => m[f])));
  }

  /** One page of materials in the order they were made, searched and paged in the engine (the picker's keystrokes). */
  async getPaginatedRawMaterials(options: PageOptions): Promise<Page> {
    const org = getActiveOrgId(options);
    if (org === undefined && 'organization_id' in options) return paginate([], options);
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    return this.engine.queryPage(COLLECTION.materials, {
      organizationId: org,
      page: options.page,
      limit: options.limit,
      where: {
        ...(options.status && options.status !== 'all' ? { status: String(options.status) } : {}),
        ...(options.category && options.category !== 'all' ? { category: String(options.category) } : {}),
      },
      orderBy: { field: 'id', direction: 'asc' },
      ...(search ? { search: { text: search, fields: MATERIAL_SEARCH_FIELDS, fold: normalizeSearchText } } : {}),
    });
  }

  getRawMaterialById(id: unknown): Promise<R | null> {
    return ownRecordById(this.engine, COLLECTION.materials, id);
  }

  saveRawMaterial(material: R, options: SaveMode = {}): Promise<R> {
    let record: R;
    try {
      record = options.mode === 'copy' ? { ...material } : checkQuantityFields(material, MATERIAL_QUANTITY_FIELDS);
    } catch (error) {
      return Promise.reject(error);
    }
    return this.engine.unitOfWork(async (unit) => {
      const isNew = normalizeId(material.id) === undefined;
      if (isNew) {
        const org = writeOrganization(record);
        const code = String(record.code ?? '').trim();
        const taken = code ? (await unit.find(COLLECTION.materials, { code }, org)).length > 0 : true;
        if (taken) record.code = await growingDocumentNumber(unit, COLLECTION.materials, 'code', MATERIAL_CODE_PREFIX, org);
      }
      return (await this.saveParent(unit, COLLECTION.materials, record, options.mode)).saved;
    });
  }

  /**
   * Moves a material's stock by `delta` inside one unit (never below zero), by a movement under the key
   * (a repeat of the key moves nothing); purchasing calls it too.
   */
  adjustRawMaterialStock(id: unknown, delta: unknown, movementKey?: unknown, outer?: UnitOfWork, movement: R = {}): Promise<R> {
    const change = Number(delta);
    if (!Number.isFinite(change)) return Promise.reject(new ProductionError('amountNotPositive'));
    const key = typeof movementKey === 'string' && movementKey.trim() ? { movement_key: movementKey.trim() } : {};
    return this.engine.unitOfWork(async (unit) => {
      await this.recordRawMaterialMovement({ type: MATERIAL_MOVEMENT.adjustment, ...movement, ...key, raw_material_id: id, quantity: change }, {}, unit);
      const material = await ownRecordById(unit, COLLECTION.materials, id);
      if (!material) throw new ProductionError('unknownRecord');
      return material;
    }, outer);
  }

  /**
   * Books a material's movement: the record, and the stock moved by its quantity (never below zero) unless
   * keeping the service's copy (the service moved it). A movement whose key is booked changes nothing.
   */
  recordRawMaterialMovement(movement: R, options: SaveMode = {}, outer?: UnitOfWork): Promise<R> {
    const quantity = Number(movement.quantity);
    if (!Number.isFinite(quantity)) return Promise.reject(new ProductionError('amountNotPositive'));
    return this.engine.unitOfWork(async (unit) => {
      const booked = await bookedUnderKey(unit, COLLECTION.materialMovements, 'movement_key', movement.movement_key);
      if (booked) return booked;
      const material = await ownRecordById(unit, COLLECTION.materials, movement.raw_material_id);
      if (!material && options.mode !== 'copy') throw new ProductionError('unknownRecord');
      const record = await this.journalRecord(unit, COLLECTION.materialMovements, movement, material);
      if (options.mode !== 'copy' && material) {
        unit.put(COLLECTION.materials, { ...material, current_stock: Math.max(0, (Number(material.current_stock) || 0) + quantity), date_updated: nowIso() });
      }
      return record;
    }, outer);
  }

  /** A movement's or ledger entry's record put in the unit: its own id (a copy's) or a new one, its parent's organization. */
  private async journalRecord(unit: UnitOfWork, collection: typeof COLLECTION.materialMovements | typeof COLLECTION.contractorEntries, given: R, parent: R | null): Promise<R> {
    const org = normalizeId(given.organization_id) ?? normalizeId(parent?.organization_id) ?? writeOrganization(given);
    return unit.put(collection, {
      ...withDefaults(collection, given),
      id: normalizeId(given.id) ?? (await unit.nextId(collection)),
      organization_id: org,
      date_created: given.date_created ?? nowIso(),
      date_updated: nowIso(),
    });
  }

  async deleteRawMaterial(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const material = await ownRecordById(unit, COLLECTION.materials, id);
      if (material) unit.remove(COLLECTION.materials, material.id);
    });
    return true;
  }

  // ----- bills of materials

  async getBillOfMaterials(options?: ListOptions): Promise<R[]> {
    const rows = await this.listOf(COLLECTION.boms, options);
    if (!rows) return [];
    const bills = rows.filter((b) => matchesSearch(options?.search ?? '', ...BOM_SEARCH_FIELDS.map((f) => b[f])));
    return this.enrichBills(bills, getActiveOrgId(options));
  }

  /**
   * One page of bills in the order they were made, narrowed to a product and searched by name or version in
   * the engine, each with its lines, its product's title and its cost per piece.
   */
  async getPaginatedBillOfMaterials(options: PageOptions): Promise<Page> {
    const org = getActiveOrgId(options);
    if (org === undefined && 'organization_id' in options) return paginate([], options);
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    const product = normalizeId(options.product_id);
    const page = await this.engine.queryPage(COLLECTION.boms, {
      organizationId: org,
      page: options.page,
      limit: options.limit,
      where: product !== undefined ? { product_id: product } : {},
      orderBy: { field: 'id', direction: 'asc' },
      ...(search ? { search: { text: search, fields: BOM_SEARCH_FIELDS, fold: normalizeSearchText } } : {}),
    });
    return { ...page, items: await this.enrichBills(page.items, org) };
  }

  /** The bills with their lines (each with its material), their product's title and their cost per piece. */
  async enrichBills(bills: readonly R[], org: number | undefined): Promise<R[]> {
    if (bills.length === 0) return [];
    const billIds = ids(bills.map((b) => b.id));
    const [lines, products] = await Promise.all([
      this.engine.findIn(COLLECTION.bomLines, 'bom_id', asScalars(billIds), org),
      this.engine.findIn('products', 'id', asScalars(ids(bills.map((b) => b.product_id))), org, ['title']),
    ]);
    const materials = byId(await this.engine.findIn(COLLECTION.materials, 'id', asScalars(ids(lines.map((l) => l.raw_material_id))), org));
    const productById = byId(products);
    const linesOf = new Map<number, R[]>();
    for (const line of [...lines].sort((a, b) => Number(a.id) - Number(b.id))) {
      const bom = normalizeId(line.bom_id) as number;
      const material = materials.get(normalizeId(line.raw_material_id) as number);
      linesOf.set(bom, [...(linesOf.get(bom) ?? []), { ...line, ...(material ? { raw_material: material } : {}) }]);
    }
    return bills.map((bill) => {
      const items = linesOf.get(normalizeId(bill.id) as number) ?? [];
      return {
        ...bill,
        items,
        product_name: String(productById.get(normalizeId(bill.product_id) as number)?.title ?? ''),
        estimated_cost: bomUnitCost(items, materials, bill.waste_percentage),
      };
    });
  }

  async getBomByProductId(productId: unknown): Promise<R | null> {
    const wanted = normalizeId(productId);
    if (wanted === undefined) return null;
    const bills = await this.getBillOfMaterials();
    return bills.find((b) => normalizeId(b.product_id) === wanted && b.status === 'active') ?? null;
  }

  saveBillOfMaterials(bill: R, lines?: R[] | null, options: SaveMode = {}): Promise<R> {
    if (options.mode !== 'copy') {
      if (normalizeId(bill.id) === undefined && normalizeId(bill.product_id) === undefined) return Promise.reject(new ProductionError('noProduct'));
      try {
        lines = checkedBomLines(lines);
      } catch (error) {
        return Promise.reject(error);
      }
    }
    return this.engine.unitOfWork(async (unit) => {
      const { saved } = await this.saveParent(unit, COLLECTION.boms, bill, options.mode);
      if (!Array.isArray(lines)) return saved;
      const items = await this.replaceChildren(unit, COLLECTION.bomLines, 'bom_id', saved, lines, options.mode);
      return { ...saved, items };
    });
  }

  async deleteBillOfMaterials(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const bill = await ownRecordById(unit, COLLECTION.boms, id);
      if (!bill) return;
      for (const line of await unit.find(COLLECTION.bomLines, { bom_id: Number(bill.id) })) unit.remove(COLLECTION.bomLines, line.id);
      unit.remove(COLLECTION.boms, bill.id);
    });
    return true;
  }

  // ----- contractors

  async getContractors(options?: ListOptions): Promise<R[]> {
    const rows = await this.listOf(COLLECTION.contractors, options);
    if (!rows) return [];
    return rows.filter(
      (c) =>
        (!options?.status || c.status === options.status) &&
        (matchesSearch(options?.search ?? '', c.name, c.specialty) || String(c.phone ?? '').includes(String(options?.search ?? '').trim())),
    );
  }

  /** One page of contractors in the order they were added, filtered by specialty and searched in the engine. */
  async getPaginatedContractors(options: PageOptions): Promise<Page> {
    const org = getActiveOrgId(options);
    if (org === undefined && 'organization_id' in options) return paginate([], options);
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    return this.engine.queryPage(COLLECTION.contractors, {
      organizationId: org,
      page: options.page,
      limit: options.limit,
      where: options.specialty && options.specialty !== 'all' ? { specialty: String(options.specialty) } : {},
      orderBy: { field: 'id', direction: 'asc' },
      ...(search ? { search: { text: search, fields: CONTRACTOR_SEARCH_FIELDS, fold: normalizeSearchText } } : {}),
    });
  }

  getContractorById(id: unknown): Promise<R | null> {
    return ownRecordById(this.engine, COLLECTION.contractors, id);
  }

  saveContractor(contractor: R, options: SaveMode = {}): Promise<R> {
    return this.engine.unitOfWork(async (unit) => (await this.saveParent(unit, COLLECTION.contractors, contractor, options.mode)).saved);
  }

  async deleteContractor(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const contractor = await ownRecordById(unit, COLLECTION.contractors, id);
      if (contractor) unit.remove(COLLECTION.contractors, contractor.id);
    });
    return true;
  }

  /**
   * Books a contractor's ledger entry: the record, and the balance moved by its signed amount unless keeping
   * the service's copy (the service moved it). An entry whose key is booked changes nothing.
   */
  bookContractorEntry(entry: R, options: SaveMode = {}, outer?: UnitOfWork): Promise<R> {
    const amount = Number(entry.amount);
    if (!Number.isFinite(amount)) return Promise.reject(new ProductionError('amountNotPositive'));
    return this.engine.unitOfWork(async (unit) => {
      const booked = await bookedUnderKey(unit, COLLECTION.contractorEntries, 'entry_key', entry.entry_key);
      if (booked) return booked;
      const contractor = await ownRecordById(unit, COLLECTION.contractors, entry.contractor_id);
      if (!contractor && options.mode !== 'copy') throw new ProductionError('unknownRecord');
      const record = await this.journalRecord(unit, COLLECTION.contractorEntries, entry, contractor);
      if (options.mode !== 'copy' && contractor) {
        unit.put(COLLECTION.contractors, { ...contractor, current_balance: (Number(contractor.current_balance) || 0) + amount, date_updated: nowIso() });
      }
      return record;
    }, outer);
  }

  /**
   * Pays a contractor as one unit: the balance lowered by the settlement's entry and, from an account, the
   * withdrawal booked under the settlement's key. A repeat of the same key changes nothing.
   */
  settleContractor(input: SettlementInput): Promise<R> {
    const amount = Number(input.amount);
    if (!(amount > 0)) return Promise.reject(new ProductionError('amountNotPositive'));
    const key = String(input.settlement_key ?? '').trim();
    if (!key) return Promise.reject(new ProductionError('settlementNeedsKey'));
    return this.engine.unitOfWork(async (unit) => {
      const contractor = await ownRecordById(unit, COLLECTION.contractors, input.contractor_id);
      if (!contractor) throw new ProductionError('unknownRecord');
      const booked = await unit.findByReference('treasury_transactions', SETTLEMENT_REFERENCE, key);
      // A settlement booked before entries were kept named its key on the contractor.
      if (contractor.last_settlement_key === key || booked.length > 0) return contractor;
      await this.bookContractorEntry(settlementEntry(input, amount, key), {}, unit);
      const account = normalizeId(input.account_id);
      if (account !== undefined) {
        await this.accounting.bookReferenceMoneyIn(unit, SETTLEMENT_REFERENCE, key, {
          treasury: {
            type: 'withdrawal',
            source_account_id: account,
            destination_account_id: null,
            amount,
            description: String(input.description ?? ''),
            organization_id: contractor.organization_id,
            reference_type: SETTLEMENT_REFERENCE,
            reference_id: key,
          },
        });
      }
      return (await ownRecordById(unit, COLLECTION.contractors, contractor.id)) ?? contractor;
    });
  }

  // ----- figures

  /** The overview's figures: orders counted and summed where they are stored, no children read. */
  async getProductionFigures(options?: ListOptions): Promise<ProductionFigures> {
    const org = getActiveOrgId(options);
    if (org === undefined && options && 'organization_id' in options) return productionFigures([], [], []);
    const count = (status: string) => this.engine.queryPage(COLLECTION.orders, { organizationId: org, where: { status }, limit: 1 });
    const [cutting, working, completed, materials, contractors] = await Promise.all([
      count('cutting'),
      count('in_progress'),
      this.engine.find(COLLECTION.orders, { status: 'completed' }, org),
      this.engine.getItems(COLLECTION.materials, org),
      this.engine.getItems(COLLECTION.contractors, org),
    ]);
    const figures = productionFigures(completed, materials, contractors);
    return { ...figures, active_orders: cutting.totalCount + working.totalCount };
  }

  // ----- production orders

  async getProductionOrders(options?: ListOptions): Promise<R[]> {
    const rows = await this.listOf(COLLECTION.orders, options);
    if (!rows) return [];
    const orders = rows.filter(
      (o) => (!options?.status || options.status === 'all' || o.status === options.status) && matchesSearch(options?.search ?? '', o.order_number, o.notes, o.product_title),
    );
    return this.enrichOrders(orders, getActiveOrgId(options));
  }

  /** One page of orders, filtered, searched and paged in the engine; only the page gets its children and names. */
  async getPaginatedProductionOrders(options: PageOptions): Promise<Page> {
    const org = getActiveOrgId(options);
    if (org === undefined && 'organization_id' in options) return paginate([], options);
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    const page = await this.engine.queryPage(COLLECTION.orders, {
      organizationId: org,
      page: options.page,
      limit: options.limit,
      where: options.status && options.status !== 'all' ? { status: String(options.status) } : {},
      ...(search ? { search: { text: search, fields: ['order_number', 'notes', 'product_title'] } } : {}),
    });
    return { ...page, items: await this.enrichOrders(page.items, org) };
  }

  private async enrichOrders(orders: readonly R[], org: number | undefined): Promise<R[]> {
    if (orders.length === 0) return [];
    const orderIds = asScalars(ids(orders.map((o) => o.id)));
    const [lines, stages, products, warehouses] = await Promise.all([
      this.engine.findIn(COLLECTION.orderLines, 'production_order_id', orderIds, org),
      this.engine.findIn(COLLECTION.stages, 'production_order_id', orderIds, org),
      this.engine.findIn('products', 'id', asScalars(ids(orders.map((o) => o.product_id))), org, ['title']),
      this.engine.findIn('warehouses', 'id', asScalars(ids(orders.map((o) => o.target_warehouse_id))), org, ['name']),
    ]);
    const contractors = byId(await this.engine.findIn(COLLECTION.contractors, 'id', asScalars(ids(stages.map((s) => s.contractor_id))), org, ['name']));
    const group = (rows: readonly R[]) => {
      const map = new Map<number, R[]>();
      for (const row of [...rows].sort((a, b) => Number(a.id) - Number(b.id))) {
        const parent = normalizeId(row.production_order_id) as number;
        map.set(parent, [...(map.get(parent) ?? []), row]);
      }
      return map;
    };
    const linesOf = group(lines);
    const stagesOf = group(stages);
    const productById = byId(products);
    const warehouseById = byId(warehouses);
    return orders.map((order) => {
      const id = normalizeId(order.id) as number;
      return {
        ...order,
        product_name: String(productById.get(normalizeId(order.product_id) as number)?.title ?? ''),
        target_warehouse_name: String(warehouseById.get(normalizeId(order.target_warehouse_id) as number)?.name ?? ''),
        items: linesOf.get(id) ?? [],
        stages: (stagesOf.get(id) ?? []).map((s) => ({ ...s, contractor_name: String(contractors.get(normalizeId(s.contractor_id) as number)?.name ?? '') })),
      };
    });
  }

  async getProductionOrderById(id: unknown): Promise<R | null> {
    const order = await ownRecordById(this.engine, COLLECTION.orders, id);
    if (!order) return null;
    const [enriched] = await this.enrichOrders([order], normalizeId(order.organization_id));
    return enriched ?? null;
  }

  /**
   * Saves an order with its lines and stages (each list replaces the stored one when given). The order's
   * number is drawn again when the organization holds it. When the order is (or stops being) completed,
   * its contractors' balances move by the difference between the fees it owes now and what it credited.
   */
  saveProductionOrder(order: R, lines?: R[] | null, stages?: R[] | null, options: SaveMode = {}): Promise<R> {
    if (options.mode !== 'copy' && normalizeId(order.id) === undefined && normalizeId(order.product_id) === undefined) {
      return Promise.reject(new ProductionError('noProduct'));
    }
    return this.engine.unitOfWork(async (unit) => {
      const record = { ...order };
      const isNew = normalizeId(record.id) === undefined;
      if (isNew) {
        const org = writeOrganization(record);
        const number = String(record.order_number ?? '').trim();
        const taken = number ? (await unit.find(COLLECTION.orders, { order_number: number }, org)).length > 0 : true;
        if (taken) record.order_number = await growingDocumentNumber(unit, COLLECTION.orders, 'order_number', cutNumberPrefix(), org);
      }
      if (record.product_id !== undefined) {
        const product = await unit.getItemById('products', record.product_id);
        record.product_title = product?.title ?? '';
      }
      if (isNew && options.mode !== 'copy' && !(Number(record.estimated_unit_cost) > 0)) {
        const cost = await this.billUnitCost(unit, record.bom_id);
        // Computed from material quantities with decimals: rounded once, to the currency's unit, when stored.
        if (cost > 0) record.estimated_unit_cost = storedAmount(cost, record.currency);
      }
      const { saved, before } = await this.saveParent(unit, COLLECTION.orders, record, options.mode);
      let header = saved;
      if (options.mode !== 'copy' && header.status === 'completed' && before?.status !== 'completed' && !record.completed_date) {
        header = unit.put(COLLECTION.orders, { ...header, completed_date: nowIso() });
      }
      const items = Array.isArray(lines) ? await this.replaceChildren(unit, COLLECTION.orderLines, 'production_order_id', header, lines, options.mode) : undefined;
      const rows = Array.isArray(stages)
        ? await this.replaceChildren(unit, COLLECTION.stages, 'production_order_id', header, stages, options.mode)
        : await unit.find(COLLECTION.stages, { production_order_id: Number(header.id) });
      if (options.mode !== 'copy') header = await this.creditFees(unit, header, header.status === 'completed' ? rows : []);
      return { ...header, ...(items ? { items } : {}), ...(Array.isArray(stages) ? { stages: rows } : {}) };
    });
  }

  /** The material cost of one piece by the bill's lines at the materials' current cost; 0 without a bill. */
  private async billUnitCost(unit: UnitOfWork, bomId: unknown): Promise<number> {
    const bill = await ownRecordById(unit, COLLECTION.boms, bomId);
    if (!bill) return 0;
    const lines = await unit.find(COLLECTION.bomLines, { bom_id: Number(bill.id) });
    const materials = await Promise.all(ids(lines.map((l) => l.raw_material_id)).map((id) => unit.getItemById(COLLECTION.materials, id)));
    return bomUnitCost(lines, materials.filter((m): m is R => !!m), bill.waste_percentage);
  }

  /** Moves each contractor's balance by what the order owes it now less what it credited before. */
  private async creditFees(unit: UnitOfWork, order: R, stages: readonly R[]): Promise<R> {
    const owed = contractorFees(stages);
    const credited = new Map<number, number>(Object.entries((order.credited_fees as Record<string, number> | undefined) ?? {}).map(([k, v]) => [Number(k), Number(v) || 0]));
    const changed = [...new Set([...owed.keys(), ...credited.keys()])].filter((id) => (owed.get(id) ?? 0) !== (credited.get(id) ?? 0));
    if (changed.length === 0) return order;
    const contractors = await Promise.all(changed.map((id) => unit.getItemById(COLLECTION.contractors, id)));
    const booked: Record<string, number> = Object.fromEntries(credited);
    changed.forEach((id, i) => {
      const contractor = contractors[i];
      if (!contractor || !isOwnRecord(contractor)) return; // a contractor that is gone earns nothing
      const delta = (owed.get(id) ?? 0) - (credited.get(id) ?? 0);
      unit.put(COLLECTION.contractors, {
        ...contractor,
        current_balance: (Number(contractor.current_balance) || 0) + delta,
        credited_total: (Number(contractor.credited_total) || 0) + delta,
        date_updated: nowIso(),
      });
      if (owed.has(id)) booked[id] = owed.get(id)!;
      else delete booked[id];
    });
    return unit.put(COLLECTION.orders, { ...order, credited_fees: booked });
  }

  /** Removes the order with its lines and stages; the fees it credited go back off the balances. */
  async deleteProductionOrder(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const order = await ownRecordById(unit, COLLECTION.orders, id);
      if (!order) return;
      await this.creditFees(unit, order, []);
      const parent = { production_order_id: Number(order.id) };
      for (const collection of [COLLECTION.orderLines, COLLECTION.stages] as const) {
        for (const child of await unit.find(collection, parent)) unit.remove(collection, child.id);
      }
      unit.remove(COLLECTION.orders, order.id);
    });
    return true;
  }
}
