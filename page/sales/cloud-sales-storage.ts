// The sales store of the cloud mode. The service has no transactions, so an order write is a row of
// requests that each repeat safely: the order (found again by its sale key), its lines (replaced, never
// appended), then its stock, deposit and ledger entries brought to what the order calls for by
// difference against what the service holds under its reference. A write the service did not take
// before the order landed is kept in the local copy under a temporary id and queued; one that failed
// after it landed is queued to finish and the caller is told the save is incomplete.
import { checkShiftClose } from '../account/writeAccess';
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import { cleanInt, isTemporaryId, pluggedStore, sameValue, serviceRef, type CloudRead } from '../store/cloud/CloudStorageBase';
import { CloudDomainStore } from '../store/cloud/CloudDomainStore';
import { CloudOrders } from '../store/cloud/cloudOrders';
import { isRefusal } from '../store/cloud/cloudFailure';
import type { CloudAccountingStorage } from '../accounting/cloud-accounting-storage';
import type { CloudInventoryStorage } from '../inventory/cloud-inventory-storage';
import { sixRandomDigits } from '../store/document-numbers';
import type { Page } from '../store/record-store';
import { normalizeId, type OrgOptions, type StoredRecord } from '../store/records';
import { searchWords } from '../store/search-index';
import { paginate as paginateNothing } from '../store/paging';
import { SyncManager } from '../store/sync/SyncManager';
import { everyWordIn } from '../catalog/cloud-search-filter';
import { missingMovements, type StockBooking } from '../inventory/stock-booking';
import { availableQuantity, firstStored } from '../inventory/stock-rule';
import { entrySide, withSides } from '../accounting/balance-rules';
import { withStoredCodes } from '../i18n/numberEntry';
import { COLLECTION, CUSTOMER_CODES, ORDER_NUMBER_PREFIX, ORDER_REFERENCE, ORDER_STATUSES, customerDefaults, nowIso, orderDefaults } from './sales-records';
import { AMOUNT_FIELDS, SALE_STATUSES, accountForMethod, countsAsSale, customerSaleFigures, isPaid, orderDeposit, orderLedgerEntries, orderMethod, unbookedPaidOrders } from './order-rules';
import { lineAmounts, saleTotals } from './sale-arithmetic';
import { SalesError, type SalesRefusal, type ShortLine } from './sales-errors';
import { checkedParty } from '../store/value-checks';
import { AccountingError } from '../accounting/accounting-errors';
import { checkOrder, checkSale, orderStockBooking, withOrderNames, saleAccount, saleOrder, settlement, customerImportRows, withAttributeNames, withFrozenCosts, type CustomerImport, type CustomerSaleFigures, type SaleInput, type SaleResult } from './record-sales-storage';
import type { LocalSalesStorage } from './local-sales-storage';
import { activeShiftOf, describeShifts, isShiftOfUser, openShiftOf, shiftPageFilter, shiftStamp } from '../accounting/shift-rule';

type R = StoredRecord;

const TAG = '[CloudSalesStorage]';
const SHIFTS = 'pos_shifts';
/** Refusals of a sale worked out from accounts or open shifts the service no longer holds as they were. */
const OLD_VIEW: readonly string[] = ['unknownAccount', 'shiftsChanged'];

interface SaleView {
  accounts: R[];
  shifts: R[];
  at: number;
}
/** How long the accounts read for a sale serve the next ones (an account added meanwhile is chosen after it). */
const SALE_VIEW_MS = 60_000;

/** What the device stamped a sale's shift from: the seller, the warehouse, the shift named, and those of them it saw open. */
interface SaleShifts {
  user: unknown;
  warehouse_id: number;
  named: number | null;
  open: number[];
}

/** The open shifts a sale's stamp depends on, as the service counts them: the seller's own in the warehouse and the one named. */
function stampingShifts(open: readonly R[], { user, warehouse_id: warehouse, named }: Omit<SaleShifts, 'open'>): number[] {
  const ids = open.filter((s) => s.status === 'open' && ((isShiftOfUser(s, user) && normalizeId(s.warehouse_id) === warehouse) || (named !== null && normalizeId(s.id) === named)));
  return [...new Set(ids.map((s) => normalizeId(s.id)).filter((id): id is number => typeof id === 'number'))].sort((a, b) => a - b);
}
/** The totals a closed shift holds (the service keeps them; an open shift's are counted when read). */
const SHIFT_SNAPSHOT = ['total_sales_amount', 'total_cash_amount', 'total_pos_amount', 'total_card_amount', 'total_credit_amount', 'total_orders_count'] as const;
const eq = (value: unknown) => ({ _eq: value });
const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

const ORDER_LIST_FIELDS = [
  'id', 'organization_id', 'customer_id', 'warehouse_id', 'order_number', 'status', 'payment_status', 'payment_method',
  'currency', 'subtotal', 'discount', 'tax', 'total', 'notes', 'pos_shift_id', 'sale_key', 'date_created',
];
const LINE_FIELDS = ['id', 'organization_id', 'order_id', 'variant_id', 'quantity', 'unit_price', 'unit_cost', 'discount', 'total', 'created_at'];
const CUSTOMER_LIST_FIELDS = ['id', 'organization_id', 'name', 'phone', 'email', 'address', 'notes', 'status', 'balance', 'credit_limit', 'date_created'];
/** What the service keeps of an order; names shown beside it and counts stay out. */
const ORDER_CLOUD_FIELDS = [
  'order_number', 'customer_id', 'warehouse_id', 'status', 'payment_status', 'payment_method', 'currency', 'subtotal',
  'discount', 'tax', 'total', 'notes', 'user_created', 'pos_shift_id', 'sale_key', 'financial_account_id', 'settled_at',
  'date_created', 'date_updated',
];
const ORDER_REFERENCES = ['customer_id', 'warehouse_id', 'pos_shift_id', 'financial_account_id'];
const LINE_CLOUD_FIELDS = ['variant_id', 'quantity', 'unit_price', 'unit_cost', 'discount', 'total', 'created_at'];
const ENTRY_COMPARED = ['type', 'amount', 'debit_amount', 'credit_amount', 'status', 'customer_id', 'party_name', 'reference_number', 'description', 'financial_account_id'];

function picked(record: R, fields: readonly string[], references: readonly string[] = []): R {
  const out: R = {};
  for (const field of fields) if (field in record && record[field] !== undefined) out[field] = references.includes(field) ? serviceRef(record[field]) : record[field];
  return out;
}

/** The order as the service stores it. */
const orderForCloud = (order: R): R => ({ id: order.id, ...picked(order, ORDER_CLOUD_FIELDS, ORDER_REFERENCES) });

/** An order line read from the service: its price under both names. */
function lineFromCloud(line: R): R {
  const price = Number(line.unit_price ?? line.price ?? 0) || 0;
  return { ...line, unit_price: price, price };
}

/** A line as the service stores it: its price under the stored name and its total worked out. */
function cloudLine(line: R): R {
  const fields = picked({ created_at: nowIso(), ...line, unit_price: line.unit_price ?? line.price }, LINE_CLOUD_FIELDS, ['variant_id']);
  fields.total = line.total !== undefined ? Number(line.total) : lineAmounts({ quantity: Number(line.quantity ?? 1), unit_price: Number(fields.unit_price ?? 0), discount: Number(line.discount ?? 0) }).total;
  return fields;
}

