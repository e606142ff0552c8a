// The till's store reads on the catalog of 10,000 products and 100,000 variants (SQLite engine on the
// system's library): a variant search page per keystroke of the till's typing, and the exact code lookup
// of a scan.
//
//   npx jiti scripts/bench/till-search.ts
import '../../page/shell/domainStores';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { ACTIVE_ORG_KEY } from '../../page/store/records';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { shopRecords, type ShopSize } from './shop-data';
import { buildDatabase, openSqlite, sqliteLibrary } from './shop-storage';

const TILL_CAP = 240;
const RUNS = Number(process.env.BENCH_RUNS) || 7;
const SIZE: ShopSize = { products: 10_000, orders: 0, movements: 0 };
const storage = new QuotaStorage(4 * 1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-till-'));
try {
  buildDatabase(directory, shopRecords(SIZE));
  console.log(`Till store benchmark (Node ${process.version}) on ${await sqliteLibrary()}`);
  const { store, close } = await openSqlite(directory);
  const adapter = new SqliteStorageAdapter(store) as unknown as StorageAdapter;
  for (const typed of ['م', 'مد', 'مدل', 'مدل 4', 'مدل 43', 'مدل 432', 'مدل 4321', 'پیراهن', 'پیراهن مردانه', 'SKU-1', 'zzz']) {
    let total = 0;
    await measure(`variant search page of 60, "${typed}"`, RUNS, async () => {
      total = (await adapter.getPaginatedVariants({ organization_id: 1, search: typed, page: 1, limit: 60 })).totalCount;
    });
    console.log(`    total ${total}`);
    // The till's own request: its total counted no further than a few pages.
    let capped = '';
    await measure(`  the same, total capped at ${TILL_CAP}`, RUNS, async () => {
      const page = await adapter.getPaginatedVariants({ organization_id: 1, search: typed, page: 1, limit: 60, totalCap: TILL_CAP });
      capped = `${page.totalIsCapped ? 'more than ' : ''}${page.totalCount}`;
    });
    console.log(`    total ${capped}`);
    // What a keystroke costs the till: the capped page with each variant's stock in the warehouse in the
    // same read, against the page and then a stock read of its variants apart (as the till did before).
    const tillPage = { organization_id: 1, search: typed, page: 1, limit: 60, totalCap: TILL_CAP };
    await measure(`  the till's page with its stock in the warehouse`, RUNS, () => adapter.getPaginatedVariants({ ...tillPage, warehouse_id: 1 }));
    await measure(`  the page, then its stock read apart`, RUNS, async () => {
      const page = await adapter.getPaginatedVariants(tillPage);
      await Promise.all(page.items.map((v) => adapter.getInventoryItem!(v.id, 1)));
    });
  }
  await measure('exact code lookup (SKU)', 10, (run) => adapter.findVariantsByCode(`SKU-${100000 + 37 * run + 5}-3`, { organization_id: 1 }));
  await measure('exact code lookup (barcode, Persian digits)', 10, (run) =>
    adapter.findVariantsByCode(`626${String(100000000 + 4000 * run + 7).slice(-9)}0`.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d))), { organization_id: 1 }),
  );
  // A scan as the till makes it: the variant, then its stock in the selected warehouse; or both in one read.
  const sku = (run: number) => `SKU-${100000 + 53 * run + 11}-2`;
  await measure('scan: code lookup, then its stock read', 10, async (run) => {
    const [variant] = await adapter.findVariantsByCode(sku(run), { organization_id: 1 });
    await adapter.getInventoryItem!(variant!.id, 1);
  });
  await measure('scan: code lookup with its stock in the warehouse', 10, (run) => adapter.findVariantsByCode(sku(run + 20), { organization_id: 1, warehouse_id: 1 }));
  close();
} finally {
  rmSync(directory, { recursive: true, force: true });
}
