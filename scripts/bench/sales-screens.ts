// What the orders and customers screens read at 100,000 orders in the SQLite engine (real SQLite through
// the bridge double), call for call as the screens make them: the orders screen's first page with its
// lookups, a search keystroke, opening an order, and the customers screen's first page with its sale
// figures. Shop: 10,000 products, 100,000 variants, 100,000 orders of 3 lines, 2,000 customers.
//
//   npx jiti scripts/bench/sales-screens.ts
import '../../page/shell/domainStores';
import { mkdtempSync, rmSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import type { CollectionName } from '../../page/store/collections';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../../page/store/records';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { buildDatabase, openSqlite } from './shop-storage';
import { FULL_SIZE, shopRecords } from './shop-data';

const CUSTOMERS = 2_000;

const storage = new QuotaStorage(4 * 1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

function* records(): Generator<[CollectionName, StoredRecord]> {
  for (let id = 1; id <= CUSTOMERS; id++) {
    yield ['customers', { id, organization_id: 1, name: `مشتری ${id}`, phone: `0912${String(id).padStart(7, '0')}`, status: 'active', date_created: '2025-01-01T10:00:00.000Z' }];
  }
  for (const [i, type] of ['cashbox', 'bank', 'pos'].entries()) yield ['financial_accounts', { id: i + 1, organization_id: 1, name: type, type, initial_balance: 0, status: 'active' }];
  for (const [collection, record] of shopRecords(FULL_SIZE)) {
    yield collection === 'orders' ? [collection, { ...record, customer_id: (Number(record.id) % CUSTOMERS) + 1 }] : [collection, record];
  }
}

const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-sales-screens-'));
try {
  console.log(`Sales screens benchmark (Node ${process.version}), load average before: ${loadavg().map((n) => n.toFixed(1)).join(' ')}`);
  buildDatabase(directory, records());
  const { store, close } = await openSqlite(directory);
  const adapter = new SqliteStorageAdapter(store) as unknown as StorageAdapter;
  const org = { organization_id: 1 };
  // The first reads open the database and fill its search tables; the screens never pay for that.
  await adapter.getPaginatedOrders({ ...org, page: 1, limit: 25, search: 'x' });
  await adapter.getPaginatedCustomers({ ...org, page: 1, limit: 25, search: 'x' });

  console.log('\nSQLite engine, 100,000 orders');
  await measure('orders screen: first page with its lookups', 20, () =>
    Promise.all([adapter.getPaginatedOrders({ ...org, page: 1, limit: 25 }), adapter.getWarehouses(org), adapter.getFinancialAccounts(org)]),
  );
  await measure('orders screen: a keystroke, order number "1234"', 20, (run) => adapter.getPaginatedOrders({ ...org, page: 1, limit: 25, search: String(1_234 + run) }));
  await measure('orders screen: a keystroke, customer name', 20, (run) => adapter.getPaginatedOrders({ ...org, page: 1, limit: 25, search: `مشتری ${String(1_000 + run)}` }));
  await measure('orders screen: a keystroke, one letter', 20, () => adapter.getPaginatedOrders({ ...org, page: 1, limit: 25, search: 'م' }));
  await measure('orders screen: a keystroke, two letters', 20, () => adapter.getPaginatedOrders({ ...org, page: 1, limit: 25, search: 'مش' }));
  // Worst cases of a short word: one no order holds walks the whole search table; a filter reads the rows.
  await measure('orders screen: a keystroke, two letters none holds', 20, () => adapter.getPaginatedOrders({ ...org, page: 1, limit: 25, search: 'ژژ' }));
  await measure('orders screen: a keystroke, two letters and a status', 20, () =>
    adapter.getPaginatedOrders({ ...org, page: 1, limit: 25, search: 'مش', status: 'completed' }),
  );
  await measure('orders screen: opening an order (3 lines)', 20, (run) => adapter.getOrderItemsWithVariants!(1 + run * 4_999));
  await measure('customers screen: open (first page and sale figures)', 20, async () => {
    const page = await adapter.getPaginatedCustomers({ ...org, page: 1, limit: 25 });
    return adapter.getCustomerSaleFigures!(page.items.map((c) => c.id), org);
  });
  await measure('customers screen: page of 100 with sale figures', 10, async (run) => {
    const page = await adapter.getPaginatedCustomers({ ...org, page: 1 + run, limit: 100 });
    return adapter.getCustomerSaleFigures!(page.items.map((c) => c.id), org);
  });
  await measure('customers screen: a keystroke', 20, (run) => adapter.getPaginatedCustomers({ ...org, page: 1, limit: 25, search: String(1_000 + run) }));
  console.log(`\nload average after: ${loadavg().map((n) => n.toFixed(1)).join(' ')}`);
  close();
} finally {
  setBridgeTransport(null);
  rmSync(directory, { recursive: true, force: true });
}
