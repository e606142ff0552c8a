// The procurement store of the cloud mode. The service has no transactions, so a save is a row of
// requests that each repeat safely: the order (a creation found again by its number), its lines
// (replaced, never appended), then its stock, raw-material stock and supplier invoice brought to what
// the order calls for by difference against what the service holds under its reference. An order the
// service did not take is kept in the local copy with its lines and queued whole; one that landed but
// whose bookings failed is queued to finish and the caller is told the save is incomplete.
import { checkedSupplierPhone } from '../store/value-checks';
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import { cleanInt, isTemporaryId, pluggedStore, sameValue, serviceRef } from '../store/cloud/CloudStorageBase';
import { CloudDomainStore } from '../store/cloud/CloudDomainStore';
import { CloudOrders } from '../store/cloud/cloudOrders';
import type { CloudInventoryStorage } from '../inventory/cloud-inventory-storage';
import { sixRandomDigits } from '../store/document-numbers';
import type { Page } from '../store/record-store';
import { normalizeId, type OrgOptions, type StoredRecord } from '../store/records';
import { SyncManager } from '../store/sync/SyncManager';
import { isRefusal } from '../store/cloud/cloudFailure';
import { searchWords } from '../store/search-index';
import { everyWordIn } from '../catalog/cloud-search-filter';
import { PURCHASE_TYPES as STOCK_TYPES } from '../inventory/stock-booking';
import { entrySide, withSides } from '../accounting/balance-rules';
import {
  COLLECTION,
  FIELDS,
  PURCHASE_NUMBER_PREFIX,
  PURCHASE_REFERENCE,
  isReceived,
  lineDefaults,
  nowIso,
  orderAmounts,
  rawMaterialBooked,
  receiptLedgerEntry,
  receiptStockCalls,
  receivedQuantity,
  supplierDefaults,
  variantLabel,
} from './purchasing-records';
import { PurchasingError } from './purchasing-errors';
import { checkLines } from './record-purchasing-storage';
import type { LocalPurchasingStorage } from './local-purchasing-storage';

type R = StoredRecord;

const TAG = '[CloudPurchasingStorage]';
const eq = (value: unknown) => ({ _eq: value });
const ENTRY_COMPARED = ['type', 'amount', 'debit_amount', 'credit_amount', 'status', 'supplier_id', 'party_name', 'reference_number', 'description'];
/** The move keys a material of an older version kept of its moves (the service now keeps movements instead). */
const movesOf = (material: R): string[] => (Array.isArray(material.stock_moves) ? (material.stock_moves as unknown[]).map(String) : []);
/** A line's move to its material that has begun: its key and the quantity the line will have added. */
function pendingMove(line: R): { key: string; to: number } | null {
  const text = typeof line.raw_material_move === 'string' ? line.raw_material_move : '';
  const at = text.lastIndexOf('=');
  return at > 0 ? { key: text.slice(0, at), to: Number(text.slice(at + 1)) || 0 } : null;
}

function picked(record: R, fields: readonly string[]): R {
  const out: R = {};
  for (const field of fields) if (record[field] !== undefined) out[field] = record[field];
  return out;
}

const orderForCloud = (order: R): R => ({
  id: order.id,
  ...picked(order, [...FIELDS.purchase_orders, 'date_created', 'date_updated']),
  ...(order.supplier_id !== undefined ? { supplier_id: serviceRef(order.supplier_id) } : {}),
  ...(order.warehouse_id !== undefined ? { warehouse_id: serviceRef(order.warehouse_id) } : {}),
});

const supplierForCloud = (supplier: R): R => ({ id: supplier.id, ...picked(supplier, FIELDS.suppliers) });
const newNumber = () => `${PURCHASE_NUMBER_PREFIX}${sixRandomDigits()}`;

export class CloudPurchasingStorage extends CloudDomainStore {

  private get local(): LocalPurchasingStorage {
    return this.base.localAdapter.procurementStorage as unknown as LocalPurchasingStorage;
  }

