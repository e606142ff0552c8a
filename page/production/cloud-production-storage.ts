// The production store of the cloud engine. Materials, bills of materials, contractors and work orders
// live in the service, an order's lines and stages too; the lines of a bill live in the local copy under
// their parent's id, and the local copy keeps an order's children as well (a queued parent carries them).
// Lists are answered from the local copy after it has taken in the service's records. The service keeps a
// contractor's balance and a material's stock: a completed order records the fees it credits
// (`credited_fees`), a settlement or correction is a contractor's ledger entry, a stock change a
// material's movement, and the service moves the figure by each in the transaction that stores it. The
// store writes those records only (an entry or movement under a key, so a repeat books nothing) and reads
// the service's figures back into the device copy.
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import type { CloudStorageBase, CloudWrite } from '../store/cloud/CloudStorageBase';
import { cleanInt, isTemporaryId, serviceRef } from '../store/cloud/CloudStorageBase';
import { isRefusal } from '../store/cloud/cloudFailure';
import { sixRandomDigits } from '../store/document-numbers';
import type { CollectionName } from '../store/collections';
import type { Page } from '../store/record-store';
import { getActiveOrgId, normalizeId, type StoredRecord } from '../store/records';
import { SyncManager } from '../store/sync/SyncManager';
import { CloudAccountingStorage } from '../accounting/cloud-accounting-storage';
import type { LocalProductionStorage } from './local-production-storage';
import { BOM_SEARCH_FIELDS, COLLECTION, CONTRACTOR_ENTRY, CONTRACTOR_SEARCH_FIELDS, MATERIAL_MOVEMENT, checkedBomLines, contractorFees, cutNumberPrefix, drawKey, MATERIAL_SEARCH_FIELDS, SETTLEMENT_REFERENCE, type ProductionFigures } from './production-records';
import { MATERIAL_QUANTITY_FIELDS, checkQuantityFields } from '../store/value-checks';
import { everyWordIn } from '../catalog/cloud-search-filter';
import { searchWords } from '../store/search-index';
import { ProductionError } from './production-errors';
import { settlementEntry, type SettlementInput } from './record-production-storage';

type R = StoredRecord;
const TAG = '[CloudProductionStorage]';

/** Fields the service keeps of each parent collection; the others stay in the local copy. */
const SERVICE_FIELDS: Record<string, readonly string[]> = {
  raw_materials: ['name', 'code', 'unit', 'category', 'warehouse_id', 'current_stock', 'min_stock', 'unit_cost', 'color_hex', 'description', 'status'],
  bill_of_materials: ['product_id', 'variant_id', 'name', 'version', 'waste_percentage', 'notes', 'status'],
  contractors: ['name', 'specialty', 'phone', 'address', 'current_balance', 'status'],
  production_orders: [
    'order_number', 'product_id', 'bom_id', 'target_warehouse_id', 'total_quantity', 'status', 'start_date', 'due_date',
    'completed_date', 'estimated_unit_cost', 'actual_unit_cost', 'notes', 'credited_fees',
  ],
};
/** Figures the service keeps: a new record may start with its own, a change never sends them. */
const SERVICE_FIGURES: Partial<Record<string, readonly string[]>> = {
  raw_materials: ['current_stock'],
  contractors: ['current_balance', 'credited_total'],
};
const ENTRY_FIELDS = ['contractor_id', 'type', 'amount', 'entry_key', 'reference_type', 'reference_id', 'description'];
const MOVEMENT_FIELDS = ['raw_material_id', 'type', 'quantity', 'movement_key', 'reference_type', 'reference_id', 'note'];
/** The journals of the figures, each with the field of its key and the record it moves. */
const JOURNALS = {
  [COLLECTION.contractorEntries]: { key: 'entry_key', fields: ENTRY_FIELDS, parent: 'contractor_id', figures: COLLECTION.contractors },
  [COLLECTION.materialMovements]: { key: 'movement_key', fields: MOVEMENT_FIELDS, parent: 'raw_material_id', figures: COLLECTION.materials },
} as const;
type Journal = keyof typeof JOURNALS;
const ORDER_LINE_FIELDS = ['variant_id', 'quantity_planned', 'quantity_completed', 'quantity_rejected'];
const STAGE_FIELDS = [
  'contractor_id', 'stage_type', 'status', 'unit_fee', 'total_fee', 'quantity_sent', 'quantity_received', 'quantity_damaged', 'sent_date', 'received_date', 'notes',
];
const newNumber = () => `${cutNumberPrefix()}${sixRandomDigits()}`;
const isFeeRecord = (value: unknown): value is Record<string, number> => !!value && typeof value === 'object' && !Array.isArray(value);

