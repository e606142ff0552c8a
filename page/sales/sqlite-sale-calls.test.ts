// A sale at the desktop counter costs a fixed number of bridge calls, however many lines it holds:
// its reads sent together, then its writes as one batch.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { makeSqliteEngine } from '../../tests/support/store-engines';
import { SqliteStorageAdapter } from '../store/adapter/sqlite-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import { ACTIVE_ORG_KEY, normalizeId } from '../store/records';
import type { SaleInput } from './record-sales-storage';

let engine: Awaited<ReturnType<typeof makeSqliteEngine>>;
let adapter: StorageAdapter;
beforeEach(async () => {
  localStorage.setItem(ACTIVE_ORG_KEY, '1');
  engine = await makeSqliteEngine();
  await engine.store.unitOfWork((u) => {
    u.put('warehouses', { id: 1, organization_id: 1, name: 'Shop' });
    u.put('customers', { id: 5, organization_id: 1, name: 'Sara', balance: 0 });
    for (let v = 1; v <= 10; v++) u.put('inventory_items', { id: v, organization_id: 1, variant_id: v, warehouse_id: 1, quantity: 20 });
  });
  adapter = new SqliteStorageAdapter(engine.store) as unknown as StorageAdapter;
  // The shop's accounts are made by its first paid sale; the sales counted are later ones.
  await adapter.submitSale(sale('first', 'pos', 5));
  await engine.store.flushMirrors();
});
afterEach(() => engine.dispose());

const sale = (key: string, payment_method: SaleInput['payment_method'], customer_id?: number): SaleInput => ({
  sale_key: key,
  warehouse_id: 1,
  payment_method,
  customer_id,
  tax_rate: 9,
  lines: Array.from({ length: 10 }, (_, i) => ({ variant_id: i + 1, quantity: 1, unit_price: 1000 })),
});

const ofOrder = async (collection: 'inventory_movements' | 'treasury_transactions' | 'person_transactions', id: unknown) =>
  (await engine.store.getItems(collection)).filter((r) => r.reference_type === 'order' && String(r.reference_id) === String(id)).length;

it.each([
  // sale, [selects, write batches], [movements, deposits, ledger entries]
  ['paid, named customer', sale('k', 'pos', 5), [1, 1], [10, 1, 2]],
  ['paid, walk-in', sale('k', 'cash'), [1, 1], [10, 1, 0]],
  ['on credit, named customer', sale('k', 'credit', 5), [1, 1], [10, 0, 1]],
  // Answers the first sale: its lines are read by its id, nothing is written.
  ['the first key again', sale('first', 'pos', 5), [2, 0], [10, 1, 2]],
] as const)('a 10-line sale %s: its reads in one call, its writes in one', async (_name, given, [selects, batches], booked) => {
  engine.bridge.calls.clear();
  const { order, items } = await adapter.submitSale(given);
  expect([engine.bridge.calls.get('plugin:sql|select') ?? 0, engine.bridge.calls.get('plugin:sql|execute_batch') ?? 0]).toEqual([selects, batches]);
  expect(items).toHaveLength(10);
  expect(await Promise.all([ofOrder('inventory_movements', order.id), ofOrder('treasury_transactions', order.id), ofOrder('person_transactions', order.id)])).toEqual(booked);
  const stock = (await engine.store.getItems('inventory_items')).find((r) => normalizeId(r.variant_id) === 1)?.quantity;
  expect(stock).toBe(given.sale_key === 'first' ? 19 : 18);
});

describe('changes to a stored sale: reads in two calls, writes in one', () => {
  const stockOf = async (variant: number) => (await engine.store.getItems('inventory_items')).find((r) => normalizeId(r.variant_id) === variant)?.quantity;
  const counted = async (change: () => Promise<unknown>) => {
    engine.bridge.calls.clear();
    await change();
    return [engine.bridge.calls.get('plugin:sql|select') ?? 0, engine.bridge.calls.get('plugin:sql|execute_batch') ?? 0];
  };
  let sold: { id: unknown; credit: unknown };
  beforeEach(async () => {
    const first = (await engine.store.find('orders', { sale_key: 'first' }))[0]!;
    const credit = await adapter.submitSale(sale('credit', 'credit', 5));
    await engine.store.flushMirrors();
    sold = { id: first.id, credit: credit.order.id };
  });

  it.each([
    // change, [selects, write batches], [movements, deposits, ledger entries] of the first sale, its variant 1's stock after
    ['cancelled', () => adapter.changeOrderStatus(sold.id, 'cancelled'), [2, 1], [20, 0, 0], 19],
    ['edited: ten lines of two units each', async () => adapter.saveOrder({ id: sold.id, notes: 'دو تا' }, Array.from({ length: 10 }, (_, i) => ({ variant_id: i + 1, quantity: 2, unit_price: 1000 }))), [2, 1], [20, 1, 2], 17],
    ['deleted', () => adapter.deleteOrder(sold.id), [2, 1], [20, 0, 0], 19],
  ] as const)('the first sale %s', async (_name, change, calls, booked, stock) => {
    expect(await counted(change)).toEqual(calls);
    expect(await Promise.all([ofOrder('inventory_movements', sold.id), ofOrder('treasury_transactions', sold.id), ofOrder('person_transactions', sold.id)])).toEqual(booked);
    expect(await stockOf(1)).toBe(stock);
  });

  it('settles a sale on credit', async () => {
    expect(await counted(() => adapter.settleOrder(sold.credit))).toEqual([2, 1]);
    expect([await ofOrder('treasury_transactions', sold.credit), await ofOrder('person_transactions', sold.credit)]).toEqual([1, 2]);
  });
});