  private get inventory(): CloudInventoryStorage {
    return pluggedStore(this.stores, 'inventory');
  }

  /** The local copy of orders and their lines (plain writes: the service books, the copy only mirrors). */
  private readonly orders = new CloudOrders(this.base, { orders: COLLECTION.orders, lines: COLLECTION.lines, parent: 'purchase_order_id', tag: TAG, name: 'purchase order' });

  /**
   * Moves a material's stock by a movement under the move's key, which the service books (and moves the
   * stock by) in one transaction; a movement the service holds under the key already landed. Written here
   * rather than through the production store, whose save falls back to the queue: a receipt must hear the
   * failure, or the line would count as booked while its stock waits.
   */
  private async moveMaterial(line: R, delta: number, org: number, key: string, cost?: number): Promise<void> {
    const id = serviceRef(line.raw_material_id);
    if (id === null || delta === 0) return;
    const [material] = await this.fetch('raw_materials', org, { filter: { id: eq(id) }, fields: ['id', 'organization_id'], limit: 1 });
    if (!material) return; // a material that is gone is passed over
    if (!(await this.moveLanded(key, org))) {
      await this.client.createItem('raw_material_movements', {
        organization_id: org,
        raw_material_id: id,
        type: 'purchase',
        quantity: delta,
        movement_key: key,
        reference_type: PURCHASE_REFERENCE,
        reference_id: String(normalizeId(line.purchase_order_id) ?? ''),
      });
    }
    if (cost) await this.client.updateItem('raw_materials', id, { unit_cost: cost, date_updated: nowIso() }, this.scope(org));
    const [moved] = await this.fetch('raw_materials', org, { filter: { id: eq(id) }, fields: ['id', 'organization_id', 'current_stock', 'unit_cost'], limit: 1 });
    await this.base.copies
      .unitOfWork(async (unit) => {
        const kept = await unit.getItemById('raw_materials', id);
        if (kept && moved) unit.put('raw_materials', { ...kept, current_stock: moved.current_stock, unit_cost: moved.unit_cost });
      })
      .catch(() => undefined);
  }

  /** Whether the service holds the movement of this key. */
  private async moveLanded(key: string, org: number): Promise<boolean> {
    return (await this.fetch('raw_material_movements', org, { filter: { movement_key: eq(key) }, fields: ['id', 'organization_id'], limit: 1 })).length > 0;
  }

  /**
   * What a line has added to its material's stock, with a move cut short settled: the line names its
   * move (key and target) before the material moves, and the service keeps each move's movement under
   * its key (a material of an older version kept the keys itself).
   */
  private async settledBooked(line: R, wasReceived: boolean, org: number): Promise<number> {
    const booked = rawMaterialBooked(line, wasReceived);
    const pending = pendingMove(line);
    const id = cleanInt(normalizeId(line.raw_material_id));
    if (!pending || id === null) return booked;
    if (await this.moveLanded(pending.key, org)) return pending.to;
    const [material] = await this.fetch('raw_materials', org, { filter: { id: eq(id) }, fields: ['id', 'organization_id', 'stock_moves'], limit: 1 });
    return material && movesOf(material).includes(pending.key) ? pending.to : booked;
  }

  /** Brings what a line has added to its material's stock to `wanted`, safe to repeat at any step. Answers the line. */
  private async bookMaterial(line: R, wanted: number, wasReceived: boolean, org: number, cost?: number): Promise<R> {
    const booked = await this.settledBooked(line, wasReceived, org);
    const scope = this.scope(org);
    if (booked !== wanted) {
      const key = `${String(line.id)}:${Date.now().toString(36)}${Math.random().toString(36).slice(2, 8)}`;
      await this.client.updateItem(COLLECTION.lines, Number(line.id), { raw_material_move: `${key}=${wanted}` }, scope);
      await this.moveMaterial(line, wanted - booked, org, key, cost);
    }
    if (line.raw_material_booked === wanted && !line.raw_material_move) return line;
    return this.client.updateItem<R>(COLLECTION.lines, Number(line.id), { raw_material_booked: wanted, raw_material_move: null }, scope);
  }

