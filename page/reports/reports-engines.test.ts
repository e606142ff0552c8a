// One small shop whose dashboard figures come out the same in the SQLite and localStorage engines:
// drafts, cancelled and refunded orders left out, revenue net of tax, sales on their local day in
// Tehran and in Los Angeles (summer time included).
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cloudInventory, localInventory, sqliteInventory, type InventoryEngine } from '../../tests/support/inventory-engines';
import { useFakeShop } from '../../tests/support/cloud';
import { inTimeZone } from '../../tests/support/timeZone';
import type { StoredRecord } from '../store/records';
import type { CollectionName } from '../store/collections';
import { REPORT_ORG, asServiceRecords, salesReportCases } from '../../tests/support/salesReportShop';

const ORG = 7;
const order = (id: number, fields: StoredRecord): StoredRecord => ({ id, organization_id: ORG, order_number: `S-${id}`, payment_status: 'paid', ...fields });
const ORDERS: StoredRecord[] = [
  // 01:00 in Tehran on 21 March, the evening before in UTC; taxed and discounted.
  order(1, { status: 'completed', subtotal: 1000, discount: 100, tax: 90, total: 990, date_created: '2025-03-20T21:30:00.000Z' }),
  order(2, { status: 'draft', total: 5500, date_created: '2025-04-01T10:00:00.000Z' }),
  order(3, { status: 'cancelled', total: 7000, date_created: '2025-04-01T10:00:00.000Z' }),
  order(4, { status: 'completed', payment_status: 'refunded', total: 3000, date_created: '2025-04-02T10:00:00.000Z' }),
  // 23:30 in Tehran on 20 March.
  order(5, { status: 'confirmed', total: 2000, tax: 0, date_created: '2025-03-20T20:00:00.000Z' }),
  order(6, { status: 'processing', payment_status: 'pending', total: 500, date_created: '2025-04-05T10:00:00.000Z' }),
  order(8, { status: 'completed', total: 100, date_created: '2025-04-06' }),
  // 00:30 in Los Angeles on 10 March, the first night of summer time (23:30 the day before by winter time).
  order(9, { status: 'completed', total: 300, date_created: '2025-03-10T07:30:00.000Z' }),
  // The amount in another field; 01:30 in Tehran on 6 April.
  order(10, { status: 'completed', total: 0, grand_total: 400, date_created: '2025-04-05T22:00:00.000Z' }),
  // Dated only by its order date.
  order(11, { status: 'completed', total: 50, date_created: '', order_date: '2025-03-25' }),
  { ...order(7, { status: 'completed', total: 99999, date_created: '2025-04-05T10:00:00.000Z' }), organization_id: 8 },
];
const PRODUCTS: StoredRecord[] = [
  { id: 1, organization_id: ORG, title: 'کاپشن' },
  { id: 2, organization_id: ORG, title: 'هودی' },
  { id: 3, organization_id: 8, title: 'other shop' },
];
const VARIANTS: StoredRecord[] = [
  { id: 1, organization_id: ORG, product_id: 1, sku: 'J-M', cost: 200, buy_price: 180 },
  { id: 2, organization_id: ORG, product_id: 1, sku: 'J-L', buy_price: 150 },
  { id: 3, organization_id: ORG, product_id: 2, sku: 'H-M' },
  { id: 4, organization_id: ORG, product_id: 2, sku: 'H-L' },
  { id: 5, organization_id: 8, product_id: 3, sku: 'X' },
];
const LINES: StoredRecord[] = [
  { organization_id: ORG, id: 1, order_id: 1, variant_id: 1, quantity: 2 },
  { organization_id: ORG, id: 2, order_id: 2, variant_id: 1, quantity: 10 },
  { organization_id: ORG, id: 3, order_id: 4, variant_id: 1, quantity: 10 },
  { organization_id: ORG, id: 4, order_id: 5, variant_id: 2, quantity: 0 },
  { organization_id: ORG, id: 5, order_id: 6, variant_id: 3, quantity: 1 },
  // Another shop's variant: its cost is not this shop's to know.
  { organization_id: ORG, id: 6, order_id: 10, variant_id: 5, quantity: 1 },
];
const ITEMS: StoredRecord[] = [
  { id: 1, organization_id: ORG, variant_id: 1, warehouse_id: 1, quantity: 8, reserved_quantity: 2 },
  { id: 2, organization_id: ORG, variant_id: 1, warehouse_id: 2, quantity: 4, available_quantity: 3, damaged_quantity: 1 },
  { id: 3, organization_id: ORG, variant_id: 2, warehouse_id: 1, quantity: 3 },
  { id: 4, organization_id: ORG, variant_id: 3, warehouse_id: 1, quantity: 0 },
  { id: 5, organization_id: 8, variant_id: 5, warehouse_id: 9, quantity: 100 },
];