const forService = (collection: string) => (record: R): R => {
  const out: R = {};
  if (record.id !== undefined) out.id = record.id;
  for (const field of SERVICE_FIELDS[collection] ?? []) if (record[field] !== undefined) out[field] = record[field];
  return out;
};

/** A change of a stored record without the figures the service keeps (a new one keeps its first figure). */
function withoutKeptFigures(collection: string, record: R): R {
  const id = cleanInt(record.id);
  const kept = SERVICE_FIGURES[collection];
  if (!kept || id === null || isTemporaryId(id)) return record;
  const out = { ...record };
  for (const field of kept) delete out[field];
  return out;
}

/** Every word of the search in one of the fields, asked in each form stored text may hold it. */
function wordsFilter(search: unknown, fields: readonly string[]): Record<string, unknown> {
  const words = typeof search === 'string' ? searchWords(search) : [];
  return words.length ? { _and: everyWordIn(words, (form) => fields.map((f) => ({ [f]: { _icontains: form } }))) } : {};
}

export class CloudProductionStorage {
  /** The settlement's withdrawal goes through the accounting store, which books it by its reference. */
  private readonly treasury: CloudAccountingStorage;

  constructor(private readonly base: CloudStorageBase) {
    this.treasury = new CloudAccountingStorage(base);
  }

  private get local(): LocalProductionStorage {
    return this.base.localAdapter.productionStorage as unknown as LocalProductionStorage;
  }

  /** The service's records of the collection taken into the local copy; false when the service did not answer. */
  private async refresh(collection: CollectionName, options?: ListOptions): Promise<boolean> {
    const rows = await this.base.readList(collection, options, { limit: 1000 }, async () => null as unknown as R[]);
    if (!rows) return false;
    await this.local.keepServiceRecords(collection, rows);
    return true;
  }

  private async refreshOne(collection: CollectionName, id: unknown): Promise<void> {
    const row = await this.base.readById(collection, id, undefined, {}, async () => null);
    if (row) await this.local.keepServiceRecords(collection, [row]);
  }

  // ----- raw materials

  async getRawMaterials(options?: ListOptions): Promise<R[]> {
    await this.refresh(COLLECTION.materials, options);
    return this.local.getRawMaterials(options);
  }

  /** One page of the service's materials, searched there in the forms the text may be stored in. */
  getPaginatedRawMaterials(options: PageOptions): Promise<Page> {
    const { search: _search, ...rest } = options;
    const filter = wordsFilter(options.search, MATERIAL_SEARCH_FIELDS);
    if (options.category && options.category !== 'all') filter.category = { _eq: String(options.category) };
    return this.base.readPage(COLLECTION.materials, rest, { sort: 'id', filter }, () => this.local.getPaginatedRawMaterials(options));
  }

  /** One page of the service's contractors, filtered by specialty and searched there as materials are. */
  getPaginatedContractors(options: PageOptions): Promise<Page> {
    const { search: _search, ...rest } = options;
    const filter = wordsFilter(options.search, CONTRACTOR_SEARCH_FIELDS);
    if (options.specialty && options.specialty !== 'all') filter.specialty = { _eq: String(options.specialty) };
    return this.base.readPage(COLLECTION.contractors, rest, { sort: 'id', filter }, () => this.local.getPaginatedContractors(options));
  }

