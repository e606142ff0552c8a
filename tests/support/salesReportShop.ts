// A month of a small shop for the sales and profit report, and what every engine must make of it: the
// device's engines, the fake service and the real peer answer the same figures.
import { afterEach, beforeEach, expect, it } from 'vitest';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import type { CollectionName } from '../../page/store/collections';
import type { StoredRecord } from '../../page/store/records';

export const REPORT_ORG = 7;
const ORG = REPORT_ORG;
const order = (id: number, fields: StoredRecord): StoredRecord => ({ id, organization_id: ORG, order_number: `S-${id}`, payment_status: 'paid', ...fields });

/** An engine holding the shop: records seeded with the fixture's ids, or given new ones it maps back. */
export interface ReportEngine {
  adapter: StorageAdapter;
  organizationId: number;
  seed(collection: CollectionName, records: StoredRecord[]): Promise<void>;
  /** The fixture's id of a record the engine answered. */
  fixtureId(collection: CollectionName, id: number): number;
  dispose(): void;
}

// A month of a small shop for the sales and profit report: an order-level discount, a line discount,
// a product of unknown cost, a draft and a sale of the next month left out.
const REPORT_ORDERS: StoredRecord[] = [
  order(1, { status: 'completed', subtotal: 1000, discount: 100, total: 900, date_created: '2025-04-01', customer_name: 'Sara' }),
  order(2, { status: 'confirmed', payment_status: 'pending', total: 300, date_created: '2025-04-02', customer_name: 'Reza' }),
  order(3, { status: 'completed', total: 200, date_created: '2025-04-15', customer_name: 'sara k' }),
  order(4, { status: 'draft', total: 999, date_created: '2025-04-03', customer_name: 'Sara' }),
  order(5, { status: 'completed', total: 400, date_created: '2025-05-02', customer_name: 'Sara' }),
  order(6, { status: 'processing', subtotal: 200, discount: 20, total: 180, date_created: '2025-04-21', customer_name: 'Ali' }),
];
const REPORT_CATALOG: Array<[CollectionName, StoredRecord[]]> = [
  ['categories', [{ id: 1, organization_id: ORG, name: 'Jackets' }, { id: 2, organization_id: ORG, name: 'Hoodies' }]],
  ['products', [
    { id: 1, organization_id: ORG, title: 'Jacket', category_id: 1 },
    { id: 2, organization_id: ORG, title: 'Hoodie', category_id: 2 },
    { id: 3, organization_id: ORG, title: 'Scarf' },
  ]],
  ['product_variants', [
    // Dearer now than when order 1 was sold: its line keeps the cost frozen at the sale.
    { id: 1, organization_id: ORG, product_id: 1, sku: 'J-M', cost: 250 },
    { id: 2, organization_id: ORG, product_id: 2, sku: 'H-M', buy_price: 50 },
    { id: 3, organization_id: ORG, product_id: 3, sku: 'S-1' },
  ]],
  ['order_items', [
    { id: 1, organization_id: ORG, order_id: 1, variant_id: 1, quantity: 2, unit_price: 500, unit_cost: 200 },
    { id: 2, organization_id: ORG, order_id: 2, variant_id: 2, quantity: 3, unit_price: 100 },
    { id: 3, organization_id: ORG, order_id: 3, variant_id: 3, quantity: 1, unit_price: 200 },
    { id: 4, organization_id: ORG, order_id: 4, variant_id: 1, quantity: 5, unit_price: 200 },
    { id: 5, organization_id: ORG, order_id: 5, variant_id: 1, quantity: 1, unit_price: 400 },
    { id: 6, organization_id: ORG, order_id: 6, variant_id: 2, quantity: 2, unit_price: 100, discount: 10 },
  ]],
];
const APRIL = { from: '2025-04-01', to: '2025-04-30' };