const ENGINES: Array<[string, (org: number) => Promise<InventoryEngine>]> = [
  ['SQLite', sqliteInventory],
  ['localStorage', localInventory],
];

const ZONES = [
  {
    zone: 'Asia/Tehran',
    offset: -210,
    days: [
      { date: '2025-03-10', revenue: 300, ordersCount: 1 },
      { date: '2025-03-20', revenue: 2000, ordersCount: 1 },
      { date: '2025-03-21', revenue: 900, ordersCount: 1 },
      { date: '2025-03-25', revenue: 50, ordersCount: 1 },
      { date: '2025-04-05', revenue: 500, ordersCount: 1 },
      { date: '2025-04-06', revenue: 500, ordersCount: 2 },
    ],
    window: ['2025-03-21', '2025-04-05', ['2025-03-21', '2025-03-25', '2025-04-05']],
  },
  {
    zone: 'America/Los_Angeles',
    offset: 480,
    days: [
      { date: '2025-03-10', revenue: 300, ordersCount: 1 },
      { date: '2025-03-20', revenue: 2900, ordersCount: 2 },
      { date: '2025-03-25', revenue: 50, ordersCount: 1 },
      { date: '2025-04-05', revenue: 900, ordersCount: 2 },
      { date: '2025-04-06', revenue: 100, ordersCount: 1 },
    ],
    window: ['2025-03-10', '2025-03-10', ['2025-03-10']],
  },
] as const;