/** The service's refusal of a sale as the store's own error: too little stock, or a customer it does not hold. */
function saleRefusal(error: unknown): SalesError | null {
  if (!isRefusal(error)) return null;
  const text = error instanceof Error ? error.message : '';
  const stock = /insufficientStock (\{[^}]*\})/.exec(text);
  if (stock) return new SalesError('insufficientStock', JSON.parse(stock[1]!) as ShortLine);
  const refused = /\b(unknownCustomer|unknownAccount|shiftsChanged)\b/.exec(text)?.[1] as SalesRefusal | undefined;
  return refused ? new SalesError(refused) : null;
}

export class CloudSalesStorage extends CloudDomainStore {

  private get local(): LocalSalesStorage {
    return this.base.localAdapter.salesStorage as unknown as LocalSalesStorage;
  }

  private get inventory(): CloudInventoryStorage {
    return pluggedStore(this.stores, 'inventory');
  }

  private get accounting(): CloudAccountingStorage {
    return pluggedStore(this.stores, 'accounting');
  }

  /** The local copy of orders and their lines (plain writes: the service books, the copy only mirrors). */
  private readonly orders = new CloudOrders(this.base, { orders: COLLECTION.orders, lines: COLLECTION.lines, parent: 'order_id', tag: TAG, name: 'order' });

  /** Order lines name no organization: they are kept to it through their order. */
  protected override fetch(collection: string, organizationId: number, query: CloudRead): Promise<R[]> {
    return this.base.fetchOwn(collection, organizationId, query, collection === COLLECTION.lines ? 'order_id' : undefined);
  }

  // ----- customers

  getCustomers(options?: ListOptions): Promise<R[]> {
    return this.base.readList(COLLECTION.customers, options, { filter: this.customerFilter(options), sort: '-id', fields: CUSTOMER_LIST_FIELDS }, () => this.local.getCustomers(options));
  }

  getPaginatedCustomers(options: PageOptions): Promise<Page> {
    const { search: _search, ...rest } = options;
    return this.base.readPage(COLLECTION.customers, rest, { sort: '-id', fields: CUSTOMER_LIST_FIELDS, filter: this.customerFilter(options) }, () => this.local.getPaginatedCustomers(options));
  }

  private customerFilter(options?: ListOptions): Record<string, unknown> {
    const filter: Record<string, unknown> = {};
    const words = typeof options?.search === 'string' ? searchWords(options.search) : [];
    if (words.length) filter._and = everyWordIn(words, (form) => ['name', 'phone', 'email'].map((f) => ({ [f]: { _icontains: form } })));
    if (options?.status && options.status !== 'all') filter.status = eq(options.status);
    return filter;
  }

  getCustomerById(id: unknown): Promise<R | null> {
    return this.base.readById(COLLECTION.customers, id, undefined, {}, () => this.local.getCustomerById(id));
  }

  async saveCustomer(customer: R): Promise<R> {
    const isNew = normalizeId(customer.id) === undefined;
    const checked = checkedParty(withStoredCodes(customer, CUSTOMER_CODES), isNew);
    // An edit never sends the balance: the service keeps it, by the ledger entries booked on it.
    const { balance: _balance, ...edited } = checked;
    const record = isNew ? { ...customerDefaults(this.org(undefined, customer)), ...checked } : edited;
    return this.base.saveWithCopy({
      collection: COLLECTION.customers,
      record,
      saveLocal: (r) => this.local.saveCustomer(r),
      log: { tag: TAG, operation: 'saveCustomer' },
    });
  }

  /** A customer whom the service's orders or ledger entries name is kept (their history would lose its party). */
  async deleteCustomer(id: unknown): Promise<boolean> {
    const wanted = cleanInt(normalizeId(id));
    if (wanted !== null && !isTemporaryId(wanted)) {
      const org = this.org();
      const used = await Promise.all([
        this.fetch(COLLECTION.orders, org, { filter: { customer_id: eq(wanted) }, fields: ['id', 'organization_id'], limit: 1 }),
        this.fetch('person_transactions', org, { filter: { customer_id: eq(wanted) }, fields: ['id', 'organization_id'], limit: 1 }),
      ]).then(([o, e]) => o.length + e.length > 0, () => false);
      if (used) throw new SalesError('customerInUse');
    }
    return this.base.deleteOrQueue({
      collection: COLLECTION.customers,
      id,
      alsoLocal: true,
      deleteLocal: (i) => this.base.copies.deleteItem(COLLECTION.customers, i),
      log: { tag: TAG, operation: 'deleteCustomer' },
    });
  }

  /**
   * Rows whose telephone the service or this device holds (or an earlier row gave) are skipped. Each row
   * is saved as one customer is: by the service, else kept on the device and queued. A row that fails
   * leaves the rows before it in place, so the import given again makes only what is missing.
   */
  async importCustomers(items: readonly R[], options?: ListOptions): Promise<CustomerImport> {
    const org = this.org(options);
    const [stored, kept] = await Promise.all([
      this.fetch(COLLECTION.customers, org, { fields: ['id', 'organization_id', 'phone'] }).catch(() => []),
      this.base.copies.getItems(COLLECTION.customers, org).catch(() => []),
    ]);
    const { rows, skipped } = customerImportRows(items, [...stored, ...kept].map((c) => c.phone));
    const imported: R[] = [];
    for (const fields of rows) imported.push(await this.saveCustomer({ ...customerDefaults(org), ...fields, organization_id: org }));
    return { imported, skipped };
  }

  // ----- orders: reads

  private orderFilter(options?: ListOptions): Record<string, unknown> {
    const filter: Record<string, unknown> = {};
    for (const field of ['customer_id', 'warehouse_id', 'pos_shift_id']) {
      const id = cleanInt(normalizeId(options?.[field]));
      if (id !== null) filter[field] = eq(id);
    }
    const words = typeof options?.search === 'string' ? searchWords(options.search) : [];
    const textOf = (form: string) => [
      { order_number: { _icontains: form } },
      { notes: { _icontains: form } },
      { customer_id: { name: { _icontains: form } } },
      { customer_id: { phone: { _icontains: form } } },
    ];
    if (words.length) filter._and = everyWordIn(words, textOf);
    if (options?.status && options.status !== 'all') filter.status = eq(options.status);
    return filter;
  }

  async getOrders(options?: ListOptions): Promise<R[]> {
    let local = false;
    const rows = await this.base.readList(COLLECTION.orders, options, { filter: this.orderFilter(options), sort: '-date_created', fields: ORDER_LIST_FIELDS }, () => {
      local = true;
      return this.local.getOrders(options);
    });
    return local ? rows : this.withNames(rows, options);
  }

  /** One page filtered and searched in the service; only the page's customers and warehouses are read. */
  async getPaginatedOrders(options: PageOptions): Promise<Page> {
    const { search: _search, ...rest } = options;
    let local = false;
    const page = await this.base.readPage(COLLECTION.orders, rest, { sort: '-date_created', fields: ORDER_LIST_FIELDS, filter: this.orderFilter(options) }, () => {
      local = true;
      return this.local.getPaginatedOrders(options);
    });
    return local ? page : { ...page, items: await this.withNames(page.items, options) };
  }

