// What the SQLite and localStorage procurement stores share. Saving an order replaces its lines inside
// one unit; a received order's stock, raw-material stock and supplier invoice are brought to what it
// calls for now, by difference against what is booked under its reference, so receiving twice, a retry
// after a failure, or deleting a received order each book only the difference.
import { MONEY_CEILING, ValueError, checkedCount, checkedMoney, checkedQuantity, checkedSupplierPhone } from '../store/value-checks';
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import { paginate } from '../store/paging';
import { isOwnRecord, ownRecordById, writeOrganization } from '../store/record-family';
import type { Page, RecordStore, Scalar, UnitOfWork } from '../store/record-store';
import { getActiveOrgId, normalizeId, type StoredRecord } from '../store/records';
import { uniqueDocumentNumber } from '../store/document-numbers';
import { matchesSearch } from '../i18n/searchFolding';
import { PURCHASE_TYPES as STOCK_TYPES, type StockBooking } from '../inventory/stock-booking';
import type { RecordInventoryStorage } from '../inventory/record-inventory-storage';
import type { RecordAccountingStorage } from '../accounting/record-accounting-storage';
import type { RecordProductionStorage } from '../production/record-production-storage';
import {
  COLLECTION,
  PURCHASE_NUMBER_PREFIX,
  PURCHASE_REFERENCE,
  isReceived,
  lineDefaults,
  nowIso,
  orderAmounts,
  purchaseTypeOf,
  rawMaterialBooked,
  receiptLedgerEntry,
  receiptStockCalls,
  receivedQuantity,
  storedFields,
  supplierDefaults,
  variantLabel,
} from './purchasing-records';
import { PurchasingError } from './purchasing-errors';

type R = StoredRecord;

const ids = (values: Iterable<unknown>): number[] => [...new Set([...values].map((v) => normalizeId(v)).filter((v): v is number => v !== undefined))];
const asScalars = (list: readonly number[]): Scalar[] => list.flatMap((id) => [id, String(id)]);
const newestFirst = (a: R, b: R) => String(b.date_created ?? '').localeCompare(String(a.date_created ?? '')) || Number(b.id) - Number(a.id);

export abstract class RecordPurchasingStorage {
  protected constructor(
    readonly engine: RecordStore,
    private readonly inventory: RecordInventoryStorage,
    private readonly accounting: RecordAccountingStorage,
    private readonly production: RecordProductionStorage,
  ) {}

  // ----- scope

  // ----- suppliers

  async getSuppliers(options?: ListOptions): Promise<R[]> {
    const org = getActiveOrgId(options);
    if (org === undefined && options && 'organization_id' in options) return [];
    const rows = await this.engine.getItems(COLLECTION.suppliers, org);
    const search = String(options?.search ?? '');
    return rows
      .filter((s) => (!options?.status || options.status === 'all' || s.status === options.status) && (matchesSearch(search, s.name, s.contact_name, s.email) || (search.trim() !== '' && String(s.phone ?? '').includes(search.trim()))))
      .sort((a, b) => Number(b.id) - Number(a.id));
  }

  getSupplierById(id: unknown): Promise<R | null> {
    return ownRecordById(this.engine, COLLECTION.suppliers, id);
  }

  /** Saves a supplier; an edit keeps its balance (computed from its ledger) and its creation date. */
  async saveSupplier(supplier: R): Promise<R> {
    supplier = checkedSupplierPhone(supplier);
    return this.engine.unitOfWork(async (unit) => {
      const id = normalizeId(supplier.id);
      const given = storedFields('suppliers', supplier);
      delete given.id;
      delete given.balance;
      if (id !== undefined) {
        const stored = await ownRecordById(unit, COLLECTION.suppliers, id);
        if (!stored) throw new PurchasingError('unknownRecord');
        return unit.put(COLLECTION.suppliers, { ...stored, ...given, id: stored.id, organization_id: stored.organization_id, date_updated: nowIso() });
      }
      const org = writeOrganization(given);
      const name = String(given.name ?? '').trim();
      return unit.put(COLLECTION.suppliers, {
        ...supplierDefaults({ ...given, ...(name ? { name } : { name: undefined }) }),
        ...(name ? {} : { name: supplierDefaults({}).name }),
        organization_id: org,
        balance: 0,
        date_created: nowIso(),
        id: await unit.nextId(COLLECTION.suppliers),
      });
    });
  }

