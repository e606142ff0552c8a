// A small shop for the till's tests: one warehouse, two shirts in stock and a coat that is not.
import { afterEach, beforeEach, vi } from 'vitest';
import { localInventory, type InventoryEngine } from './inventory-engines';

export async function seedTillShop(engine: InventoryEngine): Promise<void> {
  await engine.seed('warehouses', [{ id: 2, organization_id: 1, name: 'Vanak', code: 'VNK', status: 'active' }]);
  await engine.seed('products', [
    { id: 10, organization_id: 1, title: 'Linen shirt', status: 'published' },
    { id: 20, organization_id: 1, title: 'Wool coat', status: 'published' },
  ]);
  await engine.seed('product_variants', [
    { id: 11, organization_id: 1, product_id: 10, sku: 'SH-101', barcode: '6261234567890', price: 150000, color_name: 'Blue', size_name: 'M' },
    { id: 12, organization_id: 1, product_id: 10, sku: 'SH-102', barcode: '6261234567891', price: 150000 },
    { id: 21, organization_id: 1, product_id: 20, sku: 'KT-201', barcode: '6269999999999', price: 900000 },
  ]);
  await engine.seed('inventory_items', [
    { id: 1, organization_id: 1, variant_id: 11, warehouse_id: 2, quantity: 10 },
    { id: 2, organization_id: 1, variant_id: 12, warehouse_id: 2, quantity: 10 },
    { id: 3, organization_id: 1, variant_id: 21, warehouse_id: 2, quantity: 0 },
  ]);
}

/**
 * For a test file or group: before each test a fresh local store holding the till's shop, handed to
 * `current` for the mocked storage manager, with console errors silenced; disposed and mocks restored after.
 */
export function useTillShop(current: { engine: unknown }): { readonly engine: InventoryEngine } {
  let engine: InventoryEngine | undefined;
  beforeEach(async () => {
    localStorage.clear();
    engine = await localInventory(1);
    current.engine = engine;
    await seedTillShop(engine);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    engine?.dispose();
    vi.restoreAllMocks();
  });
  return {
    get engine() {
      if (!engine) throw new Error('The till shop is made in beforeEach');
      return engine;
    },
  };
}