  // ----- suppliers

  getSuppliers(options?: ListOptions): Promise<R[]> {
    const filter: Record<string, unknown> = {};
    if (options?.status && options.status !== 'all') filter.status = eq(options.status);
    const search = typeof options?.search === 'string' ? options.search.trim() : '';
    if (search) filter._or = ['name', 'contact_name', 'email', 'phone'].map((f) => ({ [f]: { _icontains: search } }));
    return this.base.readList(COLLECTION.suppliers, options, { filter, sort: '-id' }, () => this.local.getSuppliers(options));
  }

  getSupplierById(id: unknown): Promise<R | null> {
    return this.base.readById(COLLECTION.suppliers, id, undefined, {}, () => this.local.getSupplierById(id));
  }

  /** An edit keeps the balance (its ledger decides it); a new supplier starts at zero. */
  async saveSupplier(supplier: R): Promise<R> {
    if (!SyncManager.isReplayWrite(supplier)) supplier = checkedSupplierPhone(supplier);
    const isNew = normalizeId(supplier.id) === undefined;
    const id = cleanInt(normalizeId(supplier.id));
    if (id !== null && !isTemporaryId(id) && !SyncManager.isReplayWrite(supplier)) {
      // An edit names a supplier of this organization; an unreachable service leaves the check to the replay.
      const held = await this.fetch(COLLECTION.suppliers, this.org(), { filter: { id: eq(id) }, fields: ['id', 'organization_id'], limit: 1 }).catch(() => null);
      if (held && held.length === 0) throw new PurchasingError('unknownRecord');
    }
    const { balance: _balance, ...given } = supplier;
    const name = String(given.name ?? '').trim();
    const record = isNew ? { ...supplierDefaults({ ...given, name: name || undefined }), ...(name ? {} : { name: supplierDefaults({}).name }), balance: 0 } : given;
    return this.base.saveWithCopy({
      collection: COLLECTION.suppliers,
      record,
      toCloud: supplierForCloud,
      saveLocal: (r) => this.base.copies.unitOfWork(async (unit) => unit.put(COLLECTION.suppliers, { ...((await unit.getItemById(COLLECTION.suppliers, r.id)) ?? {}), ...r })),
      mergeAnswer: true,
      log: { tag: TAG, operation: 'saveSupplier' },
    });
  }

  /** A supplier that the service's orders or ledger entries name is kept. */
  async deleteSupplier(id: unknown): Promise<boolean> {
    const wanted = cleanInt(normalizeId(id));
    if (wanted !== null && !isTemporaryId(wanted)) {
      const org = this.org();
      const used = await Promise.all(
        [COLLECTION.orders, 'person_transactions', 'cheques'].map((c) => this.fetch(c, org, { filter: { supplier_id: eq(wanted) }, fields: ['id', 'organization_id'], limit: 1 })),
      ).then((found) => found.some((rows) => rows.length > 0), () => false);
      if (used) throw new PurchasingError('supplierInUse');
    }
    return this.base.deleteOrQueue({
      collection: COLLECTION.suppliers,
      id,
      alsoLocal: true,
      deleteLocal: (i) => this.base.copies.deleteItem(COLLECTION.suppliers, i),
      log: { tag: TAG, operation: 'deleteSupplier' },
    });
  }

  async getPaginatedSuppliers(options: PageOptions): Promise<Page> {
    const { search: _search, ...rest } = options;
    const filter: Record<string, unknown> = {};
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    if (search) filter._or = ['name', 'contact_name', 'email', 'phone'].map((f) => ({ [f]: { _icontains: search } }));
    if (options.status && options.status !== 'all') filter.status = eq(options.status);
    return this.base.readPage(COLLECTION.suppliers, rest, { sort: '-id', filter }, () => this.local.getPaginatedSuppliers(options));
  }

  // ----- purchase orders: reads

