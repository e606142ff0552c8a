// The cloud reports store against the fake service: on one shop it answers what the browser's engine
// answers from the same records, reading only sales and their lines, never another shop's records; and
// when the service is down it answers from the local copy.
import 'fake-indexeddb/auto';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { useFakeShop } from '../../tests/support/cloud';
import { cloudInventory, localInventory } from '../../tests/support/inventory-engines';
import { inTimeZone } from '../../tests/support/timeZone';
import { isDesktopHost } from '../store/host';
import type { StorageAdapter } from '../store/adapter/operations';
import type { CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const shop = useFakeShop();
inTimeZone('Asia/Tehran', -210);

/** One shop's records as the service keeps them (every order stamped with its creation time). */
function records(org: number, other: number): Array<[CollectionName, StoredRecord[]]> {
  const order = (id: number, fields: StoredRecord): StoredRecord => ({ id, organization_id: org, order_number: `S-${id}`, payment_status: 'paid', ...fields });
  return [
    ['products', [{ id: 1, organization_id: org, title: 'کاپشن', category_id: 7 }, { id: 2, organization_id: org, title: 'هودی' }, { id: 3, organization_id: other, title: 'X' }]],
    [
      'product_variants',
      [
        { id: 1, organization_id: org, product_id: 1, sku: 'J-M', cost: 200, buy_price: 180 },
        { id: 2, organization_id: org, product_id: 1, sku: 'J-L', buy_price: 150 },
        { id: 3, organization_id: org, product_id: 2, sku: 'H-M' },
        { id: 4, organization_id: other, product_id: 3, sku: 'X', cost: 1 },
      ],
    ],
    [
      'inventory_items',
      [
        { id: 1, organization_id: org, variant_id: 1, warehouse_id: 1, quantity: 8, reserved_quantity: 2 },
        { id: 2, organization_id: org, variant_id: 2, warehouse_id: 1, quantity: 3, available_quantity: 2, damaged_quantity: 1 },
        { id: 3, organization_id: other, variant_id: 4, warehouse_id: 9, quantity: 100 },
      ],
    ],
    [
      'orders',
      [
        // 01:00 in Tehran on 21 March; taxed.
        order(1, { status: 'completed', subtotal: 1000, tax: 90, total: 990, date_created: '2025-03-20T21:30:00.000Z', customer_id: 5 }),
        order(2, { status: 'draft', total: 5500, date_created: '2025-04-01T10:00:00.000Z' }),
        order(3, { status: 'completed', payment_status: 'refunded', total: 3000, date_created: '2025-04-02T10:00:00.000Z' }),
        order(4, { status: 'confirmed', payment_status: null, total: 0, subtotal: 400, date_created: '2025-03-20T20:00:00.000Z' }),
        order(5, { status: 'processing', total: 500, date_created: '2025-04-05T22:00:00.000Z' }),
        order(6, { organization_id: other, status: 'completed', total: 99999, date_created: '2025-04-05T10:00:00.000Z' }),
      ],
    ],
    [
      'order_items',
      [
        { id: 1, organization_id: org, order_id: 1, variant_id: 1, quantity: 2, unit_price: 500 },
        { id: 2, organization_id: org, order_id: 2, variant_id: 1, quantity: 10 },
        { id: 3, organization_id: org, order_id: 4, variant_id: 2, quantity: 1 },
        { id: 4, organization_id: org, order_id: 5, variant_id: 3, quantity: 1 },
        { id: 5, organization_id: org, order_id: 5, variant_id: 4, quantity: 1 },
        { id: 6, organization_id: other, order_id: 6, variant_id: 4, quantity: 1 },
      ],
    ],
    ['customers', [{ id: 5, organization_id: org, name: 'مریم' }]],
    ['categories', [{ id: 7, organization_id: org, name: 'Jackets' }]],
  ];
}

/** Every report the page asks for, from one adapter. */
async function reports(adapter: StorageAdapter, org: number) {
  const summary = await adapter.getDashboardSummary(org);
  return {
    figures: { ...summary, recentOrders: summary?.recentOrders.map((o) => o.id), recentMovements: [], categories: [], warehouses: [] },
    series: await adapter.getSalesSeries({ organizationId: org }),
    window: await adapter.getSalesSeries({ organizationId: org, from: '2025-03-21', to: '2025-04-05' }),
    low: (await adapter.getLowStockVariants({ organizationId: org })).map((v) => [v.id, v.stock_quantity, v.product_title]),
    rows: await adapter.getSaleRows({ organizationId: org }),
    windowRows: await adapter.getSaleRows({ organizationId: org, from: '2025-03-21', to: '2025-04-06' }),
    report: await adapter.getSalesReport({ organizationId: org, grouping: 'month', calendar: 'jalali', search: 'S-' }),
  };
}

describe('reports from the service', () => {
  let expected: Awaited<ReturnType<typeof reports>>;
  beforeAll(async () => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    const other = shop.orgId + 1000;
    const local = await localInventory(shop.orgId);
    for (const [collection, list] of records(shop.orgId, other)) await local.seed(collection, list);
    expected = await reports(local.adapter, shop.orgId);
    // The customer's name travels on the order in the local copy.
    expected.rows = expected.rows.map((r) => (r.id === 1 ? { ...r, customer_name: 'مریم' } : r));
    expected.windowRows = expected.windowRows.map((r) => (r.id === 1 ? { ...r, customer_name: 'مریم' } : r));
    expected.report.rows = expected.report.rows.map((r) => (r.id === 1 ? { ...r, customer_name: 'مریم' } : r));
    localStorage.clear();
    for (const [collection, list] of records(shop.orgId, other)) shop.fake.control.seed(collection, list);
  });

  it('answers what the browser engine answers from the same records', async () => {
    const { adapter } = cloudInventory(shop.fake, shop.orgId);
    expect(expected.figures).toMatchObject({ totalOrdersCount: 3, totalSalesRevenue: 900 + 400 + 500, lowStockCount: 1, outOfStockCount: 1 });
    expect(expected.rows.map((r) => r.cost)).toEqual([150, 400, null]);
    expect(expected.report.categories.map((c) => [c.name, c.netSales])).toEqual([['Jackets', 1000], ['', 0]]);
    expect(await reports(adapter, shop.orgId)).toEqual(expected);
    const figures = await adapter.getDashboardFigures(shop.orgId);
    expect({ ...figures, recentOrders: figures.recentOrders.map((o) => o.id), recentMovements: [], categories: [], warehouses: [] }).toEqual(expected.figures);
  });

  it('asks the service for the figures and reads no order or line', async () => {
    const { adapter } = cloudInventory(shop.fake, shop.orgId);
    shop.fake.control.clearRequests();
    await adapter.getSalesReport({ organizationId: shop.orgId, from: '2025-03-21', to: '2025-04-05', limit: 25 });
    await adapter.getSalesSeries({ organizationId: shop.orgId, from: '2025-03-21', to: '2025-04-05' });
    expect(shop.fake.control.requestsTo('/items/orders', 'GET')).toEqual([]);
    expect(shop.fake.control.requestsTo('/items/order_items', 'GET')).toEqual([]);
    const asked = shop.fake.control.requestsTo('/dashboard/sales', 'GET').map((r) => new URLSearchParams(r.query));
    expect(asked.map((p) => p.get('parts'))).toEqual(['summary,days,groups,rows', 'days']);
    // The span's bounds are the instants Tehran's days begin.
    expect([asked[0]!.get('start'), asked[0]!.get('end')]).toEqual([String(Date.parse('2025-03-20T20:30:00Z')), String(Date.parse('2025-04-05T20:30:00Z'))]);
  });

  it.each([
    ['a clock that is no clock', 'zone=abc'],
    ['a bound that is no instant', 'start=yesterday'],
    ['a day that is no day', 'from=2025-13-45'],
  ])('refuses %s, as the service does', async (_case, query) => {
    const { base } = cloudInventory(shop.fake, shop.orgId);
    const refused = await base.client.request(`/dashboard/sales?organization_id=${shop.orgId}&${query}`).catch((error: unknown) => error);
    expect(refused).toMatchObject({ status: 400 });
  });

  it('answers from the local copy when the service is down', async () => {
    const { adapter } = cloudInventory(shop.fake, shop.orgId);
    shop.fake.control.setDown(true);
    expect(await adapter.getSaleRows({ organizationId: shop.orgId })).toEqual([]);
    expect(await adapter.getLowStockVariants({ organizationId: shop.orgId })).toEqual([]);
    expect(await adapter.getSalesSeries({ organizationId: shop.orgId })).toEqual([]);
  });
});