  async getRawMaterialById(id: unknown): Promise<R | null> {
    await this.refreshOne(COLLECTION.materials, id);
    return this.local.getRawMaterialById(id);
  }

  async saveRawMaterial(material: R): Promise<R> {
    const checked = checkQuantityFields(material, MATERIAL_QUANTITY_FIELDS);
    return this.save(COLLECTION.materials, checked, (r) => this.local.saveRawMaterial(r, { mode: 'copy' }), 'saveRawMaterial');
  }

  /** A hand change of a material's stock: a movement under the dialog's key, moved by the service. */
  async adjustRawMaterialStock(id: unknown, delta: unknown, movementKey?: unknown): Promise<R> {
    const change = Number(delta);
    if (!Number.isFinite(change)) throw new ProductionError('amountNotPositive');
    const material = await this.getRawMaterialById(id);
    if (!material) throw new ProductionError('unknownRecord');
    const key = typeof movementKey === 'string' && movementKey.trim() ? movementKey.trim() : drawKey();
    await this.recordRawMaterialMovement({ raw_material_id: material.id, type: MATERIAL_MOVEMENT.adjustment, quantity: change, movement_key: key });
    return (await this.local.getRawMaterialById(material.id)) ?? material;
  }

  /** A material's movement booked on the service (which moves the stock), then the stock read back. */
  recordRawMaterialMovement(movement: R): Promise<R> {
    return this.journal(COLLECTION.materialMovements, movement, 'recordRawMaterialMovement');
  }

  deleteRawMaterial(id: unknown): Promise<boolean> {
    return this.base.deleteOrQueue({ collection: COLLECTION.materials, id, deleteLocal: (i) => this.local.deleteRawMaterial(i), alsoLocal: true });
  }

  // ----- bills of materials

  async getBillOfMaterials(options?: ListOptions): Promise<R[]> {
    await this.refresh(COLLECTION.boms, options);
    return this.local.getBillOfMaterials(options);
  }

  /**
   * One page of the service's bills, narrowed to a product and searched there; their lines, kept in the
   * local copy under each bill, come from there.
   */
  async getPaginatedBillOfMaterials(options: PageOptions): Promise<Page> {
    const { search: _search, ...rest } = options;
    const filter = wordsFilter(options.search, BOM_SEARCH_FIELDS);
    const product = normalizeId(options.product_id);
    if (product !== undefined) filter.product_id = { _eq: product };
    let fromService = true;
    const page = await this.base.readPage(COLLECTION.boms, rest, { sort: 'id', filter }, () => {
      fromService = false;
      return this.local.getPaginatedBillOfMaterials(options);
    });
    if (!fromService) return page;
    return { ...page, items: await this.withNames(await this.local.enrichBills(page.items, getActiveOrgId(options)), options) };
  }

  getBomByProductId(productId: unknown): Promise<R | null> {
    return this.local.getBomByProductId(productId);
  }

  async saveBillOfMaterials(bill: R, given?: R[] | null): Promise<R> {
    const lines = checkedBomLines(given);
    const children = Array.isArray(lines) ? [lines] : undefined;
    return this.save(COLLECTION.boms, bill, (r) => this.local.saveBillOfMaterials(r, lines, { mode: 'copy' }), 'saveBillOfMaterials', children);
  }

  deleteBillOfMaterials(id: unknown): Promise<boolean> {
    return this.base.deleteOrQueue({ collection: COLLECTION.boms, id, deleteLocal: (i) => this.local.deleteBillOfMaterials(i), alsoLocal: true });
  }

  // ----- contractors

  async getContractors(options?: ListOptions): Promise<R[]> {
    await this.refresh(COLLECTION.contractors, options);
    return this.local.getContractors(options);
  }

