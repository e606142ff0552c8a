// The procurement store against a real Directus peer: an order made and received offline is replayed
// and arrives once, with its lines, its material added once and its supplier invoiced once.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { addMember, openShop, use, type Device } from '../../tests/support/peer';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { DirectusClient } from '../store/cloud/directusClient';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import type { InventoryOperations } from '../inventory/inventory-operations';
import type { ProcurementOperations } from './purchasing-operations';
import type { ProductionOperations } from '../production/production-operations';
import { isDesktopHost } from '../store/host';
import { MemoryQueueStore } from '../store/sync/queueStore';
import { SyncManager } from '../store/sync/SyncManager';
import { TEMPORARY_ID_FLOOR } from '../store/records';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

type Adapter = StorageAdapter & ProcurementOperations & ProductionOperations & InventoryOperations;

function adapterOf(shop: { device: Device }, client: DirectusClient = shop.device.client): Adapter {
  use(shop.device);
  return new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as Adapter;
}

const scope = (orgId: number, filter: Record<string, unknown> = {}) => ({ filter: { organization_id: { _eq: orgId }, ...filter } });

describe('purchasing in the service', () => {
  beforeEach(() => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    SyncManager.useStore(new MemoryQueueStore());
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });

  it('replays an order made and received offline once, with its lines, material and invoice', async () => {
    const shop = await openShop('nima');
    const online = adapterOf(shop);
    const warehouse = await online.saveWarehouse({ organization_id: shop.orgId, name: 'انبار مرکزی' });
    const material = await online.saveRawMaterial({ organization_id: shop.orgId, name: 'کرپ مشکی', unit: 'meter', current_stock: 2 });
    const supplier = await online.saveSupplier({ organization_id: shop.orgId, name: 'پارچه‌سرای نوین' });

    const away = adapterOf(shop, new DirectusClient('http://127.0.0.1:9'));
    const order = await away.savePurchaseOrder(
      { organization_id: shop.orgId, supplier_id: supplier.id, warehouse_id: warehouse.id, purchase_type: 'raw_material', status: 'ordered' },
      [{ raw_material_id: material.id, quantity_ordered: 12.5, unit_cost: 80_000 }],
    );
    expect(Number(order.id)).toBeGreaterThanOrEqual(TEMPORARY_ID_FLOOR);
    await away.receivePurchaseOrder(order.id);

    const result = await SyncManager.syncLocalToCloud(adapterOf(shop));
    expect(result.failed).toBe(0);
    expect(await SyncManager.getQueue()).toEqual([]);
    // A second replay finds nothing left to send.
    await SyncManager.syncLocalToCloud(adapterOf(shop));

    const client = use(shop.device);
    const orders = await client.getItems('purchase_orders', scope(shop.orgId));
    expect(orders).toMatchObject([{ status: 'received', total: 1_000_000 }]);
    const lines = await client.getItems('purchase_order_items', { filter: { purchase_order_id: { _eq: orders[0]?.id } } });
    expect(lines).toMatchObject([{ raw_material_id: material.id, quantity_ordered: 12.5, quantity_received: 12.5, raw_material_booked: 12.5 }]);
    expect(await client.getItems('raw_materials', scope(shop.orgId))).toMatchObject([{ current_stock: 14.5 }]);
    const invoices = await client.getItems('person_transactions', scope(shop.orgId, { reference_type: { _eq: 'purchase_order' } }));
    expect(invoices).toMatchObject([{ supplier_id: supplier.id, amount: 1_000_000, status: 'pending' }]);
    expect(await client.getItems('suppliers', scope(shop.orgId))).toMatchObject([{ balance: 1_000_000 }]);
  });

  it('a warehouse member\'s receipt is taken with its material stock and supplier invoice, under the purchasing flag', async () => {
    const shop = await openShop('arya');
    const owner = adapterOf(shop);
    const warehouse = await owner.saveWarehouse({ organization_id: shop.orgId, name: 'انبار مرکزی' });
    const material = await owner.saveRawMaterial({ organization_id: shop.orgId, name: 'کتان سفید', unit: 'meter', current_stock: 1 });
    const supplier = await owner.saveSupplier({ organization_id: shop.orgId, name: 'پارچه‌سرای نوین' });

    const keeper = adapterOf({ device: await addMember(shop, 'warehouse') });
    const order = await keeper.savePurchaseOrder(
      { organization_id: shop.orgId, supplier_id: supplier.id, warehouse_id: warehouse.id, purchase_type: 'raw_material', status: 'ordered' },
      [{ raw_material_id: material.id, quantity_ordered: 4, unit_cost: 50_000 }],
    );
    await keeper.receivePurchaseOrder(order.id);
    expect(await SyncManager.getQueue()).toEqual([]);

    const client = use(shop.device);
    expect(await client.getItems('purchase_orders', scope(shop.orgId))).toMatchObject([{ status: 'received', total: 200_000 }]);
    expect(await client.getItems('raw_materials', scope(shop.orgId))).toMatchObject([{ current_stock: 5 }]);
    const invoices = await client.getItems('person_transactions', scope(shop.orgId, { reference_type: { _eq: 'purchase_order' } }));
    expect(invoices).toMatchObject([{ supplier_id: supplier.id, amount: 200_000 }]);
    expect(await client.getItems('suppliers', scope(shop.orgId))).toMatchObject([{ balance: 200_000 }]);
  });

  it("pages orders searched by the supplier's name or the number in Persian digits", async () => {
    const shop = await openShop('sara');
    const online = adapterOf(shop);
    const warehouse = await online.saveWarehouse({ organization_id: shop.orgId, name: 'انبار مرکزی' });
    const [novin, yazd] = await Promise.all(['پارچه‌سرای نوین', 'ترمه یزد'].map((name) => online.saveSupplier({ organization_id: shop.orgId, name })));
    const order = (supplier: Record<string, unknown>, purchase_number: string, notes: string) =>
      online.savePurchaseOrder({ organization_id: shop.orgId, supplier_id: supplier.id, warehouse_id: warehouse.id, purchase_number, purchase_type: 'raw_material', status: 'ordered', notes }, []);
    const first = await order(novin!, 'PO-500101', 'دکمه ۲۴ عدد');
    const second = await order(yazd!, 'PO-500102', '');
    const page = async (search: string) => (await online.getPaginatedPurchaseOrders({ organization_id: shop.orgId, page: 1, limit: 25, search })).items.map((o) => o.id);
    expect(await page('يزد')).toEqual([second.id]);
    expect(await page('۵۰۰۱۰۱')).toEqual([first.id]);
    expect(await page('دکمه 24 نوین')).toEqual([first.id]);
  });
});
