// The dashboard and the reports against a real Directus peer: the service sums one shop's figures by the
// sale rule and per variant, the page puts its sales on local days, and another shop is refused.
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { openShop, use, type PeerShop } from '../../tests/support/peer';
import { inTimeZone } from '../../tests/support/timeZone';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { CloudRequestError, type CloudRecord } from '../store/cloud/directusClient';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';

type Shop = PeerShop;

const adapterOf = (shop: Shop) => {
  use(shop.device);
  return new CloudDirectusAdapter({ base: new CloudStorageBase({ client: shop.device.client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
};

/** Creates the record in the service for the shop and answers its id. */
async function make(shop: Shop, collection: string, record: CloudRecord): Promise<number> {
  const saved = await use(shop.device).createItem<CloudRecord>(collection, { organization_id: shop.orgId, ...record });
  return Number(saved.id);
}

describe('reports from the peer', () => {
  inTimeZone('Asia/Tehran', -210);
  let shop: Shop;
  let ids: Record<string, number>;
  beforeAll(async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    shop = await openShop('dara');
    const warehouse = await make(shop, 'warehouses', { name: 'انبار', code: 'W1', type: 'warehouse', status: 'active' });
    const category = await make(shop, 'categories', { name: 'Jackets' });
    const product = await make(shop, 'products', { title: 'کاپشن', status: 'active', category_id: category });
    const costly = await make(shop, 'product_variants', { product_id: product, sku: 'J-M', cost: 200 });
    const unknown = await make(shop, 'product_variants', { product_id: product, sku: 'J-L' });
    await make(shop, 'product_variants', { product_id: product, sku: 'J-S', buy_price: 50 });
    await make(shop, 'inventory_items', { variant_id: costly, warehouse_id: warehouse, quantity: 8, reserved_quantity: 2 });
    await make(shop, 'inventory_items', { variant_id: unknown, warehouse_id: warehouse, quantity: 3, damaged_quantity: 1 });
    const sale = (fields: CloudRecord) => make(shop, 'orders', { payment_status: 'paid', warehouse_id: warehouse, ...fields });
    ids = {
      taxed: await sale({ order_number: 'S-1', status: 'completed', subtotal: 1000, tax: 90, total: 990 }),
      draft: await sale({ order_number: 'S-2', status: 'draft', total: 5000 }),
      refunded: await sale({ order_number: 'S-3', status: 'completed', payment_status: 'refunded', total: 3000 }),
      subtotalOnly: await sale({ order_number: 'S-4', status: 'processing', payment_status: null, subtotal: 400 }),
    };
    await make(shop, 'order_items', { order_id: ids.taxed, variant_id: costly, quantity: 2, unit_price: 500 });
    await make(shop, 'order_items', { order_id: ids.subtotalOnly, variant_id: unknown, quantity: 1 });
  });

  it('sums the shop\'s key figures by the sale rule and the stock per variant', async () => {
    const summary = await adapterOf(shop).getDashboardSummary(shop.orgId);
    expect(summary).toMatchObject({
      totalProducts: 1,
      totalVariants: 3,
      totalStockCount: 11,
      totalAvailableStock: 11,
      totalReservedStock: 2,
      totalDamagedStock: 1,
      lowStockCount: 1,
      outOfStockCount: 1,
      totalOrdersCount: 2,
      totalSalesRevenue: 900 + 400,
      averageOrderValue: 650,
    });
    expect(summary!.recentOrders.map((o) => o.id)).toEqual([ids.subtotalOnly, ids.refunded, ids.draft, ids.taxed]);
    expect(summary!.warehouses.map((w) => w.code)).toContain('W1');
  });

  it('lists the stock running low and each sale with its cost on the local day', async () => {
    const adapter = adapterOf(shop);
    const low = await adapter.getLowStockVariants({ organizationId: shop.orgId });
    // The records the low-stock count counts: 3 pieces are low, 8 are not, and J-S has no stock record.
    expect(low.map((v) => [v.sku, v.stock_quantity, v.product_title])).toEqual([['J-L', 3, 'کاپشن']]);
    const rows = await adapter.getSaleRows({ organizationId: shop.orgId });
    expect(rows.map((r) => [r.id, r.netSales, r.items, r.cost])).toEqual([
      [ids.taxed, 900, 2, 400],
      [ids.subtotalOnly, 400, 1, null],
    ]);
    const today = rows[0]!.day;
    expect(await adapter.getSalesSeries({ organizationId: shop.orgId, from: today, to: today })).toEqual([{ date: today, revenue: 1300, ordersCount: 2 }]);
  });

  it('sums the sales report with each line\'s product and category', async () => {
    const report = await adapterOf(shop).getSalesReport({ organizationId: shop.orgId, search: 's-1' });
    expect(report.summary).toMatchObject({ netSales: 1300, knownSales: 900, cogs: 400, unknown: 1, ordersCount: 2 });
    expect(report.categories.map((c) => [c.name, c.netSales, c.cogs, c.unknown])).toEqual([['Jackets', 1000, 400, 1]]);
    expect(report.products.map((p) => [p.name, p.sku, p.categoryName])).toEqual([['کاپشن', 'J-L', 'Jackets']]);
    expect([report.rows.map((r) => r.id), report.total]).toEqual([[ids.taxed], 1]);
  });

  it('refuses another shop\'s figures', async () => {
    const stranger = await openShop('yasi');
    for (const path of ['/dashboard/summary', '/dashboard/low-stock', '/dashboard/sales']) {
      const refused = await use(stranger.device).request(`${path}?organization_id=${shop.orgId}`).catch((error: unknown) => error);
      expect(refused).toBeInstanceOf(CloudRequestError);
      expect((refused as CloudRequestError).status).toBe(403);
    }
  });

  it.each([
    ['a clock that is no clock', 'zone=abc'],
    ['a bound that is no instant', 'start=yesterday'],
    ['a day that is no day', 'from=2025-13-45'],
  ])('refuses sales figures asked with %s', async (_case, query) => {
    const refused = await use(shop.device).request(`/dashboard/sales?organization_id=${shop.orgId}&${query}`).catch((error: unknown) => error);
    expect(refused).toBeInstanceOf(CloudRequestError);
    expect((refused as CloudRequestError).status).toBe(400);
  });
});