  async getContractorById(id: unknown): Promise<R | null> {
    await this.refreshOne(COLLECTION.contractors, id);
    return this.local.getContractorById(id);
  }

  saveContractor(contractor: R): Promise<R> {
    return this.save(COLLECTION.contractors, contractor, (r) => this.local.saveContractor(r, { mode: 'copy' }), 'saveContractor');
  }

  deleteContractor(id: unknown): Promise<boolean> {
    return this.base.deleteOrQueue({ collection: COLLECTION.contractors, id, deleteLocal: (i) => this.local.deleteContractor(i), alsoLocal: true });
  }

  /** A contractor's ledger entry booked on the service (which moves the balance), then the balance read back. */
  bookContractorEntry(entry: R): Promise<R> {
    return this.journal(COLLECTION.contractorEntries, entry, 'bookContractorEntry');
  }

  /**
   * A settlement: the contractor's entry under the settlement's key, then, from an account, the withdrawal
   * booked under the same key. Each is looked for first, so a repeat after a cut anywhere books the rest.
   */
  async settleContractor(input: SettlementInput): Promise<R> {
    const amount = Number(input.amount);
    if (!(amount > 0)) throw new ProductionError('amountNotPositive');
    const key = String(input.settlement_key ?? '').trim();
    if (!key) throw new ProductionError('settlementNeedsKey');
    const contractor = await this.getContractorById(input.contractor_id);
    if (!contractor) throw new ProductionError('unknownRecord');
    await this.bookContractorEntry({ ...settlementEntry(input, amount, key), contractor_id: contractor.id, organization_id: contractor.organization_id });
    const account = normalizeId(input.account_id);
    if (account !== undefined) {
      const org = this.base.organizationFor(undefined, contractor);
      const booked = await this.base.readList('treasury_transactions', org ? { organization_id: org } : undefined, { filter: { reference_type: { _eq: SETTLEMENT_REFERENCE }, reference_id: { _eq: key } }, limit: 1 }, async () => []);
      if (booked.length === 0) {
        await this.treasury.saveTreasuryTransaction({
          type: 'withdrawal',
          source_account_id: account,
          destination_account_id: null,
          amount,
          description: String(input.description ?? ''),
          reference_type: SETTLEMENT_REFERENCE,
          reference_id: key,
        });
      }
    }
    return (await this.local.getContractorById(contractor.id)) ?? contractor;
  }

  /**
   * Books an entry or movement on the service under its key: one the service holds under the key already
   * landed (a repeat after a lost answer), else it is made there and the service moves the figure in the
   * same transaction. The record it moves is then read back into the device copy. Without the service the
   * device keeps it, moving its own figure, and queues it.
   */
  private async journal(collection: Journal, given: R, operation: string): Promise<R> {
    const kind = JOURNALS[collection];
    const key = String(given[kind.key] ?? '').trim() || drawKey();
    const record: R = { ...given, [kind.key]: key };
    const parent = normalizeId(record[kind.parent]);
    const org = this.base.organizationFor(undefined, record);
    const scope = org ? { organization_id: org } : undefined;
    const byKey = () => this.base.readList(collection, scope, { filter: { [kind.key]: { _eq: key } }, limit: 1 }, async () => [] as R[]);
    const keepLocal = (r: R) =>
      collection === COLLECTION.contractorEntries
        ? this.local.bookContractorEntry(r, { mode: isTemporaryId(r.id) ? 'screen' : 'copy' })
        : this.local.recordRawMaterialMovement(r, { mode: isTemporaryId(r.id) ? 'screen' : 'copy' });
    let saved: R;
    const [landed] = await byKey();
    if (landed) {
      saved = landed;
      await keepLocal(saved).catch(() => undefined);
    } else {
      try {
        saved = await this.base.saveWithCopy({
          collection,
          record,
          toCloud: (r) => {
            const out: R = {};
            if (r.id !== undefined) out.id = r.id;
            if (r.organization_id !== undefined) out.organization_id = r.organization_id;
            for (const field of kind.fields) if (r[field] !== undefined) out[field] = kind.parent === field ? serviceRef(r[field]) : r[field];
            return out;
          },
          saveLocal: keepLocal,
          mergeAnswer: true,
          log: { tag: TAG, operation },
        });
      } catch (error) {
        // Sent twice at once: the service holds one under the key, which is the answer.
        const [again] = isRefusal(error) ? await byKey() : [];
        if (!again) throw error;
        saved = again;
      }
    }
    if (isTemporaryId(saved.id)) return saved;
    if (parent !== undefined) await this.refreshOne(kind.figures, parent).catch((error: unknown) => console.warn(TAG, 'the figure was not read back:', error instanceof Error ? error.message : String(error)));
    return saved;
  }

