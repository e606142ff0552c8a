// The inventory records and their value sets: warehouses, locations, stock records, the movement
// journal and transfers.
import type { CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';

export const WAREHOUSE_TYPES = ['warehouse', 'store', 'other'] as const;
export const RECORD_STATUSES = ['active', 'inactive'] as const;
export const LOCATION_TYPES = ['zone', 'aisle', 'rack', 'shelf', 'bin', 'other'] as const;
export const MOVEMENT_TYPES = ['purchase', 'sale', 'return', 'damage', 'adjustment', 'transfer_in', 'transfer_out'] as const;
export const MOVEMENT_REFERENCE_TYPES = ['manual', 'order', 'purchase_order', 'transfer'] as const;
export const TRANSFER_STATUSES = ['draft', 'in_transit', 'completed', 'cancelled'] as const;

export type WarehouseType = (typeof WAREHOUSE_TYPES)[number];
export type LocationType = (typeof LOCATION_TYPES)[number];
export type MovementType = (typeof MOVEMENT_TYPES)[number];
export type MovementReferenceType = (typeof MOVEMENT_REFERENCE_TYPES)[number];
export type TransferStatus = (typeof TRANSFER_STATUSES)[number];

/** Fields kept in Latin digits whatever was typed: scanners and diallers read them. */
export const WAREHOUSE_CODES = ['code', 'phone'] as const;
export const LOCATION_CODES = ['code', 'barcode'] as const;

export const DEFAULT_REORDER_POINT = 5;
export const DEFAULT_SAFETY_STOCK = 2;

/** The name shown for a warehouse that is not found, and the one made for a variant's first stock. */
export const CENTRAL_WAREHOUSE_NAME = 'انبار مرکزی';
export const NEW_WAREHOUSE_NAME = 'انبار جدید';
export const NEW_LOCATION_NAME = 'موقعیت جدید';
export const UNKNOWN_PRODUCT_TITLE = 'محصول';

/** Fields the lists add to a stock record; the cloud drops them before writing. */
export const STOCK_DISPLAY_FIELDS = ['sku', 'product_title', 'color_name', 'size_name', 'warehouse_name', 'location_name', 'barcode', 'price', 'color_hex'] as const;
/** Fields a writer may pass along with a movement. */
export const MOVEMENT_DISPLAY_FIELDS = ['sku', 'warehouse_name'] as const;

export const COLLECTION = {
  warehouses: 'warehouses',
  locations: 'warehouse_locations',
  stock: 'inventory_items',
  movements: 'inventory_movements',
  transfers: 'stock_transfers',
  transferLines: 'stock_transfer_items',
} as const;

export interface Warehouse extends StoredRecord {
  name?: string;
  code?: string;
  type?: WarehouseType | string;
  phone?: string;
  address?: string;
  status?: string;
  is_default?: boolean;
}

export interface StockRecord extends StoredRecord {
  variant_id?: unknown;
  warehouse_id?: unknown;
  location_id?: unknown;
  quantity?: unknown;
  reserved_quantity?: unknown;
  damaged_quantity?: unknown;
  available_quantity?: unknown;
  reorder_point?: unknown;
  safety_stock?: unknown;
  updated_at?: string;
}

export interface Movement extends StoredRecord {
  variant_id?: unknown;
  warehouse_id?: unknown;
  location_id?: unknown;
  type?: MovementType | string;
  quantity?: unknown;
  reference_type?: MovementReferenceType | string;
  reference_id?: unknown;
  note?: string;
  user_id?: unknown;
  created_at?: string;
}

export const nowIso = (): string => new Date().toISOString();

/** A copy of the record without the named fields. */
export function without<T extends StoredRecord>(record: T, fields: readonly string[]): T {
  const copy = { ...record };
  for (const field of fields) delete copy[field];
  return copy;
}

/** Records that keep a warehouse from being deleted: [collection, the field that names it]. */
export const WAREHOUSE_REFERENCES: ReadonlyArray<readonly [CollectionName, string]> = [
  [COLLECTION.stock, 'warehouse_id'],
  [COLLECTION.locations, 'warehouse_id'],
  [COLLECTION.transfers, 'from_warehouse_id'],
  [COLLECTION.transfers, 'to_warehouse_id'],
  [COLLECTION.movements, 'warehouse_id'],
  ['orders', 'warehouse_id'],
  ['purchase_orders', 'warehouse_id'],
];

/** Records that keep a location from being deleted. */
export const LOCATION_REFERENCES: ReadonlyArray<readonly [CollectionName, string]> = [
  [COLLECTION.stock, 'location_id'],
  [COLLECTION.movements, 'location_id'],
  [COLLECTION.locations, 'parent_id'],
];
