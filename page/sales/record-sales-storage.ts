// What the SQLite and localStorage sales stores share. Every write of an order is one unit of work that
// brings the order's stock, deposit and ledger entries to what the order calls for now, by difference
// against what is booked under its reference: a repeat books nothing twice, and a status change or a
// deletion moves the booked effects with it.
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import { paginate } from '../store/paging';
import { ORGANIZATION_REQUIRED, ownRecordById, saveRecord, writeOrganization } from '../store/record-family';
import type { FieldMatch, Page, RecordStore, UnitOfWork } from '../store/record-store';
import { getActiveOrgId, normalizeId, type StoredRecord } from '../store/records';
import { sixRandomDigits, uniqueDocumentNumber } from '../store/document-numbers';
import { matchesSearch } from '../i18n/searchFolding';
import { latinDigits, withStoredCodes } from '../i18n/numberEntry';
import { ORDER_TYPES, missingMovements, type StockBooking } from '../inventory/stock-booking';
import { availableQuantity, firstStored } from '../inventory/stock-rule';
import type { RecordInventoryStorage } from '../inventory/record-inventory-storage';
import type { RecordAccountingStorage } from '../accounting/record-accounting-storage';
import {
  COLLECTION,
  CUSTOMER_CODES,
  ORDER_DISPLAY_FIELDS,
  ORDER_NUMBER_PREFIX,
  ORDER_REFERENCE,
  ORDER_STATUSES,
  SALE_PAYMENT_METHODS,
  customerDefaults,
  nowIso,
  orderDefaults,
  type SalePaymentMethod,
} from './sales-records';
import { accountForMethod, countsAsSale, isPaid, orderDeposit, orderLedgerEntries, orderMethod, orderStockCalls, paymentStatusFor, unbookedPaidOrders } from './order-rules';
import { lineAmounts, saleTotals } from './sale-arithmetic';
import { SalesError } from './sales-errors';
import { shiftStamp, shiftTotals } from '../accounting/shift-rule';
import { withFrozenCost } from '../accounting/figures';
import { MONEY_CEILING, ValueError, checkWithinCeiling, checkedCount, checkedMoney, checkedParty, checkedTaxRate } from '../store/value-checks';
import { AMOUNT_FIELDS, customerSaleFigures } from './order-rules';

type R = StoredRecord;

/** One sale from the counter, as the cart hands it over. */
export interface SaleInput {
  /** Drawn when the cart starts; a repeat with the same key answers the first sale. */
  sale_key: string;
  organization_id?: unknown;
  /** None or 0: a walk-in sale. */
  customer_id?: unknown;
  warehouse_id: unknown;
  payment_method: SalePaymentMethod;
  /** The account the money goes to; else the one the method calls for. */
  account_id?: unknown;
  lines: ReadonlyArray<{ variant_id: unknown; quantity: unknown; unit_price: unknown; discount?: unknown; unit_cost?: unknown }>;
  extra_discount?: unknown;
  /** Value-added tax in percent; 0 or none: no tax. */
  tax_rate?: unknown;
  currency?: string;
  /** A number drawn once for the sale; drawn again here when the organization already holds it. */
  order_number?: string;
  notes?: string;
  user_created?: unknown;
  pos_shift_id?: unknown;
}

export interface CustomerImport {
  imported: R[];
  /** Items not imported, by their place in the list given, with the telephone already held. */
  skipped: Array<{ index: number; phone: string }>;
}

/** A telephone as compared for duplicates: digits only (either digit set), "+98" and "0098" read as "0". */
export function telephoneKey(phone: unknown): string {
  const digits = latinDigits(String(phone ?? '')).replace(/\D/g, '');
  if (digits.startsWith('0098')) return `0${digits.slice(4)}`;
  if (digits.startsWith('98') && digits.length === 12) return `0${digits.slice(2)}`;
  return digits;
}

/**
 * The rows of a customer import to make, as fields without id or organization; a row whose telephone is
 * held (or came earlier in the import) is skipped.
 */
export function customerImportRows(items: readonly R[], heldPhones: readonly unknown[]): { rows: R[]; skipped: CustomerImport['skipped'] } {
  const held = new Set(heldPhones.map(telephoneKey).filter(Boolean));
  const rows: R[] = [];
  const skipped: CustomerImport['skipped'] = [];
  for (const [index, item] of items.entries()) {
    const key = telephoneKey(item.phone);
    if (key && held.has(key)) {
      skipped.push({ index, phone: String(item.phone) });
      continue;
    }
    if (key) held.add(key);
    const { id: _id, organization_id: _org, ...fields } = item;
    rows.push(checkedParty(withStoredCodes(fields, CUSTOMER_CODES), true));
  }
  return { rows, skipped };
}

export interface SaleResult {
  order: R;
  items: R[];
  /** True when the key had already been sold: nothing new was stored or booked. */
  repeated: boolean;
}

const positive = (value: unknown) => {
  const n = Number(value);
  return Number.isFinite(n) && n > 0 ? n : 0;
};


/** A list's search, looked up in the engine's search texts (an order's number, notes and customer's name and phone). */
const searchedBy = (options: PageOptions): { searched?: string } =>
  typeof options.search === 'string' && options.search.trim() ? { searched: options.search } : {};

const withoutDisplayFields = (order: R): R => {
  const copy = { ...order };
  for (const field of ORDER_DISPLAY_FIELDS) delete copy[field];
  return copy;
};

