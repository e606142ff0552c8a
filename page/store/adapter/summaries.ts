// Figures of the home dashboard and the stock screen, computed from the domain stores' lists.
import type { StoredRecord } from '../records';

export interface DashboardSummary {
  totalProducts: number;
  totalVariants: number;
  totalStockCount: number;
  totalAvailableStock: number;
  totalReservedStock: number;
  totalDamagedStock: number;
  lowStockCount: number;
  outOfStockCount: number;
  totalOrdersCount: number;
  totalSalesRevenue: number;
  averageOrderValue: number;
  recentOrders: StoredRecord[];
  recentMovements: StoredRecord[];
  categories: StoredRecord[];
  warehouses: StoredRecord[];
}

export interface InventorySummary {
  totalItems: number;
  totalQuantity: number;
  totalAvailable: number;
  totalReserved: number;
  totalDamaged: number;
  lowStockCount: number;
}

const num = (value: unknown): number => Number(value) || 0;

/** A stored available quantity of 0 counts the whole quantity. */
export function availableOf(item: StoredRecord): number {
  const available = num(item.available_quantity);
  return available !== 0 ? available : num(item.quantity);
}

export const reorderPointOf = (item: StoredRecord): number => num(item.reorder_point) || 5;
export const safetyStockOf = (item: StoredRecord): number => num(item.safety_stock) || 2;

function stockTotals(items: readonly StoredRecord[]) {
  let quantity = 0;
  let available = 0;
  let reserved = 0;
  let damaged = 0;
  for (const item of items) {
    quantity += num(item.quantity);
    available += availableOf(item);
    reserved += num(item.reserved_quantity);
    damaged += num(item.damaged_quantity);
  }
  return { quantity, available, reserved, damaged };
}

export interface DashboardLists {
  products: StoredRecord[];
  variants: StoredRecord[];
  inventoryItems: StoredRecord[];
  orders: StoredRecord[];
  movements: StoredRecord[];
  categories: StoredRecord[];
  warehouses: StoredRecord[];
}

export function summariseDashboard(lists: DashboardLists): DashboardSummary {
  const stock = stockTotals(lists.inventoryItems);
  const revenue = lists.orders.reduce((sum, order) => sum + num(order.total), 0);
  const count = lists.orders.length;
  return {
    totalProducts: lists.products.length,
    totalVariants: lists.variants.length,
    totalStockCount: stock.quantity,
    totalAvailableStock: stock.available,
    totalReservedStock: stock.reserved,
    totalDamagedStock: stock.damaged,
    lowStockCount: lists.inventoryItems.filter((i) => num(i.quantity) > 0 && num(i.quantity) <= reorderPointOf(i)).length,
    outOfStockCount: lists.inventoryItems.filter((i) => num(i.quantity) <= 0).length,
    totalOrdersCount: count,
    totalSalesRevenue: revenue,
    averageOrderValue: count === 0 ? 0 : Math.round(revenue / count),
    recentOrders: lists.orders.slice(0, 10),
    recentMovements: lists.movements.slice(0, 10),
    categories: lists.categories,
    warehouses: lists.warehouses,
  };
}

function warehouseOf(item: StoredRecord): number | undefined {
  const ref = item.warehouse_id;
  if (typeof ref === 'number') return ref;
  if (ref && typeof ref === 'object') return Number((ref as { id?: unknown }).id);
  return undefined;
}

export function summariseInventory(items: readonly StoredRecord[], warehouseId?: unknown): InventorySummary {
  const narrowed =
    warehouseId === undefined || warehouseId === null || warehouseId === 0 || warehouseId === ''
      ? items
      : items.filter((item) => warehouseOf(item) === Number(warehouseId));
  const stock = stockTotals(narrowed);
  return {
    totalItems: narrowed.length,
    totalQuantity: stock.quantity,
    totalAvailable: stock.available,
    totalReserved: stock.reserved,
    totalDamaged: stock.damaged,
    lowStockCount: narrowed.filter((i) => num(i.quantity) <= reorderPointOf(i) || num(i.quantity) <= safetyStockOf(i)).length,
  };
}
