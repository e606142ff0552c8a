// The cloud inventory store against the fake service: what reaches the caller, what falls back and
// queues, and what the replay sends.
import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop } from '../../tests/support/cloud';
import { cloudInventory } from '../../tests/support/inventory-engines';
import { isDesktopHost } from '../store/host';
import { TEMPORARY_ID_FLOOR } from '../store/records';
import { SyncManager } from '../store/sync/SyncManager';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const shop = useFakeShop();
let variant = 1;

beforeEach(() => {
  vi.mocked(isDesktopHost).mockReturnValue(true);
  variant += 1;
});

const setup = () => cloudInventory(shop.fake, shop.orgId);
const stockOf = (v: number) => shop.fake.control.items('inventory_items').filter((r) => r.variant_id === v);
const filterOf = (request: { query: string }) => JSON.parse(new URLSearchParams(request.query).get('filter') ?? 'null');

describe('movements on the service', () => {
  it('leaves the stock to the service: the movement alone is sent, and the stock follows it there', async () => {
    const { adapter } = setup();
    await adapter.recordMovement({ variant_id: variant, warehouse_id: 2, type: 'purchase', quantity: 4 });
    await adapter.recordMovement({ variant_id: variant, warehouse_id: 2, type: 'sale', quantity: 1 });
    expect(stockOf(variant)).toEqual([expect.objectContaining({ quantity: 3, available_quantity: 3 })]);
    const stockWrites = ['POST', 'PATCH'].flatMap((method) => shop.fake.control.requestsTo('/items/inventory_items', method));
    expect(stockWrites).toEqual([]);
  });

  it('reports a refused movement to the caller and keeps and queues nothing', async () => {
    const { adapter, base } = setup();
    shop.fake.control.fail({ path: '/items/inventory_movements', method: 'POST', status: 500, times: 1 });
    await expect(adapter.recordMovement({ variant_id: variant, warehouse_id: 2, type: 'sale', quantity: 1 })).rejects.toThrow();
    expect(await SyncManager.getQueue()).toEqual([]);
    expect(await base.copies.getItems('inventory_movements')).toEqual([]);
    expect(stockOf(variant)).toEqual([]);
  });

  it('sends the note and no display fields', async () => {
    const { adapter } = setup();
    await adapter.recordMovement({ variant_id: variant, warehouse_id: 2, type: 'damage', quantity: 1, notes: 'پارگی', sku: 'X', warehouse_name: 'Y' });
    const [post] = shop.fake.control.requestsTo('/items/inventory_movements', 'POST');
    expect(post!.body).toMatchObject({ note: 'پارگی', type: 'damage', quantity: 1, reference_type: 'manual', organization_id: shop.orgId });
    expect(post!.body).not.toHaveProperty('notes');
    expect(post!.body).not.toHaveProperty('sku');
    expect(post!.body).not.toHaveProperty('warehouse_name');
  });

  it('reports a refused stock record save to the caller', async () => {
    const { adapter } = setup();
    shop.fake.control.fail({ path: '/items/inventory_items', method: 'POST', status: 500, times: 1 });
    await expect(adapter.saveInventoryItem({ variant_id: variant, warehouse_id: 2, quantity: 4 })).rejects.toThrow();
    expect(await SyncManager.getQueue()).toEqual([]);
  });
});

describe('storage locations', () => {
  // Locations carry no organization: they are asked for through their warehouse's.
  it('are read, changed and deleted within the organization of their warehouse', async () => {
    const { adapter } = setup();
    const [warehouse] = shop.fake.control.seed('warehouses', [{ organization_id: shop.orgId, name: 'انبار شعبه' }]);
    const warehouseId = Number(warehouse!.id);
    const shelf = await adapter.saveLocation({ warehouse_id: warehouseId, name: 'قفسه الف' });
    await adapter.saveLocation({ ...shelf, name: 'قفسه ب' });
    expect((await adapter.getLocationsByWarehouseId(warehouseId)).map((l) => l.name)).toEqual(['قفسه ب']);
    await adapter.deleteLocation(shelf.id);

    const ofOrganization = { warehouse_id: { organization_id: { _eq: shop.orgId } } };
    const requests = shop.fake.control.requestsTo('/items/warehouse_locations');
    expect(requests.map((r) => [r.method, filterOf(r)])).toEqual([
      ['POST', null],
      ['PATCH', ofOrganization],
      ['GET', { _and: [{ warehouse_id: { _eq: warehouseId } }, ofOrganization] }],
      ['GET', { _and: [{ parent_id: { _eq: Number(shelf.id) } }, ofOrganization] }],
      // The service deletes by id whatever the filter: the record is first found in the organization.
      ['GET', { _and: [{ id: { _eq: Number(shelf.id) } }, ofOrganization] }],
      ['DELETE', ofOrganization],
    ]);
    for (const body of requests.slice(0, 2).map((r) => r.body as Record<string, unknown>)) {
      expect(body).toMatchObject({ warehouse_id: warehouseId });
      expect(body).not.toHaveProperty('organization_id');
    }
  });
});