/** The refusals every engine gives a sale before anything is read or written. */
export function checkSale(sale: SaleInput): { key: string; warehouse: number; paid: boolean } {
  const key = String(sale.sale_key ?? '').trim();
  if (!key) throw new Error('A sale needs its key');
  if (!(SALE_PAYMENT_METHODS as readonly string[]).includes(sale.payment_method)) throw new Error(`Unknown payment method ${String(sale.payment_method)}`);
  const warehouse = normalizeId(sale.warehouse_id);
  if (warehouse === undefined) throw new SalesError('noWarehouse');
  if (!Array.isArray(sale.lines) || sale.lines.length === 0) throw new SalesError('emptySale');
  for (const line of sale.lines) {
    if (normalizeId(line.variant_id) === undefined || !(positive(line.quantity) > 0) || !(Number(line.unit_price) >= 0)) throw new SalesError('badLine');
    // Garments are counted: half a shirt is not sold.
    checkedCount(line.quantity, 'quantity');
    checkedMoney(line.unit_price, 'unit_price', { currency: sale.currency });
    if (line.discount !== undefined && line.discount !== null && line.discount !== '') checkedMoney(line.discount, 'discount', { currency: sale.currency });
  }
  if (sale.extra_discount !== undefined && sale.extra_discount !== null && sale.extra_discount !== '') checkedMoney(sale.extra_discount, 'extra_discount', { currency: sale.currency });
  const taxRate = checkedTaxRate(sale.tax_rate);
  // Each amount may be within the ceiling while their product is not (9e14 × 900).
  const lines = sale.lines.map((l) => ({ quantity: Number(l.quantity), unit_price: Number(l.unit_price), discount: Number(l.discount) || 0 }));
  const { total } = saleTotals({ lines, extraDiscount: sale.extra_discount, taxRate, currency: sale.currency });
  if (!(total <= MONEY_CEILING)) throw new ValueError('beyondCeiling', 'total', total);
  return { key, warehouse, paid: paymentStatusFor(sale.payment_method) === 'paid' };
}

/** An order as the orders screen or an import sends it: its amounts and its lines' within the ceiling, garments in whole units. */
export function checkOrder(order: R, lines: readonly R[] | undefined): void {
  checkWithinCeiling(order, [...AMOUNT_FIELDS, 'discount', 'tax']);
  for (const line of lines ?? []) {
    checkWithinCeiling(line, ['unit_price', 'discount', 'total']);
    if (line.quantity !== undefined && line.quantity !== null && line.quantity !== '') checkedCount(line.quantity, 'quantity');
  }
}

/** The account a paid sale's money goes to: the one chosen, else the one its method calls for. */
export function saleAccount(sale: SaleInput, accounts: readonly R[]): R | undefined {
  const chosen = normalizeId(sale.account_id);
  return chosen !== undefined ? accounts.find((a) => normalizeId(a.id) === chosen) : accountForMethod(accounts, sale.payment_method);
}

/** The order and lines a sale stores, once its number, id and account are settled. */
export function saleOrder(
  sale: SaleInput,
  at: { organizationId: number; warehouseId: number; key: string; account: R | undefined; orderNumber: string; id: number },
): { order: R; lines: R[] } {
  const lines: R[] = sale.lines.map((line) => ({
    variant_id: normalizeId(line.variant_id),
    quantity: positive(line.quantity),
    unit_price: Number(line.unit_price),
    discount: positive(line.discount),
    ...(line.unit_cost !== undefined && line.unit_cost !== null && line.unit_cost !== '' ? { unit_cost: Number(line.unit_cost) } : {}),
  }));
  const currency = sale.currency ?? 'TOMAN';
  const totals = saleTotals({ lines, extraDiscount: sale.extra_discount, taxRate: checkedTaxRate(sale.tax_rate), currency });
  const customerId = normalizeId(sale.customer_id);
  const order: R = {
    organization_id: at.organizationId,
    ...(customerId !== undefined ? { customer_id: customerId } : {}),
    warehouse_id: at.warehouseId,
    order_number: at.orderNumber,
    sale_key: at.key,
    status: 'completed',
    payment_status: paymentStatusFor(sale.payment_method),
    payment_method: sale.payment_method,
    currency,
    ...totals,
    ...(at.account ? { financial_account_id: normalizeId(at.account.id) } : {}),
    ...(sale.user_created !== undefined ? { user_created: sale.user_created } : {}),
    ...(normalizeId(sale.pos_shift_id) !== undefined ? { pos_shift_id: normalizeId(sale.pos_shift_id) } : {}),
    notes: String(sale.notes ?? '').trim(),
    date_created: nowIso(),
    id: at.id,
  };
  return { order, lines };
}

/**
 * The lines with their cost frozen as they are sold: a line carrying a cost (frozen earlier, or kept from
 * its stored line) keeps it; the others take their variant's `cost`, else `buy_price`, read through
 * `variantsOf`; a cost not stored stays unknown.
 */
export async function withFrozenCosts<T extends R>(lines: readonly T[], variantsOf: (ids: number[]) => Promise<readonly R[]>): Promise<T[]> {
  const wanted = [...new Set(lines.filter((l) => !hasCost(l)).map((l) => normalizeId(l.variant_id)).filter((id): id is number => id !== undefined))];
  const variants = new Map((wanted.length ? await variantsOf(wanted) : []).map((v) => [normalizeId(v.id), v]));
  return lines.map((line) => (hasCost(line) ? line : withFrozenCost(line, variants.get(normalizeId(line.variant_id)))));
}