  // ----- production orders

  async getProductionOrders(options?: ListOptions): Promise<R[]> {
    await this.refresh(COLLECTION.orders, options);
    return this.local.getProductionOrders(options);
  }

  async getPaginatedProductionOrders(options: PageOptions): Promise<Page> {
    await this.refresh(COLLECTION.orders, options);
    const page = await this.local.getPaginatedProductionOrders(options);
    return { ...page, items: await this.withNames(page.items, options) };
  }

  /**
   * The product and warehouse names of the orders (or bills) the device copy could not name (it holds the orders,
   * not the whole catalog): one read of each for the page, only the names.
   */
  private async withNames(orders: R[], options: PageOptions): Promise<R[]> {
    const missing = (nameField: string, idField: string) => [...new Set(orders.filter((o) => !o[nameField]).map((o) => normalizeId(o[idField])).filter((id): id is number => id !== undefined))];
    const products = missing('product_name', 'product_id');
    const warehouses = missing('target_warehouse_name', 'target_warehouse_id');
    if (products.length === 0 && warehouses.length === 0) return orders;
    const org = normalizeId(options.organization_id) ?? this.base.organizationFor();
    const scope = org ? { organization_id: org } : undefined;
    const names = async (collection: 'products' | 'warehouses', ids: number[], field: string) =>
      ids.length === 0
        ? new Map<number | undefined, string>()
        : new Map((await this.base.readList(collection, scope, { filter: { id: { _in: ids } }, fields: ['id', field] }, async () => [])).map((r) => [normalizeId(r.id), String(r[field] ?? '')]));
    const [productNames, warehouseNames] = await Promise.all([names('products', products, 'title'), names('warehouses', warehouses, 'name')]);
    return orders.map((o) => ({
      ...o,
      product_name: o.product_name || productNames.get(normalizeId(o.product_id)) || '',
      ...('target_warehouse_id' in o ? { target_warehouse_name: o.target_warehouse_name || warehouseNames.get(normalizeId(o.target_warehouse_id)) || '' } : {}),
    }));
  }

  async getProductionOrderById(id: unknown): Promise<R | null> {
    await this.refreshOne(COLLECTION.orders, id);
    await this.refreshChildren(id);
    return this.local.getProductionOrderById(id);
  }

  /**
   * An order's lines and stages as the service holds them, kept on the device under the order's
   * organization (so the order opens whole offline); without the service the device's copy answers.
   */
  private async refreshChildren(id: unknown): Promise<void> {
    const orderId = cleanInt(id);
    if (orderId === null || isTemporaryId(orderId)) return;
    const held = await this.local.getProductionOrderById(orderId).catch(() => null);
    const org = normalizeId(held?.organization_id) ?? this.base.organizationFor();
    // Lines and stages changed on the device and still queued are the device's until they land.
    if (!held || org === undefined || (await SyncManager.queuedChangesOf(COLLECTION.orders, orderId)).length > 0) return;
    try {
      const query = { filter: { production_order_id: { _eq: orderId } } };
      const [lines, stages] = await Promise.all([COLLECTION.orderLines, COLLECTION.stages].map((c) => this.base.fetchOwn(c, org, query, 'production_order_id')));
      for (const [collection, rows] of [[COLLECTION.orderLines, lines], [COLLECTION.stages, stages]] as const) {
        await this.local.keepServiceChildren(collection, orderId, rows!.map((row) => ({ ...row, organization_id: org })));
      }
    } catch (error) {
      if (isRefusal(error)) throw error;
    }
  }

