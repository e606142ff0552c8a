// An owner's day in cloud mode against the real Directus peer, at each shop size of BENCH_ORDERS (1,000 and
// 10,000 orders unless told): the dashboard's reads all at once, each report, the orders list, a scan and a
// sale, each through the page's own cloud stores, with the requests it took and the growth between sizes.
// The shop is written straight into the peer's database (a tenth of a product per order, ten variants a
// product, two lines an order, a year of days), which takes seconds where the API would take minutes.
import Database from 'better-sqlite3';
import { join } from 'node:path';
import { inject, it } from 'vitest';
import '../../page/shell/domainStores';
import { newDevice, uniqueEmail, use } from '../../tests/support/peer';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import type { CloudRecord, DirectusClient } from '../../page/store/cloud/directusClient';

const SIZES = (process.env.BENCH_ORDERS ?? '1000,10000').split(',').map(Number).filter((n) => n > 0);
const RUNS = Math.max(1, Number(process.env.BENCH_RUNS ?? '3'));
const DAY = 86_400_000;
const DAYS = 365;

/** Writes a shop of `orders` sales into the peer's database for the organization; answers a code to scan and a warehouse. */
function writeShop(file: string, org: number, orders: number): { code: string; warehouse: number; variant: number } {
  const db = new Database(file);
  db.pragma('busy_timeout = 10000');
  const next = (table: string) => Number((db.prepare(`SELECT COALESCE(MAX(id), 0) AS n FROM ${table}`).get() as { n: number }).n) + 1;
  const insert = (table: string, rows: Record<string, unknown>[]) => {
    if (rows.length === 0) return;
    const columns = Object.keys(rows[0]!);
    const statement = db.prepare(`INSERT INTO ${table} (${columns.join(', ')}) VALUES (${columns.map((c) => `@${c}`).join(', ')})`);
    for (const row of rows) statement.run(row);
  };
  const now = Date.now();
  const products = Math.max(10, Math.round(orders / 10));
  const variantsPer = 10;
  let seed = 7;
  const random = () => ((seed = (seed * 1_103_515_245 + 12_345) % 2_147_483_648) / 2_147_483_648);
  const pick = (n: number) => Math.floor(random() * n);
  const ids: Record<string, number> = {};
  for (const table of ['categories', 'brands', 'colors', 'sizes', 'warehouses', 'products', 'product_variants', 'inventory_items', 'customers', 'orders', 'order_items', 'inventory_movements', 'suppliers']) ids[table] = next(table);
  let code = '';
  db.transaction(() => {
    insert('categories', Array.from({ length: 12 }, (_, i) => ({ id: ids.categories! + i, organization_id: org, name: `دسته ${i + 1}`, status: 'active' })));
    insert('brands', Array.from({ length: 8 }, (_, i) => ({ id: ids.brands! + i, organization_id: org, name: `برند ${i + 1}`, status: 'active' })));
    insert('colors', Array.from({ length: 8 }, (_, i) => ({ id: ids.colors! + i, organization_id: org, name: `رنگ ${i + 1}`, hex: `#${String(i).repeat(6)}` })));
    insert('sizes', Array.from({ length: 6 }, (_, i) => ({ id: ids.sizes! + i, organization_id: org, name: ['S', 'M', 'L', 'XL', '38', '40'][i] })));
    insert('warehouses', [0, 1].map((i) => ({ id: ids.warehouses! + i, organization_id: org, name: `انبار ${i + 1}`, code: `W${i + 1}`, type: 'warehouse', status: 'active' })));
    insert('suppliers', Array.from({ length: 20 }, (_, i) => ({ id: ids.suppliers! + i, organization_id: org, name: `تامین ${i + 1}`, status: 'active' })));
    insert('customers', Array.from({ length: Math.max(10, Math.round(orders / 20)) }, (_, i) => ({ id: ids.customers! + i, organization_id: org, name: `مشتری ${i + 1}`, phone: `0912${String(i).padStart(7, '0')}` })));
    insert('products', Array.from({ length: products }, (_, i) => ({
      id: ids.products! + i, organization_id: org, title: `محصول ${i + 1}`, status: 'active', category_id: ids.categories! + (i % 12), brand_id: ids.brands! + (i % 8), date_created: now - pick(DAYS) * DAY,
    })));
    const variants = products * variantsPer;
    insert('product_variants', Array.from({ length: variants }, (_, i) => {
      const price = 100_000 + pick(40) * 25_000;
      return {
        id: ids.product_variants! + i, organization_id: org, product_id: ids.products! + Math.floor(i / variantsPer), color_id: ids.colors! + (i % 8), size_id: ids.sizes! + (i % 6),
        sku: `SKU-${org}-${i}`, barcode: `20${String(org).padStart(4, '0')}${String(i).padStart(7, '0')}`, price, cost: Math.round(price * 0.55), status: 'active', date_created: now - (DAYS + pick(60)) * DAY,
      };
    }));
    code = `20${String(org).padStart(4, '0')}${String(0).padStart(7, '0')}`;
    insert('inventory_items', Array.from({ length: variants }, (_, i) => ({
      id: ids.inventory_items! + i, organization_id: org, variant_id: ids.product_variants! + i, warehouse_id: ids.warehouses! + (i % 2), quantity: pick(31), reserved_quantity: 0, damaged_quantity: 0, reorder_point: 5, safety_stock: 2,
    })));
    const lines: Record<string, unknown>[] = [];
    const movements: Record<string, unknown>[] = [];
    insert('orders', Array.from({ length: orders }, (_, i) => {
      const id = ids.orders! + i;
      const at = now - pick(DAYS) * DAY - pick(DAY);
      let subtotal = 0;
      for (let l = 0; l < 2; l++) {
        const variant = ids.product_variants! + pick(variants);
        const quantity = 1 + pick(3);
        const price = 100_000 + pick(40) * 25_000;
        subtotal += quantity * price;
        lines.push({ id: ids.order_items! + lines.length, organization_id: org, order_id: id, variant_id: variant, quantity, unit_price: price, unit_cost: Math.round(price * 0.55), discount: 0, total: quantity * price, created_at: at });
        movements.push({ id: ids.inventory_movements! + movements.length, organization_id: org, variant_id: variant, warehouse_id: ids.warehouses!, type: 'sale', quantity, reference_type: 'order', reference_id: String(id), created_at: at });
      }
      const status = i % 25 === 0 ? 'cancelled' : i % 40 === 0 ? 'draft' : 'completed';
      return { id, organization_id: org, order_number: `ORD-${String(i + 1).padStart(6, '0')}`, customer_id: i % 3 === 0 ? ids.customers! + pick(Math.max(10, Math.round(orders / 20))) : null, warehouse_id: ids.warehouses!, status, payment_status: 'paid', payment_method: 'cash', subtotal, discount: 0, tax: 0, total: subtotal, date_created: at };
    }));
    insert('order_items', lines);
    insert('inventory_movements', movements);
  })();
  db.close();
  return { code, warehouse: ids.warehouses!, variant: ids.product_variants! };
}

