// Accounting benchmark: saving a ledger entry with 50,000 entries stored and listing the accounts with
// their balances over 100,000 treasury transactions, in the SQLite engine (real SQLite through the bridge
// double) and the localStorage engine; the cloud account list over 20,000 transactions in the fake service.
//
//   npx jiti scripts/bench/accounting.ts [sqlite|local|cloud ...]   (all parts without arguments)
import '../../page/shell/domainStores';
import 'fake-indexeddb/auto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import type { CollectionName } from '../../page/store/collections';
import { LocalCollectionStore } from '../../page/store/local-collection-store';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../../page/store/records';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import { signedInClient } from '../../tests/support/cloud';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { buildDatabase, byCollection, copiesBytes, writeCopies } from './shop-storage';
import { openSqlite } from './shop-storage';

const CUSTOMERS = 2_000;
const SUPPLIERS = 500;
const ENTRIES = 50_000;
const ACCOUNTS = 10;
const TRANSACTIONS = 100_000;

const storage = new QuotaStorage(4 * 1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

const day = (i: number) => new Date(Date.UTC(2025, 0, 1) + (i % 700) * 86_400_000).toISOString();

function* moneyRecords(transactions: number, organizationId = 1, entries = ENTRIES): Generator<[CollectionName, StoredRecord]> {
  yield ['organizations', { id: organizationId, name: 'فروشگاه نمونه', currency: 'TOMAN' }];
  for (let id = 1; id <= CUSTOMERS; id++) yield ['customers', { id, organization_id: organizationId, name: `مشتری ${id}`, phone: `0912${String(id).padStart(7, '0')}`, balance: 0 }];
  for (let id = 1; id <= SUPPLIERS; id++) yield ['suppliers', { id, organization_id: organizationId, name: `تامین‌کننده ${id}`, balance: 0 }];
  for (let id = 1; id <= entries; id++) {
    const supplier = id % 5 === 0;
    const side = id % 3 === 0 ? 'creditor' : 'debtor';
    const amount = 10_000 * ((id % 50) + 1);
    yield ['person_transactions', {
      id, organization_id: organizationId, party_type: supplier ? 'supplier' : 'customer',
      ...(supplier ? { supplier_id: (id % SUPPLIERS) + 1 } : { customer_id: (id % CUSTOMERS) + 1 }),
      type: side, transaction_type: side === 'debtor' ? 'sale_invoice' : 'receipt', amount,
      debit_amount: side === 'debtor' ? amount : 0, credit_amount: side === 'creditor' ? amount : 0,
      status: 'cleared', transaction_date: day(id), date_created: day(id),
    }];
  }
  for (let id = 1; id <= ACCOUNTS; id++) yield ['financial_accounts', { id, organization_id: organizationId, name: `حساب ${id}`, type: id === 1 ? 'cashbox' : 'bank', initial_balance: 1_000_000, current_balance: 0, is_default: id === 1, status: 'active' }];
  for (let id = 1; id <= transactions; id++) {
    const type = ['deposit', 'withdrawal', 'transfer'][id % 3]!;
    yield ['treasury_transactions', {
      id, organization_id: organizationId, type, amount: 1_000 * ((id % 90) + 1),
      source_account_id: type === 'deposit' ? null : (id % ACCOUNTS) + 1,
      destination_account_id: type === 'withdrawal' ? null : ((id + 3) % ACCOUNTS) + 1,
      tracking_code: `TRX-${id}`, reference_type: 'manual', transaction_date: day(id), date_created: day(id),
    }];
  }
}

async function measureMoney(adapter: StorageAdapter, runs: number): Promise<void> {
  await measure('savePersonTransaction: a receipt of a customer', runs, (run) =>
    adapter.savePersonTransaction({ organization_id: 1, party_type: 'customer', customer_id: (run % CUSTOMERS) + 1, transaction_type: 'receive_money', credit_amount: 50_000, debit_amount: 0 }),
  );
  await measure('getFinancialAccounts: 10 accounts with balances', runs, () => adapter.getFinancialAccounts({ organization_id: 1 }));
  await measure('saveTreasuryTransaction: a transfer between two accounts', runs, (run) =>
    adapter.saveTreasuryTransaction({ organization_id: 1, type: 'transfer', source_account_id: (run % ACCOUNTS) + 1, destination_account_id: ((run + 1) % ACCOUNTS) + 1, amount: 5_000 }),
  );
}

async function benchSqlite(): Promise<void> {
  const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-accounting-'));
  try {
    buildDatabase(directory, moneyRecords(TRANSACTIONS));
    const { store, close } = await openSqlite(directory);
    console.log('\nSQLite engine');
    await measureMoney(new SqliteStorageAdapter(store) as unknown as StorageAdapter, 30);
    close();
  } finally {
    setBridgeTransport(null);
    rmSync(directory, { recursive: true, force: true });
  }
}

async function benchLocal(transactions: number, entries: number, note: string): Promise<void> {
  const lists = byCollection(moneyRecords(transactions, 1, entries));
  writeCopies(storage, lists);
  const mib = (copiesBytes(lists) / 1024 / 1024).toFixed(1);
  console.log(`\nlocalStorage engine, ${entries.toLocaleString('en')} entries and ${transactions.toLocaleString('en')} transactions (copies of ${mib} MiB, ${note})`);
  await measureMoney(new LocalStorageAdapter(new LocalCollectionStore()) as unknown as StorageAdapter, 10);
  storage.clear();
  storage.setItem(ACTIVE_ORG_KEY, '1');
}

async function benchCloud(): Promise<void> {
  const fake = await startFakeCloud();
  try {
    const user = fake.control.addUser({ email: 'owner@shop.test', password: 'owner-pass-1' });
    const org = fake.control.addOrganization({ name: 'فروشگاه' }, user.id);
    storage.setItem(ACTIVE_ORG_KEY, String(org.id));
    const lists = byCollection(moneyRecords(20_000, Number(org.id)));
    for (const collection of ['financial_accounts', 'treasury_transactions'] as const) {
      const list = lists.get(collection)!;
      const rows = fake.control.items(collection);
      for (const record of list.slice(0, -1)) rows.push(record as (typeof rows)[number]);
      fake.control.seed(collection, list.slice(-1) as Record<string, unknown>[]);
    }
    const base = new CloudStorageBase({ client: signedInClient(fake), localAdapter: new LocalStorageAdapter() });
    const adapter = new CloudDirectusAdapter({ base }) as unknown as StorageAdapter;
    console.log('\ncloud engine (fake service on 127.0.0.1, 20,000 treasury transactions: two requests per list)');
    await measure('getFinancialAccounts: 10 accounts with balances', 20, () => adapter.getFinancialAccounts({ organization_id: org.id }));
  } finally {
    await fake.stop();
  }
}

console.log(`Accounting benchmark (Node ${process.version}): ${ENTRIES.toLocaleString('en')} ledger entries, ${TRANSACTIONS.toLocaleString('en')} treasury transactions`);
const parts = process.argv.slice(2);
const wanted = (part: string) => parts.length === 0 || parts.includes(part);
if (wanted('sqlite')) await benchSqlite();
if (wanted('local')) {
  await benchLocal(TRANSACTIONS, ENTRIES, 'far beyond the 5 MiB a WebKitGTK origin holds');
  await benchLocal(4_000, 2_000, 'within the 5 MiB quota');
}
if (wanted('cloud')) await benchCloud();