describe.each(ENGINES)('dashboard figures in the %s engine', (_name, make) => {
  let engine: InventoryEngine;
  beforeEach(async () => {
    engine = await make(ORG);
    await engine.seed('orders', ORDERS);
    await engine.seed('products', PRODUCTS);
    await engine.seed('product_variants', VARIANTS);
    await engine.seed('inventory_items', ITEMS);
    await engine.seed('order_items', LINES);
  });
  afterEach(() => engine.dispose());

  it('sums the key figures by the sale rule and the stock per variant', async () => {
    const summary = await engine.adapter.getDashboardSummary(ORG);
    expect(summary).toMatchObject({
      totalProducts: 2,
      totalVariants: 4,
      totalStockCount: 15,
      totalAvailableStock: 8 + 3 + 3,
      totalReservedStock: 2,
      totalDamagedStock: 1,
      // Stock records in stock at or below their thresholds: 4 and 3 pieces (8 is above 5).
      lowStockCount: 2,
      outOfStockCount: 2,
      totalOrdersCount: 7,
      totalSalesRevenue: 900 + 2000 + 500 + 100 + 300 + 400 + 50,
      averageOrderValue: 607,
    });
    expect(summary!.recentOrders.map((o) => o.id)).toEqual([8, 10, 6, 4, 3, 2, 11, 1, 5, 9]);
  });

  it('lists the stock records the low-stock count counts, lowest first, each as its variant with its warehouse', async () => {
    await engine.seed('inventory_items', [
      ...ITEMS,
      // Above the default thresholds but at its own reorder point; out-of-stock records are counted apart.
      { id: 6, organization_id: ORG, variant_id: 4, warehouse_id: 2, quantity: 9, reorder_point: 10 },
      { id: 7, organization_id: ORG, variant_id: 2, warehouse_id: 2, quantity: 6, reorder_point: 3, safety_stock: 1 },
    ]);
    const low = await engine.adapter.getLowStockVariants({ organizationId: ORG });
    expect(low.map((v) => [v.id, v.stock_quantity, v.warehouse_id, v.product_title])).toEqual([
      [2, 3, 1, 'کاپشن'],
      [1, 4, 2, 'کاپشن'],
      [4, 9, 2, 'هودی'],
    ]);
    expect(low).toHaveLength((await engine.adapter.getDashboardSummary(ORG))!.lowStockCount);
    expect(await engine.adapter.getLowStockVariants({ organizationId: ORG, limit: 1 })).toHaveLength(1);
  });

  describe('sale rows on the clock of Tehran', () => {
    inTimeZone('Asia/Tehran', -210);

    it('gives each sale of the period its net revenue, units and cost, unknown cost left unknown', async () => {
      const rows = await engine.adapter.getSaleRows({ organizationId: ORG, from: '2025-03-20', to: '2025-04-05' });
      expect(rows.map((r) => [r.id, r.day, r.netSales, r.items, r.cost])).toEqual([
        [5, '2025-03-20', 2000, 0, 0],
        [1, '2025-03-21', 900, 2, 400],
        [11, '2025-03-25', 50, 0, null],
        [6, '2025-04-05', 500, 1, null],
      ]);
    });

    it('adds up to the dashboard revenue over all time', async () => {
      const [rows, summary] = await Promise.all([engine.adapter.getSaleRows({ organizationId: ORG }), engine.adapter.getDashboardSummary(ORG)]);
      expect(rows.reduce((s, r) => s + r.netSales, 0)).toBe(summary!.totalSalesRevenue);
      expect(rows).toHaveLength(summary!.totalOrdersCount);
      expect(rows.find((r) => r.id === 9)).toMatchObject({ items: 0, cost: null });
      expect(rows.find((r) => r.id === 10)).toMatchObject({ items: 1, cost: null });
    });
  });

  describe.each(ZONES)('on the clock of $zone', ({ zone, offset, days, window: [from, to, inWindow] }) => {
    inTimeZone(zone, offset);

    it('puts each sale on its local day', async () => {
      expect(await engine.adapter.getSalesSeries({ organizationId: ORG })).toEqual(days);
    });

    it('keeps only the days of the period', async () => {
      const series = await engine.adapter.getSalesSeries({ organizationId: ORG, from, to });
      expect(series.map((d) => d.date)).toEqual(inWindow);
    });
  });
});

describe.each(ENGINES)('the sales and profit report in the %s engine', (_name, make) => {
  salesReportCases(async () => {
    const engine = await make(REPORT_ORG);
    return { ...engine, organizationId: REPORT_ORG, fixtureId: (_collection: string, id: number) => id };
  });
});

describe('the sales and profit report summed by the fake service', () => {
  const shop = useFakeShop();
  inTimeZone('Asia/Tehran', -210);
  salesReportCases(async () => {
    // Each case starts from the fixture alone, as the other engines do.
    for (const collection of ['orders', 'order_items', 'customers', 'categories', 'products', 'product_variants']) shop.fake.control.items(collection).splice(0);
    const engine = cloudInventory(shop.fake, shop.orgId);
    const seed = async (collection: CollectionName, records: StoredRecord[]) => {
      for (const [name, list] of asServiceRecords(collection, records)) await engine.seed(name, list.map((r) => ({ ...r, organization_id: shop.orgId })));
    };
    return { ...engine, seed, organizationId: shop.orgId, fixtureId: (_collection: string, id: number) => id };
  });
});
