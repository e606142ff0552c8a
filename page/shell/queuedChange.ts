// How the lists of waiting changes name one: the list it belongs to and the record it changes.
import type { SyncEntry } from '../store/sync/SyncManager';

/** The sidebar's name of a collection's list, where it has one. */
const LIST_NAMES: Record<string, string> = {
  products: 'allProducts', product_variants: 'variants', categories: 'categories', collections: 'collections',
  brands: 'brands', seasons: 'seasons', colors: 'colors', size_groups: 'sizeGroups', sizes: 'sizes',
  warehouses: 'warehouses', warehouse_locations: 'warehouseLocations', inventory_movements: 'movements',
  stock_transfers: 'stockTransfers', orders: 'allOrders', customers: 'allCustomers', suppliers: 'suppliers',
  purchase_orders: 'purchaseOrders', expenses: 'expenses', financial_accounts: 'financialAccounts',
  cheques: 'cheques', landed_costs: 'landedCosts', organization_users: 'settingsMembers',
};

/** The navigation key that names the collection's list, if it has one. */
export const listKeyOf = (collection: string): string | undefined => LIST_NAMES[collection];

/** What the user recognises a queued change by: its record's name, title or number, else its id. */
export function recordLabel(entry: SyncEntry): string {
  const p = { ...(entry.record ?? {}), ...(entry.payload ?? {}) };
  const named = [p.name, p.title, p.transfer_number, p.order_number, p.purchase_number, p.email, p.sku].find(
    (v) => typeof v === 'string' && v.trim() !== '',
  );
  return typeof named === 'string' ? named : `#${String(p.id ?? '')}`;
}
