// One small apparel shop whose stock charts, apparel analytics and dead stock come out the same in the
// SQLite and localStorage engines: only counted sales sell, stock is real stock per warehouse, and days
// without a sale count from the last counted sale or from the variant's creation.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop } from '../../tests/support/cloud';
import { cloudInventory, localInventory, sqliteInventory, type InventoryEngine } from '../../tests/support/inventory-engines';
import { inTimeZone } from '../../tests/support/timeZone';
import { isDesktopHost } from '../store/host';
import type { CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

const shop = useFakeShop();
beforeEach(() => vi.mocked(isDesktopHost).mockReturnValue(false));

const ORG = 7;
const OTHER = 8;
const NOW = '2025-06-01T12:00:00.000Z';
const o = (id: number, fields: StoredRecord): StoredRecord => ({ id, organization_id: ORG, payment_status: 'paid', status: 'completed', ...fields });

const SHOP: Partial<Record<CollectionName, StoredRecord[]>> = {
  categories: [
    { id: 1, organization_id: ORG, name: 'کاپشن' },
    { id: 2, organization_id: ORG, name: 'Empty' },
    { id: 3, organization_id: OTHER, name: 'other shop' },
  ],
  products: [
    { id: 1, organization_id: ORG, title: 'کاپشن', category_id: 1 },
    { id: 2, organization_id: ORG, title: 'هودی', category_id: 99 },
    { id: 3, organization_id: ORG, title: 'Scarf', main_image: 'scarf.png' },
    { id: 9, organization_id: OTHER, title: 'other', category_id: 3 },
  ],
  colors: [
    { id: 1, organization_id: ORG, name: 'مشکی', hex_code: '#000000' },
    { id: 2, organization_id: ORG, name: 'Red', hex: '#ff0000' },
  ],
  sizes: [
    { id: 1, organization_id: ORG, name: '40' },
    { id: 2, organization_id: ORG, name: '38' },
    { id: 3, organization_id: ORG, name: 'M' },
    { id: 4, organization_id: ORG, name: 'M' },
  ],
  warehouses: [
    { id: 1, organization_id: ORG, name: 'Main' },
    { id: 2, organization_id: ORG, name: 'Shop' },
  ],
  product_variants: [
    // Colour name stored on the variant differs from the catalog's: the catalog wins.
    { id: 1, organization_id: ORG, product_id: 1, sku: 'J-40', color_id: 1, color_name: 'stale', size_id: 1, price: 1000, cost: 400, image: 'j.png', date_created: '2025-01-01T00:00:00Z' },
    { id: 2, organization_id: ORG, product_id: 1, sku: 'J-38', color_id: 2, size_id: 2, price: 1000, buy_price: 300, date_created: '2025-01-01T00:00:00Z' },
    { id: 3, organization_id: ORG, product_id: 2, sku: 'H-M', color_id: 1, size_id: 3, price: 500, date_created: '2025-05-20T00:00:00Z' },
    { id: 4, organization_id: ORG, product_id: 2, sku: 'H-M2', size_id: 4, color_name: 'Olive', price: 500, cost: 0, date_created: '2025-01-01T00:00:00Z' },
    { id: 5, organization_id: ORG, product_id: 3, sku: 'S-1', price: 200, cost: 50, date_created: '2024-06-01' },
    { id: 6, organization_id: OTHER, product_id: 9, sku: 'X', price: 1, cost: 1 },
  ],
  inventory_items: [
    { id: 1, organization_id: ORG, variant_id: 1, warehouse_id: 1, quantity: 8 },
    { id: 2, organization_id: ORG, variant_id: 1, warehouse_id: 2, quantity: 4 },
    { id: 3, organization_id: ORG, variant_id: 2, warehouse_id: 1, quantity: 3 },
    { id: 4, organization_id: ORG, variant_id: 3, warehouse_id: 2, quantity: 7 },
    { id: 5, organization_id: ORG, variant_id: 4, warehouse_id: 1, quantity: 2 },
    { id: 6, organization_id: ORG, variant_id: 5, warehouse_id: 1, quantity: 0 },
    // Filed under a warehouse that is gone.
    { id: 7, organization_id: ORG, variant_id: 5, warehouse_id: 44, quantity: 1 },
    { id: 8, organization_id: OTHER, variant_id: 6, warehouse_id: 9, quantity: 100 },
  ],
  orders: [
    o(1, { order_date: '2025-05-31T21:30:00.000Z' }),
    o(2, { status: 'draft', date_created: '2025-05-30T10:00:00.000Z' }),
    o(3, { status: 'cancelled', date_created: '2025-05-30T10:00:00.000Z' }),
    o(4, { payment_status: 'refunded', date_created: '2025-05-30T10:00:00.000Z' }),
    // 1600 of lines less 200 off the invoice: 1400 spread by value, 525 and 875.
    o(5, { status: 'confirmed', date_created: '2025-03-01', subtotal: 1600, discount: 200, tax: 0, total: 1400 }),
    { ...o(6, { date_created: '2025-05-31T10:00:00.000Z' }), organization_id: OTHER },
  ],
  order_items: [
    // 2 × 1000 less 100 a piece.
    { id: 1, order_id: 1, variant_id: 1, quantity: 2, unit_price: 1000, discount: 100 },
    { id: 2, order_id: 1, variant_id: 2, quantity: 1, unit_price: 1000 },
    // A line without variant or colour: one piece of "Unknown".
    { id: 3, order_id: 1, quantity: 1, unit_price: 50 },
    { id: 4, order_id: 2, variant_id: 3, quantity: 10, unit_price: 500 },
    { id: 5, order_id: 3, variant_id: 4, quantity: 10, unit_price: 500 },
    { id: 6, order_id: 4, variant_id: 4, quantity: 10, unit_price: 500 },
    // A deleted variant whose line keeps its texts.
    { id: 7, order_id: 5, variant_id: 77, quantity: 2, unit_price: 300, color: 'Red', size: 'M', sku: 'OLD-1' },
    { id: 8, order_id: 5, product_variant_id: 2, quantity: 1, unit_price: 1000 },
    { id: 9, order_id: 6, variant_id: 6, quantity: 50, unit_price: 1 },
  ],
  inventory_movements: [
    // 01:30 in Tehran on 1 June, the evening before in UTC.
    { id: 1, organization_id: ORG, type: 'purchase', quantity: 10, variant_id: 1, created_at: '2025-05-31T22:00:00.000Z' },
    { id: 2, organization_id: ORG, type: 'sale', quantity: 2, variant_id: 1, created_at: '2025-05-31T22:10:00.000Z' },
    { id: 3, organization_id: ORG, type: 'sale', quantity: -1, variant_id: 2, created_at: '2025-05-31T10:00:00.000Z' },
    { id: 4, organization_id: ORG, type: 'adjustment', quantity: -3, variant_id: 3, created_at: '2025-05-31T10:00:00.000Z' },
    // An adjustment to a counted balance tells nothing of the flow.
    { id: 5, organization_id: ORG, type: 'adjustment', quantity: 5, variant_id: 3, created_at: '2025-05-30T10:00:00.000Z' },
    { id: 6, organization_id: ORG, type: 'transfer_in', quantity: 4, variant_id: 1, created_at: '2025-05-30T10:00:00.000Z' },
    { id: 7, organization_id: ORG, type: 'transfer_out', quantity: 4, variant_id: 1, created_at: '2025-05-30T11:00:00.000Z' },
    { id: 8, organization_id: OTHER, type: 'purchase', quantity: 100, variant_id: 6, created_at: '2025-05-30T10:00:00.000Z' },
  ],
};

// The fake service is shared by the whole file: there the shop is the signed-in owner's organization.
const ENGINES: Array<[string, () => Promise<{ engine: InventoryEngine; org: number }>]> = [
  ['SQLite', async () => ({ engine: await sqliteInventory(ORG), org: ORG })],
  ['localStorage', async () => ({ engine: await localInventory(ORG), org: ORG })],
  ['cloud', async () => ({ engine: cloudInventory(shop.fake, shop.orgId), org: shop.orgId })],
];

describe.each(ENGINES)('analytics in the %s engine', (_name, make) => {
  let engine: InventoryEngine;
  let org: number;
  beforeEach(async () => {
    ({ engine, org } = await make());
    const owner = (r: StoredRecord) => (r.organization_id === ORG ? { ...r, organization_id: org } : r.organization_id === OTHER ? { ...r, organization_id: org + 1000 } : r);
    for (const [collection, records] of Object.entries(SHOP)) await engine.seed(collection as CollectionName, records.map(owner));
  });
  afterEach(() => engine.dispose());

  describe('on the clock of Tehran', () => {
    inTimeZone('Asia/Tehran', -210);

    it('sums stock in and out per local day by each movement’s signed effect', async () => {
      expect(await engine.adapter.getStockFlowSeries({ organizationId: org })).toEqual([
        { date: '2025-05-30', inflow: 4, outflow: 4 },
        { date: '2025-05-31', inflow: 0, outflow: 4 },
        { date: '2025-06-01', inflow: 10, outflow: 2 },
      ]);
      expect(await engine.adapter.getStockFlowSeries({ organizationId: org, from: '2025-05-31', to: '2025-05-31' })).toEqual([{ date: '2025-05-31', inflow: 0, outflow: 4 }]);
    });

    it('counts a span’s movements by their local day, whatever the stored date looks like', async () => {
      const moved = (id: number, quantity: number, dates: StoredRecord): StoredRecord => ({ id, organization_id: org, type: 'purchase', quantity, variant_id: 2, ...dates });
      await engine.seed('inventory_movements', [
        // Local 10 June just after midnight, 9 June in UTC.
        moved(20, 1, { created_at: '2025-06-09T21:00:00.000Z' }),
        // Local 11 June just before midnight.
        moved(21, 2, { created_at: '2025-06-11T20:00:00.000Z' }),
        // Local 12 June, still 11 June in UTC.
        moved(22, 4, { created_at: '2025-06-11T20:45:00.000Z' }),
        // No `created_at`: dated by `date_created`.
        moved(23, 8, { date_created: '2025-06-10T08:00:00.000Z' }),
        moved(24, 16, { created_at: '', date_created: '2025-06-11T08:00:00.000Z' }),
        // A written day, not a timestamp.
        moved(25, 32, { created_at: '2025-06-11' }),
        moved(26, 64, { created_at: '2025-06-09 23:59' }),
      ]);
      expect(await engine.adapter.getStockFlowSeries({ organizationId: org, from: '2025-06-10', to: '2025-06-11' })).toEqual([
        { date: '2025-06-10', inflow: 9, outflow: 0 },
        { date: '2025-06-11', inflow: 50, outflow: 0 },
      ]);
    });
  });

  it('splits real stock by category, warehouse and health, and ranks products by counted sales', async () => {
    const picture = await engine.adapter.getStockPicture(org);
    expect(picture.categories).toEqual([
      { id: 1, name: 'کاپشن', units: 15, productCount: 1 },
      { id: 2, name: 'Empty', units: 0, productCount: 0 },
      { id: null, name: null, units: 10, productCount: 2 },
    ]);
    expect(picture.warehouses).toEqual([
      { id: 1, name: 'Main', units: 13, variantsCount: 3, value: 8000 + 3000 + 1000 },
      { id: 2, name: 'Shop', units: 11, variantsCount: 2, value: 4000 + 3500 },
      { id: null, name: null, units: 1, variantsCount: 1, value: 200 },
    ]);
    expect(picture.health).toEqual({ adequate: 1, moderate: 1, low: 3, out_of_stock: 0 });
    expect(picture.topProducts.map((p) => [p.id, p.soldCount, p.totalStock, p.variantsCount, p.categoryName, p.image])).toEqual([
      [1, 4, 15, 2, 'کاپشن', 'j.png'],
      [2, 0, 9, 2, null, null],
      [3, 0, 1, 1, null, 'scarf.png'],
    ]);
  });

  it('counts sizes, colours and variants of counted sales only, colours named by the catalog', async () => {
    const figures = await engine.adapter.getApparelFigures(org);
    expect(figures).toMatchObject({ totalSoldQty: 7, totalSalesRev: 1800 + 1000 + 50 + 525 + 875, stockedVariants: 5, soldVariants: 2 });
    // 7 sold against 25 on hand.
    expect(figures.sellThrough).toBe(21.9);
    expect(figures.sizes).toEqual([
      { name: '38', hex: null, qty: 2, revenue: 1875 },
      { name: '40', hex: null, qty: 2, revenue: 1800 },
      { name: 'M', hex: null, qty: 2, revenue: 525 },
      { name: null, hex: null, qty: 1, revenue: 50 },
    ]);
    expect(figures.colors).toEqual([
      { name: 'Red', hex: '#ff0000', qty: 4, revenue: 2400 },
      { name: 'مشکی', hex: '#000000', qty: 2, revenue: 1800 },
      { name: null, hex: null, qty: 1, revenue: 50 },
    ]);
    expect(figures.skus.map((s) => [s.variantId, s.sku, s.title, s.color, s.size, s.qty, s.revenue])).toEqual([
      [1, 'J-40', 'کاپشن', 'مشکی', '40', 2, 1800],
      [2, 'J-38', 'کاپشن', 'Red', '38', 2, 1875],
      [77, 'OLD-1', null, 'Red', 'M', 2, 525],
    ]);
  });

  it('names the lines of a deleted variant by the colour and size records they name, else by their own names', async () => {
    const at = { organization_id: org, status: 'completed', payment_status: 'paid', date_created: '2025-05-20' };
    await engine.seed('orders', [{ id: 20, ...at }]);
    await engine.seed('order_items', [
      { id: 20, order_id: 20, variant_id: 88, quantity: 3, unit_price: 100, color_id: 2, size: { name: 'XL' } },
      { id: 21, order_id: 20, variant_id: 89, quantity: 1, unit_price: 100, color: { name: 'Teal' }, size_id: 1 },
    ]);
    const figures = await engine.adapter.getApparelFigures(org);
    const named = (rows: Array<{ name: string | null; qty: number }>) => rows.map((r) => [r.name, r.qty]);
    expect(named(figures.colors)).toEqual(expect.arrayContaining([['Red', 7], ['Teal', 1]]));
    expect(named(figures.sizes)).toEqual(expect.arrayContaining([['XL', 3], ['40', 3]]));
  });

  it.each([
    // Sold today, sold today, never sold (12, 151 and 365 days old): a young unsold variant is not listed.
    [0, [1, 2, 5, 4, 3]],
    [15, [5, 4]],
    [200, [5]],
    [400, []],
  ])('lists the variants in stock without a counted sale for %i days, most capital first', async (threshold, listed) => {
    const report = await engine.adapter.getDeadStock({ organizationId: org, thresholdDays: threshold, now: NOW });
    expect(report.rows.map((r) => r.variantId)).toEqual(listed);
    expect(report.count).toBe(listed.length);
  });

  it('gives tied-up capital from stored cost only and flags unknown cost', async () => {
    const report = await engine.adapter.getDeadStock({ organizationId: org, thresholdDays: 0, now: NOW });
    expect(report.rows.map((r) => [r.variantId, r.daysInactive, r.unitCost, r.tiedCapital, r.soldQty, r.lastSaleDate, r.colorName, r.sizeName, r.productTitle])).toEqual([
      [1, 0, 400, 4800, 2, '2025-05-31', 'مشکی', '40', 'کاپشن'],
      [2, 0, 300, 900, 2, '2025-05-31', 'Red', '38', 'کاپشن'],
      [5, 365, 50, 50, 0, null, null, null, 'Scarf'],
      [4, 151, 0, 0, 0, null, 'Olive', 'M', 'هودی'],
      [3, 12, null, null, 0, null, 'مشکی', 'M', 'هودی'],
    ]);
    expect(report).toMatchObject({ count: 5, totalDeadUnits: 25, totalTiedCapital: 5750, unknownCostCount: 1 });
    const first = await engine.adapter.getDeadStock({ organizationId: org, thresholdDays: 0, now: NOW, limit: 1 });
    expect(first).toMatchObject({ count: 5, totalDeadUnits: 25, totalTiedCapital: 5750 });
    expect(first.rows).toHaveLength(1);
  });
});

describe('analytics in a cloud session', () => {
  it('asks the service for the stock cards, the stock flow, dead stock and apparel figures, and reads no records for them', async () => {
    const engine = cloudInventory(shop.fake, shop.orgId);
    for (const [collection, records] of Object.entries(SHOP)) await engine.seed(collection as CollectionName, records.map((r) => ({ ...r, organization_id: shop.orgId })));
    shop.fake.control.clearRequests();
    const [picture] = await Promise.all([
      engine.adapter.getStockPicture(shop.orgId),
      engine.adapter.getStockFlowSeries({ organizationId: shop.orgId, from: '2025-05-01', to: '2025-05-31' }),
      engine.adapter.getDeadStock({ organizationId: shop.orgId, thresholdDays: 30, now: NOW }),
      engine.adapter.getApparelFigures(shop.orgId),
    ]);
    expect(picture.topProducts.length).toBeGreaterThan(0);
    expect(shop.fake.control.requests.filter((r) => r.path.startsWith('/items/'))).toEqual([]);
    expect(shop.fake.control.requests.map((r) => r.path).sort()).toEqual(['/dashboard/apparel', '/dashboard/dead-stock', '/dashboard/stock-flow', '/dashboard/stock-picture']);
  });

  it('answers from the local copy when the service cannot be read', async () => {
    const engine = cloudInventory(shop.fake, shop.orgId);
    const local = await localInventory(shop.orgId);
    await local.seed('inventory_items', [{ id: 1, organization_id: shop.orgId, variant_id: 1, warehouse_id: 1, quantity: 4 }]);
    await local.seed('product_variants', [{ id: 1, organization_id: shop.orgId, product_id: 1, price: 10 }]);
    shop.fake.control.setDown(true);
    const picture = await engine.adapter.getStockPicture(shop.orgId);
    expect(picture.health).toEqual({ adequate: 0, moderate: 0, low: 1, out_of_stock: 0 });
    local.dispose();
  });
});
