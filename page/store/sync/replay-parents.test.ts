// Parents and children made offline, on the service's rows: a child never reaches the service before
// its parent or with its temporary id, and a parent whose children failed is never created twice.
import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop } from '../../../tests/support/cloud';
import { cloudInventory } from '../../../tests/support/inventory-engines';
import type { Fault } from '../../../tests/fake-cloud/server.mjs';
import { isDesktopHost } from '../host';
import { normalizeId } from '../records';
import { MemoryQueueStore } from './queueStore';
import { SyncManager } from './SyncManager';

vi.mock('../host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const shop = useFakeShop();
beforeEach(() => {
  vi.mocked(isDesktopHost).mockReturnValue(true);
  SyncManager.useStore(new MemoryQueueStore());
  SyncManager.media = { syncPendingImagesToCloud: async () => ({ success: 0, failed: 0 }) };
});

let serial = 0;
const fail = (path: string, times = 1): Fault => ({ path, method: 'POST', status: 500, times });

describe('parents and children made offline', () => {
  // [case, faults of the first replay, queue length after it]
  it.each<[string, Fault[], number]>([
    ['both reach the service at once', [], 0],
    ['the parent fails: the child waits for it', [fail('/items/size_groups')], 2],
    ['the child fails: the parent is in, the child follows', [fail('/items/sizes')], 1],
  ])('a size of a size group made offline: %s', async (_case, faults, waiting) => {
    const { cloud } = cloudInventory(shop.fake, shop.orgId);
    const { control } = shop.fake;
    serial += 1;
    control.setDown(true);
    const group = await cloud.saveSizeGroup({ name: `گروه ${serial}` });
    const size = await cloud.saveSize({ name: `XL-${serial}`, size_group_id: group.id });
    control.setDown(false);
    for (const fault of faults) control.fail(fault);

    await SyncManager.syncLocalToCloud(cloud);
    expect(await SyncManager.getQueue()).toHaveLength(waiting);
    const early = control.items('sizes').filter((s) => s.name === `XL-${serial}`);
    expect(early.every((s) => normalizeId(s.size_group_id)! < 1_000_000_000)).toBe(true);

    await SyncManager.syncLocalToCloud(cloud);
    const groups = control.items('size_groups').filter((g) => g.name === `گروه ${serial}`);
    const sizes = control.items('sizes').filter((s) => s.name === `XL-${serial}`);
    expect(groups).toHaveLength(1);
    expect(sizes).toEqual([expect.objectContaining({ size_group_id: groups[0]!.id })]);
    expect(await SyncManager.getQueue()).toEqual([]);
    // The local copies follow: the size points at the group's service id.
    expect(await cloud.localAdapter.engine.getItemById('sizes', size.id)).toBeNull();
    expect(await cloud.localAdapter.engine.getItems('sizes')).not.toContainEqual(expect.objectContaining({ size_group_id: group.id }));
  });

  it.each<[string, Fault[]]>([
    ['lines sent with it', []],
    ['its lines fail once', [fail('/items/stock_transfer_items')]],
    ['a warehouse fails first', [fail('/items/warehouses')]],
  ])('a transfer between warehouses made offline, %s, lands once with its lines once', async (_case, faults) => {
    const { cloud } = cloudInventory(shop.fake, shop.orgId);
    const { control } = shop.fake;
    serial += 1;
    control.setDown(true);
    const from = await cloud.saveWarehouse({ name: `مبدا ${serial}`, code: `F${serial}` });
    const to = await cloud.saveWarehouse({ name: `مقصد ${serial}`, code: `T${serial}` });
    const number = `TRF-${800000 + serial}`;
    await cloud.saveStockTransfer({ transfer_number: number, from_warehouse_id: from.id, to_warehouse_id: to.id, status: 'draft' }, [
      { variant_id: 5, quantity: 2 },
      { variant_id: 6, quantity: 1 },
    ]);
    control.setDown(false);
    for (const fault of faults) control.fail(fault);

    for (let i = 0; i < 3; i++) await SyncManager.syncLocalToCloud(cloud);
    const warehouses = control.items('warehouses').filter((w) => [`مبدا ${serial}`, `مقصد ${serial}`].includes(String(w.name)));
    const transfers = control.items('stock_transfers').filter((t) => t.transfer_number === number);
    expect(warehouses).toHaveLength(2);
    expect(transfers).toEqual([
      expect.objectContaining({ from_warehouse_id: warehouses.find((w) => w.name === `مبدا ${serial}`)!.id, to_warehouse_id: warehouses.find((w) => w.name === `مقصد ${serial}`)!.id }),
    ]);
    const lines = control.items('stock_transfer_items').filter((l) => l.transfer_id === transfers[0]!.id);
    expect(lines.map((l) => [l.variant_id, l.quantity])).toEqual([[5, 2], [6, 1]]);
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('a save by temporary id after the record landed updates it; a delete by it deletes it', async () => {
    const { cloud } = cloudInventory(shop.fake, shop.orgId);
    const { control } = shop.fake;
    serial += 1;
    control.setDown(true);
    const brand = await cloud.saveBrand({ name: `برند ${serial}` });
    control.setDown(false);
    await SyncManager.syncLocalToCloud(cloud);
    await cloud.saveBrand({ id: brand.id, slug: `b-${serial}` });
    const rows = control.items('brands').filter((b) => b.name === `برند ${serial}`);
    expect(rows).toEqual([expect.objectContaining({ slug: `b-${serial}` })]);
    await cloud.deleteBrand(brand.id);
    expect(control.items('brands').filter((b) => b.name === `برند ${serial}`)).toEqual([]);
    // A new record made offline never takes the temporary id of one that landed.
    control.setDown(true);
    const next = await cloud.saveBrand({ name: `برند دوم ${serial}` });
    expect(next.id).not.toBe(brand.id);
  });
});
