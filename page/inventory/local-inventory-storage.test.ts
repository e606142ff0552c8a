// The localStorage inventory store: organization scope, new records, and a full storage.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { localInventory, type InventoryEngine } from '../../tests/support/inventory-engines';
import { fillStorageFor } from '../../tests/support/store-engines';
import { StorageError } from '../store/errors';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import { SqliteStorageAdapter } from '../store/adapter/sqlite-storage-adapter';
import { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';

let engine: InventoryEngine;
const undo: Array<() => void> = [];
beforeEach(async () => {
  engine = await localInventory(3);
});
afterEach(() => {
  undo.splice(0).forEach((u) => u());
  vi.restoreAllMocks();
});

describe('localStorage inventory store', () => {
  it('stores a warehouse sent with an empty id under the next id, in the active organization', async () => {
    await engine.seed('warehouses', [{ id: 4, organization_id: 3, name: 'انبار اصلی', code: 'WH-100', status: 'active' }]);
    const saved = await engine.adapter.saveWarehouse({ id: '', name: 'شعبه تجریش', code: 'WH-200' });
    expect(saved).toMatchObject({ id: 5, organization_id: 3, type: 'warehouse', status: 'active', is_default: false });
  });

  it('lists only the organization’s warehouses, by status and by name or code', async () => {
    await engine.seed('warehouses', [
      { id: 1, organization_id: 3, name: 'انبار اصلی', code: 'WH-100', status: 'active' },
      { id: 2, organization_id: 3, name: 'شعبه', code: 'WH-200', status: 'inactive' },
      { id: 3, organization_id: 9, name: 'دیگری', code: 'WH-300', status: 'active' },
    ]);
    expect((await engine.adapter.getWarehouses({ organization_id: 3 })).map((w) => w.id).sort()).toEqual([1, 2]);
    expect((await engine.adapter.getWarehouses({ organization_id: 3, status: 'active' })).map((w) => w.id)).toEqual([1]);
    expect((await engine.adapter.getWarehouses({ organization_id: 3, search: 'wh-2' })).map((w) => w.id)).toEqual([2]);
  });

  it('lists movements newest first with their SKU and warehouse name, of the asked type', async () => {
    await engine.seed('product_variants', [{ id: 7, organization_id: 3, sku: 'MNT-RED-M' }]);
    await engine.adapter.recordMovement({ variant_id: 7, warehouse_id: 1, type: 'purchase', quantity: 5, created_at: '2026-01-01T08:00:00.000Z' });
    await engine.adapter.recordMovement({ variant_id: 7, warehouse_id: 1, type: 'sale', quantity: 1, created_at: '2026-01-02T08:00:00.000Z' });
    const all = await engine.adapter.getInventoryMovements({ organization_id: 3 });
    expect(all.map((m) => [m.type, m.sku, m.warehouse_name])).toEqual([
      ['sale', 'MNT-RED-M', 'انبار مرکزی'],
      ['purchase', 'MNT-RED-M', 'انبار مرکزی'],
    ]);
    expect((await engine.adapter.getInventoryMovements({ organization_id: 3, type: 'sale' })).map((m) => m.type)).toEqual(['sale']);
  });

  it('keeps neither the movement nor the stock change when the storage is full', async () => {
    await engine.adapter.recordMovement({ variant_id: 7, warehouse_id: 1, type: 'purchase', quantity: 5 });
    undo.push(fillStorageFor('pelmora_db_inventory_items'));
    await expect(engine.adapter.recordMovement({ variant_id: 7, warehouse_id: 1, type: 'sale', quantity: 2 })).rejects.toBeInstanceOf(StorageError);
    expect((await engine.all('inventory_movements')).map((m) => m.type)).toEqual(['purchase']);
    expect((await engine.all('inventory_items'))[0]).toMatchObject({ quantity: 5 });
  });

  it('gives a transfer saved without a number the six last digits of the clock', async () => {
    vi.spyOn(Date, 'now').mockReturnValue(1_765_000_012_345);
    const saved = await engine.adapter.saveStockTransfer({});
    expect(saved).toMatchObject({ transfer_number: 'TRF-012345', from_warehouse_id: 1, to_warehouse_id: 1, status: 'draft', organization_id: 3 });
  });
});

describe('inventory operations of the three adapters', () => {
  it.each([
    ['SQLite', () => new SqliteStorageAdapter(new SqliteCollectionStore({ useDatabase: () => false })), true],
    ['localStorage', () => new LocalStorageAdapter(), false],
    ['cloud', () => new CloudDirectusAdapter(), true],
  ])('%s adapter: by-id reads of stock and transfers only where offered', (_name, make, offered) => {
    const adapter = make() as unknown as Record<string, unknown>;
    for (const op of ['recordMovement', 'saveInventoryMovement', 'getWarehouses', 'saveStockTransfer', 'bookReferenceStock', 'getPaginatedInventoryItems']) {
      expect(typeof adapter[op]).toBe('function');
    }
    expect(typeof adapter.getInventoryItem === 'function').toBe(offered);
    expect(typeof adapter.getStockTransferById === 'function').toBe(offered);
  });
});