/** The page's cloud adapter on the device, counting the requests it makes. */
function countedAdapter(client: DirectusClient): { adapter: StorageAdapter; requests: () => number } {
  let count = 0;
  const counting = new Proxy(client, {
    get(target, key, receiver) {
      const value = Reflect.get(target, key, receiver);
      if (typeof value !== 'function') return value;
      return (...args: unknown[]) => {
        if (['request', 'getItems', 'getPaginatedItems', 'getItem', 'createItem', 'createItems', 'updateItem', 'updateItems', 'deleteItem', 'deleteItems'].includes(String(key))) count++;
        return value.apply(target, args);
      };
    },
  });
  const adapter = new CloudDirectusAdapter({ base: new CloudStorageBase({ client: counting, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
  return { adapter, requests: () => count };
}

const localDay = (ms: number) => {
  const d = new Date(ms);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};

it('times an owner\'s day in cloud mode at each shop size', async () => {
  const data = inject('peerData');
  const results = new Map<string, number[]>();
  console.log(`cloud day: peer ${inject('peerUrl')}, sizes ${SIZES.join(', ')} orders, median of ${RUNS}; load ${(await import('node:os')).loadavg().map((l) => l.toFixed(1)).join(' ')}`);
  for (const orders of SIZES) {
    const device = newDevice();
    const answer = await device.client.register({ first_name: 'bench', last_name: 'day', user_phone: '09120000000', email: uniqueEmail('day'), password: 'bench-pass-12345', org_name: 'bench day', currency: 'TOMAN' });
    const org = Number((answer.organization as CloudRecord).id);
    const started = performance.now();
    const { code, warehouse, variant } = writeShop(join(data, 'data.db'), org, orders);
    console.log(`  ${orders} orders: shop written in ${((performance.now() - started) / 1000).toFixed(1)} s`);
    const client = use(device);
    const { adapter, requests } = countedAdapter(client);
    const today = localDay(Date.now());
    const monthAgo = localDay(Date.now() - 29 * DAY);
    const yearStart = `${today.slice(0, 4)}-01-01`;
    let sales = 0;
    // Each step with what it answered in brief, so an answer from the empty device copy shows.
    type Answer = Record<string, unknown> & { summary?: { ordersCount: number }; totalCount?: number; count?: number; totalSoldQty?: number; order?: { id: unknown } };
    const brief: Record<string, (a: unknown) => string> = {
      dashboard: (a) => `${(a as Array<{ totalOrdersCount?: number }>)[0]?.totalOrdersCount} sales`,
      'report: sales all time': (a) => `${(a as Answer).summary?.ordersCount} sales`,
      'report: sales this year': (a) => `${(a as Answer).summary?.ordersCount} sales`,
      'report: apparel': (a) => `${(a as Answer).totalSoldQty} pieces`,
      'report: dead stock': (a) => `${(a as Answer).count} variants`,
      'report: profit and loss': (a) => `${(a as Answer).ordersCount} sales`,
      'orders list': (a) => `${(a as Answer).totalCount} orders`,
      scan: (a) => `${(a as unknown[]).length} found`,
      sale: (a) => `order ${String((a as Answer).order?.id)}`,
    };
    const steps: Array<[string, () => Promise<unknown>]> = [
      [
        'dashboard',
        () =>
          Promise.all([
            adapter.getDashboardSummary(org),
            adapter.getSalesSeries({ organizationId: org, from: monthAgo, to: today }),
            adapter.getLowStockVariants({ organizationId: org, limit: 8 }),
            adapter.getStockFlowSeries({ organizationId: org, from: monthAgo, to: today }),
            adapter.getStockPicture(org),
          ]),
      ],
      ['report: sales all time', () => adapter.getSalesReport({ organizationId: org, limit: 25 })],
      ['report: sales this year', () => adapter.getSalesReport({ organizationId: org, from: yearStart, to: today, limit: 25 })],
      ['report: apparel', () => adapter.getApparelFigures(org)],
      ['report: dead stock', () => adapter.getDeadStock({ organizationId: org, thresholdDays: 90 })],
      ['report: profit and loss', () => adapter.getProfitLossSummary({ organization_id: org, period: 'all' } as never)],
      ['orders list', () => adapter.getPaginatedOrders({ organization_id: org, page: 1, limit: 25 } as never)],
      ['scan', () => adapter.findVariantsByCode(code, { organization_id: org, warehouse_id: warehouse } as never)],
      [
        'sale',
        () =>
          adapter.submitSale({
            sale_key: `bench-${org}-${sales++}`, organization_id: org, warehouse_id: warehouse, payment_method: 'pos',
            lines: [{ variant_id: variant, quantity: 1, unit_price: 150_000 }],
          }),
      ],
    ];
    for (const [name, step] of steps) {
      const times: number[] = [];
      let asked = 0;
      let answered: unknown;
      for (let run = 0; run < RUNS; run++) {
        const before = requests();
        const t = performance.now();
        answered = await step();
        times.push(performance.now() - t);
        asked = requests() - before;
      }
      const median = [...times].sort((a, b) => a - b)[Math.floor(times.length / 2)]!;
      results.set(name, [...(results.get(name) ?? []), median]);
      console.log(`  ${orders} orders  ${name.padEnd(26)} ${median.toFixed(0).padStart(6)} ms  first ${times[0]!.toFixed(0).padStart(6)} ms  ${String(asked).padStart(3)} request${asked === 1 ? ' ' : 's'}  (${brief[name]?.(answered) ?? ''})`);
    }
  }
  if (SIZES.length > 1) {
    console.log(`growth ${SIZES[0]} → ${SIZES.at(-1)} orders:`);
    for (const [name, medians] of results) console.log(`  ${name.padEnd(26)} ${(medians.at(-1)! / Math.max(medians[0]!, 1)).toFixed(2)}×`);
  }
});
