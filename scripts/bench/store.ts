// Store benchmark: the SQLite engine (through the real-SQLite bridge double) at full size, and the
// localStorage engine at the largest size WebKitGTK's quota holds.
//
//   npx jiti scripts/bench/store.ts           full size (about a minute to build the database)
//   npx jiti scripts/bench/store.ts --quick   a tenth of it
import '../../page/shell/domainStores';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { COLLECTIONS } from '../../page/store/collections';
import { LocalCollectionStore } from '../../page/store/local-collection-store';
import type { RecordStore } from '../../page/store/record-store';
import { QuotaStorage, WEBKIT_QUOTA_BYTES } from './quota-storage';
import { measure } from './measure';
import { FULL_SIZE, order, scaled, shopRecords, type ShopSize } from './shop-data';
import { buildDatabase, byCollection, copiesBytes, openSqlite, sqliteLibrary, writeCopies } from './shop-storage';

const storage = new QuotaStorage();
Object.assign(globalThis, { localStorage: storage });

const quick = process.argv.includes('--quick');
const fullSize = quick ? scaled(FULL_SIZE, 0.1) : FULL_SIZE;

const sizeText = (s: ShopSize) =>
  `${s.products.toLocaleString('en')} products × 10 variants, ${s.orders.toLocaleString('en')} orders with ` +
  `${(s.orders * 3).toLocaleString('en')} lines, ${s.movements.toLocaleString('en')} movements`;

// ---- the operations measured, written as a domain store would

async function productWithVariants(store: RecordStore): Promise<void> {
  await store.unitOfWork(async (u) => {
    const productId = await u.nextId('products');
    u.put('products', { id: productId, organization_id: 1, title: 'پیراهن تازه', sku: `SKU-N${productId}`, status: 'active' });
    for (let i = 0; i < 10; i++) {
      const id = await u.nextId('product_variants');
      u.put('product_variants', { id, organization_id: 1, product_id: productId, sku: `SKU-N${productId}-${i}`, color_id: (i % 2) + 1, size_id: (i % 5) + 1 });
    }
  });
}

/**
 * A sale of three lines: order, lines, movements booked by reference, stock records: ten writes. What
 * it reads is asked for together (one bridge call), then the writes go as one batch.
 */
async function saleOfTenWrites(store: RecordStore, variants: number): Promise<void> {
  await store.unitOfWork(async (u) => {
    const orderId = await u.nextId('orders');
    u.put('orders', { ...order(orderId), status: 'completed' });
    const lines = [0, 1, 2].map((line) => ((orderId * 31 + line * 7) % variants) + 1);
    const [booked, ...stocks] = await Promise.all([
      u.findByReference('inventory_movements', 'order', orderId),
      ...lines.map((variantId) => u.find('inventory_items', { variant_id: variantId }, 1)),
    ]);
    for (const [line, variantId] of lines.entries()) {
      u.put('order_items', { id: await u.nextId('order_items'), organization_id: 1, order_id: orderId, variant_id: variantId, quantity: 1 });
      if (booked.some((m) => m.variant_id === variantId)) continue;
      u.put('inventory_movements', {
        id: await u.nextId('inventory_movements'),
        organization_id: 1,
        variant_id: variantId,
        warehouse_id: 1,
        type: 'sale',
        quantity: 1,
        reference_type: 'order',
        reference_id: String(orderId),
        created_at: new Date().toISOString(),
      });
      const [stock] = stocks[line]!;
      if (stock) u.put('inventory_items', { ...stock, quantity: Math.max(0, Number(stock.quantity) - 1) });
    }
  });
}

async function saveOneOrder(store: RecordStore, orders: number, run: number): Promise<void> {
  await store.saveItem('orders', { ...order(((run * 7919) % orders) + 1), notes: `edit ${run}` });
}

// ---- SQLite engine

