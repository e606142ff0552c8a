// The production store of the cloud engine. Materials, bills of materials, contractors and work orders
// live in the service; the lines of a bill and the lines and stages of an order live in the local copy
// under their parent's id (a queued parent carries them). Lists are answered from the local copy after
// it has taken in the service's records. Fees and settlements move balances by difference: a completion
// credits only when the service's order was not completed yet (and deleting a completed order takes its
// fees back), and a settlement books its withdrawal under its key, so neither is booked twice.
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import type { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { cleanInt, isTemporaryId } from '../store/cloud/CloudStorageBase';
import type { CollectionName } from '../store/collections';
import type { Page } from '../store/record-store';
import { normalizeId, type StoredRecord } from '../store/records';
import { SyncManager } from '../store/sync/SyncManager';
import { CloudAccountingStorage } from '../accounting/cloud-accounting-storage';
import type { LocalProductionStorage } from './local-production-storage';
import { COLLECTION, checkedBomLines, contractorFees, MATERIAL_SEARCH_FIELDS, SETTLEMENT_REFERENCE, type ProductionFigures } from './production-records';
import { MATERIAL_QUANTITY_FIELDS, checkQuantityFields } from '../store/value-checks';
import { storedForms } from '../catalog/cloud-search-filter';
import { searchWords } from '../store/search-index';
import { ProductionError } from './production-errors';
import type { SettlementInput } from './record-production-storage';

type R = StoredRecord;
const TAG = '[CloudProductionStorage]';

/** Fields the service keeps of each parent collection; the others stay in the local copy. */
const SERVICE_FIELDS: Record<string, readonly string[]> = {
  raw_materials: ['name', 'code', 'unit', 'category', 'warehouse_id', 'current_stock', 'min_stock', 'unit_cost', 'color_hex', 'description', 'status'],
  bill_of_materials: ['product_id', 'variant_id', 'name', 'version', 'waste_percentage', 'notes', 'status'],
  contractors: ['name', 'specialty', 'phone', 'address', 'current_balance', 'status'],
  production_orders: [
    'order_number', 'product_id', 'bom_id', 'target_warehouse_id', 'total_quantity', 'status', 'start_date', 'due_date',
    'completed_date', 'estimated_unit_cost', 'actual_unit_cost', 'notes',
  ],
};

const forService = (collection: string) => (record: R): R => {
  const out: R = {};
  if (record.id !== undefined) out.id = record.id;
  for (const field of SERVICE_FIELDS[collection] ?? []) if (record[field] !== undefined) out[field] = record[field];
  return out;
};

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
    const words = typeof options.search === 'string' ? searchWords(options.search) : [];
    const filter = words.length ? { _and: words.map((word) => ({ _or: storedForms(word).flatMap((form) => MATERIAL_SEARCH_FIELDS.map((f) => ({ [f]: { _icontains: form } }))) })) } : {};
    return this.base.readPage(COLLECTION.materials, rest, { sort: 'id', filter }, () => this.local.getPaginatedRawMaterials(options));
  }

  async getRawMaterialById(id: unknown): Promise<R | null> {
    await this.refreshOne(COLLECTION.materials, id);
    return this.local.getRawMaterialById(id);
  }

  async saveRawMaterial(material: R): Promise<R> {
    const checked = checkQuantityFields(material, MATERIAL_QUANTITY_FIELDS);
    return this.save(COLLECTION.materials, checked, (r) => this.local.saveRawMaterial(r, { mode: 'copy' }), 'saveRawMaterial');
  }

  /** The service's stock moved by the delta (read just before, so another device's change is kept). */
  async adjustRawMaterialStock(id: unknown, delta: unknown): Promise<R> {
    const change = Number(delta);
    if (!Number.isFinite(change)) throw new ProductionError('amountNotPositive');
    await this.refreshOne(COLLECTION.materials, id);
    const material = await this.local.getRawMaterialById(id);
    if (!material) throw new ProductionError('unknownRecord');
    const stock = Math.max(0, (Number(material.current_stock) || 0) + change);
    return this.saveRawMaterial({ id: material.id, current_stock: stock });
  }

  deleteRawMaterial(id: unknown): Promise<boolean> {
    return this.base.deleteOrQueue({ collection: COLLECTION.materials, id, deleteLocal: (i) => this.local.deleteRawMaterial(i), alsoLocal: true });
  }

  // ----- bills of materials

  async getBillOfMaterials(options?: ListOptions): Promise<R[]> {
    await this.refresh(COLLECTION.boms, options);
    return this.local.getBillOfMaterials(options);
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

  /** Moves a contractor's balance in the service by a delta, read just before. */
  private async moveBalance(contractorId: unknown, delta: number): Promise<R | null> {
    await this.refreshOne(COLLECTION.contractors, contractorId);
    const contractor = await this.local.getContractorById(contractorId);
    if (!contractor) return null;
    return this.saveContractor({ id: contractor.id, current_balance: (Number(contractor.current_balance) || 0) + delta });
  }

  /**
   * A settlement: the withdrawal booked under its key (a key already booked in the service ends here),
   * then the contractor's balance lowered by the amount.
   */
  async settleContractor(input: SettlementInput): Promise<R> {
    const amount = Number(input.amount);
    if (!(amount > 0)) throw new ProductionError('amountNotPositive');
    const key = String(input.settlement_key ?? '').trim();
    if (!key) throw new ProductionError('settlementNeedsKey');
    const contractor = await this.getContractorById(input.contractor_id);
    if (!contractor) throw new ProductionError('unknownRecord');
    const org = this.base.organizationFor(undefined, contractor);
    const booked = await this.base
      .readList('treasury_transactions', org ? { organization_id: org } : undefined, { filter: { reference_type: { _eq: SETTLEMENT_REFERENCE }, reference_id: { _eq: key } }, limit: 1 }, async () => [])
      .catch(() => []);
    if (booked.length > 0) return contractor;
    const account = normalizeId(input.account_id);
    if (account !== undefined) {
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
    return (await this.moveBalance(contractor.id, -amount)) ?? contractor;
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
   * The product and warehouse names of the orders the device copy could not name (it holds the orders,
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
      target_warehouse_name: o.target_warehouse_name || warehouseNames.get(normalizeId(o.target_warehouse_id)) || '',
    }));
  }

  async getProductionOrderById(id: unknown): Promise<R | null> {
    await this.refreshOne(COLLECTION.orders, id);
    return this.local.getProductionOrderById(id);
  }

  async getProductionFigures(options?: ListOptions): Promise<ProductionFigures> {
    await Promise.all([this.refresh(COLLECTION.orders, options), this.refresh(COLLECTION.materials, options), this.refresh(COLLECTION.contractors, options)]);
    return this.local.getProductionFigures(options);
  }

  /**
   * Saves an order; when it turns completed (the service's order was not), each contractor is credited
   * the fees of its stages, after the order itself is saved so a retry finds it completed and credits
   * nothing more.
   */
  async saveProductionOrder(order: R, lines?: R[] | null, stages?: R[] | null): Promise<R> {
    const id = cleanInt(order.id);
    let wasCompleted = true;
    if (id !== null && !isTemporaryId(id) && order.status === 'completed' && !SyncManager.isReplayWrite(order)) {
      await this.refreshOne(COLLECTION.orders, id);
      wasCompleted = (await this.local.getProductionOrderById(id))?.status === 'completed';
    }
    const record = order.status === 'completed' && !wasCompleted && !order.completed_date ? { ...order, completed_date: new Date().toISOString() } : order;
    const children = Array.isArray(lines) || Array.isArray(stages) ? [lines ?? [], stages ?? []] : undefined;
    const saved = await this.save(COLLECTION.orders, record, (r) => this.local.saveProductionOrder(r, lines, stages, { mode: 'copy' }), 'saveProductionOrder', children);
    if (!wasCompleted) {
      const rows = Array.isArray(stages) ? stages : (((await this.local.getProductionOrderById(saved.id))?.stages as R[] | undefined) ?? []);
      for (const [contractor, fee] of contractorFees(rows)) await this.moveBalance(contractor, fee);
    }
    return saved;
  }

  /** Deletes the order; the fees a completed order credited go back off its contractors' balances. */
  async deleteProductionOrder(id: unknown): Promise<boolean> {
    const order = await this.getProductionOrderById(id);
    const fees = order?.status === 'completed' ? contractorFees((order.stages as R[] | undefined) ?? []) : new Map<number, number>();
    const deleted = await this.base.deleteOrQueue({ collection: COLLECTION.orders, id, deleteLocal: (i) => this.local.deleteProductionOrder(i), alsoLocal: true });
    for (const [contractor, fee] of fees) await this.moveBalance(contractor, -fee);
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

  private async save(collection: CollectionName, record: R, saveLocal: (r: R) => Promise<R>, operation: string, children?: R[][]): Promise<R> {
    await this.mustHold(collection, record);
    return this.base.saveWithCopy({
      collection,
      record,
      ...(children ? { children } : {}),
      toCloud: forService(collection),
      saveLocal,
      mergeAnswer: true,
      log: { tag: TAG, operation },
    });
  }
}