  private orderFilter(options?: ListOptions, searchNumbersOnly = false): Record<string, unknown> {
    const filter: Record<string, unknown> = {};
    if (options?.status && options.status !== 'all') filter.status = eq(options.status);
    // Each word in the number, the notes or the supplier's name, in the forms stored text may hold it.
    const words = typeof options?.search === 'string' ? searchWords(options.search) : [];
    const textOf = (form: string): Array<Record<string, unknown>> => [
      { purchase_number: { _icontains: form } },
      { notes: { _icontains: form } },
      ...(searchNumbersOnly ? [] : [{ supplier_id: { name: { _icontains: form } } }]),
    ];
    if (words.length) filter._and = everyWordIn(words, textOf);
    return filter;
  }

  async getPurchaseOrders(options?: ListOptions): Promise<R[]> {
    let local = false;
    const rows = await this.base.readList(COLLECTION.orders, options, { filter: this.orderFilter(options), sort: '-date_created' }, () => {
      local = true;
      return this.local.getPurchaseOrders(options);
    });
    return local ? rows : this.withNames(rows, options);
  }

  async getPaginatedPurchaseOrders(options: PageOptions): Promise<Page> {
    const { search: _search, ...rest } = options;
    let local = false;
    const page = await this.base.readPage(COLLECTION.orders, rest, { sort: '-date_created', filter: this.orderFilter(options) }, () => {
      local = true;
      return this.local.getPaginatedPurchaseOrders(options);
    });
    return local ? page : { ...page, items: await this.withNames(page.items, options) };
  }

  private async withNames(orders: R[], options?: OrgOptions): Promise<R[]> {
    if (orders.length === 0) return orders;
    const idsOf = (field: string) => [...new Set(orders.map((o) => cleanInt(normalizeId(o[field]))).filter((v): v is number => v !== null))];
    const names = (collection: 'suppliers' | 'warehouses', ids: number[]) =>
      ids.length ? this.base.readList(collection, options, { filter: { id: { _in: ids } }, fields: ['id', 'name'] }, async () => []) : Promise.resolve([] as R[]);
    const [suppliers, warehouses] = await Promise.all([names(COLLECTION.suppliers, idsOf('supplier_id')), names('warehouses', idsOf('warehouse_id'))]);
    const name = (rows: readonly R[], id: unknown) => rows.find((r) => normalizeId(r.id) === normalizeId(id))?.name as string | undefined;
    return orders.map((o) => ({ ...o, supplier_name: name(suppliers, o.supplier_id) ?? o.supplier_name ?? '', warehouse_name: name(warehouses, o.warehouse_id) ?? '' }));
  }

  async getPurchaseOrderById(id: unknown): Promise<R | null> {
    const wanted = cleanInt(normalizeId(id));
    if (wanted === null) return null;
    if (isTemporaryId(wanted)) return this.local.getPurchaseOrderById(wanted);
    let local = false;
    const order = await this.base.readById(COLLECTION.orders, wanted, undefined, {}, () => {
      local = true;
      return this.local.getPurchaseOrderById(wanted);
    });
    if (!order || local) return order;
    return (await this.withNames([order]))[0] ?? null;
  }

  async getPurchaseOrderItems(purchaseOrderId?: unknown): Promise<R[]> {
    const given = cleanInt(normalizeId(purchaseOrderId));
    // An order made offline that has landed is read by its service id: its device lines went with its temporary record.
    const id = given !== null && isTemporaryId(given) ? ((await SyncManager.serviceIdOf(COLLECTION.orders, given)) ?? given) : given;
    if (id === null || isTemporaryId(id)) return this.local.getPurchaseOrderItems(purchaseOrderId);
    let local = false;
    const lines = await this.base.readList(COLLECTION.lines, undefined, { filter: { purchase_order_id: eq(id) }, sort: 'id' }, () => {
      local = true;
      return this.local.getPurchaseOrderItems(id);
    });
    const variants = [...new Set(lines.map((l) => cleanInt(normalizeId(l.variant_id))).filter((v): v is number => v !== null))];
    if (local || variants.length === 0) return lines;
    const named = await this.base.readList('product_variants', undefined, { filter: { id: { _in: variants } }, fields: ['id', 'sku', 'product_id.title', 'color_id.name', 'size_id.name'] }, async () => []);
    const byId = new Map(named.map((v) => [normalizeId(v.id), v]));
    const nameOf = (reference: unknown, field: string) => (reference && typeof reference === 'object' ? (reference as R)[field] : undefined);
    return lines.map((l) => {
      const v = byId.get(normalizeId(l.variant_id));
      if (!v) return l;
      const label = variantLabel({ id: v.id, sku: v.sku, title: nameOf(v.product_id, 'title'), color: nameOf(v.color_id, 'name'), size: nameOf(v.size_id, 'name') });
      return { ...l, variant_sku: v.sku, variant_label: label };
    });
  }

