// Purchasing: suppliers and purchase orders: the operations every storage adapter offers for them. Optional
// members are the operations that not every adapter offers; callers test for them first.
import type { ListOptions, SummaryOperations } from '../store/adapter/operations';
import type { StoredRecord } from '../store/records';

type R = StoredRecord;
type Id = unknown;

export interface ProcurementOperations {
  getSuppliers(options?: ListOptions): Promise<R[]>;
  getSupplierById(id: Id): Promise<R | null>;
  saveSupplier(supplier: R): Promise<R>;
  deleteSupplier(id: Id): Promise<boolean>;
  getPurchaseOrders(options?: ListOptions): Promise<R[]>;
  getPurchaseOrderById(id: Id): Promise<R | null>;
  getPurchaseOrderItems(purchaseOrderId?: Id): Promise<R[]>;
  savePurchaseOrder(order: R, lines?: R[]): Promise<R>;
  deletePurchaseOrder(id: Id): Promise<boolean>;
  /** Marks the order received and books its stock, raw material and supplier invoice, once. */
  receivePurchaseOrder(id: Id): Promise<R>;
  /** Local adapters only. */
  savePurchaseOrderItem?(line: R): Promise<R>;
  /** Local adapters only. */
  deletePurchaseOrderItem?(id: Id): Promise<boolean>;
}

/** A purchasing store may also answer its paged lists itself (a faster path). */
export type ProcurementStore = ProcurementOperations &
  Partial<Pick<SummaryOperations, 'getPaginatedSuppliers' | 'getPaginatedPurchaseOrders'>>;
