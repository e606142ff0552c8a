// Sales benchmark in the SQLite engine (real SQLite through the bridge double): a 10-line paid sale to a
// named customer with its stock, deposit and ledger entries at 1,000 and at 100,000 stored orders, the
// orders list's first page and search keystrokes (number, customer name; customers list), and a full
// reconciliation that books the deposits every hundredth sale lacks, then a second run that books nothing.
//
//   npx jiti scripts/bench/sales.ts
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import type { CollectionName } from '../../page/store/collections';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../../page/store/records';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { buildDatabase, openSqlite } from './shop-storage';

const VARIANTS = 200;
const CUSTOMERS = 2_000;

const storage = new QuotaStorage(4 * 1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

const day = (i: number) => new Date(Date.UTC(2025, 0, 1) + (i % 700) * 86_400_000).toISOString();

function* salesRecords(orders: number): Generator<[CollectionName, StoredRecord]> {
  yield ['organizations', { id: 1, name: 'فروشگاه نمونه', currency: 'TOMAN' }];
  yield ['warehouses', { id: 1, organization_id: 1, name: 'انبار مرکزی' }];
  for (let id = 1; id <= VARIANTS; id++) {
    yield ['inventory_items', { id, organization_id: 1, variant_id: id, warehouse_id: 1, quantity: 10_000_000, reserved_quantity: 0, damaged_quantity: 0 }];
  }
  for (let id = 1; id <= CUSTOMERS; id++) yield ['customers', { id, organization_id: 1, name: `مشتری ${id}`, phone: `0912${String(id).padStart(7, '0')}`, balance: 0 }];
  const accounts = [['cashbox', 'صندوق'], ['bank', 'بانک'], ['pos', 'کارتخوان']];
  for (const [i, [type, name]] of accounts.entries()) yield ['financial_accounts', { id: i + 1, organization_id: 1, name, type, initial_balance: 0, current_balance: 0, status: 'active' }];
  let line = 1;
  let movement = 1;
  for (let id = 1; id <= orders; id++) {
    const total = 100_000 * ((id % 9) + 1);
    yield ['orders', {
      id, organization_id: 1, order_number: `ORD-${String(100_000 + id)}`, customer_id: (id % CUSTOMERS) + 1, warehouse_id: 1,
      status: 'completed', payment_status: 'paid', payment_method: 'cash', currency: 'TOMAN', subtotal: total, discount: 0, tax: 0, total,
      financial_account_id: 1, sale_key: `seed-${id}`, date_created: day(id),
    }];
    for (let k = 0; k < 2; k++) {
      const variant = ((id + k) % VARIANTS) + 1;
      yield ['order_items', { id: line++, organization_id: 1, order_id: id, variant_id: variant, quantity: 1, unit_price: total / 2, discount: 0, total: total / 2 }];
      yield ['inventory_movements', { id: movement++, organization_id: 1, variant_id: variant, warehouse_id: 1, type: 'sale', quantity: 1, reference_type: 'order', reference_id: String(id), created_at: day(id) }];
    }
    // Every hundredth paid sale lacks its deposit: the first reconciliation books those.
    if (id % 100 !== 0) yield ['treasury_transactions', { id, organization_id: 1, type: 'deposit', destination_account_id: 1, amount: total, tracking_code: `ORD-ORD-${String(100_000 + id)}`, reference_type: 'order', reference_id: String(id), order_id: id, date_created: day(id) }];
  }
}

const tenLines = (run: number) =>
  Array.from({ length: 10 }, (_, k) => ({ variant_id: ((run * 10 + k) % VARIANTS) + 1, quantity: 1, unit_price: 150_000, discount: 0 }));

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
