// Production: raw materials, bills of materials, contractors and production orders: the operations every
// storage adapter offers for them. Optional members are the operations that not every adapter offers;
// callers test for them first.
import type { Page } from '../store/record-store';
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import type { StoredRecord } from '../store/records';

type R = StoredRecord;
type Id = unknown;

export interface ProductionOperations {
  getRawMaterials(options?: ListOptions): Promise<R[]>;
  /** One page of materials in the order they were made, searched in their name, code, unit and category. */
  getPaginatedRawMaterials(options: PageOptions): Promise<Page>;
  getRawMaterialById(id: Id): Promise<R | null>;
  saveRawMaterial(material: R): Promise<R>;
  deleteRawMaterial(id: Id): Promise<boolean>;
  getBillOfMaterials(options?: ListOptions): Promise<R[]>;
  /** One page of bills in the order they were made, with their lines, product title and cost; `product_id` and `search` (name, version). */
  getPaginatedBillOfMaterials(options: PageOptions): Promise<Page>;
  getBomByProductId(productId: Id): Promise<R | null>;
  saveBillOfMaterials(bill: R, lines?: R[]): Promise<R>;
  deleteBillOfMaterials(id: Id): Promise<boolean>;
  getContractors(options?: ListOptions): Promise<R[]>;
  /** One page of contractors in the order they were added; `specialty` and `search` (name, telephone, address). */
  getPaginatedContractors(options: PageOptions): Promise<Page>;
  getContractorById(id: Id): Promise<R | null>;
  saveContractor(contractor: R): Promise<R>;
  deleteContractor(id: Id): Promise<boolean>;
  getProductionOrders(options?: ListOptions): Promise<R[]>;
  getProductionOrderById(id: Id): Promise<R | null>;
  saveProductionOrder(order: R, lines?: R[], stages?: R[]): Promise<R>;
  deleteProductionOrder(id: Id): Promise<boolean>;
  /** Moves a material's stock by a delta inside one unit (never below zero); a repeat of `movementKey` moves nothing. */
  adjustRawMaterialStock(id: Id, delta: number, movementKey?: string): Promise<R>;
  /** Books a material's movement (a signed quantity) and moves its stock by it; once per `movement_key`. */
  recordRawMaterialMovement(movement: R): Promise<R>;
  /** Books a contractor's ledger entry (a signed amount) and moves its balance by it; once per `entry_key`. */
  bookContractorEntry(entry: R): Promise<R>;
  /** Lowers a contractor's balance and books the withdrawal, as one unit under the settlement's key. */
  settleContractor(settlement: { contractor_id: Id; amount: number; account_id?: Id; description?: string; settlement_key: string }): Promise<R>;
  getPaginatedProductionOrders(options: PageOptions): Promise<Page>;
  /** Orders in work, materials short, what contractors are owed and pieces completed. */
  getProductionFigures(options?: ListOptions): Promise<R>;
}

export type ProductionStore = ProductionOperations;
