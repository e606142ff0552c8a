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