  private withNames(orders: R[], options?: OrgOptions): Promise<R[]> {
    return withOrderNames(orders, (collection, ids) => this.base.readList(collection, options, { filter: { id: { _in: ids } }, fields: ['id', 'name'] }, async () => []));
  }

  getOrderById(id: unknown): Promise<R | null> {
    return this.base.readById(COLLECTION.orders, id, undefined, { fields: ['*'] }, () => this.local.getOrderById(id));
  }

  async getOrderItems(orderId?: unknown): Promise<R[]> {
    const id = cleanInt(normalizeId(orderId));
    if (id === null) return [];
    if (isTemporaryId(id)) return this.local.getOrderItems(id);
    const rows = await this.base.readList(COLLECTION.lines, undefined, { filter: { order_id: eq(id) }, sort: 'id', fields: LINE_FIELDS }, () => this.local.getOrderItems(id));
    return rows.map(lineFromCloud);
  }

  /**
   * Order count and amount per customer asked about, by the shared sale predicate and amount rule, read
   * from the service. Customers made offline are answered from the local copy, which holds their orders.
   */
  async getCustomerSaleFigures(customerIds: readonly unknown[], options?: ListOptions): Promise<Record<string, CustomerSaleFigures>> {
    const ids = [...new Set(customerIds.map((id) => cleanInt(normalizeId(id))).filter((id): id is number => id !== null))];
    if (ids.length === 0) return {};
    const org = this.org(options);
    const offline = ids.filter(isTemporaryId);
    const inService = ids.filter((id) => !isTemporaryId(id));
    const orders = inService.length
      ? await this.fetch(COLLECTION.orders, org, {
          filter: { _and: [{ customer_id: { _in: inService } }, { status: { _in: [...SALE_STATUSES] } }] },
          fields: ['id', 'organization_id', 'customer_id', 'status', 'payment_status', ...AMOUNT_FIELDS],
        })
      : [];
    const figures: Record<string, CustomerSaleFigures> = customerSaleFigures(inService, orders);
    if (offline.length) Object.assign(figures, await this.local.getCustomerSaleFigures(offline, { ...options, organization_id: org }));
    return figures;
  }

  /**
   * An order's lines with only the variants they name and those variants' products, colour and size
   * names resolved, read from the service; opening an order never reads the whole catalog.
   */
  async getOrderItemsWithVariants(orderId: unknown): Promise<{ items: R[]; variants: R[]; products: R[] }> {
    const id = cleanInt(normalizeId(orderId));
    if (id !== null && isTemporaryId(id)) return this.local.getOrderItemsWithVariants(id);
    const items = await this.getOrderItems(orderId);
    const ids = [...new Set(items.map((line) => cleanInt(normalizeId(line.variant_id))).filter((v): v is number => v !== null && !isTemporaryId(v)))];
    if (ids.length === 0) return { items, variants: [], products: [] };
    const org = this.org();
    const variants = await this.fetch('product_variants', org, { filter: { id: { _in: ids } } });
    const idsOf = (field: string) => [...new Set(variants.map((v) => cleanInt(normalizeId(v[field]))).filter((v): v is number => v !== null))];
    const byIds = (collection: string, wanted: number[], fields: string[]) =>
      wanted.length ? this.fetch(collection, org, { filter: { id: { _in: wanted } }, fields: ['id', 'organization_id', ...fields] }) : Promise.resolve([]);
    const [products, colors, sizes] = await Promise.all([
      byIds('products', idsOf('product_id'), ['title']),
      byIds('colors', idsOf('color_id'), ['name']),
      byIds('sizes', idsOf('size_id'), ['name']),
    ]);
    return { items, variants: withAttributeNames(variants, colors, sizes), products };
  }

  // ----- orders: writes

  /**
   * A sale from the counter, landed whole by the service in one call. A key the service (or the local
   * copy, for a sale made offline) holds answers that sale. A service that cannot be reached (or whose
   * answer is lost) leaves the sale on the device, queued under its key: the replay lands it once.
   */
  async submitSale(sale: SaleInput): Promise<SaleResult> {
    const org = this.org({ organization_id: sale.organization_id });
    const { key, warehouse, paid } = checkSale(sale);
    const [kept] = await this.base.copies.find(COLLECTION.orders, { sale_key: key }, org);
    if (kept && isTemporaryId(kept.id)) return { order: kept, items: await this.local.getOrderItems(kept.id), repeated: true };
    const customerId = normalizeId((await SyncManager.withServiceIds(COLLECTION.orders, { customer_id: sale.customer_id })).customer_id);
    if (customerId !== undefined && isTemporaryId(customerId)) return this.keepSaleLocally(sale, org, key, warehouse);
    const number = sale.order_number ? String(sale.order_number) : `${ORDER_NUMBER_PREFIX}${sixRandomDigits()}`;
    // The accounts and open shifts the sale is worked out from are the ones read for the last sale; the
    // service checks them in its transaction, and a sale it refuses for an old view is worked out again
    // from a fresh one.
    for (let fresh = !this.saleViews.has(org); ; fresh = true) {
      let view: SaleView;
      try {
        view = fresh ? await this.freshSaleView(org, paid) : this.saleViews.get(org)!;
        if (!fresh && (Date.now() - view.at > SALE_VIEW_MS || (paid && !saleAccount(sale, view.accounts)))) view = await this.freshSaleView(org, paid);
      } catch (error) {
        if (isRefusal(error)) throw error;
        SyncManager.mustKeep(error);
        return this.keepSaleLocally({ ...sale, order_number: number }, org, key, warehouse);
      }
      // The sale goes to the seller's own open shift in the warehouse.
      const stamp = shiftStamp(sale, view.shifts, warehouse);
      const { order, lines } = saleOrder({ ...sale, ...stamp, customer_id: customerId }, { organizationId: org, warehouseId: warehouse, key, account: paid ? saleAccount(sale, view.accounts) : undefined, orderNumber: number, id: 0 });
      const { id: _id, ...fields } = order;
      // A sale of no seller naming no shift is stamped with none, whatever is open.
      const shifts = { user: sale.user_created ?? null, warehouse_id: warehouse, named: normalizeId(sale.pos_shift_id) ?? null };
      const stampedFrom = shifts.user === null && shifts.named === null ? undefined : { ...shifts, open: stampingShifts(view.shifts, shifts) };
      try {
        return await this.landWhole(fields, lines, org, true, stampedFrom);
      } catch (error) {
        if (error instanceof SalesError && OLD_VIEW.includes(error.key)) {
          this.saleViews.delete(org);
          if (!fresh) continue;
        }
        if (error instanceof SalesError || isRefusal(error)) throw error;
        SyncManager.mustKeep(error);
        console.warn(TAG, 'sale kept on the device and queued:', message(error));
        // Its answer may be what was lost: the service may hold the sale already.
        return this.keepSaleLocally({ ...sale, order_number: number }, org, key, warehouse, true);
      }
    }
  }

  /** What the sales of an organization are worked out from, as read from the service for the last one. */
  private readonly saleViews = new Map<number, SaleView>();