  // ----- purchase orders: writes

  /**
   * The service's order the record names: by its id; a creation made offline that an earlier try left in
   * the service, by its creation key (or, for a creation queued without one, by its number).
   */
  private async heldOrder(order: R, org: number, clientKey: string | undefined): Promise<R | undefined> {
    const id = cleanInt(normalizeId(order.id));
    const mapped = id !== null && isTemporaryId(id) ? ((await SyncManager.serviceIdOf(COLLECTION.orders, id)) ?? null) : id;
    if (mapped !== null && !isTemporaryId(mapped)) {
      const [held] = await this.fetch(COLLECTION.orders, org, { filter: { id: eq(mapped) }, limit: 1 });
      if (!held && !isTemporaryId(id)) throw new PurchasingError('unknownRecord');
      return held;
    }
    if (id === null) return undefined;
    if (clientKey) return (await this.fetch(COLLECTION.orders, org, { filter: { client_key: eq(clientKey) }, limit: 1 }))[0];
    const number = typeof order.purchase_number === 'string' ? order.purchase_number : '';
    if (number) return (await this.fetch(COLLECTION.orders, org, { filter: { purchase_number: eq(number) }, limit: 5 })).find((row) => !row.client_key);
    return undefined;
  }

  /** The wanted number when no other order of the service holds it, else a new one. */
  private async drawNumber(org: number, wanted: string): Promise<string> {
    for (let attempt = 0; attempt < 50; attempt++) {
      const number = attempt === 0 && wanted ? wanted : newNumber();
      if ((await this.fetch(COLLECTION.orders, org, { filter: { purchase_number: eq(number) }, fields: ['id', 'organization_id'], limit: 1 })).length === 0) return number;
    }
    throw new Error('No free purchase number left');
  }

