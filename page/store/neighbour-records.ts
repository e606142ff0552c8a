// Records and events of neighbouring domains that the store and the screens above it rely on. Their
// domains own them in full; these types carry only the fields read across domains.
import type { StoredRecord } from './records';

/** A reference as stored: a number, a numeric text or an expanded record with its own id. */
export type Reference = number | string | { id: number | string; [field: string]: unknown } | null;

export interface Warehouse extends StoredRecord {
  id: number;
  organization_id: Reference;
  name: string;
  code?: string;
  type?: string;
  status?: 'active' | 'inactive';
}

export interface WarehouseLocation extends StoredRecord {
  id: number;
  organization_id: Reference;
  warehouse_id: Reference;
  name: string;
  code?: string;
  type?: string;
  status?: string;
}

export interface InventoryItem extends StoredRecord {
  id: number;
  organization_id: Reference;
  variant_id: Reference;
  warehouse_id: Reference;
  location_id?: Reference;
  quantity: number;
  reserved_quantity?: number;
  damaged_quantity?: number;
  available_quantity?: number;
  reorder_point?: number;
  safety_stock?: number;
  updated_at?: string;
  // Display fields added by the lists.
  sku?: string;
  product_title?: string;
  color_name?: string;
  size_name?: string;
  warehouse_name?: string;
  location_name?: string;
}

export type MovementType = 'purchase' | 'sale' | 'return' | 'damage' | 'adjustment' | 'transfer_in' | 'transfer_out';

export interface InventoryMovement extends StoredRecord {
  id: number;
  organization_id: Reference;
  variant_id: Reference;
  warehouse_id: Reference;
  location_id?: Reference;
  type: MovementType;
  quantity: number;
  /** "manual" for changes entered by hand; else the booking operation's record type ("order" …). */
  reference_type: string;
  reference_id?: string;
  note?: string;
  user_id?: Reference;
  created_at: string;
}

export type OrderStatus = 'draft' | 'confirmed' | 'processing' | 'completed' | 'cancelled';
export type PaymentStatus = 'pending' | 'paid' | 'partially_paid';

export interface Order extends StoredRecord {
  id: number;
  organization_id: Reference;
  order_number: string;
  date_created: string;
  status: OrderStatus;
  payment_status: PaymentStatus;
  subtotal?: number;
  discount?: number;
  tax?: number;
  total: number;
  notes?: string;
  customer_name?: string;
  customer_phone?: string;
  customer_mobile?: string;
  warehouse_name?: string;
  paid_amount?: number;
}

export interface Customer extends StoredRecord {
  id: number;
  organization_id: Reference;
  name?: string;
  /** Records from the cloud service or a migration may carry this instead of `name`. */
  full_name?: string;
  phone?: string;
  mobile?: string;
  email?: string;
  province?: string;
  city?: string;
  postal_code?: string;
  address?: string;
  notes?: string;
  status?: 'active' | 'inactive';
  balance?: number;
}

/** The storefront's part of an organization's `settings`. */
export interface StorefrontSettings {
  bio?: string;
  whatsapp_number?: string;
  instagram?: string;
  catalog_enabled?: boolean;
  /** The site that serves the storefront to customers; the build's setting when missing. */
  public_site_url?: string;
}

/** Detail of "pelmora_data_restored": a restore (mode, count), demo data or clearing (type). */
export type DataRestoredDetail =
  | { timestamp: string; mode: 'replace' | 'merge'; count: number }
  | { timestamp: string; type: 'demo_seeded' | 'cleared' };