  private async freshSaleView(org: number, paid: boolean): Promise<SaleView> {
    this.saleViews.delete(org);
    const [accounts, shifts] = await Promise.all([paid ? this.accountsOf(org) : Promise.resolve(null), this.fetch(SHIFTS, org, { filter: { status: eq('open') } })]);
    const view = { accounts: accounts ?? [], shifts, at: Date.now() };
    // A view without the accounts serves an unpaid sale only; a paid one reads them.
    if (accounts) this.saleViews.set(org, view);
    return view;
  }

  /**
   * The sale landed by the service in one transaction: the order, its lines (costs frozen there unless a
   * line carries its own), the movements with their stock, the deposit and the customer's entries with
   * the balance. A repeat of its key answers the first and books nothing; the device's copy follows.
   */
  private async landWhole(given: R, lines: readonly R[], org: number, checkStock: boolean, shifts?: SaleShifts): Promise<SaleResult> {
    let order = given;
    if (isPaid(order) && normalizeId(order.financial_account_id) === undefined) {
      // A sale made offline gets the account of its method once it reaches the service.
      const account = accountForMethod(await this.accountsOf(org), orderMethod(order));
      if (account) order = { ...order, financial_account_id: normalizeId(account.id) };
    }
    const customerId = cleanInt(normalizeId(order.customer_id));
    const customer = customerId === null ? null : await this.customerNamed(customerId, org);
    // The effects are worked out by the program's rules on a stand-in id: the service names each with the order it makes.
    const placed = { ...order, id: 1 };
    const booking = orderStockBooking(placed, lines as R[]);
    const deposit = orderDeposit(placed, customer?.name as string | undefined);
    const entries = orderLedgerEntries(placed, customer).map((entry) => {
      const wanted = withSides(entry);
      return { status: 'cleared', transaction_date: nowIso(), date_created: nowIso(), ...wanted, customer_id: serviceRef(wanted.customer_id), financial_account_id: serviceRef(wanted.financial_account_id) };
    });
    const body = {
      order: { ...orderForCloud({ ...order, id: undefined }), organization_id: org },
      lines: lines.map((line) => cloudLine(line)),
      movements: missingMovements(booking, []),
      deposit: deposit ? { tracking_code: `TRX-${String(Date.now()).slice(-6)}`, transaction_date: nowIso(), ...deposit, destination_account_id: serviceRef(deposit.destination_account_id), source_account_id: serviceRef(deposit.source_account_id) } : null,
      entries,
      check_stock: checkStock,
      ...(shifts ? { shifts } : {}),
    };
    let answer: { order: R; items: R[]; repeated: boolean };
    try {
      answer = await this.client.request('/pelmora/sale', { method: 'POST', body: JSON.stringify(body) });
    } catch (error) {
      throw saleRefusal(error) ?? error;
    }
    const items = answer.items.map(lineFromCloud);
    // A sale that landed in pieces before (an older program, or a change of it cut before its lines went) is finished by difference.
    const held = answer.repeated ? await this.finish(answer.order, undefined, false, () => [...lines]) : items;
    await this.orders.copy(answer.order, held, true);
    // A sale made offline took its units from the device's stock; the service's figures replace those now.
    if (!checkStock) await this.serviceStock(order, lines, org).catch((error: unknown) => console.warn(TAG, 'the stock was not read back:', message(error)));
    if (customerId !== null && !answer.repeated) {
      await this.accounting.refreshPartyBalances(org, [{ type: 'customer', id: customerId }]).catch((error: unknown) => console.warn(TAG, "the customer's balance was not read back:", message(error)));
    }
    return { order: answer.order, items: held, repeated: answer.repeated };
  }

  /** The stock records of the sale's variants in its warehouse, read from the service (and so kept on the device). */
  private async serviceStock(order: R, lines: readonly R[], org: number): Promise<void> {
    const variants = [...new Set(lines.map((l) => cleanInt(normalizeId(l.variant_id))).filter((id): id is number => id !== null && !isTemporaryId(id)))];
    const warehouse = cleanInt(normalizeId(order.warehouse_id));
    if (variants.length === 0 || warehouse === null) return;
    await this.fetch('inventory_items', org, { filter: { _and: [{ variant_id: { _in: variants } }, { warehouse_id: eq(warehouse) }] } });
  }

  /** The customer a sale names, from the device's copy when it holds the name, else from the service. */
  private async customerNamed(id: number, org: number): Promise<R | null> {
    const [kept] = await this.base.copies.find(COLLECTION.customers, { id }, org).catch(() => []);
    if (kept && typeof kept.name === 'string') return kept;
    const [customer] = await this.fetch(COLLECTION.customers, org, { filter: { id: eq(id) }, fields: ['id', 'organization_id', 'name'], limit: 1 });
    if (!customer) throw new SalesError('unknownCustomer');
    return customer;
  }

  /** The sale made offline: the order and its lines in the local copy under a temporary id, queued whole. */
  private async keepSaleLocally(sale: SaleInput, org: number, key: string, warehouse: number, mayHaveLanded = false): Promise<SaleResult> {
    const number = sale.order_number ? String(sale.order_number) : `${ORDER_NUMBER_PREFIX}${sixRandomDigits()}`;
    // An account the seller chose goes with the sale when the device holds it (the service's, or one made
    // here whose id the replay rewrites); else the service picks the account of the method as it lands.
    const { order: unassigned, lines: sold } = saleOrder({ ...sale, account_id: undefined }, { organizationId: org, warehouseId: warehouse, key, account: undefined, orderNumber: number, id: 0 });
    const chosen = normalizeId(sale.account_id) !== undefined && isPaid(unassigned) ? saleAccount(sale, await this.heldAccounts(org)) : undefined;
    const drafted = chosen ? { ...unassigned, financial_account_id: normalizeId(chosen.id) } : unassigned;
    // The cost is frozen now, from the device's copy of the catalog: the replay sends it as it was.
    const lines = await withFrozenCosts(sold, (ids) => this.base.copies.findIn('product_variants', 'id', ids));
    const order = await this.base.withTemporaryId(COLLECTION.orders, { ...drafted, id: undefined });
    const items = await this.orders.copy(order, lines);
    try {
      await this.base.syncManager.enqueue({ action: 'CREATE', collection: COLLECTION.orders, payload: order, children: [items], ...(mayHaveLanded ? { mayHaveLanded } : {}) });
    } catch (error) {
      await this.orders.removeCopy(order.id);
      throw error;
    }
    await this.keepSaleEffects(sale, order, items, org, warehouse).catch((error: unknown) => console.warn(TAG, 'the sale kept offline is not shown in the device stock:', message(error)));
    return { order, items, repeated: false };
  }