  /** Removes a supplier that no purchase order, ledger entry or cheque names. */
  async deleteSupplier(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const supplier = await ownRecordById(unit, COLLECTION.suppliers, id);
      if (!supplier) return;
      const org = normalizeId(supplier.organization_id);
      const named = { supplier_id: Number(supplier.id) };
      for (const collection of [COLLECTION.orders, 'person_transactions', 'cheques'] as const) {
        if ((await unit.find(collection, named, org)).length > 0) throw new PurchasingError('supplierInUse');
      }
      unit.remove(COLLECTION.suppliers, supplier.id);
    });
    return true;
  }

  // ----- purchase orders

  async getPurchaseOrders(options?: ListOptions): Promise<R[]> {
    const org = getActiveOrgId(options);
    if (org === undefined && options && 'organization_id' in options) return [];
    const rows = await this.engine.getItems(COLLECTION.orders, org);
    const named = await this.withNames(rows, org);
    const search = String(options?.search ?? '');
    return named
      .filter((o) => (!options?.status || options.status === 'all' || o.status === options.status) && matchesSearch(search, o.purchase_number, o.supplier_name, o.notes))
      .sort(newestFirst);
  }

  /** One page of orders, filtered and searched in the engine; only the page gets its names. */
  async getPaginatedPurchaseOrders(options: PageOptions): Promise<Page> {
    const org = getActiveOrgId(options);
    if (org === undefined && 'organization_id' in options) return paginate([], options);
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    // The search looks at the number, the notes and the supplier's name.
    const page = await this.engine.queryPage(COLLECTION.orders, {
      organizationId: org,
      page: options.page,
      limit: options.limit,
      where: options.status && options.status !== 'all' ? { status: String(options.status) } : {},
      orderBy: { field: 'date_created', direction: 'desc' },
      ...(search ? { searched: search } : {}),
    });
    return { ...page, items: await this.withNames(page.items, org) };
  }

  private async withNames(orders: readonly R[], org: number | undefined): Promise<R[]> {
    if (orders.length === 0) return [];
    const [suppliers, warehouses] = await Promise.all([
      this.engine.findIn(COLLECTION.suppliers, 'id', asScalars(ids(orders.map((o) => o.supplier_id))), org, ['name']),
      this.engine.findIn('warehouses', 'id', asScalars(ids(orders.map((o) => o.warehouse_id))), org, ['name']),
    ]);
    const name = (rows: readonly R[], id: unknown) => rows.find((r) => normalizeId(r.id) === normalizeId(id))?.name as string | undefined;
    return orders.map((o) => ({ ...o, supplier_name: name(suppliers, o.supplier_id) ?? o.supplier_name ?? '', warehouse_name: name(warehouses, o.warehouse_id) ?? '' }));
  }

  async getPurchaseOrderById(id: unknown): Promise<R | null> {
    const order = await ownRecordById(this.engine, COLLECTION.orders, id);
    if (!order) return null;
    const [named] = await this.withNames([order], normalizeId(order.organization_id));
    return named ?? null;
  }

  /** The order's lines (every line in scope without an id), each with its variant's SKU. */
  async getPurchaseOrderItems(purchaseOrderId?: unknown): Promise<R[]> {
    const org = getActiveOrgId();
    const wanted = normalizeId(purchaseOrderId);
    if (wanted !== undefined && !(await ownRecordById(this.engine, COLLECTION.orders, wanted))) return [];
    const lines = wanted === undefined ? await this.engine.getItems(COLLECTION.lines, org) : await this.engine.find(COLLECTION.lines, { purchase_order_id: wanted });
    // The variants the lines name, then their products, colours and sizes: two reads, whatever the lines.
    const variants = await this.engine.findIn('product_variants', 'id', asScalars(ids(lines.map((l) => l.variant_id))), org, ['sku', 'product_id', 'color_id', 'size_id', 'product_title']);
    const named = (collection: 'products' | 'colors' | 'sizes', field: string, shown: string) =>
      this.engine.findIn(collection, 'id', asScalars(ids(variants.map((v) => v[field]))), org, [shown]);
    const [products, colors, sizes] = variants.length ? await Promise.all([named('products', 'product_id', 'title'), named('colors', 'color_id', 'name'), named('sizes', 'size_id', 'name')]) : [[], [], []];
    const of = (rows: readonly R[], id: unknown, field: string) => rows.find((r) => normalizeId(r.id) === normalizeId(id))?.[field];
    const byId = new Map(variants.map((v) => [normalizeId(v.id), v]));
    return [...lines]
      .sort((a, b) => Number(a.id) - Number(b.id))
      .map((l) => {
        const v = byId.get(normalizeId(l.variant_id));
        if (!v) return l;
        const label = variantLabel({ id: v.id, sku: v.sku, title: of(products, v.product_id, 'title') ?? v.product_title, color: of(colors, v.color_id, 'name'), size: of(sizes, v.size_id, 'name') });
        return { ...l, variant_sku: v.sku, variant_label: label };
      });
  }

  /**
   * Saves an order, with its lines replacing the stored ones when a list is given. A new order's number
   * is drawn again when the organization holds it. When the order is (or stops being) received, its
   * effects follow in the same unit.
   */
  savePurchaseOrder(order: R, lines?: R[] | null): Promise<R> {
    const given = Array.isArray(lines) && lines.length > 0 ? lines.map(lineDefaults) : null;
    if (given) checkLines(order, given);
    return this.engine.unitOfWork(async (unit) => {
      const id = normalizeId(order.id);
      const fields = storedFields('purchase_orders', order);
      delete fields.id;
      let stored: R | null = null;
      if (id !== undefined) {
        stored = await ownRecordById(unit, COLLECTION.orders, id);
        if (!stored) throw new PurchasingError('unknownRecord');
      }
      const amounts = orderAmounts(order, given, stored);
      let saved: R;
      if (stored) {
        saved = { ...stored, ...fields, ...amounts, id: stored.id, organization_id: stored.organization_id, date_updated: nowIso() };
      } else {
        const org = writeOrganization(fields);
        const number = String(fields.purchase_number ?? '').trim();
        const taken = !number || (await unit.find(COLLECTION.orders, { purchase_number: number }, org)).length > 0;
        saved = {
          supplier_id: 1,
          warehouse_id: 1,
          purchase_type: 'product',
          status: 'draft',
          currency: 'TOMAN',
          discount: 0,
          tax: 0,
          date_created: nowIso(),
          ...fields,
          ...amounts,
          purchase_number: taken ? await uniqueDocumentNumber(unit, COLLECTION.orders, 'purchase_number', PURCHASE_NUMBER_PREFIX, org) : number,
          organization_id: org,
          date_updated: nowIso(),
          id: await unit.nextId(COLLECTION.orders),
        };
      }
      unit.put(COLLECTION.orders, saved);
      const items = given ? await this.replaceLines(unit, saved, given) : await unit.find(COLLECTION.lines, { purchase_order_id: Number(saved.id) });
      if (isReceived(saved) || isReceived(stored)) await this.bookReceipt(unit, saved, items, isReceived(stored), stored === null);
      return { ...saved, items: await unit.find(COLLECTION.lines, { purchase_order_id: Number(saved.id) }) };
    });
  }

  /** The list's receive action: the order becomes received and its effects are booked, once. */
  receivePurchaseOrder(id: unknown): Promise<R> {
    return this.savePurchaseOrder({ id, status: 'received' });
  }

  /** Makes the given lines the order's only lines; a line keeps its id only when it is this order's. */
  private async replaceLines(unit: UnitOfWork, order: R, lines: readonly R[]): Promise<R[]> {
    const orderId = Number(order.id);
    const current = await unit.find(COLLECTION.lines, { purchase_order_id: orderId });
    const byId = new Map(current.map((c) => [normalizeId(c.id), c]));
    const kept = new Set<number>();
    const written: R[] = [];
    for (const line of lines) {
      const own = normalizeId(line.id);
      const mine = own !== undefined && byId.has(own) && !kept.has(own) ? own : undefined;
      const id = mine ?? (await unit.nextId(COLLECTION.lines));
      kept.add(id);
      const before = mine !== undefined ? byId.get(mine) : undefined;
      const received = line.quantity_received !== undefined && line.quantity_received !== null && Number(line.quantity_received) > 0;
      written.push(
        unit.put(COLLECTION.lines, {
          created_at: before?.created_at ?? nowIso(),
          ...storedFields('purchase_order_items', line),
          quantity_received: received ? Number(line.quantity_received) : isReceived(order) ? line.quantity_ordered : 0,
          // What the stored line added to a material's stock stays with it; a new line has added nothing.
          raw_material_booked: before ? before.raw_material_booked ?? (isReceived(order) ? receivedQuantity(before) : 0) : 0,
          id,
          purchase_order_id: orderId,
          organization_id: order.organization_id,
        }),
      );
    }
    for (const old of current) {
      const oldId = normalizeId(old.id);
      if (oldId === undefined || kept.has(oldId)) continue;
      // A removed material line takes back what it added.
      await this.moveMaterial(unit, old.raw_material_id, -rawMaterialBooked(old, true), orderId);
      unit.remove(COLLECTION.lines, oldId);
    }
    return written;
  }

  /** Moves a material's stock by a movement booked under the purchase order. */
  private async moveMaterial(unit: UnitOfWork, materialId: unknown, delta: number, orderId: number): Promise<void> {
    if (delta === 0 || normalizeId(materialId) === undefined) return;
    if (!(await this.production.holds('raw_materials', materialId))) return; // a material that is gone is passed over
    await this.production.adjustRawMaterialStock(materialId, delta, undefined, unit, { type: 'purchase', reference_type: PURCHASE_REFERENCE, reference_id: String(orderId) });
  }

  private async priceMaterial(unit: UnitOfWork, materialId: unknown, cost: number): Promise<void> {
    const material = await ownRecordById(unit, 'raw_materials', materialId);
    if (material && material.unit_cost !== cost) unit.put('raw_materials', { ...material, unit_cost: cost, date_updated: nowIso() });
  }

  /**
   * Brings the order's stock, raw-material stock and supplier invoice to what its status calls for:
   * everything while received, nothing (stock back, invoice cancelled) otherwise.
   */
  private async bookReceipt(unit: UnitOfWork, order: R, lines: readonly R[], wasReceived: boolean, bringsCost = false): Promise<void> {
    const id = normalizeId(order.id) as number;
    const number = String(order.purchase_number ?? id);
    const booking: StockBooking = {
      reference_type: PURCHASE_REFERENCE,
      reference_id: id,
      organization_id: order.organization_id,
      calls: receiptStockCalls(order, lines),
      types: STOCK_TYPES,
      note: (type) => (type === 'purchase' ? `Receive Stock #${number}` : `کسر ورود کالا بابت حذف سفارش خرید #${number}`),
    };
    await this.inventory.bookReferenceStock(booking, unit);
    for (const line of lines) {
      if (normalizeId(line.raw_material_id) === undefined) continue;
      const wanted = isReceived(order) ? receivedQuantity(line) : 0;
      const booked = rawMaterialBooked(line, wasReceived);
      if (wanted !== booked) await this.moveMaterial(unit, line.raw_material_id, wanted - booked, id);
      // An order received as it is made brings the price it was bought at (a price of 0 keeps the old one).
      if (bringsCost && wanted > booked && Number(line.unit_cost) > 0) await this.priceMaterial(unit, line.raw_material_id, Number(line.unit_cost));
      if (line.raw_material_booked !== wanted) unit.put(COLLECTION.lines, { ...line, raw_material_booked: wanted });
    }
    const supplier = normalizeId(order.supplier_id) === undefined ? null : await unit.getItemById(COLLECTION.suppliers, order.supplier_id);
    const entry = receiptLedgerEntry(order, supplier && isOwnRecord(supplier) ? supplier : null);
    const booked = await unit.findByReference('person_transactions', PURCHASE_REFERENCE, id);
    // The invoice stays in the ledger once booked; leaving "received" cancels it rather than removing it.
    if (entry || booked.length > 0) {
      await this.accounting.bookReferenceMoneyIn(unit, PURCHASE_REFERENCE, id, { treasury: null, entries: entry ? [entry] : booked.map((b) => ({ ...b, status: 'cancelled' })) });
    }
  }

  /** Removes the order with its lines; a received order's stock and material go back and its invoice is cancelled. */
  async deletePurchaseOrder(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const order = await ownRecordById(unit, COLLECTION.orders, id);
      if (!order) return;
      const lines = await unit.find(COLLECTION.lines, { purchase_order_id: Number(order.id) });
      await this.bookReceipt(unit, { ...order, status: 'deleted' }, lines, isReceived(order));
      for (const line of lines) unit.remove(COLLECTION.lines, line.id);
      unit.remove(COLLECTION.orders, order.id);
    });
    return true;
  }

  // ----- single lines (kept for the adapters' contract; the editor saves lines with their order)

  savePurchaseOrderItem(line: R): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const order = await ownRecordById(unit, COLLECTION.orders, line.purchase_order_id);
      if (!order) throw new PurchasingError('unknownRecord');
      const stored = normalizeId(line.id) === undefined ? null : await unit.getItemById(COLLECTION.lines, line.id);
      if (stored && normalizeId(stored.purchase_order_id) !== normalizeId(order.id)) throw new PurchasingError('unknownRecord');
      const record = lineDefaults({ ...(stored ?? {}), ...storedFields('purchase_order_items', line) });
      checkLines(order, [record]);
      return unit.put(COLLECTION.lines, {
        created_at: nowIso(),
        ...record,
        raw_material_booked: stored?.raw_material_booked ?? 0,
        id: stored ? stored.id : await unit.nextId(COLLECTION.lines),
        purchase_order_id: Number(order.id),
        organization_id: order.organization_id,
      });
    });
  }

  async deletePurchaseOrderItem(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const line = normalizeId(id) === undefined ? null : await unit.getItemById(COLLECTION.lines, id);
      if (!line || !(await ownRecordById(unit, COLLECTION.orders, line.purchase_order_id))) return;
      unit.remove(COLLECTION.lines, line.id);
    });
    return true;
  }

  async getPaginatedSuppliers(options: PageOptions): Promise<Page> {
    return paginate(await this.getSuppliers(options), options);
  }
}

/** Every line names one variant or one raw material, as the order's type says, with a quantity above 0. */
export function checkLines(order: R, lines: readonly R[]): void {
  const type = order.purchase_type === undefined ? undefined : purchaseTypeOf(order);
  for (const line of lines) {
    const variant = normalizeId(line.variant_id) !== undefined;
    const material = normalizeId(line.raw_material_id) !== undefined;
    if (variant === material || !(Number(line.quantity_ordered) > 0) || !(Number(line.unit_cost) >= 0)) throw new PurchasingError('badLine');
    if (type && (type === 'raw_material') !== material) throw new PurchasingError('mixedLines');
    // Garments are bought in whole units; metres of cloth keep their decimals. No amount passes the ceiling.
    if (variant) checkedCount(line.quantity_ordered, 'quantity_ordered');
    else checkedQuantity(line.quantity_ordered, 'quantity_ordered');
    checkedMoney(line.unit_cost, 'unit_cost', { currency: order.currency });
  }
  const total = lines.reduce((sum, l) => sum + Number(l.quantity_ordered) * Number(l.unit_cost), 0);
  if (!(total <= MONEY_CEILING)) throw new ValueError('beyondCeiling', 'total', total);
}
