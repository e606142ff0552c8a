// The kept sale figures of the desktop engine: after every kind of write that touches an order, its lines
// or a variant's cost they equal the same sums from scratch, and a start or a restore builds them anew.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../shell/domainStores';
import { makeSqliteEngine } from '../../tests/support/store-engines';
import type { SqliteBridge } from '../../tests/support/sqlite-bridge';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../store/records';
import { SqliteStorageAdapter } from '../store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { backupStoreOf } from '../backup/backup-store';
import { SALE_FIGURES_FROM_SCRATCH, SALE_FIGURES_KEPT } from './sqlite-sale-figures';

const ORG = 3;
const VARIANTS: StoredRecord[] = [
  { id: 11, organization_id: ORG, product_id: 1, sku: 'A', cost: 40 },
  { id: 12, organization_id: ORG, product_id: 1, sku: 'B', buy_price: 25 },
  // No cost stored: its lines' cost is unknown.
  { id: 13, organization_id: ORG, product_id: 2, sku: 'C' },
  { id: 14, organization_id: 9, product_id: 3, sku: 'other shop', cost: 1 },
];
const order = (id: number, fields: StoredRecord = {}): StoredRecord => ({
  id, organization_id: ORG, order_number: `ORD-${id}`, status: 'completed', payment_status: 'paid', total: 500, date_created: '2025-04-01T10:00:00.000Z', ...fields,
});
const line = (id: number, order_id: unknown, fields: StoredRecord = {}): StoredRecord => ({ id, organization_id: ORG, order_id, variant_id: 11, quantity: 1, unit_price: 100, ...fields });