describe('writes that fall back', () => {
  beforeEach(() => SyncManager.clearQueue());

  it('keeps a new warehouse locally under a temporary id and creates it on replay', async () => {
    const { adapter, cloud } = setup();
    shop.fake.control.setDown(true);
    const local = await adapter.saveWarehouse({ name: 'انبار کرج', code: 'WH-512' });
    expect(Number(local.id)).toBeGreaterThanOrEqual(TEMPORARY_ID_FLOOR);
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ action: 'CREATE', collection: 'warehouses' })]);

    shop.fake.control.setDown(false);
    await SyncManager.syncLocalToCloud(cloud);
    expect(shop.fake.control.items('warehouses').filter((w) => w.code === 'WH-512')).toHaveLength(1);
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('queues a transfer saved while the service fails as one change carrying its lines', async () => {
    const { adapter, cloud } = setup();
    shop.fake.control.setDown(true);
    const number = `TRF-${300000 + variant}`;
    const local = await adapter.saveStockTransfer({ transfer_number: number, from_warehouse_id: 1, to_warehouse_id: 2 }, [
      { variant_id: variant, quantity: 2 },
      { variant_id: variant + 1, quantity: 1 },
    ]);
    expect(Number(local.id)).toBeGreaterThanOrEqual(TEMPORARY_ID_FLOOR);
    const queue = await SyncManager.getQueue();
    expect(queue).toHaveLength(1);
    expect(queue[0]!.children?.[0]).toHaveLength(2);

    shop.fake.control.setDown(false);
    await SyncManager.syncLocalToCloud(cloud);
    const [transfer, ...more] = shop.fake.control.items('stock_transfers').filter((t) => t.transfer_number === number);
    expect(more).toEqual([]);
    const lines = shop.fake.control.items('stock_transfer_items').filter((l) => l.transfer_id === transfer!.id);
    expect(lines.map((l) => [l.variant_id, l.quantity])).toEqual([[variant, 2], [variant + 1, 1]]);
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('queues a transfer the service created before a line failed as an update, so the replay does not create it twice', async () => {
    const { adapter, cloud } = setup();
    const number = `TRF-${400000 + variant}`;
    shop.fake.control.fail({ path: '/items/stock_transfer_items', method: 'POST', status: 500, times: 1 });
    const local = await adapter.saveStockTransfer({ transfer_number: number }, [{ variant_id: variant, quantity: 4 }]);
    const created = shop.fake.control.items('stock_transfers').filter((t) => t.transfer_number === number);
    expect(created).toHaveLength(1);
    expect(local.id).toBe(created[0]!.id);
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ action: 'UPDATE', collection: 'stock_transfers' })]);

    await SyncManager.syncLocalToCloud(cloud);
    expect(shop.fake.control.items('stock_transfers').filter((t) => t.transfer_number === number)).toHaveLength(1);
    const lines = shop.fake.control.items('stock_transfer_items').filter((l) => l.transfer_id === created[0]!.id);
    expect(lines.map((l) => l.quantity)).toEqual([4]);
  });

  it('writes a saved transfer and its lines through to the local copy', async () => {
    const { adapter, base } = setup();
    const saved = await adapter.saveStockTransfer({ transfer_number: `TRF-${500000 + variant}` }, [{ variant_id: variant, quantity: 3 }]);
    expect(await base.copies.getItemById('stock_transfers', saved.id)).toMatchObject({ transfer_number: saved.transfer_number });
    const lines = (await base.copies.getItems('stock_transfer_items')).filter((l) => l.transfer_id === saved.id);
    expect(lines).toEqual([expect.objectContaining({ variant_id: variant, quantity: 3 })]);
  });

  it('reads the local copy when the service cannot be reached', async () => {
    const { adapter } = setup();
    shop.fake.control.setDown(true);
    await adapter.saveWarehouse({ name: 'انبار محلی' });
    expect((await adapter.getWarehouses({ organization_id: shop.orgId })).map((w) => w.name)).toContain('انبار محلی');
  });
});

describe('movements in flight together', () => {
  it('change the stock record one after another, so none is lost', async () => {
    const { adapter } = setup();
    await adapter.recordMovement({ variant_id: variant, warehouse_id: 2, type: 'purchase', quantity: 10 });
    await Promise.all([1, 2, 3].map(() => adapter.recordMovement({ variant_id: variant, warehouse_id: 2, type: 'sale', quantity: 1 })));
    expect(stockOf(variant)).toEqual([expect.objectContaining({ quantity: 7 })]);
  });
});
