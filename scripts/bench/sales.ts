// Sales benchmark in the SQLite engine (real SQLite through the bridge double): a 10-line paid sale to a
// named customer with its stock, deposit and ledger entries at 1,000 and at 100,000 stored orders, the
// orders list's first page and search keystrokes (number, customer name; customers list), and a full
// reconciliation that books the deposits every hundredth sale lacks, then a second run that books nothing.
//
//   npx jiti scripts/bench/sales.ts
import '../../page/shell/domainStores';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { ACTIVE_ORG_KEY } from '../../page/store/records';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { buildDatabase, openSqlite } from './shop-storage';
import { CUSTOMERS, salesRecords, tenLines } from './sales-data';

const storage = new QuotaStorage(4 * 1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

async function bench(orders: number): Promise<void> {
  const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-sales-'));
  try {
    buildDatabase(directory, salesRecords(orders));
    const { store, close } = await openSqlite(directory);
    const adapter = new SqliteStorageAdapter(store) as unknown as StorageAdapter;
    console.log(`\nSQLite engine, ${orders.toLocaleString('en')} stored orders`);
    await measure('submitSale: 10 lines, paid, named customer', 30, (run) =>
      adapter.submitSale({ sale_key: `bench-${orders}-${run}`, warehouse_id: 1, payment_method: 'pos', customer_id: (run % CUSTOMERS) + 1, tax_rate: 9, lines: tenLines(run) }),
    );
    await measure('submitSale: the same key again (answers the first)', 30, (run) =>
      adapter.submitSale({ sale_key: `bench-${orders}-${run}`, warehouse_id: 1, payment_method: 'pos', customer_id: (run % CUSTOMERS) + 1, lines: tenLines(run) }),
    );
    await measure('getPaginatedOrders: first page of 25', 20, () => adapter.getPaginatedOrders({ page: 1, limit: 25 }));
    await measure('getPaginatedOrders: a search keystroke', 20, (run) => adapter.getPaginatedOrders({ page: 1, limit: 25, search: String(100_100 + run) }));
    await measure('getPaginatedOrders: a search by customer name', 20, (run) => adapter.getPaginatedOrders({ page: 1, limit: 25, search: `مشتری ${String(1_000 + run)}` }));
    await measure('getPaginatedCustomers: a search keystroke', 20, (run) => adapter.getPaginatedCustomers({ page: 1, limit: 25, search: String(1_000 + run) }));
    const deposits = async () => (await store.selectRows('SELECT COUNT(*) AS n, COALESCE(MAX(id), 0) AS last FROM treasury_transactions', [], ['n', 'last']))[0];
    const before = await deposits();
    await measure('reconcileOrdersWithTreasury: first run (books the missing)', 1, () => adapter.reconcileOrdersWithTreasury(1));
    const first = await deposits();
    await measure('reconcileOrdersWithTreasury: a second full run', 3, () => adapter.reconcileOrdersWithTreasury(1));
    const after = await deposits();
    console.log(`  reconciliation: the first run wrote ${Number(first?.n) - Number(before?.n)} deposits, the later runs ${Number(after?.n) - Number(first?.n)} (last id ${String(first?.last)} → ${String(after?.last)})`);
    close();
  } finally {
    setBridgeTransport(null);
    rmSync(directory, { recursive: true, force: true });
  }
}

console.log(`Sales benchmark (Node ${process.version})`);
await bench(1_000);
await bench(100_000);
