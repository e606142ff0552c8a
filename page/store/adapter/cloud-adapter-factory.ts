// Seam for the cloud engine: the storage manager makes its cloud adapter through this factory. Until the
// cloud engine is plugged in here, cloud mode answers every operation as not supported.
import { pageResult } from '../paging';
import { ADAPTER_GAPS, DOMAIN_OPERATIONS, answerWithoutStore } from './domain-operations';
import type { StorageAdapter } from './operations';

export type CloudAdapterFactory = () => StorageAdapter;

function createUnavailableCloudAdapter(): StorageAdapter {
  const gaps = new Set<string>(ADAPTER_GAPS.cloud);
  const adapter: Record<string, unknown> = { mode: 'cloud_synced' };
  for (const operation of Object.values(DOMAIN_OPERATIONS).flat()) {
    if (!gaps.has(operation)) adapter[operation] = () => answerWithoutStore(operation);
  }
  for (const operation of [
    'getPaginatedProducts', 'getPaginatedInventoryItems', 'getPaginatedInventoryMovements', 'getPaginatedCustomers',
    'getPaginatedOrders', 'getPaginatedSuppliers', 'getPaginatedPurchaseOrders', 'getPaginatedExpenses',
  ]) {
    adapter[operation] = async () => pageResult([], 0, 1, 25);
  }
  adapter.getDashboardSummary = async () => null;
  adapter.getInventorySummary = async () => null;
  return adapter as unknown as StorageAdapter;
}

export const createCloudAdapter: CloudAdapterFactory = createUnavailableCloudAdapter;