  /**
   * A sale kept on the device shows there at once: its units leave the device's stock, and its money,
   * when paid, reaches the account as a deposit that lives on the device only (the service books the
   * real one when the sale lands, and the device's goes then).
   */
  private async keepSaleEffects(sale: SaleInput, order: R, lines: readonly R[], org: number, warehouse: number): Promise<void> {
    const copies = this.base.copies;
    const [stock, accounts] = await Promise.all([copies.getItems('inventory_items', org), this.heldAccounts(org)]);
    const account = isPaid(order) ? saleAccount(sale, accounts) : undefined;
    const called = account ? orderDeposit({ ...order, financial_account_id: account.id }, undefined) : null;
    const deposit = called ? await this.base.withTemporaryId('treasury_transactions', { ...called, device_only: true }) : null;
    const changed = new Map<unknown, R>();
    for (const line of lines) {
      const variant = normalizeId(line.variant_id);
      const held = firstStored(stock.filter((s) => normalizeId(s.variant_id) === variant && normalizeId(s.warehouse_id) === warehouse));
      if (!held) continue;
      const now = changed.get(held.id) ?? held;
      changed.set(held.id, { ...now, quantity: Number(now.quantity ?? 0) - Number(line.quantity ?? 0) });
    }
    await copies.unitOfWork(async (unit) => {
      for (const record of changed.values()) unit.put('inventory_items', record);
      if (deposit) unit.put('treasury_transactions', deposit);
    });
  }

  /**
   * Saves an order and, when lines are given, makes them its only lines in the service; then books
   * what the order calls for now. The replay's saves come here too.
   */
  async saveOrder(order: R, lines?: R[]): Promise<R> {
    const replay = SyncManager.isReplayWrite(order);
    if (!replay) checkOrder(order, lines);
    const given = Array.isArray(lines) && lines.length > 0 ? lines : undefined;
    const org = this.org(undefined, order);
    let record = order;
    if (normalizeId(order.id) === undefined || isTemporaryId(order.id)) {
      // An order made offline and changed before it landed (cancelled, settled) keeps what it was made
      // with: the change goes over the device's order, not over a new order's defaults.
      const queued = isTemporaryId(order.id) ? await this.local.getOrderById(order.id).catch(() => null) : null;
      // Every order gets a key: a retry of its creation finds it instead of making a second one.
      const key = String(order.sale_key ?? queued?.sale_key ?? '') || crypto.randomUUID();
      record = { ...orderDefaults(org), ...(queued ?? {}), ...order, sale_key: key };
      if (given && order.subtotal === undefined && order.total === undefined) Object.assign(record, saleTotals({ lines: given, extraDiscount: 0, taxRate: 0, currency: record.currency }));
    }
    if (record !== order && given && countsAsSale(record)) {
      // A new sale with its lines (a queued sale's replay among them) lands whole in one call.
      try {
        return (await this.landWhole(record, given, org, !replay)).order;
      } catch (error) {
        if (replay || error instanceof SalesError || isRefusal(error)) throw error;
        return (await this.orders.saveFailed(error, { order, record, held: undefined, lines: given, operation: 'saveOrder' })).order;
      }
    }
    let held: R | undefined;
    // A change of an order made on the device (cancelled, settled) folds into its queued creation, which
    // then holds the order as changed with its lines: a replay after a cut lands it so, whatever landed before.
    const queuedSale = record !== order && isTemporaryId(order.id) && !replay;
    const deviceLines = queuedSale && !given ? await this.local.getOrderItems(order.id).catch(() => [] as R[]) : [];
    // A change of an order the service holds takes several requests: it is kept in the queue until it landed whole.
    const intend = () => SyncManager.intend({ action: 'UPDATE', collection: COLLECTION.orders, payload: order, ...(given ? { children: [given] } : {}) });
    let end = record === order && !replay ? await intend() : null;
    try {
      if (record !== order && !(typeof record.order_number === 'string' && record.order_number && (await this.numberFree(record.order_number, org, String(record.sale_key))))) {
        record = { ...record, order_number: await this.drawNumber(org, String(record.sale_key)) };
      }
      // Stock is checked before anything is written; a sale that happened offline is booked as it was.
      if (!replay) await this.checkBefore(record, given, org);
      // Folded in once the change is known to be possible: a refused one leaves the queued sale as it was.
      if (queuedSale) end = await intend();
      held = await this.base.sendSave({ collection: COLLECTION.orders, record, toCloud: orderForCloud, saveLocal: async (r) => r });
      const kept = await this.finish(held, given, false, deviceLines.length > 0 ? () => deviceLines : undefined);
      await this.orders.copy({ ...held, ...(order.pos_shift_id !== undefined && held.pos_shift_id === undefined ? { pos_shift_id: order.pos_shift_id } : {}) }, kept, true);
      await end?.(true);
      return held;
    } catch (error) {
      // Refused, it is not sent again; cut, it stays queued for the replay to finish.
      await end?.(!queuedSale && (error instanceof SalesError || (isRefusal(error) && !held)));
      if (replay || error instanceof SalesError) throw error;
      return (await this.orders.saveFailed(error, { order, record, held, lines: given, operation: 'saveOrder' })).order;
    }
  }

  /**
   * What an order the service holds still lacks: its lines when given (replacing the service's), then
   * its stock, deposit and ledger entries by difference. Answers the lines it holds.
   */
  private async finish(order: R, lines: R[] | undefined, checkStock: boolean, linesIfNone?: () => R[]): Promise<R[]> {
    const org = this.org(undefined, order);
    let held = lines ? await this.replaceLines(order, lines, org) : await this.serviceLines(order.id, org);
    if (held.length === 0 && linesIfNone) held = await this.replaceLines(order, linesIfNone(), org);
    await this.bookEffects(order, held, org, checkStock);
    return held;
  }

  private async serviceLines(orderId: unknown, org: number): Promise<R[]> {
    return (await this.fetch(COLLECTION.lines, org, { filter: { order_id: eq(Number(orderId)) }, sort: 'id' })).map(lineFromCloud);
  }

  /** The stock the order would take anew, checked against the service before it is written. */
  private async checkBefore(record: R, lines: R[] | undefined, org: number): Promise<void> {
    const id = cleanInt(normalizeId(record.id));
    const stored = id && !isTemporaryId(id) ? (await this.fetch(COLLECTION.orders, org, { filter: { id: eq(id) }, limit: 1 }))[0] : undefined;
    const order = { ...(stored ?? {}), ...record };
    if (!countsAsSale(order)) return;
    const held = lines ?? (stored ? await this.serviceLines(stored.id, org) : []);
    await this.checkStock(orderStockBooking({ ...order, id: stored ? stored.id : 0 }, held), org, stored ? undefined : []);
  }

  /** New lines first, then the old ones go: a failure half-way never leaves the order without lines. */
  private async replaceLines(order: R, lines: readonly R[], org: number): Promise<R[]> {
    const orderId = Number(order.id);
    const old = await this.fetch(COLLECTION.lines, org, { filter: { order_id: eq(orderId) }, fields: ['id'] });
    const made: R[] = [];
    const variantsOf = (ids: number[]) => this.fetch('product_variants', org, { filter: { id: { _in: ids.filter((id) => !isTemporaryId(id)) } }, fields: ['id', 'organization_id', 'cost', 'buy_price'] });
    for (const line of await withFrozenCosts(lines, variantsOf)) {
      made.push(lineFromCloud(await this.client.createItem<R>(COLLECTION.lines, { ...cloudLine(line), order_id: orderId, organization_id: org })));
    }
    for (const row of old) await this.client.deleteRead(COLLECTION.lines, Number(row.id), this.base.scopeFilter({ organizationId: org, through: 'order_id' }));
    return made;
  }