describe('kept sale figures', () => {
  let engine: Awaited<ReturnType<typeof makeSqliteEngine>>;
  let store: SqliteCollectionStore;
  let bridge: SqliteBridge;
  let adapter: StorageAdapter;
  const raw = (sql: string) => bridge.database('pelmora.db').prepare(sql).raw().all() as unknown[][];
  const exec = (sql: string) => void bridge.database('pelmora.db').exec(sql);
  const kept = () => ({ orders: raw(SALE_FIGURES_KEPT.orders), variants: raw(SALE_FIGURES_KEPT.variants) });
  const fromScratch = () => ({ orders: raw(SALE_FIGURES_FROM_SCRATCH.orders), variants: raw(SALE_FIGURES_FROM_SCRATCH.variants) });
  const put = (collection: 'orders' | 'order_items' | 'product_variants', records: StoredRecord[]) => store.unitOfWork((u) => records.forEach((r) => u.put(collection, r)));

  beforeEach(async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    localStorage.clear();
    localStorage.setItem(ACTIVE_ORG_KEY, String(ORG));
    engine = await makeSqliteEngine();
    ({ store, bridge } = engine);
    adapter = new SqliteStorageAdapter(store) as unknown as StorageAdapter;
    await store.unitOfWork((u) => {
      u.put('warehouses', { id: 2, organization_id: ORG, name: 'Shop' });
      VARIANTS.forEach((v) => u.put('product_variants', v));
      [11, 12, 13].forEach((v, i) => u.put('inventory_items', { id: i + 1, organization_id: ORG, variant_id: v, warehouse_id: 2, quantity: 50 }));
    });
  });
  afterEach(() => {
    engine.dispose();
    vi.restoreAllMocks();
  });

  it('equal the sums from scratch after every kind of write', async () => {
    let sold: StoredRecord = {};
    const sale = (key: string, lines: StoredRecord[]) => adapter.submitSale({ sale_key: key, warehouse_id: 2, payment_method: 'cash', tax_rate: 9, lines } as never);
    const steps: Array<[string, () => Promise<unknown> | void]> = [
      ['a sale at the till', async () => (sold = (await sale('cart-1', [{ variant_id: 11, quantity: 2, unit_price: 150 }, { variant_id: '12', quantity: 1, unit_price: 100, discount: 10 }])).order)],
      ['a sale of a variant without a cost', () => sale('cart-2', [{ variant_id: 13, quantity: 3, unit_price: 80 }])],
      ['cancelled', () => adapter.changeOrderStatus(sold.id, 'cancelled')],
      ['completed again', () => adapter.changeOrderStatus(sold.id, 'completed')],
      ['refunded', async () => adapter.saveOrder({ ...(await adapter.getOrderById(sold.id))!, payment_status: 'refunded' })],
      ['paid again', async () => adapter.saveOrder({ ...(await adapter.getOrderById(sold.id))!, payment_status: 'paid' })],
      [
        'edited: a line changed, one removed, one added',
        async () => {
          const [first] = await adapter.getOrderItems(sold.id);
          await adapter.saveOrder((await adapter.getOrderById(sold.id))!, [{ ...first, quantity: 5 }, { variant_id: 13, quantity: 1, unit_price: 70 }]);
        },
      ],
      [
        'an import: lines before their orders, order ids as text, a line naming its variant by product_variant_id, a line naming none',
        async () => {
          await put('order_items', [line(101, '50'), line(102, 50, { variant_id: null, product_variant_id: 12, unit_cost: 9 }), line(103, 51, { variant_id: undefined, unit_price: 30 })]);
          await put('orders', [order(50, { order_date: '2025-03-01' }), order(51, { status: 'processing', date_created: '', order_date: '2025-05-02' })]);
        },
      ],
      ['a line written over, to another order and variant', () => put('order_items', [line(101, 51, { variant_id: 12, quantity: 4 })])],
      ['a variant given a cost', () => put('product_variants', [{ ...VARIANTS[2], cost: 33 }])],
      ['a variant written over in place', () => exec("UPDATE product_variants SET data = json_set(data, '$.buy_price', 5) WHERE id = 12")],
      ['a variant removed', () => store.unitOfWork((u) => u.remove('product_variants', 12))],
      ['an order moved to another shop in place', () => exec('UPDATE orders SET organization_id = 9 WHERE id = 51')],
      ['a line changed in place', () => exec("UPDATE order_items SET data = json_set(data, '$.order_id', 50, '$.quantity', 7) WHERE id = 103")],
      ['a line removed', () => store.unitOfWork((u) => u.remove('order_items', 102))],
      ['an order deleted with its lines', () => adapter.deleteOrder(sold.id)],
      ['a draft', () => put('orders', [order(60, { status: 'draft' })])],
    ];
    for (const [step, write] of steps) {
      await write();
      expect({ step, figures: kept() }).toEqual({ step, figures: fromScratch() });
    }
    // The steps left sales with lines behind, in more than one shop.
    expect(kept().orders.length).toBeGreaterThan(3);
    expect(new Set(kept().variants.map((row) => row[0])).size).toBe(2);
  });

  it('give the sales report of all time the products and categories its lines give over a period', async () => {
    await store.unitOfWork((u) => {
      u.put('categories', { id: 1, organization_id: ORG, name: 'Jackets' });
      u.put('products', { id: 1, organization_id: ORG, title: 'Jacket', category_id: 1 });
      u.put('products', { id: 2, organization_id: ORG, title: 'Scarf' });
    });
    await put('orders', [order(1), order(2, { status: 'processing', date_created: '2025-05-02' }), order(3, { status: 'draft' }), order(4, { payment_status: 'refunded' })]);
    await put('order_items', [
      line(1, 1, { quantity: 2, discount: 10 }),
      line(2, '1', { variant_id: 12, unit_price: 80 }),
      line(3, 2, { variant_id: 13, quantity: 3 }),
      // Named by product_variant_id only, by none, or another shop's variant: no product, and their cost as the line says.
      line(4, 2, { variant_id: undefined, product_variant_id: 11, unit_cost: 7 }),
      line(5, 2, { variant_id: undefined, unit_price: 30 }),
      line(6, 1, { variant_id: 14 }),
      line(7, 3, { quantity: 9 }),
      line(8, 4, { quantity: 9 }),
    ]);
    const shown = (report: Awaited<ReturnType<StorageAdapter['getSalesReport']>>) => ({ summary: report.summary, categories: report.categories, products: report.products, rows: report.rows });
    const allTime = await adapter.getSalesReport({ organizationId: ORG, limit: 10 });
    expect(shown(allTime)).toEqual(shown(await adapter.getSalesReport({ organizationId: ORG, from: '2000-01-01', to: '2099-12-31', limit: 10 })));
    expect(allTime.products.map((p) => [p.name, p.qty, p.netSales, p.cogs, p.unknown])).toEqual([
      ['Jacket', 3, 260, 105, 0],
      ['Scarf', 3, 300, 0, 1],
    ]);
    expect(allTime.categories.map((c) => [c.name, c.qty, c.unknown])).toEqual([['Jackets', 3, 0], ['', 6, 3]]);
  });

  it('are paused through a bulk write and built anew when the store reloads', async () => {
    await put('orders', [order(1)]);
    await put('order_items', [line(1, 1)]);
    await backupStoreOf(store).bulkWrite(async (writer) => {
      // A table emptied whole is refilled without its indexes; the triggers must not need them.
      await writer.clear('product_variants');
      await writer.put('product_variants', VARIANTS);
      await writer.clear('order_items');
      await writer.put('order_items', [line(2, 1, { quantity: 4 }), line(3, 1, { variant_id: 13 })]);
      await writer.put('orders', [order(2)]);
    });
    expect(kept()).toEqual(fromScratch());
    // Lines, pieces, their value, their known cost and how many have none.
    expect(kept().orders.map((row) => row.slice(9))).toEqual([[2, 5, 500, 160, 1], [0, 0, 0, 0, 0]]);
  });

  it('are built anew at start when other statements built them or a bulk write stopped before its end', async () => {
    await put('orders', [order(1)]);
    await put('order_items', [line(1, 1)]);
    const restart = async () => {
      store.dispose();
      ({ store } = await makeSqliteEngine(bridge));
    };
    for (const spoil of ["UPDATE kept_figures_state SET version = 'earlier'", "INSERT INTO kept_figures_paused VALUES ('now')"]) {
      exec(`${spoil}; UPDATE order_figures SET items = 99; DELETE FROM variant_sales`);
      await restart();
      expect({ spoil, figures: kept() }).toEqual({ spoil, figures: fromScratch() });
      expect(raw('SELECT COUNT(*) FROM kept_figures_paused')).toEqual([[0]]);
    }
  });
});