  async getProductionFigures(options?: ListOptions): Promise<ProductionFigures> {
    await Promise.all([this.refresh(COLLECTION.orders, options), this.refresh(COLLECTION.materials, options), this.refresh(COLLECTION.contractors, options)]);
    return this.local.getProductionFigures(options);
  }

  /**
   * Saves an order with its lines and stages (each list, when given, becomes the order's only one in the
   * service and the local copy). A new order gets a number no other order of the service holds. While
   * completed the order records the fees it credits each contractor (`credited_fees`), in the same
   * request as its status; then each contractor named is brought to what the service's orders credit
   * it, so a retry after any step credits nothing twice.
   */
  async saveProductionOrder(order: R, lines?: R[] | null, stages?: R[] | null): Promise<R> {
    const given = cleanInt(order.id);
    // An order made offline that has landed is changed by its service id.
    const id = given !== null && isTemporaryId(given) ? ((await SyncManager.serviceIdOf(COLLECTION.orders, given)) ?? given) : given;
    const made = id === null || isTemporaryId(id);
    const replay = SyncManager.isReplayWrite(order);
    const clientKey = id === null ? SyncManager.newClientKey() : await SyncManager.clientKeyOf(COLLECTION.orders, id);
    // An edit that names no organization belongs to the one the order is stored under.
    const org = this.base.organizationFor(made ? undefined : await this.base.storedOrganization(COLLECTION.orders, id), order);
    let record: R = order;
    let before: R | null = null;
    let known: R[] | null = Array.isArray(stages) ? stages : null;
    // A new order's number: the given one, the one it was kept under offline, else a new one.
    const kept = made && id !== null ? await this.local.getProductionOrderById(id) : null;
    const wanted = String(order.order_number ?? kept?.order_number ?? '').trim();
    if (made) record = { ...order, order_number: wanted || newNumber() };
    try {
      if (made) {
        if (org) record = { ...record, order_number: await this.freeNumber(String(record.order_number), org, clientKey) };
      } else if (!replay && (order.status !== undefined || known)) {
        before = await this.base.readById(COLLECTION.orders, id, undefined, {}, async () => null);
        if (before) await this.local.keepServiceRecords(COLLECTION.orders, [before]);
      }
      if (!known && order.status !== undefined && id !== null) known = await this.stagesOf(id, org);
    } catch (error) {
      // The service is away: the order is kept as given (a new one with a number of its own) and queued.
      if (isRefusal(error)) throw error;
    }
    const status = order.status ?? before?.status;
    if (status === 'completed' && before?.status !== 'completed' && !order.completed_date) record = { ...record, completed_date: new Date().toISOString() };
    // An order completed before it recorded its fees keeps them as they were credited.
    const legacy = before?.status === 'completed' && !isFeeRecord(before.credited_fees);
    if (known && status !== undefined && !legacy) record = { ...record, credited_fees: status === 'completed' ? Object.fromEntries(contractorFees(known)) : {} };
    const children = Array.isArray(lines) || Array.isArray(stages) ? [lines ?? [], stages ?? []] : undefined;
    const credited = new Set<number>([...Object.keys(isFeeRecord(before?.credited_fees) ? before.credited_fees : {}).map(Number), ...contractorFees(known ?? []).keys()]);
    // An order sent with its lines or stages goes in several requests: it is kept in the queue (a new one
    // under a temporary id and its creation key) until all have landed, so a kill part-way is finished by
    // the replay, which finds the order by its key and makes the children its only ones.
    const intended = !replay && !legacy && children !== undefined && SyncManager.keepsChanges();
    if (intended && made && id === null) {
      const drawn = await this.base.withTemporaryId(COLLECTION.orders, record);
      record = { ...record, id: await SyncManager.freshTemporaryId(COLLECTION.orders, Number(drawn.id)) };
    }
    const end = intended
      ? await SyncManager.intend({ action: made ? 'CREATE' : 'UPDATE', collection: COLLECTION.orders, payload: made ? record : { ...record, id }, children, ...(clientKey ? { clientKey } : {}), ...(org !== undefined ? { organizationId: org } : {}) })
      : null;
    let landed = false;
    let whole = false;
    try {
      const saved = await this.save(COLLECTION.orders, record, (r) => this.local.saveProductionOrder(r, lines, stages, { mode: 'copy' }), 'saveProductionOrder', children, {
        clientKey,
        sendChildren: async (saved) => {
          landed = true;
          const serviceOrg = this.base.requireOrganization(undefined, saved);
          if (Array.isArray(lines)) await this.replaceChildren(COLLECTION.orderLines, saved.id, lines, ORDER_LINE_FIELDS, serviceOrg);
          if (Array.isArray(stages)) await this.replaceChildren(COLLECTION.stages, saved.id, stages, STAGE_FIELDS, serviceOrg);
          // The service moved the balances by the fees the order now records: they are read back.
          if (record.credited_fees !== undefined) await this.refreshContractors([...credited], serviceOrg);
          whole = true;
        },
      });
      // All landed, the queued change goes; kept on the device instead (the service went away part-way), it stays for the replay.
      await end?.(whole);
      return saved;
    } catch (error) {
      // Refused before the order landed: nothing of it is in the service, and a replay would be refused again.
      await end?.(isRefusal(error) && !landed);
      throw error;
    }
  }

