// The SQLite inventory store: a movement and its stock change land together or not at all.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { sqliteInventory } from '../../tests/support/inventory-engines';
import { StorageError } from '../store/errors';

let engine: Awaited<ReturnType<typeof sqliteInventory>>;
beforeEach(async () => {
  engine = await sqliteInventory(1);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  engine.dispose();
  vi.restoreAllMocks();
});

describe('SQLite inventory store', () => {
  it('keeps neither the movement nor the stock change when the stock record cannot be written', async () => {
    await engine.adapter.recordMovement({ variant_id: 7, warehouse_id: 2, type: 'purchase', quantity: 5 });
    engine.refuseWrites('inventory_items');
    await expect(engine.adapter.recordMovement({ variant_id: 7, warehouse_id: 2, type: 'sale', quantity: 2 })).rejects.toBeInstanceOf(StorageError);
    const movements = await engine.all('inventory_movements');
    expect(movements.map((m) => m.type)).toEqual(['purchase']);
    expect(await engine.adapter.getInventoryItem!(7, 2)).toMatchObject({ quantity: 5 });
  });

  it('changes the first stock record of the variant when the movement names no warehouse, and creates none without one', async () => {
    await engine.seed('inventory_items', [{ id: 3, organization_id: 1, variant_id: 7, warehouse_id: 4, quantity: 6 }]);
    await engine.adapter.recordMovement({ variant_id: 7, type: 'sale', quantity: 2 });
    await engine.adapter.recordMovement({ variant_id: 8, type: 'purchase', quantity: 2 });
    const stock = await engine.all('inventory_items');
    expect(stock.map((r) => [r.variant_id, r.warehouse_id, r.quantity])).toEqual([[7, 4, 4]]);
  });

  it('gives a transfer saved without a number a four-digit one that no transfer of the organization holds', async () => {
    await engine.seed('stock_transfers', [{ id: 1, organization_id: 1, transfer_number: 'TRF-1000' }]);
    const draws = vi.spyOn(Math, 'random').mockReturnValueOnce(0).mockReturnValueOnce(0.5);
    const saved = await engine.adapter.saveStockTransfer({ organization_id: 1 }, [{ variant_id: 7, quantity: 2 }]);
    expect(draws).toHaveBeenCalledTimes(2);
    expect(saved).toMatchObject({ transfer_number: 'TRF-5500', status: 'draft', from_warehouse_id: 1, to_warehouse_id: 2 });
    expect(await engine.adapter.getStockTransferItems(saved.id)).toEqual([expect.objectContaining({ transfer_id: saved.id, variant_id: 7, quantity: 2 })]);
  });

  it('saves a transfer and its new lines as one unit', async () => {
    await engine.seed('inventory_items', [{ id: 1, organization_id: 1, variant_id: 8, warehouse_id: 1, quantity: 5 }]);
    const first = await engine.adapter.saveStockTransfer({ transfer_number: 'TRF-123456' }, [{ variant_id: 7, quantity: 2 }]);
    engine.refuseWrites('stock_transfer_items');
    await expect(engine.adapter.saveStockTransfer({ id: first.id, status: 'in_transit' }, [{ variant_id: 8, quantity: 1 }])).rejects.toBeInstanceOf(StorageError);
    expect(await engine.adapter.getStockTransferById!(first.id)).toMatchObject({ status: 'draft' });
  });

  it('deletes a transfer with its lines and books back the stock it had sent', async () => {
    await engine.seed('inventory_items', [{ id: 1, organization_id: 1, variant_id: 7, warehouse_id: 1, quantity: 5 }]);
    const transfer = await engine.adapter.saveStockTransfer({ transfer_number: 'TRF-654321', status: 'in_transit' }, [{ variant_id: 7, quantity: 2 }]);
    await engine.adapter.deleteStockTransfer(transfer.id);
    expect(await engine.all('stock_transfers')).toEqual([]);
    expect(await engine.all('stock_transfer_items')).toEqual([]);
    expect((await engine.all('inventory_movements')).map((m) => [m.type, m.quantity])).toEqual([['transfer_out', 2], ['transfer_in', 2]]);
    expect(await engine.all('inventory_items')).toEqual([expect.objectContaining({ quantity: 5 })]);
  });

  it('keeps stored fields of a warehouse the screen does not send', async () => {
    const saved = await engine.adapter.saveWarehouse({ name: 'انبار اصلی', code: 'WH-101', is_default: true });
    expect(saved).toMatchObject({ organization_id: 1, type: 'warehouse', status: 'active' });
    await engine.adapter.saveWarehouse({ id: saved.id, name: 'انبار شمال' });
    expect(await engine.adapter.getWarehouseById(saved.id)).toMatchObject({ name: 'انبار شمال', code: 'WH-101', is_default: true });
    await engine.seed('warehouses', [{ id: 90, organization_id: 2, name: 'انبار دیگری' }]);
    expect(await engine.adapter.getWarehouseById(90)).toBeNull();
  });
});

describe('what the stock screen asks', () => {
  it('reads the locations and the warehouses that scope them together, not one after the other', async () => {
    const { SqliteInventoryStorage } = await import('./sqlite-inventory-storage');
    const calls: string[] = [];
    const held: Array<() => void> = [];
    const lists: Record<string, StoredRecordList> = {
      warehouse_locations: [{ id: 5, warehouse_id: 1, name: 'A-1' }, { id: 6, warehouse_id: 9, name: 'elsewhere' }],
      warehouses: [{ id: 1, organization_id: 1, name: 'main' }],
    };
    const engine = {
      getItems: (collection: string) => {
        calls.push(`ask ${collection}`);
        return new Promise((done) => held.push(() => (calls.push(`answer ${collection}`), done(lists[collection] ?? []))));
      },
    };
    const store = new SqliteInventoryStorage(engine as never);
    const locations = store.getWarehouseLocations({ organization_id: 1 });
    await vi.waitFor(() => expect(held).toHaveLength(2));
    held.forEach((answer) => answer());
    expect((await locations).map((l) => l.id)).toEqual([5]);
    expect(calls.slice(0, 2).sort()).toEqual(['ask warehouse_locations', 'ask warehouses']);
  });
});

type StoredRecordList = Array<Record<string, unknown>>;
