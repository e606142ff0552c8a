// A shop's sales for the sales benchmarks: stock for 200 variants, 2,000 customers, three accounts and the
// given number of paid sales with their lines, movements and deposits (every hundredth deposit missing).
import type { CollectionName } from '../../page/store/collections';
import type { StoredRecord } from '../../page/store/records';

export const VARIANTS = 200;
export const CUSTOMERS = 2_000;

const day = (i: number) => new Date(Date.UTC(2025, 0, 1) + (i % 700) * 86_400_000).toISOString();

export function* salesRecords(orders: number): Generator<[CollectionName, StoredRecord]> {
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

/** The ten lines of a benchmark sale, different variants run after run. */
export const tenLines = (run: number) =>
  Array.from({ length: 10 }, (_, k) => ({ variant_id: ((run * 10 + k) % VARIANTS) + 1, quantity: 1, unit_price: 150_000, discount: 0 }));