  /** The order's stages: the service's when it holds the order, else the local copy's. */
  private async stagesOf(id: number, org: number | undefined): Promise<R[]> {
    if (!isTemporaryId(id) && org) {
      const rows = await this.base.fetchOwn(COLLECTION.stages, org, { filter: { production_order_id: { _eq: id } }, sort: 'id' }, 'production_order_id');
      if (rows.length > 0) return rows;
    }
    return ((await this.local.getProductionOrderById(id))?.stages as R[] | undefined) ?? [];
  }

  /**
   * The wanted number when no other order of the service holds it (an order found by this creation's
   * own key is this one), else a new one.
   */
  private async freeNumber(wanted: string, org: number, clientKey: string | undefined): Promise<string> {
    for (let attempt = 0; attempt < 50; attempt++) {
      const number = attempt === 0 && wanted ? wanted : newNumber();
      const holders = await this.base.fetchOwn(COLLECTION.orders, org, { filter: { order_number: { _eq: number } }, fields: ['id', 'organization_id', 'client_key'], limit: 5 });
      if (holders.every((h) => clientKey !== undefined && h.client_key === clientKey)) return number;
    }
    throw new Error('No free production order number left');
  }

  /** Makes the given rows the order's only children in the service: stored ones updated in place, the rest made, the surplus removed. */
  private async replaceChildren(collection: CollectionName, orderId: unknown, rows: readonly R[], fields: readonly string[], org: number): Promise<void> {
    const parent = Number(orderId);
    const scope = this.base.scopeFilter({ organizationId: org, through: 'production_order_id' });
    const old = await this.base.fetchOwn(collection, org, { filter: { production_order_id: { _eq: parent } }, sort: 'id' }, 'production_order_id');
    for (const [i, row] of rows.entries()) {
      const sent: R = { production_order_id: parent };
      for (const field of fields) if (row[field] !== undefined) sent[field] = field === 'contractor_id' || field === 'variant_id' ? serviceRef(row[field]) : row[field];
      const stored = old[i];
      if (stored) await this.base.client.updateItem(collection, Number(stored.id), sent, scope);
      else await this.base.client.createItem(collection, sent);
    }
    for (const gone of old.slice(rows.length)) await this.base.client.deleteRead(collection, Number(gone.id), scope);
  }

