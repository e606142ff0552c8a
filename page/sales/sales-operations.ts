// Sales: customers, orders and the sale from the counter: the operations every storage adapter offers for
// them. Optional members are the operations that not every adapter offers; callers test for them first.
import type { ListOptions, SummaryOperations } from '../store/adapter/operations';
import type { StoredRecord } from '../store/records';
import type { CustomerImport, CustomerSaleFigures, SaleInput, SaleResult } from './record-sales-storage';

type R = StoredRecord;
type Id = unknown;

export interface SalesOperations {
  getCustomers(options?: ListOptions): Promise<R[]>;
  getCustomerById(id: Id): Promise<R | null>;
  saveCustomer(customer: R): Promise<R>;
  deleteCustomer(id: Id): Promise<boolean>;
  /** Customers read from a workbook as one unit; rows whose telephone is already held are skipped. */
  importCustomers(items: readonly R[], options?: ListOptions): Promise<CustomerImport>;
  getOrders(options?: ListOptions): Promise<R[]>;
  getOrderById(id: Id): Promise<R | null>;
  getOrderItems(orderId?: Id): Promise<R[]>;
  saveOrder(order: R, lines?: R[]): Promise<R>;
  deleteOrder(id: Id): Promise<boolean>;
  /** localStorage adapter only. */
  saveOrderItem?(line: R): Promise<R>;
  /** localStorage adapter only. */
  deleteOrderItem?(id: Id): Promise<boolean>;
  reconcileOrdersWithTreasury(organizationId?: Id): Promise<void>;
  /** A sale from the counter as one unit (order, lines, stock, deposit, ledger); a repeated key answers the first sale. */
  submitSale(sale: SaleInput): Promise<SaleResult>;
  /** Sets an order's status and books the stock and money difference it makes. */
  changeOrderStatus(orderId: Id, status: string): Promise<R>;
  /** Settles an unpaid sale in full into an account, with its deposit and the customer's receipt. */
  settleOrder(orderId: Id, options?: { account_id?: Id; note?: string }): Promise<R>;
  /** Sale count and amount of each customer asked about, keyed by id; not every engine offers it. */
  getCustomerSaleFigures?(customerIds: readonly Id[], options?: ListOptions): Promise<Record<string, CustomerSaleFigures>>;
  /** An order's lines with only the variants and products they name; not every engine offers it. */
  getOrderItemsWithVariants?(orderId: Id): Promise<{ items: R[]; variants: R[]; products: R[] }>;
}

/** A sales store may also answer its paged lists itself (a faster path). */
export type SalesStore = SalesOperations &
  Partial<Pick<SummaryOperations, 'getPaginatedCustomers' | 'getPaginatedOrders'>>;
