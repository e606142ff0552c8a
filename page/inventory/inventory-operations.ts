// Stock: warehouses, their locations, stock records, movements and transfers: the operations every storage
// adapter offers for them. Optional members are the operations that not every adapter offers; callers test
// for them first.
import type { ListOptions, SummaryOperations } from '../store/adapter/operations';
import type { StoredRecord } from '../store/records';
import type { StockBooking } from './stock-booking';
import type { OnReference, StockAdjustment } from './stock-adjustment';

type R = StoredRecord;
type Id = unknown;

export interface InventoryOperations {
  getWarehouses(options?: ListOptions): Promise<R[]>;
  getWarehouseById(id: Id): Promise<R | null>;
  saveWarehouse(warehouse: R): Promise<R>;
  deleteWarehouse(id: Id): Promise<boolean>;
  getWarehouseLocations(options?: ListOptions): Promise<R[]>;
  getLocations(options?: ListOptions): Promise<R[]>;
  getLocationsByWarehouseId(warehouseId: Id): Promise<R[]>;
  saveWarehouseLocation(location: R): Promise<R>;
  saveLocation(location: R): Promise<R>;
  deleteWarehouseLocation(id: Id): Promise<boolean>;
  deleteLocation(id: Id): Promise<boolean>;
  getInventoryItems(options?: ListOptions): Promise<R[]>;
  /** SQLite and cloud adapters only. */
  getInventoryItem?(variantId: Id, warehouseId: Id): Promise<R | null>;
  saveInventoryItem(item: R): Promise<R>;
  deleteInventoryItem(id: Id): Promise<boolean>;
  getInventoryMovements(options?: ListOptions): Promise<R[]>;
  saveInventoryMovement(movement: R): Promise<R>;
  recordMovement(movement: R): Promise<R>;
  getStockTransfers(options?: ListOptions): Promise<R[]>;
  /** SQLite and cloud adapters only. */
  getStockTransferById?(id: Id): Promise<R | null>;
  getStockTransferItems(transferId?: Id): Promise<R[]>;
  saveStockTransfer(transfer: R, lines?: R[]): Promise<R>;
  deleteStockTransfer(id: Id): Promise<boolean>;
  /** Books only what a document calls for and its journal does not hold yet; answers the movements booked. */
  bookReferenceStock(booking: StockBooking): Promise<R[]>;
  /** A hand adjustment and its thresholds as one unit; a retry under the same reference books nothing twice. */
  adjustStock(adjustment: StockAdjustment, onReference?: OnReference): Promise<R | null>;
}

/** An inventory store may also answer its paged lists itself (a faster path). */
export type InventoryStore = InventoryOperations &
  Partial<Pick<SummaryOperations, 'getPaginatedInventoryItems' | 'getPaginatedInventoryMovements' | 'getPaginatedStockTransfers'>>;
