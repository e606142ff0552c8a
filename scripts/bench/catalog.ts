// Catalog benchmark: the product list, its pages and searches, and a variant saved with its stock, in
// the SQLite engine (through the real-SQLite bridge double) with 10,000 products and 100,000 variants.
//
//   npx jiti scripts/bench/catalog.ts
import Database from 'better-sqlite3';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import type { CollectionName } from '../../page/store/collections';
import { ACTIVE_ORG_KEY, organizationColumn, type StoredRecord } from '../../page/store/records';
import { SqliteCollectionStore } from '../../page/store/sqlite-collection-store';
import { schemaStatements, writeRow } from '../../page/store/sqlite-schema';
import { createSqliteBridge } from '../../tests/support/sqlite-bridge';
import { QuotaStorage } from './quota-storage';
import { shopRecords, type ShopSize } from './shop-data';

const SIZE: ShopSize = { products: 10_000, orders: 0, movements: 0 };

const storage = new QuotaStorage(4 * 1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

const ms = (n: number) => `${n < 10 ? n.toFixed(2) : n.toFixed(1)} ms`;

async function measure(label: string, runs: number, task: (run: number) => Promise<unknown>): Promise<void> {
  const times: number[] = [];
  for (let run = 0; run < runs; run++) {
    const start = performance.now();
    await task(run);
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const median = times[Math.floor(times.length / 2)]!;
  const p90 = times[Math.min(times.length - 1, Math.floor(times.length * 0.9))]!;
  console.log(`  ${label.padEnd(58)} median ${ms(median).padStart(10)}   p90 ${ms(p90).padStart(10)}   (${runs} runs)`);
}

function fillDatabase(path: string): { variants: number } {
  const db = new Database(path);
  db.pragma('journal_mode = WAL');
  for (const { query } of schemaStatements()) db.exec(query);
  let variants = 0;
  db.transaction(() => {
    const statements = new Map<CollectionName, Database.Statement>();
    for (const [collection, record] of shopRecords(SIZE)) {
      if (!statements.has(collection)) statements.set(collection, db.prepare(writeRow(collection)));
      statements.get(collection)!.run({ 1: record.id, 2: organizationColumn(record as StoredRecord), 3: JSON.stringify(record) });
      if (collection === 'product_variants') variants++;
    }
  })();
  db.close();
  return { variants };
}

const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-catalog-'));
try {
  const { variants } = fillDatabase(join(directory, 'pelmora.db'));
  const bridge = createSqliteBridge({ directory });
  setBridgeTransport(bridge.transport);
  const engine = new SqliteCollectionStore({ useDatabase: () => true });
  await engine.init();
  const adapter = new SqliteStorageAdapter(engine) as unknown as StorageAdapter;
  console.log(`Catalog benchmark (Node ${process.version}), SQLite engine: ${SIZE.products.toLocaleString('en')} products, ${variants.toLocaleString('en')} variants and stock records`);
  await measure('a page of 25 products with their totals (page 1)', 20, () => adapter.getPaginatedProducts({ organization_id: 1, page: 1, limit: 25 }));
  await measure('a page of 25 products deep in the list (page 300)', 20, () => adapter.getPaginatedProducts({ organization_id: 1, page: 300, limit: 25 }));
  await measure('a page of one category and status', 20, (run) => adapter.getPaginatedProducts({ organization_id: 1, category_id: (run % 40) + 1, status: 'draft', limit: 25 }));
  await measure('a page of a search by SKU', 5, (run) => adapter.getPaginatedProducts({ organization_id: 1, search: `SKU-${100000 + 17 * run + 3}`, limit: 25 }));
  await measure('a page of a search by a Persian word (reads every product)', 5, () => adapter.getPaginatedProducts({ organization_id: 1, search: 'پیراهن مردانه', limit: 25 }));
  await measure('the whole product list with totals', 5, () => adapter.getProducts({ organization_id: 1 }));
  await measure('a product by id with its totals', 20, (run) => adapter.getProductById(run * 97 + 1));
  await measure('the variants of one product', 20, (run) => adapter.getVariantsByProductId(run * 97 + 1));
  await measure('a variant saved with a new stock quantity', 20, (run) =>
    adapter.saveVariant({ id: run * 131 + 1, organization_id: 1, product_id: Math.ceil((run * 131 + 1) / 10), stock_quantity: 40 + run }, 1),
  );
  await measure('a product deleted with its variants and stock', 10, (run) => adapter.deleteProduct(SIZE.products - run));
  engine.dispose();
  bridge.close();
} finally {
  setBridgeTransport(null);
  rmSync(directory, { recursive: true, force: true });
}