  /** Stock, deposit and the named customer's ledger entries in the service, each by difference. */
  private async bookEffects(order: R, lines: readonly R[], org: number, checkStock: boolean): Promise<void> {
    let booked = order;
    if (isPaid(order) && countsAsSale(order) && normalizeId(order.financial_account_id) === undefined) {
      // A sale made offline gets the account of its method once it reaches the service.
      const account = accountForMethod(await this.accountsOf(org), orderMethod(order));
      if (account) booked = await this.client.updateItem<R>(COLLECTION.orders, Number(order.id), { financial_account_id: normalizeId(account.id) }, this.scope(org));
    }
    const booking = orderStockBooking(booked, lines);
    if (checkStock) await this.checkStock(booking, org);
    await this.inventory.bookReferenceStock(booking);
    const customerId = cleanInt(normalizeId(booked.customer_id));
    const [customer] = customerId ? await this.fetch(COLLECTION.customers, org, { filter: { id: eq(customerId) }, fields: ['id', 'organization_id', 'name'], limit: 1 }) : [];
    await this.accounting.bookReferenceMoney(ORDER_REFERENCE, booked.id, orderDeposit(booked, customer?.name as string | undefined), org);
    await this.bookEntries(booked, orderLedgerEntries(booked, customer ?? null), org);
  }

  /** Refuses a sale movement the service's available stock cannot cover. */
  private async checkStock(booking: StockBooking, org: number, journal?: R[]): Promise<void> {
    const booked = journal ?? (await this.fetch('inventory_movements', org, { filter: { _and: [{ reference_type: eq(ORDER_REFERENCE) }, { reference_id: eq(String(booking.reference_id)) }] } }));
    const needed = new Map<string, { variant: number; warehouse: number; quantity: number }>();
    for (const movement of missingMovements(booking, booked)) {
      if (movement.type !== 'sale') continue;
      const variant = Number(movement.variant_id);
      const warehouse = Number(movement.warehouse_id);
      const before = needed.get(`${variant}:${warehouse}`);
      needed.set(`${variant}:${warehouse}`, { variant, warehouse, quantity: (before?.quantity ?? 0) + Math.abs(Number(movement.quantity)) });
    }
    if (needed.size === 0) return;
    const wanted = [...needed.values()];
    const records = await this.fetch('inventory_items', org, {
      filter: { _and: [{ variant_id: { _in: wanted.map((n) => n.variant) } }, { warehouse_id: { _in: [...new Set(wanted.map((n) => n.warehouse))] } }] },
      fields: ['id', 'organization_id', 'variant_id', 'warehouse_id', 'quantity', 'reserved_quantity', 'damaged_quantity'],
    });
    for (const { variant, warehouse, quantity } of wanted) {
      const record = firstStored(records.filter((r) => normalizeId(r.variant_id) === variant && normalizeId(r.warehouse_id) === warehouse));
      const available = record ? availableQuantity(record.quantity, record.reserved_quantity, record.damaged_quantity) : 0;
      if (available < quantity) throw new SalesError('insufficientStock', { variant_id: variant, available, requested: quantity });
    }
  }

  /** The customer's ledger entries under the order brought to what it calls for (the service books the balance). */
  private async bookEntries(order: R, called: readonly R[], org: number): Promise<void> {
    const referenceId = String(normalizeId(order.id));
    const booked = (await this.fetch('person_transactions', org, { filter: { _and: [{ reference_type: eq(ORDER_REFERENCE) }, { reference_id: eq(referenceId) }] }, sort: 'id' }));
    const customers = new Set<number>(booked.map((b) => cleanInt(normalizeId(b.customer_id))).filter((id): id is number => id !== null));
    let changed = false;
    for (const entry of called) {
      const wanted = withSides({ ...entry, reference_type: ORDER_REFERENCE, reference_id: referenceId });
      const index = booked.findIndex((b) => b.transaction_type === wanted.transaction_type && entrySide(b) === entrySide(wanted));
      const before = index >= 0 ? booked.splice(index, 1)[0] : undefined;
      const customer = cleanInt(normalizeId(wanted.customer_id));
      if (customer) customers.add(customer);
      if (before && ENTRY_COMPARED.every((f) => sameValue(before[f], wanted[f]))) continue;
      const fields = { ...wanted, customer_id: serviceRef(wanted.customer_id), financial_account_id: serviceRef(wanted.financial_account_id), order_id: Number(referenceId), organization_id: org };
      if (before) await this.client.updateItem('person_transactions', Number(before.id), fields, this.scope(org));
      else await this.client.createItem('person_transactions', { status: 'cleared', transaction_date: nowIso(), date_created: nowIso(), ...fields });
      changed = true;
    }
    for (const gone of booked) {
      await this.client.deleteRead('person_transactions', Number(gone.id), this.scope(org));
      changed = true;
    }
    if (!changed) return;
    // The service booked each customer's balance with the entries; the device's copy takes it back.
    await this.accounting.refreshPartyBalances(org, [...customers].map((id) => ({ type: 'customer' as const, id }))).catch((error: unknown) => console.warn(TAG, "the customer's balance was not read back:", message(error)));
  }

  /** The organization's accounts the device holds from the service (or made on the device and queued), never made up here. */
  private async heldAccounts(org: number): Promise<R[]> {
    return (await this.base.copies.getItems('financial_accounts', org)).sort((a, b) => Number(a.id) - Number(b.id));
  }

  /** The organization's accounts in the service (made there on a first read). */
  private async accountsOf(org: number): Promise<R[]> {
    const rows = await this.fetch('financial_accounts', org, { sort: 'id' });
    return rows.length > 0 ? rows : this.accounting.getFinancialAccounts({ organization_id: org });
  }

  /** Whether no other sale of the organization holds the number in the service. */
  private async numberFree(number: string, org: number, key: string): Promise<boolean> {
    const holders = await this.fetch(COLLECTION.orders, org, { filter: { order_number: eq(number) }, fields: ['id', 'organization_id', 'sale_key'], limit: 2 });
    return holders.every((h) => h.sale_key === key);
  }

  private async drawNumber(org: number, key: string): Promise<string> {
    for (let attempt = 0; attempt < 50; attempt++) {
      const number = `${ORDER_NUMBER_PREFIX}${sixRandomDigits()}`;
      if (await this.numberFree(number, org, key)) return number;
    }
    throw new Error('No free order number left');
  }

  /** Sets the order's status; the difference it makes is booked with it. */
  async changeOrderStatus(orderId: unknown, status: string): Promise<R> {
    if (!(ORDER_STATUSES as readonly string[]).includes(status)) throw new SalesError('unknownStatus');
    const order = await this.getOrderById(orderId);
    if (!order) throw new SalesError('unknownOrder');
    return this.saveOrder({ id: order.id, organization_id: order.organization_id, status, date_updated: nowIso() });
  }

  /** Settles an unpaid sale in full; settling a paid order again changes nothing. */
  async settleOrder(orderId: unknown, options: { account_id?: unknown; note?: string } = {}): Promise<R> {
    const order = await this.getOrderById(orderId);
    if (!order) throw new SalesError('unknownOrder');
    if (isPaid(order)) return order;
    if (!countsAsSale(order)) throw new SalesError('notSettleable');
    const org = this.org(undefined, order);
    // Without the service the account comes from those the device was given; when it holds none, the
    // service picks the cashbox as the settlement lands.
    const accounts = await this.accountsOf(org).catch(() => this.heldAccounts(org));
    return this.saveOrder({ id: order.id, organization_id: order.organization_id, ...settlement(order, accounts, options) });
  }