  /**
   * Saves an order and, when lines are given, makes them its only lines in the service; then books
   * what the order calls for now. The replay's saves come here too.
   */
  async savePurchaseOrder(order: R, lines?: R[] | null): Promise<R> {
    const replay = SyncManager.isReplayWrite(order);
    let given = Array.isArray(lines) && lines.length > 0 ? lines.map(lineDefaults) : undefined;
    if (given) checkLines(order, given);
    const org = this.org(undefined, order);
    // An order made offline that has landed is changed by its service id.
    const landedAs = !replay && isTemporaryId(order.id) ? await SyncManager.serviceIdOf(COLLECTION.orders, order.id) : undefined;
    if (landedAs !== undefined) order = { ...order, id: landedAs };
    // A change of an order made offline, before its queued creation has gone: the order is sent whole, with its lines.
    const kept = !replay && isTemporaryId(order.id) ? await this.base.copies.getItemById(COLLECTION.orders, order.id) : null;
    if (kept && !given) {
      const keptLines = await this.base.copies.find(COLLECTION.lines, { purchase_order_id: Number(order.id) });
      if (keptLines.length > 0) given = [...keptLines].sort((x, y) => Number(x.id) - Number(y.id)).map(({ id: _id, ...line }) => lineDefaults(line));
    }
    if (kept) order = { ...kept, ...order };
    // A new order has its number and creation key before the first try: made offline, it is found by either.
    const made = normalizeId(order.id) === undefined;
    if (made && !String(order.purchase_number ?? '').trim()) order = { ...order, purchase_number: newNumber() };
    // The order, its lines, its stock and its invoice go in several requests: the save is kept in the queue
    // (a new order under a temporary id and its creation key) until all have landed, so a kill part-way
    // is finished by the replay, which finds the order by its id or key and books by difference.
    const intended = !replay && SyncManager.keepsChanges();
    const clientKey = made ? SyncManager.newClientKey() : await SyncManager.clientKeyOf(COLLECTION.orders, order.id);
    if (intended && made) {
      const drawn = await this.base.withTemporaryId(COLLECTION.orders, order);
      order = { ...order, id: await SyncManager.freshTemporaryId(COLLECTION.orders, Number(drawn.id)) };
    }
    const end = intended
      ? await SyncManager.intend({ action: made ? 'CREATE' : 'UPDATE', collection: COLLECTION.orders, payload: order, ...(given ? { children: [given] } : {}), ...(made && clientKey ? { clientKey } : {}), organizationId: org })
      : null;
    let record: R = order;
    let held: R | undefined;
    let items: R[] = [];
    try {
      const stored = made ? undefined : await this.heldOrder(order, org, clientKey);
      const amounts = orderAmounts(order, given ?? null, stored ?? null);
      if (stored) {
        record = { ...order, ...amounts, id: isTemporaryId(order.id) ? order.id : stored.id, date_updated: nowIso() };
      } else {
        if (normalizeId(order.id) !== undefined && !isTemporaryId(order.id)) throw new PurchasingError('unknownRecord');
        record = {
          supplier_id: 1, warehouse_id: 1, purchase_type: 'product', status: 'draft', currency: 'TOMAN', discount: 0, tax: 0, date_created: nowIso(),
          ...order,
          ...amounts,
          purchase_number: await this.drawNumber(org, String(order.purchase_number ?? '').trim()),
          organization_id: org,
          date_updated: nowIso(),
        };
      }
      // What the order lacks goes before its temporary record is replaced, which drops its queued changes.
      const saved = await this.base.sendSave({
        collection: COLLECTION.orders,
        record,
        toCloud: orderForCloud,
        saveLocal: async (r) => r,
        ...(clientKey ? { clientKey } : {}),
        sendChildren: async (landed) => {
          held = landed;
          items = await this.finish(landed, given, stored ? isReceived(stored) : false, org, !stored);
        },
      });
      held = saved;
      await this.orders.copy(saved, items, true);
      await end?.(true);
      return { ...saved, items };
    } catch (error) {
      // Refused before the order landed: a replay would be refused again, so the save goes; an order made
      // offline keeps its queued creation, though (the change folded into it), to be shown as stuck.
      const dropped = error instanceof PurchasingError || (isRefusal(error) && !held);
      await end?.(dropped && !(isTemporaryId(order.id) && !made));
      if (replay || error instanceof PurchasingError) throw error;
      const kept = await this.orders.saveFailed(error, { order, record, held, lines: given, operation: 'savePurchaseOrder', clientKey });
      return { ...kept.order, items: kept.items };
    }
  }

  receivePurchaseOrder(id: unknown): Promise<R> {
    return this.savePurchaseOrder({ id, status: 'received' });
  }

  /** What an order the service holds still lacks: its lines when given, then its bookings. Answers the lines held. */
  private async finish(order: R, lines: R[] | undefined, wasReceived: boolean, org: number, isNew: boolean): Promise<R[]> {
    const held = lines ? await this.replaceLines(order, lines, wasReceived, org) : await this.serviceLines(order.id, org);
    return this.bookReceipt(order, held, wasReceived, org, isNew);
  }

  private serviceLines(orderId: unknown, org: number): Promise<R[]> {
    return this.fetch(COLLECTION.lines, org, { filter: { purchase_order_id: eq(Number(orderId)) }, sort: 'id' });
  }