const hasCost = (line: R) => line.unit_cost !== undefined && line.unit_cost !== null && line.unit_cost !== '';

/** The stock an order calls for, booked under its reference. */
export function orderStockBooking(order: R, lines: readonly R[]): StockBooking {
  const id = normalizeId(order.id);
  return {
    reference_type: ORDER_REFERENCE,
    reference_id: id,
    organization_id: order.organization_id,
    calls: orderStockCalls(order, lines),
    types: ORDER_TYPES,
    note: (type) => (type === 'sale' ? `POS #${String(order.order_number ?? id)}` : `برگشت به انبار فاکتور #${String(order.order_number ?? id)}`),
    ...(order.user_created !== undefined ? { user_id: order.user_created } : {}),
  };
}

/** The fields an unpaid sale takes when it is settled in full into the chosen account (else the cashbox). */
export function settlement(stored: R, accounts: readonly R[], options: { account_id?: unknown; note?: string }): R {
  const chosen = normalizeId(options.account_id);
  const account = chosen !== undefined ? accounts.find((a) => normalizeId(a.id) === chosen) : accountForMethod(accounts, 'cash');
  const remark = options.note ?? `[تسویه فاکتور در تاریخ ${new Date().toLocaleDateString('fa-IR')}]`;
  return {
    payment_status: 'paid',
    ...(account ? { financial_account_id: normalizeId(account.id) } : {}),
    settled_at: nowIso(),
    notes: `${String(stored.notes ?? '')} ${remark}`.trim(),
    date_updated: nowIso(),
  };
}

/** The orders with the names of their customer and warehouse, each named record read once through `read`. */
export async function withOrderNames(orders: R[], read: (collection: 'customers' | 'warehouses', ids: number[]) => Promise<R[]>): Promise<R[]> {
  const names = async (collection: 'customers' | 'warehouses', field: string) => {
    const ids = [...new Set(orders.map((o) => normalizeId(o[field])).filter((id): id is number => id !== undefined))];
    const rows = ids.length ? await read(collection, ids) : [];
    return new Map(rows.map((r) => [normalizeId(r.id), r.name]));
  };
  const [customers, warehouses] = await Promise.all([names('customers', 'customer_id'), names('warehouses', 'warehouse_id')]);
  return orders.map((o) => {
    const customer = customers.get(normalizeId(o.customer_id));
    const warehouse = warehouses.get(normalizeId(o.warehouse_id));
    return { ...o, ...(customer !== undefined ? { customer_name: customer } : {}), ...(warehouse !== undefined ? { warehouse_name: warehouse } : {}) };
  });
}

/** Deposits a reconciliation books per unit of work. */
export const RECONCILE_SLICE = 200;

export abstract class RecordSalesStorage {
  protected constructor(
    readonly engine: RecordStore,
    private readonly inventory: RecordInventoryStorage,
    private readonly accounting: RecordAccountingStorage,
  ) {}

  /** Scope of a list: the option's organization, else the active one; nothing for an option naming none. */
  private scope(options?: ListOptions | null): { organizationId?: number; none: boolean } {
    const organizationId = getActiveOrgId(options);
    return { organizationId, none: organizationId === undefined && !!options && 'organization_id' in options };
  }

  // ----- customers

  async getCustomers(options?: ListOptions): Promise<R[]> {
    const { organizationId, none } = this.scope(options);
    if (none) return [];
    const rows = await this.engine.getItems(COLLECTION.customers, organizationId);
    return rows.filter((c) => (!options?.status || c.status === options.status) && matchesSearch(options?.search ?? '', c.name, c.phone, c.email));
  }

  async getPaginatedCustomers(options: PageOptions): Promise<Page> {
    const { organizationId, none } = this.scope(options);
    if (none) return paginate([], options);
    const where: FieldMatch = options.status ? { status: options.status } : {};
    return this.engine.queryPage(COLLECTION.customers, { organizationId, page: options.page, limit: options.limit, where, ...searchedBy(options) });
  }

  getCustomerById(id: unknown): Promise<R | null> {
    return ownRecordById(this.engine, COLLECTION.customers, id);
  }