  /**
   * Takes back in the service what the order booked, removes its lines, then the order. When the
   * service does not answer, the local copy drops it and the deletion is queued.
   */
  deleteOrder(id: unknown): Promise<boolean> {
    return this.orders.delete(id, 'deleteOrder', async (order, org, serviceId) => {
      await this.bookEffects({ ...order, status: 'cancelled' }, [], org, false);
      const lines = await this.fetch(COLLECTION.lines, org, { filter: { order_id: eq(serviceId) }, fields: ['id'] });
      for (const line of lines) await this.client.deleteRead(COLLECTION.lines, Number(line.id), this.base.scopeFilter({ organizationId: org, through: 'order_id' }));
    });
  }

  private readonly reconciling = new Map<number, Promise<void>>();

  /**
   * Deposits every paid sale of the organization that the service's treasury does not hold, under the
   * order's reference. An explicit repair; a run asked for while one is in flight answers that run.
   */
  reconcileOrdersWithTreasury(organizationId?: unknown): Promise<void> {
    const org = cleanInt(normalizeId(organizationId)) ?? this.org();
    const running = this.reconciling.get(org);
    if (running) return running;
    const run = this.reconcile(org).finally(() => this.reconciling.delete(org));
    this.reconciling.set(org, run);
    return run;
  }

  private async reconcile(org: number): Promise<void> {
    const [orders, deposits] = await Promise.all([
      this.fetch(COLLECTION.orders, org, { filter: { _and: [{ status: { _in: [...SALE_STATUSES] } }, { payment_status: { _in: ['paid', 'settled'] } }] } }),
      this.fetch('treasury_transactions', org, { filter: { type: eq('deposit') }, fields: ['id', 'organization_id', 'type', 'reference_type', 'reference_id', 'order_id', 'tracking_code'] }),
    ]);
    const missing = unbookedPaidOrders(orders, deposits);
    if (missing.length === 0) return;
    const accounts = await this.accountsOf(org);
    const customerIds = [...new Set(missing.map((o) => cleanInt(normalizeId(o.customer_id))).filter((id): id is number => id !== null))];
    const customers = customerIds.length ? await this.fetch(COLLECTION.customers, org, { filter: { id: { _in: customerIds } }, fields: ['id', 'organization_id', 'name'] }) : [];
    const names = new Map(customers.map((c) => [normalizeId(c.id), c.name as string | undefined]));
    for (const order of missing) {
      const named = normalizeId(order.financial_account_id ?? order.account_id);
      const account = (named !== undefined ? accounts.find((a) => normalizeId(a.id) === named) : undefined) ?? accountForMethod(accounts, orderMethod(order));
      if (!account) return;
      const deposit = orderDeposit({ ...order, financial_account_id: normalizeId(account.id) }, names.get(normalizeId(order.customer_id)));
      await this.accounting.bookReferenceMoney(ORDER_REFERENCE, order.id, deposit, org);
    }
  }

  // ----- cash-register shifts

  /** The organization's shifts with their names and the totals of the orders stamped with them; offline, the local copies. */
  async getPosShifts(options?: OrgOptions & { status?: unknown; user_id?: unknown; warehouse_id?: unknown }): Promise<R[]> {
    let org: number;
    try {
      org = this.org(options);
    } catch {
      return [];
    }
    try {
      const filter: Record<string, unknown> = {};
      if (options?.status) filter.status = eq(options.status);
      if (normalizeId(options?.warehouse_id) !== undefined) filter.warehouse_id = eq(normalizeId(options?.warehouse_id));
      const shifts = (await this.fetch(SHIFTS, org, { filter, sort: '-id' })).filter((s) => options?.user_id === undefined || options.user_id === null || isShiftOfUser(s, options.user_id));
      return await this.describeShiftList(org, shifts);
    } catch (error) {
      console.warn(TAG, 'shifts read from the local copy:', message(error));
      return this.base.localAdapter.getPosShifts(options as never);
    }
  }

  /** Names and totals of the shifts given; only shifts without a snapshot need their orders, read by the stamp alone. */
  private async describeShiftList(org: number, shifts: R[]): Promise<R[]> {
    if (shifts.length === 0) return [];
    const live = shifts.filter((s) => s.status !== 'closed' || s.total_orders_count === undefined || s.total_orders_count === null).map((s) => normalizeId(s.id)!);
    const [warehouses, accounts, members, orders] = await Promise.all([
      this.fetch('warehouses', org, { fields: ['id', 'organization_id', 'name'] }),
      this.fetch('financial_accounts', org, { fields: ['id', 'organization_id', 'name'] }),
      // The names the member list shows: the row's own, else its service user's.
      this.fetch('organization_users', org, { fields: ['id', 'organization_id', 'user_id.id', 'user_id.first_name', 'user_id.last_name', 'user_id.email', 'first_name', 'last_name', 'email'] }).catch(() => []),
      live.length ? this.fetch(COLLECTION.orders, org, { filter: { pos_shift_id: { _in: live } }, fields: ['id', 'organization_id', 'pos_shift_id', 'status', 'total', 'payment_method', 'notes'] }) : Promise.resolve([]),
    ]);
    const plain = shifts.map((s) => (s.total_orders_count === null ? Object.fromEntries(Object.entries(s).filter(([k]) => !(SHIFT_SNAPSHOT as readonly string[]).includes(k))) : s));
    return describeShifts(plain, { warehouses, accounts, members, orders }, countsAsSale);
  }

  /** One page of shifts filtered and searched in the service; offline, the local copies' page. */
  async getPosShiftPage(options: PageOptions): Promise<Page> {
    const local = () => this.base.localAdapter.getPosShiftPage(options);
    let org: number;
    try {
      org = this.org(options);
    } catch {
      return paginateNothing<R>([], options);
    }
    const wanted = shiftPageFilter(options);
    if (!wanted) return paginateNothing<R>([], options);
    const filter: Record<string, unknown> = Object.fromEntries(Object.entries(wanted.where).map(([field, value]) => [field, eq(value)]));
    if (wanted.whereIn) for (const [field, values] of Object.entries(wanted.whereIn)) filter[field] = { _in: values.map(String) };
    const words = wanted.search ? searchWords(wanted.search) : [];
    if (words.length) filter._and = everyWordIn(words, (form) => wanted.searchFields.map((field) => ({ [field]: { _icontains: form } })));
    let fellBack = false;
    const page = await this.base.readPage(SHIFTS, { organization_id: org, page: options.page, limit: options.limit }, { sort: '-id', filter }, () => {
      fellBack = true;
      return local();
    });
    if (fellBack) return page;
    try {
      return { ...page, items: await this.describeShiftList(org, page.items) };
    } catch (error) {
      console.warn(TAG, 'shifts read from the local copy:', message(error));
      return local();
    }
  }

  /** The seller's open shift in the warehouse; else the warehouse's, else the seller's, else the newest open one. */
  async getActivePosShift(user?: unknown, warehouse?: unknown): Promise<R | null> {
    return activeShiftOf(await this.getPosShifts({ status: 'open' }), user, warehouse);
  }