async function benchSqlite(size: ShopSize): Promise<void> {
  const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-'));
  const small = mkdtempSync(join(tmpdir(), 'pelmora-bench-small-'));
  try {
    let started = performance.now();
    buildDatabase(directory, shopRecords(size));
    buildDatabase(small, shopRecords({ products: size.products, orders: 1_000, movements: 2_000 }));
    const fileMb = statSync(join(directory, 'pelmora.db')).size / 1024 / 1024;
    console.log(`\nSQLite engine: ${sizeText(size)}`);
    console.log(`  (database file ${fileMb.toFixed(0)} MB, built in ${((performance.now() - started) / 1000).toFixed(1)} s)`);

    await measure('opening the store (load, tables, one-time copy check)', 5, async () => (await openSqlite(directory)).close());
    const { store, close } = await openSqlite(directory);
    const variants = size.products * 10;
    await measure('first page of products (25 of the organization)', 20, () => store.queryPage('products', { organizationId: 1, page: 1, limit: 25 }));
    await measure('first page of products searched "پیراهن مردانه"', 10, () => store.queryPage('products', { organizationId: 1, searched: 'پیراهن مردانه' }));
    await measure('page 100 of orders, completed only', 10, () =>
      store.queryPage('orders', { organizationId: 1, page: 100, where: { status: 'completed' } }),
    );
    await measure('a product saved with 10 variants (one unit of work)', 20, () => productWithVariants(store));
    await measure('a unit of work of 10 writes (a sale of three lines)', 20, () => saleOfTenWrites(store, variants));
    const saveLarge = await measure(`one order saved at ${size.orders.toLocaleString('en')} orders`, 50, (run) => saveOneOrder(store, size.orders, run));
    await measure(`  the same, local copies written too (flushMirrors)`, 20, async (run) => {
      await saveOneOrder(store, size.orders, run);
      await store.flushMirrors();
    });
    close();

    const smallStore = await openSqlite(small);
    const saveSmall = await measure('one order saved at 1,000 orders', 50, (run) => saveOneOrder(smallStore.store, 1_000, run));
    await measure(`  the same, local copies written too (flushMirrors)`, 20, async (run) => {
      await saveOneOrder(smallStore.store, 1_000, run);
      await smallStore.store.flushMirrors();
    });
    smallStore.close();
    console.log(`  growth of one save from 1,000 to ${size.orders.toLocaleString('en')} orders: × ${(saveLarge / saveSmall).toFixed(2)}`);
  } finally {
    setBridgeTransport(null);
    rmSync(directory, { recursive: true, force: true });
    rmSync(small, { recursive: true, force: true });
  }
}

// ---- localStorage engine

/** The largest fraction of the full shop whose copies fit the quota with a tenth to spare for work. */
function largestLocalSize(): ShopSize {
  let low = 0.0001;
  let high = 0.05;
  for (let i = 0; i < 20; i++) {
    const mid = (low + high) / 2;
    if (copiesBytes(byCollection(shopRecords(scaled(FULL_SIZE, mid)))) <= WEBKIT_QUOTA_BYTES * 0.9) low = mid;
    else high = mid;
  }
  return scaled(FULL_SIZE, low);
}

function fillCopies(size: ShopSize): void {
  storage.clear();
  writeCopies(storage, byCollection(shopRecords(size)));
}

async function benchLocal(): Promise<void> {
  const size = largestLocalSize();
  fillCopies(size);
  console.log(`\nlocalStorage engine at the largest size the 5 MiB quota holds: ${sizeText(size)}`);
  console.log(`  (copies take ${(storage.usedBytes / 1024 / 1024).toFixed(2)} MiB of ${(WEBKIT_QUOTA_BYTES / 1024 / 1024).toFixed(0)} MiB)`);
  const store = new LocalCollectionStore();
  await measure('opening the store (reading every collection once)', 5, async () => {
    for (const collection of COLLECTIONS) await store.getItems(collection);
  });
  await measure('first page of products (25 of the organization)', 20, () => store.queryPage('products', { organizationId: 1, page: 1, limit: 25 }));
  await measure('a product saved with 10 variants (one unit of work)', 10, async () => {
    await productWithVariants(store);
  });
  await measure('a unit of work of 10 writes (a sale of three lines)', 10, () => saleOfTenWrites(store, size.products * 10));
  const tenth = Math.max(1, Math.floor(size.orders / 10));
  fillCopies({ ...size, orders: tenth });
  const saveSmall = await measure(`one order saved at ${tenth.toLocaleString('en')} orders`, 20, (run) => saveOneOrder(store, tenth, run));
  fillCopies(size);
  const saveLarge = await measure(`one order saved at ${size.orders.toLocaleString('en')} orders`, 20, (run) => saveOneOrder(store, size.orders, run));
  console.log(`  growth of one save from ${tenth} to ${size.orders} orders: × ${(saveLarge / saveSmall).toFixed(2)} (each save rewrites the whole collection)`);
}

console.log(`Store benchmark (Node ${process.version}${quick ? ', quick' : ''}), SQLite engine on ${await sqliteLibrary()}`);
await benchSqlite(fullSize);
await benchLocal();