  /** The contractors' balances as the service keeps them, into the device copy (a failed read leaves the copy). */
  private async refreshContractors(contractorIds: readonly number[], org: number): Promise<void> {
    if (contractorIds.length === 0) return;
    try {
      const rows = await this.base.fetchOwn(COLLECTION.contractors, org, { filter: { id: { _in: [...contractorIds] } } });
      await this.local.keepServiceRecords(COLLECTION.contractors, rows);
    } catch (error) {
      if (isRefusal(error)) throw error;
      console.warn(TAG, 'contractor balances are read again with the list:', error instanceof Error ? error.message : String(error));
    }
  }

  /**
   * Deletes the order; the service takes the fees it recorded back off its contractors' balances as it
   * removes it. An order completed before orders recorded their fees takes back its stages' fees by a
   * correction entry per contractor, under a key of the order's, so a repeat takes nothing twice. With the
   * service away the queued deletion does it when it lands.
   */
  async deleteProductionOrder(id: unknown): Promise<boolean> {
    const order = await this.getProductionOrderById(id);
    const serviceId = (await SyncManager.serviceIdOf(COLLECTION.orders, id)) ?? cleanInt(id);
    const org = this.base.organizationFor(undefined, order ?? undefined);
    // undefined: the service did not answer; null: it holds no such order (one made offline credited nothing there).
    const held: R | null | undefined =
      serviceId === null || isTemporaryId(serviceId) || !org
        ? null
        : await this.base.fetchOwn(COLLECTION.orders, org, { filter: { id: { _eq: serviceId } }, limit: 1 }).then((rows) => rows[0] ?? null, () => undefined);
    const recorded = isFeeRecord(held?.credited_fees) ? held.credited_fees : null;
    // An order completed before orders recorded their fees takes back its stages' fees.
    const fees = held?.status === 'completed' && !recorded ? contractorFees((order?.stages as R[] | undefined) ?? []) : new Map<number, number>();
    const deleted = await this.base.deleteOrQueue({ collection: COLLECTION.orders, id, deleteLocal: (i) => this.local.deleteProductionOrder(i), alsoLocal: true });
    for (const [contractor, fee] of fees) {
      await this.bookContractorEntry({ contractor_id: contractor, type: CONTRACTOR_ENTRY.correction, amount: -fee, entry_key: `order-removed:${String(serviceId)}:${contractor}`, reference_type: 'production_order', reference_id: String(serviceId), ...(org ? { organization_id: org } : {}) });
    }
    if (recorded && org) await this.refreshContractors(Object.keys(recorded).map(Number), org);
    return deleted;
  }

  // ----- writes

  /**
   * A screen's update names a record this organization holds (in the local copy, else in the service);
   * any other id is refused rather than stored as a new record. The replay's own writes pass.
   */
  private async mustHold(collection: CollectionName, record: R): Promise<void> {
    const id = cleanInt(record.id);
    if (id === null || isTemporaryId(id) || SyncManager.isReplayWrite(record)) return;
    if (await this.local.holds(collection, id)) return;
    await this.refreshOne(collection, id);
    if (!(await this.local.holds(collection, id))) throw new ProductionError('unknownRecord');
  }

  private async save(collection: CollectionName, given: R, saveLocal: (r: R) => Promise<R>, operation: string, children?: R[][], extra: Pick<CloudWrite, 'clientKey' | 'sendChildren'> = {}): Promise<R> {
    const record = withoutKeptFigures(collection, given);
    await this.mustHold(collection, record);
    return this.base.saveWithCopy({
      collection,
      record,
      ...(children ? { children } : {}),
      ...extra,
      toCloud: forService(collection),
      saveLocal,
      mergeAnswer: true,
      log: { tag: TAG, operation },
    });
  }
}