  saveCustomer(customer: R): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const isNew = normalizeId(customer.id) === undefined;
      const org = isNew ? writeOrganization(customer) : undefined;
      return saveRecord(unit, COLLECTION.customers, checkedParty(withStoredCodes(customer, CUSTOMER_CODES), isNew), { defaults: org !== undefined ? customerDefaults(org) : {}, requireOrganization: true });
    });
  }

  /**
   * Customers read from a workbook, saved as one unit. A row whose telephone the organization already
   * holds (or an earlier row of the same file gave) is not imported: it is answered among `skipped`.
   */
  importCustomers(items: readonly R[], options?: ListOptions): Promise<CustomerImport> {
    return this.engine.unitOfWork(async (unit) => {
      const org = writeOrganization(options ?? {});
      const stored = await unit.getItems(COLLECTION.customers, org);
      const { rows, skipped } = customerImportRows(items, stored.filter((c) => (normalizeId(c.organization_id) ?? org) === org).map((c) => c.phone));
      const imported: R[] = [];
      for (const fields of rows) imported.push(unit.put(COLLECTION.customers, { ...customerDefaults(org), ...fields, organization_id: org, id: await unit.nextId(COLLECTION.customers) }));
      return { imported, skipped };
    });
  }

  /** A customer that orders or ledger entries name is kept: their history would lose its party. */
  async deleteCustomer(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const wanted = normalizeId(id);
      if (wanted !== undefined) {
        const used =
          (await unit.find(COLLECTION.orders, { customer_id: wanted })).length > 0 ||
          (await unit.find('person_transactions', { customer_id: wanted })).length > 0;
        if (used) throw new SalesError('customerInUse');
      }
      unit.remove(COLLECTION.customers, id);
    });
    return true;
  }

  // ----- orders: reads

  /** The organization's orders, newest first, with the names of their customer and warehouse. */
  async getOrders(options?: ListOptions): Promise<R[]> {
    const { organizationId, none } = this.scope(options);
    if (none) return [];
    const rows = (await this.engine.getItems(COLLECTION.orders, organizationId)).filter(
      (o) =>
        (!options?.status || options.status === 'all' || o.status === options.status) &&
        matchesSearch(options?.search ?? '', o.order_number, o.notes),
    );
    rows.sort((a, b) => String(b.date_created ?? '').localeCompare(String(a.date_created ?? '')) || Number(b.id) - Number(a.id));
    return this.withNames(rows);
  }

  /** One page of orders, filtered, searched and paged in the engine; only the page gets its names. */
  async getPaginatedOrders(options: PageOptions): Promise<Page> {
    const { organizationId, none } = this.scope(options);
    if (none) return paginate([], options);
    const where: FieldMatch = {};
    if (options.status && options.status !== 'all') where.status = options.status;
    for (const field of ['customer_id', 'warehouse_id', 'pos_shift_id']) {
      const given = options[field];
      if (given === undefined || given === null || given === '' || given === 'all') continue;
      const id = normalizeId(given);
      if (id === undefined) return paginate([], options);
      where[field] = id;
    }
    const page = await this.engine.queryPage(COLLECTION.orders, {
      organizationId, page: options.page, limit: options.limit, where, ...searchedBy(options), orderBy: { field: 'date_created', direction: 'desc' },
    });
    return { ...page, items: await this.withNames(page.items) };
  }

  /** Customer and warehouse names of the given orders, read once per record named. */
  private withNames(orders: R[]): Promise<R[]> {
    return withOrderNames(orders, async (collection, ids) => (await Promise.all(ids.map((id) => this.engine.getItemById(collection, id)))).filter((r): r is R => !!r));
  }

  getOrderById(id: unknown): Promise<R | null> {
    return ownRecordById(this.engine, COLLECTION.orders, id);
  }

  /** The order's lines in the order they were written. */
  async getOrderItems(orderId?: unknown): Promise<R[]> {
    const wanted = normalizeId(orderId);
    if (wanted === undefined) return [];
    return this.linesOf(this.engine, wanted);
  }

  private async linesOf(reader: Pick<RecordStore, 'find'>, orderId: number): Promise<R[]> {
    const rows = await reader.find(COLLECTION.lines, { order_id: orderId });
    return rows.sort((a, b) => Number(a.id) - Number(b.id));
  }

  /** The organization's accounts as stored (a first read makes the default ones); no balance is needed here. */
  private async accountsOf(org: number): Promise<R[]> {
    const stored = (await this.engine.getItems('financial_accounts', org)).sort((a, b) => Number(a.id) - Number(b.id));
    return stored.length > 0 ? stored : this.accounting.getFinancialAccounts({ organization_id: org });
  }

  // ----- orders: writes

  /**
   * Saves an order and, when lines are given, makes them its only lines; then books what the order
   * calls for now. All in one unit of work.
   */
  saveOrder(order: R, lines?: R[]): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      checkOrder(order, lines);
      const id = normalizeId(order.id);
      const stored = id === undefined ? null : await this.readOrderAhead(unit, id, { order, lines });
      let saved: R;
      if (stored) {
        saved = { ...stored, ...withoutDisplayFields(order), id: stored.id };
      } else {
        const org = writeOrganization(order);
        const number = order.order_number ? String(order.order_number) : await this.drawNumber(unit, org);
        saved = { ...orderDefaults(org), order_number: number, ...withoutDisplayFields(order), organization_id: org, id: id ?? (await unit.nextId(COLLECTION.orders)) };
        await this.readOrderAhead(unit, Number(saved.id), { order: saved, lines });
      }
      const given = Array.isArray(lines) && lines.length > 0;
      if (given && order.subtotal === undefined && order.total === undefined) {
        Object.assign(saved, saleTotals({ lines, extraDiscount: 0, taxRate: 0, currency: saved.currency }));
      }
      saved.date_updated = nowIso();
      unit.put(COLLECTION.orders, saved);
      const items = given ? await this.replaceLines(unit, saved, lines) : await this.linesOf(unit, Number(saved.id));
      await this.bookEffects(unit, saved, items);
      await this.keepShiftTotals(unit, saved);
      if (stored && normalizeId(stored.pos_shift_id) !== normalizeId(saved.pos_shift_id)) await this.keepShiftTotals(unit, stored);
      return saved;
    });
  }

  /** A free order number of the organization: "ORD-" + six digits not yet held. */
  private drawNumber(unit: UnitOfWork, organizationId: number): Promise<string> {
    return uniqueDocumentNumber(unit, COLLECTION.orders, 'order_number', ORDER_NUMBER_PREFIX, organizationId);
  }

  /** Makes the given lines the order's only lines. A line keeps its id only when that id is this order's. */
  private async replaceLines(unit: UnitOfWork, order: R, lines: readonly R[]): Promise<R[]> {
    const orderId = Number(order.id);
    const kept = new Set<number>();
    const stored: R[] = [];
    const placed: Array<{ line: R; id: number }> = [];
    for (const line of lines) {
      const own = normalizeId(line.id);
      const existing = own === undefined ? null : await unit.getItemById(COLLECTION.lines, own);
      const ours = own !== undefined && (!existing || normalizeId(existing.order_id) === orderId) && !kept.has(own);
      const id = ours ? own : await unit.nextId(COLLECTION.lines);
      kept.add(id);
      // A kept line of the same variant keeps the cost frozen when it was sold.
      const sameSale = ours && existing && normalizeId(existing.variant_id) === normalizeId(line.variant_id) && hasCost(existing) && !hasCost(line);
      placed.push({ line: sameSale ? { ...line, unit_cost: existing.unit_cost } : line, id });
    }
    const frozen = await withFrozenCosts(placed.map((p) => p.line), (ids) => Promise.all(ids.map((v) => unit.getItemById('product_variants', v))).then((rows) => rows.filter((r): r is R => !!r)));
    for (const [i, { id }] of placed.entries()) {
      const line = frozen[i]!;
      const record: R = {
        created_at: nowIso(),
        ...line,
        variant_id: normalizeId(line.variant_id) ?? line.variant_id,
        quantity: Number(line.quantity ?? 1),
        unit_price: Number(line.unit_price ?? 0),
        discount: Number(line.discount ?? 0),
        id,
        order_id: orderId,
        organization_id: order.organization_id,
      };
      record.total = line.total !== undefined ? Number(line.total) : lineAmounts(record).total;
      stored.push(unit.put(COLLECTION.lines, record));
    }
    for (const old of await unit.find(COLLECTION.lines, { order_id: orderId })) {
      const oldId = normalizeId(old.id);
      if (oldId !== undefined && !kept.has(oldId)) unit.remove(COLLECTION.lines, oldId);
    }
    return stored;
  }

  /**
   * Brings the order's stock, deposit and ledger entries to what it calls for now. Stock the order
   * takes anew must be available in its warehouse; otherwise the whole unit is refused.
   */
  private async bookEffects(unit: UnitOfWork, order: R, lines: readonly R[]): Promise<void> {
    const id = normalizeId(order.id);
    if (id === undefined) return;
    const booking = orderStockBooking(order, lines);
    await this.checkStock(unit, booking);
    await this.inventory.bookReferenceStock(booking, unit);
    const customerId = normalizeId(order.customer_id);
    const customer = customerId === undefined ? null : await unit.getItemById(COLLECTION.customers, customerId);
    await this.accounting.bookReferenceMoneyIn(unit, ORDER_REFERENCE, id, {
      treasury: orderDeposit(order, customer?.name as string | undefined),
      entries: orderLedgerEntries(order, customer),
    });
  }

  /**
   * A closed shift's totals follow its sales: counted again from the orders stamped with it when one of
   * them changes or goes after the close (a new sale is stamped with an open shift only).
   */
  private async keepShiftTotals(unit: UnitOfWork, order: R | null): Promise<void> {
    const id = normalizeId(order?.pos_shift_id);
    if (id === undefined) return;
    const shift = await unit.getItemById('pos_shifts', id);
    if (!shift || shift.status !== 'closed' || shift.total_orders_count === undefined || shift.total_orders_count === null) return;
    const stamped = (await Promise.all([unit.find(COLLECTION.orders, { pos_shift_id: id }), unit.find(COLLECTION.orders, { pos_shift_id: String(id) })])).flat();
    const orders = [...new Map(stamped.map((o) => [normalizeId(o.id), o])).values()];
    unit.put('pos_shifts', { ...shift, ...shiftTotals(shift, orders, countsAsSale) });
  }

  /** Refuses a sale movement the stored available stock cannot cover (none is clipped at zero). */
  private async checkStock(unit: UnitOfWork, booking: StockBooking): Promise<void> {
    const journal = await unit.findByReference('inventory_movements', booking.reference_type, booking.reference_id);
    const needed = new Map<string, { variant: number; warehouse: number; quantity: number }>();
    for (const movement of missingMovements(booking, journal)) {
      if (movement.type !== 'sale') continue;
      const variant = Number(movement.variant_id);
      const warehouse = Number(movement.warehouse_id);
      const key = `${variant}:${warehouse}`;
      const before = needed.get(key);
      needed.set(key, { variant, warehouse, quantity: (before?.quantity ?? 0) + Math.abs(Number(movement.quantity)) });
    }
    // Read together: the engine sends reads started in the same turn as one call.
    const wanted = [...needed.values()];
    const records = await Promise.all(wanted.map(({ variant, warehouse }) => unit.find('inventory_items', { variant_id: variant, warehouse_id: warehouse })));
    for (const [i, { variant, quantity }] of wanted.entries()) {
      const record = firstStored(records[i]!);
      const available = record ? availableQuantity(record.quantity, record.reserved_quantity, record.damaged_quantity) : 0;
      if (available < quantity) throw new SalesError('insufficientStock', { variant_id: variant, available, requested: quantity });
    }
  }

  /**
   * A sale from the counter as one unit: the order with its lines, the stock out of the warehouse, the
   * deposit of a paid sale, and the named customer's ledger entries. A key already sold answers that sale.
   */
  async submitSale(sale: SaleInput): Promise<SaleResult> {
    const org = writeOrganization(sale);
    const checked = checkSale(sale);
    const sold = await this.engine.unitOfWork((unit) => this.sell(unit, sale, org, checked, false));
    if (sold) return sold;
    // A shop's first paid sale makes its accounts first: their own unit cannot nest in the sale's.
    await this.accountsOf(org);
    return (await this.engine.unitOfWork((unit) => this.sell(unit, sale, org, checked, true)))!;
  }

  /** The sale inside its unit; null when it is paid and the organization has no account yet (unless `accountsMade`). */
  private async sell(unit: UnitOfWork, sale: SaleInput, org: number, checked: ReturnType<typeof checkSale>, accountsMade: boolean): Promise<SaleResult | null> {
    const { key, warehouse, paid } = checked;
    const customerId = normalizeId(sale.customer_id);
    const wanted = sale.order_number ? String(sale.order_number) : undefined;
    // Drawn before the first read, so that everything the sale reads, up to its ledger, goes in one call.
    const id = await unit.nextId(COLLECTION.orders);
    const candidate = wanted ?? `${ORDER_NUMBER_PREFIX}${sixRandomDigits()}`;
    const [[first], customer, holders, stored, openShifts] = await Promise.all([
      unit.find(COLLECTION.orders, { sale_key: key }, org),
      customerId !== undefined ? unit.getItemById(COLLECTION.customers, customerId) : Promise.resolve(null),
      unit.find(COLLECTION.orders, { order_number: candidate }, org),
      paid ? unit.getItems('financial_accounts', org) : Promise.resolve([]),
      unit.find('pos_shifts', { status: 'open' }, org),
      this.readAhead(unit, sale, id, warehouse, customerId),
    ]);
    if (first) return { order: first, items: await this.linesOf(unit, Number(first.id)), repeated: true };
    if (paid && stored.length === 0 && !accountsMade) return null;
    if (customerId !== undefined && (!customer || (normalizeId(customer.organization_id) ?? org) !== org)) throw new SalesError('unknownCustomer');
    const accounts = [...stored].sort((a, b) => Number(a.id) - Number(b.id));
    // The sale goes to the seller's own open shift in the warehouse, read inside the unit.
    const stamp = shiftStamp(sale, openShifts, warehouse);
    const { order, lines } = saleOrder({ ...sale, ...stamp }, {
      organizationId: org,
      warehouseId: warehouse,
      key,
      account: paid ? saleAccount(sale, accounts) : undefined,
      orderNumber: holders.length === 0 ? candidate : await this.drawNumber(unit, org),
      id,
    });
    unit.put(COLLECTION.orders, order);
    const items = await this.replaceLines(unit, order, lines);
    await this.bookEffects(unit, order, items);
    return { order, items, repeated: false };
  }

  /**
   * Starts, with the sale's first reads, the reads its later steps make (its lines, stock journal and
   * records, deposit, ledger and the customer's entries), so the unit answers them without a call.
   */
  private readAhead(unit: UnitOfWork, sale: SaleInput, orderId: number, warehouse: number, customerId: number | undefined): Promise<unknown> {
    const variants = sale.lines.map((line) => normalizeId(line.variant_id));
    const costs = [...new Set(variants)].filter((v): v is number => v !== undefined).map((v) => unit.getItemById('product_variants', v));
    return Promise.all([this.readsOfOrderId(unit, orderId), this.readsOfBooking(unit, variants, [warehouse], customerId), ...costs]);
  }

  /** The reads an order's id names: its lines, stock journal, deposit and ledger entries. */
  private readsOfOrderId(unit: UnitOfWork, orderId: number): Promise<[R[], R[], R[], R[]]> {
    return Promise.all([
      unit.find(COLLECTION.lines, { order_id: orderId }),
      unit.findByReference('inventory_movements', ORDER_REFERENCE, orderId),
      unit.findByReference('treasury_transactions', ORDER_REFERENCE, orderId),
      unit.findByReference('person_transactions', ORDER_REFERENCE, orderId),
    ]);
  }

  /** The reads booking makes for the variants in the warehouses and the customer: stock records, the customer's entries. */
  private readsOfBooking(unit: UnitOfWork, variants: readonly (number | undefined)[], warehouses: readonly (number | undefined)[], customerId: number | undefined): Promise<unknown> {
    const ids = <T>(list: readonly (T | undefined)[]) => [...new Set(list.filter((v): v is T => v !== undefined))];
    return Promise.all([
      // The variant's records first: its record in each warehouse is then taken out of them.
      ...ids(variants).flatMap((variant) => [
        unit.find('inventory_items', { variant_id: variant }),
        unit.find('inventory_items', { variant_id: String(variant) }),
        ...ids(warehouses).map((warehouse) => unit.find('inventory_items', { variant_id: variant, warehouse_id: warehouse })),
      ]),
      ...(customerId !== undefined ? [unit.getItemById(COLLECTION.customers, customerId), unit.find('person_transactions', { customer_id: customerId })] : []),
    ]);
  }

  /**
   * Everything booking the stored order (or its new form `next` with `lines`) reads, in two calls: what
   * its id names, then what the order, its lines and journal name (stock records, customer, accounts).
   * Later steps answer from the unit. Answers the stored order, if any.
   */
  private async readOrderAhead(unit: UnitOfWork, orderId: number, next?: { order: R; lines?: readonly R[] }): Promise<R | null> {
    const [order, [stored, journal]] = await Promise.all([unit.getItemById(COLLECTION.orders, orderId), this.readsOfOrderId(unit, orderId)]);
    const lines = next?.lines?.length ? next.lines : stored;
    const orders = [order, next?.order].filter((o): o is R => !!o);
    const org = normalizeId(next?.order.organization_id) ?? normalizeId(order?.organization_id) ?? getActiveOrgId();
    // The new lines' variants too: a line without a frozen cost takes its variant's.
    const costed = [...new Set((next?.lines ?? []).map((l) => normalizeId(l.variant_id)))].filter((v): v is number => v !== undefined);
    await Promise.all([
      ...costed.map((v) => unit.getItemById('product_variants', v)),
      this.readsOfBooking(
        unit,
        [...lines, ...journal].map((r) => normalizeId(r.variant_id)),
        [...orders, ...journal].map((r) => normalizeId(r.warehouse_id)),
        normalizeId(next?.order.customer_id ?? order?.customer_id),
      ),
      // Accounts are few: their list answers each balance the booking moves.
      unit.getItems('financial_accounts', org),
    ]);
    return order;
  }

  /** Sets the order's status and books the difference it makes (completed → cancelled returns the stock). */
  changeOrderStatus(orderId: unknown, status: string): Promise<R> {
    if (!(ORDER_STATUSES as readonly string[]).includes(status)) return Promise.reject(new SalesError('unknownStatus'));
    return this.engine.unitOfWork(async (unit) => {
      const id = normalizeId(orderId);
      if (id !== undefined) await this.readOrderAhead(unit, id);
      const order = await this.ownOrderIn(unit, orderId);
      const saved = unit.put(COLLECTION.orders, { ...order, status, date_updated: nowIso() });
      await this.bookEffects(unit, saved, await this.linesOf(unit, Number(saved.id)));
      await this.keepShiftTotals(unit, saved);
      return saved;
    });
  }

  /**
   * Settles an unpaid sale in full into the account (else the one its method calls for): the deposit
   * and the customer's receipt are booked with it. Settling a paid order again changes nothing.
   */
  async settleOrder(orderId: unknown, options: { account_id?: unknown; note?: string } = {}): Promise<R> {
    let org = getActiveOrgId();
    const settle = (accountsMade: boolean) =>
      this.engine.unitOfWork(async (unit) => {
        const id = normalizeId(orderId);
        if (id !== undefined) await this.readOrderAhead(unit, id);
        const stored = await this.ownOrderIn(unit, orderId);
        if (isPaid(stored)) return stored;
        if (!countsAsSale(stored)) throw new SalesError('notSettleable');
        org = writeOrganization({ organization_id: stored.organization_id ?? org });
        const accounts = (await unit.getItems('financial_accounts', org)).sort((a, b) => Number(a.id) - Number(b.id));
        if (accounts.length === 0 && !accountsMade) return null;
        const saved = unit.put(COLLECTION.orders, { ...stored, ...settlement(stored, accounts, options) });
        await this.bookEffects(unit, saved, await this.linesOf(unit, Number(saved.id)));
        await this.keepShiftTotals(unit, saved);
        return saved;
      });
    const settled = await settle(false);
    if (settled) return settled;
    // An organization's first settlement makes its accounts first: their own unit cannot nest in this one.
    await this.accountsOf(org!);
    return (await settle(true))!;
  }

  private async ownOrderIn(unit: UnitOfWork, orderId: unknown): Promise<R> {
    const id = normalizeId(orderId);
    const order = id === undefined ? null : await unit.getItemById(COLLECTION.orders, id);
    const org = getActiveOrgId();
    const owner = normalizeId(order?.organization_id);
    if (!order || (org !== undefined && owner !== undefined && owner !== org)) throw new SalesError('unknownOrder');
    return order;
  }

  /** Removes the order and its lines, and takes back everything booked under it (stock, deposit, ledger). */
  async deleteOrder(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const wanted = normalizeId(id);
      if (wanted === undefined) return;
      const order = await this.readOrderAhead(unit, wanted);
      const org = getActiveOrgId();
      const owner = normalizeId(order?.organization_id);
      if (order && org !== undefined && owner !== undefined && owner !== org) return;
      for (const line of await this.linesOf(unit, wanted)) unit.remove(COLLECTION.lines, line.id);
      unit.remove(COLLECTION.orders, wanted);
      await this.bookEffects(unit, { ...(order ?? { organization_id: org }), id: wanted, status: 'cancelled' }, []);
      await this.keepShiftTotals(unit, order);
    });
    return true;
  }

  private readonly reconciling = new Map<number, Promise<void>>();

  /**
   * Books the missing deposit of every paid sale of the organization, as one unit. An explicit repair:
   * no read runs it. A run asked for while one is in flight for the organization answers that run.
   */
  reconcileOrdersWithTreasury(organizationId?: unknown): Promise<void> {
    const org = normalizeId(organizationId) ?? getActiveOrgId();
    if (org === undefined) return Promise.reject(new Error(ORGANIZATION_REQUIRED));
    const running = this.reconciling.get(org);
    if (running) return running;
    const run = this.reconcile(org).finally(() => this.reconciling.delete(org));
    this.reconciling.set(org, run);
    return run;
  }

  /**
   * What the booked test needs: the organization's orders and its deposits. An engine that can narrow
   * them in the database answers only paid sales no deposit claims by reference or order id, with the
   * deposits that may still claim them; the test then decides as it would over everything.
   */
  protected async reconcileReads(unit: UnitOfWork, org: number): Promise<{ orders: R[]; deposits: R[] }> {
    const [orders, deposits] = await Promise.all([unit.getItems(COLLECTION.orders, org), unit.find('treasury_transactions', { type: 'deposit' }, org)]);
    return { orders, deposits };
  }

  private async reconcile(org: number): Promise<void> {
    const accounts = await this.accountsOf(org);
    let missing: R[] = [];
    let stopped = false;
    // The first unit reads what is missing; every unit books one slice, so a large repair never holds
    // other writes (the till's) behind it for long. A slice repeated books nothing twice: each deposit is
    // booked by difference against what its order's reference already holds.
    for (let slice = 0; !stopped; slice++) {
      await this.engine.unitOfWork(async (unit) => {
        if (slice === 0) {
          const read = await this.reconcileReads(unit, org);
          missing = unbookedPaidOrders(
            read.orders.filter((o) => (normalizeId(o.organization_id) ?? org) === org),
            read.deposits,
          );
        }
        const orders = missing.slice(slice * RECONCILE_SLICE, (slice + 1) * RECONCILE_SLICE);
        if (orders.length === 0) return void (stopped = true);
        const customerIds = [...new Set(orders.map((o) => normalizeId(o.customer_id)).filter((id) => id !== undefined))];
        // Every read of the slice goes out together: each booking below then finds its answer waiting.
        const [found] = await Promise.all([
          Promise.all(customerIds.map((id) => unit.getItemById(COLLECTION.customers, id))),
          ...orders.map((order) => unit.findByReference('treasury_transactions', ORDER_REFERENCE, order.id)),
        ]);
        const customers = new Map(found.filter((c): c is R => !!c).map((c) => [normalizeId(c.id), c]));
        for (const order of orders) {
          const named = normalizeId(order.financial_account_id ?? order.account_id);
          const account = (named !== undefined ? accounts.find((a) => normalizeId(a.id) === named) : undefined) ?? accountForMethod(accounts, orderMethod(order));
          if (!account) return void (stopped = true);
          const customer = customers.get(normalizeId(order.customer_id));
          const deposit = orderDeposit({ ...order, financial_account_id: normalizeId(account.id) }, customer?.name as string | undefined);
          await this.accounting.bookReferenceMoneyIn(unit, ORDER_REFERENCE, order.id, { treasury: deposit });
        }
      });
    }
  }

  /**
   * Order count and amount per customer over their sales (the shared sale predicate and amount rule;
   * drafts, cancelled and refunded orders left out), read only for the customers asked about.
   */
  async getCustomerSaleFigures(customerIds: readonly unknown[], options?: ListOptions): Promise<Record<string, CustomerSaleFigures>> {
    const { organizationId, none } = this.scope(options);
    const ids = [...new Set(customerIds.map((id) => normalizeId(id)).filter((id): id is number => id !== undefined))];
    if (none || ids.length === 0) return {};
    const orders = await this.engine.findIn(COLLECTION.orders, 'customer_id', [...ids, ...ids.map(String)], organizationId, ['customer_id', 'status', 'payment_status', ...AMOUNT_FIELDS]);
    return customerSaleFigures(ids, orders);
  }

  /**
   * An order's lines with what names them: only the variants they name and those variants' products
   * (colour and size names resolved), so opening an order never reads the whole catalog.
   */
  async getOrderItemsWithVariants(orderId: unknown): Promise<{ items: R[]; variants: R[]; products: R[] }> {
    const items = await this.getOrderItems(orderId);
    const ids = [...new Set(items.map((line) => normalizeId(line.variant_id)).filter((id): id is number => id !== undefined))];
    if (ids.length === 0) return { items, variants: [], products: [] };
    const org = getActiveOrgId();
    const variants = await this.engine.findIn('product_variants', 'id', ids);
    const productIds = [...new Set(variants.map((v) => normalizeId(v.product_id)).filter((id): id is number => id !== undefined))];
    const [products, colors, sizes] = await Promise.all([
      this.engine.findIn('products', 'id', productIds, undefined, ['title']),
      variants.some((v) => v.color_id !== undefined && v.color_id !== null) ? this.engine.getItems('colors', org) : Promise.resolve([]),
      variants.some((v) => v.size_id !== undefined && v.size_id !== null) ? this.engine.getItems('sizes', org) : Promise.resolve([]),
    ]);
    return { items, variants: withAttributeNames(variants, colors, sizes), products };
  }
}

/** The variants with their colour and size names from the lists given (a name the variant holds stays where the list has none). */
export function withAttributeNames(variants: readonly R[], colors: readonly R[], sizes: readonly R[]): R[] {
  const nameOf = (list: readonly R[], id: unknown) => list.find((r) => normalizeId(r.id) === normalizeId(id))?.name;
  return variants.map((v) => {
    const color = nameOf(colors, v.color_id) ?? v.color_name;
    const size = nameOf(sizes, v.size_id) ?? v.size_name;
    return { ...v, ...(color ? { color_name: color } : {}), ...(size ? { size_name: size } : {}) };
  });
}

/** A customer's sales: how many, and their amount by the one amount rule. */
export interface CustomerSaleFigures {
  count: number;
  total: number;
}