  /**
   * New lines first, then the old ones go. What an old line added to a material stays with the new line
   * of the same material (so a repeated replacement books nothing more); a material no new line names
   * gets its quantity back before its line goes.
   */
  private async replaceLines(order: R, lines: readonly R[], wasReceived: boolean, org: number): Promise<R[]> {
    const orderId = Number(order.id);
    const old = await this.serviceLines(orderId, org);
    const unused = [...old];
    const made: R[] = [];
    for (const line of lines) {
      const byId = unused.findIndex((o) => normalizeId(o.id) === normalizeId(line.id));
      const index = byId >= 0 ? byId : unused.findIndex((o) => normalizeId(line.raw_material_id) !== undefined && normalizeId(o.raw_material_id) === normalizeId(line.raw_material_id));
      const before = index >= 0 ? unused.splice(index, 1)[0] : undefined;
      const received = Number(line.quantity_received) > 0;
      made.push(
        await this.client.createItem<R>(COLLECTION.lines, {
          ...picked(line, FIELDS.purchase_order_items),
          created_at: before?.created_at ?? nowIso(),
          variant_id: serviceRef(line.variant_id),
          raw_material_id: serviceRef(line.raw_material_id),
          quantity_received: received ? Number(line.quantity_received) : isReceived(order) ? line.quantity_ordered : 0,
          raw_material_booked: before && normalizeId(before.raw_material_id) === normalizeId(line.raw_material_id) ? await this.settledBooked(before, wasReceived, org) : 0,
          purchase_order_id: orderId,
          organization_id: org,
        }),
      );
    }
    const through = this.base.scopeFilter({ organizationId: org });
    for (const gone of unused) {
      if (normalizeId(gone.raw_material_id) !== undefined) await this.bookMaterial(gone, 0, wasReceived, org);
      await this.client.deleteRead(COLLECTION.lines, Number(gone.id), through);
    }
    return made;
  }

  /** Stock, raw-material stock and the supplier's invoice brought to what the order calls for now. */
  private async bookReceipt(order: R, lines: R[], wasReceived: boolean, org: number, bringsCost = false): Promise<R[]> {
    const id = Number(order.id);
    const number = String(order.purchase_number ?? id);
    await this.inventory.bookReferenceStock({
      reference_type: PURCHASE_REFERENCE,
      reference_id: id,
      organization_id: org,
      calls: receiptStockCalls(order, lines),
      types: STOCK_TYPES,
      note: (type) => (type === 'purchase' ? `Receive Stock #${number}` : `کسر ورود کالا بابت حذف سفارش خرید #${number}`),
    });
    const kept: R[] = [];
    for (const line of lines) {
      if (normalizeId(line.raw_material_id) === undefined) {
        kept.push(line);
        continue;
      }
      const wanted = isReceived(order) ? receivedQuantity(line) : 0;
      const booked = rawMaterialBooked(line, wasReceived);
      // An order received as it is made brings the price it was bought at (a price of 0 keeps the old one).
      const cost = bringsCost && wanted > booked && Number(line.unit_cost) > 0 ? Number(line.unit_cost) : undefined;
      kept.push(await this.bookMaterial(line, wanted, wasReceived, org, cost));
    }
    await this.bookInvoice(order, org);
    return kept;
  }