/** The report's cases over an engine made fresh for each. */
export function salesReportCases(make: () => Promise<ReportEngine>): void {
  let engine: ReportEngine;
  const ids = (rows: ReadonlyArray<{ id: number }>) => rows.map((r) => engine.fixtureId('orders', r.id));
  beforeEach(async () => {
    engine = await make();
    for (const [collection, records] of REPORT_CATALOG.slice(0, 3)) await engine.seed(collection, records);
    await engine.seed('orders', REPORT_ORDERS);
    await engine.seed('order_items', REPORT_CATALOG[3]![1]);
  });
  afterEach(() => engine.dispose());

  it('sums the period, its categories and products, unknown cost left out of profit', async () => {
    const report = await engine.adapter.getSalesReport({ ...APRIL, organizationId: engine.organizationId });
    expect(report.summary).toEqual({ grossSales: 1700, discounts: 120, netSales: 1580, knownSales: 1380, cogs: 650, unknown: 1, ordersCount: 4 });
    expect(report.categories.map((c) => [c.name, c.netSales, c.knownSales, c.cogs, c.qty, c.unknown])).toEqual([
      ['Jackets', 1000, 1000, 400, 2, 0],
      ['Hoodies', 480, 480, 250, 5, 0],
      ['', 200, 0, 0, 1, 1],
    ]);
    expect(report.products.map((p) => [p.name, p.sku, p.categoryName, p.knownSales - p.cogs])).toEqual([
      ['Jacket', 'J-M', 'Jackets', 600],
      ['Hoodie', 'H-M', 'Hoodies', 230],
      ['Scarf', 'S-1', '', 0],
    ]);
    expect(report.timeline.map((b) => [b.date, b.netSales, b.ordersCount])).toEqual([
      ['2025-04-01', 900, 1],
      ['2025-04-02', 300, 1],
      ['2025-04-15', 200, 1],
      ['2025-04-21', 180, 1],
    ]);
    expect(ids(report.rows).map((id, i) => [id, report.rows[i]!.cost])).toEqual([[1, 400], [2, 150], [3, null], [6, 100]]);
    expect(report.total).toBe(4);
  });

  it.each([
    ['month, Gregorian', { grouping: 'month', calendar: 'gregorian' }, [['2025-04', 4]]],
    ['month, Jalali', { grouping: 'month', calendar: 'jalali' }, [['1404-01', 3], ['1404-02', 1]]],
    ['paid only', { payment: 'paid' }, [['2025-04-01', 1], ['2025-04-15', 1], ['2025-04-21', 1]]],
    ['completed only', { status: 'completed' }, [['2025-04-01', 1], ['2025-04-15', 1]]],
    ['drafts, never sales', { status: 'draft' }, []],
  ] as const)('groups and filters the timeline: %s', async (_case, extra, buckets) => {
    const report = await engine.adapter.getSalesReport({ ...APRIL, organizationId: engine.organizationId, ...extra });
    expect(report.timeline.map((b) => [b.date, b.ordersCount])).toEqual(buckets);
    expect(report.summary.ordersCount).toBe(buckets.reduce((n, [, count]) => n + count, 0));
  });

  it('gives each sale its units and the cost of every one of its lines, frozen or the variant\'s', async () => {
    await engine.seed('orders', [order(7, { status: 'completed', total: 700, date_created: '2025-05-10', customer_name: 'Nima' })]);
    await engine.seed('order_items', [
      { id: 7, organization_id: ORG, order_id: 7, variant_id: 1, quantity: 1, unit_price: 300, unit_cost: 120 },
      { id: 8, organization_id: ORG, order_id: 7, variant_id: 2, quantity: 2, unit_price: 150, unit_cost: 40 },
      // Sold before costs were frozen: the variant's buying price counts.
      { id: 9, organization_id: ORG, order_id: 7, variant_id: 2, quantity: 1, unit_price: 100 },
    ]);
    const may = await engine.adapter.getSalesReport({ organizationId: engine.organizationId, from: '2025-05-01', to: '2025-05-31', limit: 25 });
    expect(ids(may.rows).map((id, i) => [id, may.rows[i]!.items, may.rows[i]!.cost])).toEqual([[5, 1, 250], [7, 4, 250]]);
    expect(may.summary).toMatchObject({ netSales: 1100, knownSales: 1100, cogs: 500, unknown: 0, ordersCount: 2 });
    expect(may.categories.map((c) => [c.name, c.qty, c.netSales, c.cogs])).toEqual([['Jackets', 2, 700, 370], ['Hoodies', 3, 400, 130]]);
  });

  it('pages the rows that match the search, the figures untouched', async () => {
    const report = await engine.adapter.getSalesReport({ ...APRIL, organizationId: engine.organizationId, search: ' SARA ', offset: 1, limit: 1 });
    expect(ids(report.rows)).toEqual([3]);
    expect(report.total).toBe(2);
    expect(report.summary.ordersCount).toBe(4);
    const all = await engine.adapter.getSalesReport({ organizationId: engine.organizationId, limit: 10 });
    expect(ids(all.rows)).toEqual([1, 2, 3, 6, 5]);
  });
}

/** The shop as a service keeps it: an order names its customer by a customer record, not by its name. */
export function asServiceRecords(collection: CollectionName, records: StoredRecord[]): Array<[CollectionName, StoredRecord[]]> {
  if (collection !== 'orders') return [[collection, records]];
  const names = [...new Set(records.map((r) => r.customer_name).filter((name): name is string => typeof name === 'string' && name !== ''))];
  const customers = names.map((name, i) => ({ id: 900 + i, organization_id: ORG, name }));
  const orders = records.map(({ customer_name: name, ...rest }) => ({ ...rest, customer_id: customers.find((c) => c.name === name)?.id ?? null }));
  return [['customers', customers], ['orders', orders]];
}