  /**
   * Opens (or edits) a shift; opening while the seller's shift in the warehouse is open answers that one.
   * Without the service the shift opens on the device and is queued; a close queued offline comes back
   * here as a closed record and closes with the service's own snapshot.
   */
  async savePosShift(shift: R): Promise<R> {
    const org = this.org({ organization_id: shift.organization_id });
    this.saleViews.delete(org);
    const id = normalizeId(shift.id);
    if (id !== undefined && !isTemporaryId(id) && shift.status === 'closed' && SyncManager.isReplayWrite(shift)) {
      return this.closePosShift(id, shift.closing_balance, typeof shift.notes === 'string' ? shift.notes : undefined);
    }
    const fields: R = {};
    // A new shift has its creation key before the first try: should its answer be lost, the queued retry finds it.
    const clientKey = id === undefined ? SyncManager.newClientKey() : await SyncManager.clientKeyOf(SHIFTS, id);
    // A shift opened and closed on the device lands closed; the service counts its totals as its sales land.
    const landsClosed = id !== undefined && isTemporaryId(id) && shift.status === 'closed' && SyncManager.isReplayWrite(shift);
    const written = ['user_id', 'warehouse_id', 'financial_account_id', 'opening_balance', 'status', 'opened_at', 'notes', ...(landsClosed ? ['closing_balance', 'closed_at'] : [])];
    for (const field of written) if (shift[field] !== undefined) fields[field] = shift[field];
    try {
      if (id !== undefined && !isTemporaryId(id)) return await this.client.updateItem<R>(SHIFTS, id, fields, this.scope(org));
      if (!landsClosed && shift.user_id !== undefined && shift.user_id !== null) {
        const already = openShiftOf(await this.fetch(SHIFTS, org, { filter: { status: eq('open') }, sort: '-id' }), shift.user_id, shift.warehouse_id);
        // A shift opened on the device after it closed the one still open in the service waits for that
        // close: answering the old shift would stamp the new shift's sales with it.
        if (already && SyncManager.isReplayWrite(shift) && (await SyncManager.queuedChangesOf(SHIFTS, already.id)).some((e) => e.payload.status === 'closed')) {
          throw new Error(`The shift opened on the device waits for the close of shift ${String(already.id)}`);
        }
        if (already) return already;
      }
      const before = await this.base.landedBefore(SHIFTS, clientKey, { organizationId: org });
      if (before !== null) return await this.client.updateItem<R>(SHIFTS, before, fields, this.scope(org));
      return await this.client.createItem<R>(SHIFTS, { status: 'open', opening_balance: 0, opened_at: nowIso(), ...fields, organization_id: org, ...(clientKey ? { client_key: clientKey } : {}) });
    } catch (error) {
      if (SyncManager.isReplayWrite(shift) || isRefusal(error)) throw error;
      console.warn(TAG, 'shift kept on the device and queued:', message(error));
      // The device's own copy answers an open shift twice as the service would.
      const local = this.base.localAdapter;
      if (id === undefined && shift.user_id !== undefined && shift.user_id !== null) {
        const already = openShiftOf(await local.getPosShifts({ organization_id: org, status: 'open' } as never), shift.user_id, shift.warehouse_id);
        if (already) return already;
      }
      // A new shift goes on under a temporary id: sent again, it is found by its key if the first try landed.
      const record = id === undefined ? await this.base.withTemporaryId(SHIFTS, { status: 'open', opening_balance: 0, opened_at: nowIso(), ...fields, organization_id: org }) : { ...shift, organization_id: org };
      return this.base.saveOrQueue({ collection: SHIFTS, record, saveLocal: (r) => local.savePosShift(r), log: { tag: TAG, operation: 'savePosShift' }, ...(clientKey ? { clientKey } : {}) });
    }
  }

  /**
   * Closes the shift with the counted cash; a closed shift is answered as stored. The service counts the
   * totals of the sales stamped with it and keeps them as later sales of the shift land, change or go.
   * Without the service the shift closes on the device (the totals of the sales it holds) and the close is
   * queued; the replay closes it in the service.
   */
  async closePosShift(id: unknown, countedCash: unknown, notes?: string): Promise<R> {
    const org = this.org();
    this.saleViews.delete(org);
    const shiftId = normalizeId(id);
    let stored: R | undefined;
    try {
      if (shiftId !== undefined && isTemporaryId(shiftId)) throw new Error('The shift is not in the service yet');
      [stored] = shiftId === undefined ? [] : await this.fetch(SHIFTS, org, { filter: { id: eq(shiftId) }, limit: 1 });
      if (!stored) throw new Error(`Shift #${String(id)} not found`);
      if (stored.status === 'closed') return stored;
      checkShiftClose(stored);
    } catch (error) {
      if (stored || isRefusal(error) || (error instanceof Error && error.message.endsWith('not found'))) throw error;
      return this.closeOnDevice(org, shiftId, countedCash, notes, error);
    }
    return this.client.updateItem<R>(
      SHIFTS,
      shiftId!,
      { closing_balance: String(Number(countedCash) || 0), status: 'closed', closed_at: nowIso(), ...(notes ? { notes } : {}) },
      this.scope(org),
    );
  }

  private async closeOnDevice(org: number, shiftId: number | undefined, countedCash: unknown, notes: string | undefined, cause: unknown): Promise<R> {
    const local = this.base.localAdapter;
    if (shiftId === undefined) throw cause;
    const held = (await local.getPosShifts({ organization_id: org } as never)).find((s) => normalizeId(s.id) === shiftId);
    if (held?.status === 'closed') return held;
    // A shift the device never held can only be one the service opened.
    if (!held && isTemporaryId(shiftId)) throw cause;
    console.warn(TAG, 'shift closed on the device and queued:', message(cause));
    const counted = Number(countedCash) || 0;
    // On the device a shift opened there closes with its own sales' snapshot; a service shift's snapshot is
    // taken by the service when the close lands, after the sales queued before it.
    const closed: R = held
      ? await local.closePosShift(shiftId, counted, notes)
      : { id: shiftId, organization_id: org, status: 'closed', closing_balance: String(counted), closed_at: nowIso(), ...(notes ? { notes } : {}) };
    const payload: R = isTemporaryId(shiftId)
      ? closed
      : { id: shiftId, organization_id: org, status: 'closed', closing_balance: closed.closing_balance, closed_at: closed.closed_at, ...(notes ? { notes } : {}) };
    await this.base.syncManager.enqueue({ action: 'UPDATE', collection: SHIFTS, payload });
    return closed;
  }

  /** A shift the service's sales are stamped with is kept (its totals would lose their shift). */
  async deletePosShift(id: unknown): Promise<boolean> {
    const org = this.org();
    this.saleViews.delete(org);
    const stamped = await this.fetch(COLLECTION.orders, org, { filter: { pos_shift_id: eq(Number(id)) }, fields: ['id', 'organization_id'], limit: 1 });
    if (stamped.length > 0) throw new AccountingError('shiftHasOrders', id);
    await this.client.deleteItem(SHIFTS, Number(id), this.scope(org));
    return true;
  }

}