  /** The supplier's invoice under the order: made, updated or cancelled by difference, then the balance. */
  private async bookInvoice(order: R, org: number): Promise<void> {
    const referenceId = String(normalizeId(order.id));
    const booked = await this.fetch('person_transactions', org, { filter: { _and: [{ reference_type: eq(PURCHASE_REFERENCE) }, { reference_id: eq(referenceId) }] }, sort: 'id' });
    const supplierId = cleanInt(normalizeId(order.supplier_id));
    const [supplier] = supplierId ? await this.fetch(COLLECTION.suppliers, org, { filter: { id: eq(supplierId) }, fields: ['id', 'organization_id', 'name'], limit: 1 }) : [];
    const entry = receiptLedgerEntry({ ...order, organization_id: org }, supplier ?? null);
    const called: R[] = entry && isReceived(order) ? [withSides({ ...entry, reference_type: PURCHASE_REFERENCE, reference_id: referenceId })] : booked.map((b) => ({ ...b, status: 'cancelled' }));
    const suppliers = new Set<number>(booked.map((b) => cleanInt(normalizeId(b.supplier_id))).filter((v): v is number => v !== null));
    let changed = false;
    for (const wanted of called) {
      const index = booked.findIndex((b) => b.id === wanted.id || (b.transaction_type === wanted.transaction_type && entrySide(b) === entrySide(wanted)));
      const before = index >= 0 ? booked.splice(index, 1)[0] : undefined;
      const party = cleanInt(normalizeId(wanted.supplier_id));
      if (party) suppliers.add(party);
      if (before && ENTRY_COMPARED.every((f) => sameValue(before[f], wanted[f]))) continue;
      const { id: _id, ...fields } = wanted;
      const sent = { ...fields, supplier_id: party, purchase_order_id: Number(referenceId), organization_id: org };
      if (before) await this.client.updateItem('person_transactions', Number(before.id), sent, this.scope(org));
      else await this.client.createItem('person_transactions', { transaction_date: nowIso(), date_created: nowIso(), ...sent });
      changed = true;
    }
    // A second invoice of the same order (left by an interrupted try) is cancelled, never removed.
    for (const extra of booked) {
      if (extra.status === 'cancelled') continue;
      await this.client.updateItem('person_transactions', Number(extra.id), { status: 'cancelled' }, this.scope(org));
      changed = true;
    }
    if (!changed) return;
    // The service moves each supplier's balance with the entries; the device copy takes it back. Writing it
    // from here would be refused whenever another device booked for the supplier in between.
    for (const party of suppliers) {
      const [record] = await this.fetch(COLLECTION.suppliers, org, { filter: { id: eq(party) }, fields: ['id', 'organization_id', 'balance'], limit: 1 });
      if (!record) continue;
      await this.base.copies
        .unitOfWork(async (unit) => {
          const kept = await unit.getItemById(COLLECTION.suppliers, party);
          if (kept && kept.balance !== record.balance) unit.put(COLLECTION.suppliers, { ...kept, balance: record.balance });
        })
        .catch(() => undefined);
    }
  }

  /**
   * Takes back in the service what the order booked, removes its lines, then the order. When the
   * service does not answer, the local copy drops it and the deletion is queued.
   */
  deletePurchaseOrder(id: unknown): Promise<boolean> {
    return this.orders.delete(id, 'deletePurchaseOrder', async (order, org, serviceId) => {
      const lines = await this.serviceLines(serviceId, org);
      await this.bookReceipt({ ...order, status: 'deleted' }, lines, isReceived(order), org);
      for (const line of lines) await this.client.deleteRead(COLLECTION.lines, Number(line.id), this.scope(org));
    });
  }

  // ----- single lines (the editor saves lines with their order)

  async savePurchaseOrderItem(line: R): Promise<R> {
    const order = await this.getPurchaseOrderById(line.purchase_order_id);
    if (!order) throw new PurchasingError('unknownRecord');
    const others = (await this.getPurchaseOrderItems(order.id)).filter((l) => normalizeId(l.id) !== normalizeId(line.id));
    const saved = await this.savePurchaseOrder({ id: order.id }, [...others, line]);
    const items = (saved.items as R[] | undefined) ?? [];
    return items[items.length - 1] ?? line;
  }

  async deletePurchaseOrderItem(id: unknown): Promise<boolean> {
    const wanted = cleanInt(normalizeId(id));
    if (wanted === null) return true;
    const org = this.org();
    const [line] = await this.fetch(COLLECTION.lines, org, { filter: { id: eq(wanted) }, limit: 1 }).catch(() => [] as R[]);
    if (!line) return true;
    const rest = (await this.serviceLines(line.purchase_order_id, org)).filter((l) => normalizeId(l.id) !== wanted);
    if (rest.length === 0) {
      await this.client.deleteRead(COLLECTION.lines, wanted, this.scope(org));
      return true;
    }
    await this.savePurchaseOrder({ id: line.purchase_order_id }, rest);
    return true;
  }
}
