// Shifts benchmark: 1,000 shifts (5 open) over 100,000 orders stamped with them, in the SQLite engine (real
// SQLite through the bridge double) and the localStorage engine. Figures: the till's active-shift lookup,
// the shift dialog's open shifts, a history page (plain and filtered) and closing a shift with its snapshot.
//
//   npx jiti scripts/bench/shifts.ts [sqlite|local ...]   (both without arguments)
import '../../page/shell/domainStores';
import 'fake-indexeddb/auto';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { setBridgeTransport } from '../../page/platform/bridge';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import { LocalCollectionStore } from '../../page/store/local-collection-store';
import { SqliteStorageAdapter } from '../../page/store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import type { CollectionName } from '../../page/store/collections';
import { ACTIVE_ORG_KEY, type StoredRecord } from '../../page/store/records';
import { QuotaStorage } from './quota-storage';
import { measure } from './measure';
import { buildDatabase, byCollection, openSqlite, writeCopies } from './shop-storage';

const SHIFTS = 1_000;
const OPEN = 5;
const ORDERS = 100_000;
const CASHIERS = 20;
const WAREHOUSES = 5;
const METHODS = ['cash', 'pos', 'card_to_card', 'credit'];

const storage = new QuotaStorage(1024 * 1024 * 1024);
Object.assign(globalThis, { localStorage: storage });
storage.setItem(ACTIVE_ORG_KEY, '1');

const day = (i: number) => new Date(Date.UTC(2024, 0, 1) + i * 8 * 3_600_000).toISOString();

function* shiftRecords(): Generator<[CollectionName, StoredRecord]> {
  yield ['organizations', { id: 1, name: 'فروشگاه نمونه', currency: 'TOMAN' }];
  for (let id = 1; id <= WAREHOUSES; id++) yield ['warehouses', { id, organization_id: 1, name: `شعبه ${id}`, status: 'active' }];
  yield ['financial_accounts', { id: 1, organization_id: 1, name: 'صندوق', type: 'cashbox', opening_balance: 0, status: 'active' }];
  for (let id = 1; id <= CASHIERS; id++) yield ['organization_users', { id, organization_id: 1, user_id: String(id), email: `c${id}@shop.test`, first_name: `صندوقدار ${id}`, role: 'cashier' }];
  for (let id = 1; id <= SHIFTS; id++) {
    const open = id > SHIFTS - OPEN;
    yield ['pos_shifts', {
      id, organization_id: 1, user_id: String(1 + (id % CASHIERS)), warehouse_id: 1 + (id % WAREHOUSES), financial_account_id: 1, opening_balance: '500000',
      status: open ? 'open' : 'closed', opened_at: day(id), closed_at: open ? null : day(id + 1), notes: id % 10 === 0 ? 'کسری صندوق' : '',
      ...(open ? {} : { closing_balance: '2500000', total_sales_amount: 10_000_000, total_cash_amount: 2_500_000, total_pos_amount: 2_500_000, total_card_amount: 2_500_000, total_credit_amount: 2_500_000, total_orders_count: 100 }),
    }];
  }
  for (let id = 1; id <= ORDERS; id++) {
    const shift = 1 + Math.floor((id - 1) / (ORDERS / SHIFTS));
    yield ['orders', { id, organization_id: 1, order_number: `S-${id}`, status: 'completed', payment_status: 'paid', payment_method: METHODS[id % 4], total: 100_000, subtotal: 100_000, tax: 0, pos_shift_id: shift, warehouse_id: 1 + (shift % WAREHOUSES), date_created: day(shift) }];
  }
}

async function figures(adapter: StorageAdapter, runs: number) {
  // The newest open shift: cashier 1 + (1000 % 20) = 1 in warehouse 1 + (1000 % 5) = 1.
  await measure('getActivePosShift: the seller\'s shift in the warehouse', runs, () => adapter.getActivePosShift('1', 1));
  await measure('getPosShifts: open shifts with live totals (shift dialog)', runs, () => adapter.getPosShifts({ organization_id: 1, status: 'open' } as never));
  await measure('getPosShiftPage: history, page 1 of 20 rows', runs, () => adapter.getPosShiftPage({ organization_id: 1, page: 1, limit: 20 }));
  await measure('getPosShiftPage: closed, warehouse 2, cashier 7, page 1', runs, () => adapter.getPosShiftPage({ organization_id: 1, page: 1, limit: 20, status: 'closed', warehouse_id: 2, user_id: '7' }));
  await measure('getPosShiftPage: search "کسری", page 3', runs, () => adapter.getPosShiftPage({ organization_id: 1, page: 3, limit: 20, search: 'کسری' }));
  let next = SHIFTS - OPEN + 1;
  await measure('closePosShift: snapshot of 100 stamped orders', OPEN, () => adapter.closePosShift(next++, 2_400_000, 'bench'));
}

const parts = process.argv.slice(2);
const wanted = (part: string) => parts.length === 0 || parts.includes(part);
console.log(`Shifts benchmark (Node ${process.version}): ${SHIFTS.toLocaleString('en')} shifts, ${ORDERS.toLocaleString('en')} orders`);

if (wanted('sqlite')) {
  const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-shifts-'));
  try {
    buildDatabase(directory, shiftRecords());
    const { store, close } = await openSqlite(directory);
    console.log('\nSQLite engine');
    await figures(new SqliteStorageAdapter(store) as unknown as StorageAdapter, 9);
    close();
  } finally {
    setBridgeTransport(null);
    rmSync(directory, { recursive: true, force: true });
  }
}

if (wanted('local')) {
  writeCopies(storage, byCollection(shiftRecords()));
  console.log('\nlocalStorage engine');
  await figures(new LocalStorageAdapter(new LocalCollectionStore()) as unknown as StorageAdapter, 5);
}
