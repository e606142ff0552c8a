// A save killed after each of its requests in turn, then replayed from the device's queue, and what the
// service then holds: shared by the peer tests and the fake service's, so the fake answers as the peer does.
import { expect, vi } from 'vitest';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { normalizeId } from '../../page/store/records';
import { MemoryQueueStore } from '../../page/store/sync/queueStore';
import { SyncManager } from '../../page/store/sync/SyncManager';
import { data, query, type Asking } from './figuresScenario';

type Row = Record<string, unknown>;

/** The requests `work` makes, counted on a run that goes through. */
export async function requestsOf(work: () => Promise<unknown>): Promise<number> {
  const realFetch = globalThis.fetch;
  let requests = 0;
  const counting = vi.spyOn(globalThis, 'fetch').mockImplementation((...args) => {
    requests++;
    return realFetch(...args);
  });
  try {
    await work();
  } finally {
    counting.mockRestore();
  }
  return requests;
}

/**
 * For each of the first `requests` requests in turn: the action `prepare` answers runs until that request
 * has reached the service and done its work; then the program is killed (nothing after it runs), starts
 * again (`program` makes it) on its queue and replays it, which leaves the queue empty.
 */
export async function killedAfterEachRequest(program: () => StorageAdapter, requests: number, prepare: (kill: number) => Promise<() => Promise<unknown>>): Promise<void> {
  const realFetch = globalThis.fetch;
  const store = new MemoryQueueStore();
  SyncManager.useStore(store);
  for (let kill = 1; kill <= requests; kill++) {
    const act = await prepare(kill);
    let sent = 0;
    const killing = vi.spyOn(globalThis, 'fetch').mockImplementation(async (...args) => {
      if (sent >= kill) return new Promise<Response>(() => undefined);
      const answer = await realFetch(...args);
      sent++;
      return sent === kill ? new Promise<Response>(() => undefined) : answer;
    });
    void act().catch(() => undefined);
    await expect.poll(() => sent, { timeout: 30_000 }).toBe(kill);
    killing.mockRestore();
    SyncManager.useStore(store);
    await SyncManager.syncLocalToCloud(program() as never);
    await SyncManager.syncLocalToCloud(program() as never);
    expect([kill, await SyncManager.getQueue()]).toEqual([kill, []]);
  }
}

/**
 * For each of the first `requests` requests in turn: the action `prepare` answers runs, that request
 * reaches the service and does its work but its answer is lost (the program goes on and hears a failed
 * connection); then the queue is replayed, which leaves it empty.
 */
export async function answerLostAfterEachRequest(program: () => StorageAdapter, requests: number, prepare: (cut: number) => Promise<() => Promise<unknown>>): Promise<void> {
  const realFetch = globalThis.fetch;
  for (let cut = 1; cut <= requests; cut++) {
    const act = await prepare(cut);
    let sent = 0;
    const cutting = vi.spyOn(globalThis, 'fetch').mockImplementation(async (...args) => {
      const answer = await realFetch(...args);
      sent++;
      if (sent === cut) throw new TypeError('fetch failed');
      return answer;
    });
    await act().catch(() => undefined);
    cutting.mockRestore();
    await SyncManager.syncLocalToCloud(program() as never);
    await SyncManager.syncLocalToCloud(program() as never);
    expect([cut, await SyncManager.getQueue()]).toEqual([cut, []]);
  }
}

/** A shop with a variant in stock, asked with its owner's token. */
export interface PurchaseShop extends Asking {
  orgId: number;
  warehouse: number;
  variant: number;
  /** What the variant holds in the warehouse before. */
  stock: number;
}

/** How a new purchase order is made, and the state each order the service holds must end in. */
export const NEW_PURCHASES = [
  ['saved as ordered', 'ordered lines 1 moved 0 invoiced 0'],
  ['saved received', 'received lines 1 moved 10 invoiced 500000'],
  ['made offline, then received', 'received lines 1 moved 10 invoiced 500000'],
] as const;

/**
 * A new purchase order of one line (10 units at 50,000), made as `how` says and killed after each of the
 * requests that takes: each order the service then holds is whole once, with its line, its stock and
 * its invoice, and the supplier's balance and the stock are what the orders call for.
 */
export async function newPurchaseKilledAtEachRequest(shop: PurchaseShop, program: () => StorageAdapter, how: string, whole: string): Promise<void> {
  const supplier = Number((await data(shop, 'POST', '/items/suppliers', { organization_id: shop.orgId, name: `تولیدی ${how}`, balance: 0 })).id);
  const lines = [{ variant_id: shop.variant, quantity_ordered: 10, unit_cost: 50_000 }];
  const order = (status: string) => ({ organization_id: shop.orgId, supplier_id: supplier, warehouse_id: shop.warehouse, status });
  const prepare = async () => {
    const device = program();
    if (how !== 'made offline, then received') return () => device.savePurchaseOrder(order(how === 'saved received' ? 'received' : 'ordered'), lines);
    const away = vi.spyOn(globalThis, 'fetch').mockRejectedValue(new TypeError('fetch failed'));
    const kept = await device.savePurchaseOrder(order('ordered'), lines).finally(() => away.mockRestore());
    return () => device.receivePurchaseOrder(kept.id);
  };
  const requests = await requestsOf(await prepare());
  expect(requests).toBeGreaterThan(2);
  await killedAfterEachRequest(program, requests, prepare);

  const own = (more: object) => query({ _and: [{ organization_id: { _eq: shop.orgId } }, more] });
  const orders = await data<Row[]>(shop, 'GET', `/items/purchase_orders?${own({ supplier_id: { _eq: supplier } })}`);
  const held = await data<Row[]>(shop, 'GET', `/items/purchase_order_items?${own({ purchase_order_id: { _in: orders.map((o) => Number(o.id)) } })}`);
  const movements = await data<Row[]>(shop, 'GET', `/items/inventory_movements?${own({ reference_type: { _eq: 'purchase_order' } })}`);
  const entries = await data<Row[]>(shop, 'GET', `/items/person_transactions?${own({ supplier_id: { _eq: supplier } })}`);
  const sum = (rows: Row[], id: unknown, field: string) => rows.filter((r) => String(r.reference_id) === String(id)).reduce((total, r) => total + Number(r[field]), 0);
  const states = orders.map(
    (o) => `${String(o.status)} lines ${held.filter((l) => normalizeId(l.purchase_order_id) === normalizeId(o.id)).length} moved ${sum(movements, o.id, 'quantity')} invoiced ${sum(entries.filter((e) => e.status !== 'cancelled'), o.id, 'amount')}`,
  );
  expect(states.filter((state) => state !== whole)).toEqual([]);
  // One order for each try (a kill before anything landed still lands it through the replay), and the counted one.
  expect(orders).toHaveLength(requests + 1);
  const received = whole.startsWith('received') ? orders.length : 0;
  expect(Number((await data(shop, 'GET', `/items/suppliers/${supplier}`)).balance)).toBe(500_000 * received);
  const [stock] = await data<Row[]>(shop, 'GET', `/items/inventory_items?${own({ _and: [{ variant_id: { _eq: shop.variant } }, { warehouse_id: { _eq: shop.warehouse } }] })}`);
  expect(Number(stock!.quantity)).toBe(shop.stock + 10 * received);
}

/** A shop with two variants in stock in one warehouse and a second warehouse, asked with its owner's token. */
export interface TransferShop extends Asking {
  orgId: number;
  warehouse: number;
  other: number;
  variants: readonly [number, number];
  /** What each variant holds in the warehouse before. */
  stock: number;
}

/** How a new transfer of two lines (2 and 3 units) is saved, and the state each transfer the service holds must end in. */
export const NEW_TRANSFERS = [
  ['saved as a draft', 'draft lines 2 moved 0'],
  ['sent', 'in_transit lines 2 moved 5'],
] as const;

/**
 * A new transfer saved as `how` says, killed after each of the requests that takes: each transfer the
 * service then holds is whole once, with both its lines and the stock its status calls for.
 */
export async function newTransferKilledAtEachRequest(shop: TransferShop, program: () => StorageAdapter, how: string, whole: string): Promise<void> {
  const lines = [{ variant_id: shop.variants[0], quantity: 2 }, { variant_id: shop.variants[1], quantity: 3 }];
  let made = 0;
  const save = async () => {
    const device = program();
    const number = `TRF-${shop.orgId}-${String(++made).padStart(3, '0')}`;
    return () => device.saveStockTransfer({ organization_id: shop.orgId, from_warehouse_id: shop.warehouse, to_warehouse_id: shop.other, transfer_number: number, status: how === 'sent' ? 'in_transit' : 'draft' }, lines);
  };
  const requests = await requestsOf(await save());
  expect(requests).toBeGreaterThan(2);
  await killedAfterEachRequest(program, requests, save);

  const own = (more: object) => query({ _and: [{ organization_id: { _eq: shop.orgId } }, more] });
  const transfers = await data<Row[]>(shop, 'GET', `/items/stock_transfers?${own({ from_warehouse_id: { _eq: shop.warehouse } })}`);
  const held = await data<Row[]>(shop, 'GET', `/items/stock_transfer_items?${own({ transfer_id: { _in: transfers.map((t) => Number(t.id)) } })}`);
  const movements = await data<Row[]>(shop, 'GET', `/items/inventory_movements?${own({ reference_type: { _eq: 'transfer' } })}`);
  const states = transfers.map((t) => {
    const moved = movements.filter((m) => String(m.reference_id) === String(t.id)).reduce((total, m) => total + Number(m.quantity), 0);
    return `${String(t.status)} lines ${held.filter((l) => normalizeId(l.transfer_id) === normalizeId(t.id)).length} moved ${moved}`;
  });
  expect(states.filter((state) => state !== whole)).toEqual([]);
  // A kill during the reads before the transfer is kept loses that try whole; from there on each try lands.
  const number = (n: number) => `TRF-${shop.orgId}-${String(n).padStart(3, '0')}`;
  const lost = Array.from({ length: requests + 1 }, (_, i) => i + 1).filter((n) => !transfers.some((t) => t.transfer_number === number(n)));
  expect(lost).toEqual(Array.from({ length: lost.length }, (_, i) => i + 2));
  expect(transfers.length).toBeGreaterThan(requests / 2);
  const sent = how === 'sent' ? transfers.length : 0;
  const stock = await data<Row[]>(shop, 'GET', `/items/inventory_items?${own({ _and: [{ warehouse_id: { _eq: shop.warehouse } }, { variant_id: { _in: [...shop.variants] } }] })}`);
  const byVariant = new Map(stock.map((s) => [Number(normalizeId(s.variant_id)), Number(s.quantity)]));
  expect([byVariant.get(shop.variants[0]), byVariant.get(shop.variants[1])]).toEqual([shop.stock - 2 * sent, shop.stock - 3 * sent]);
}

/** A shop with a variant in stock in one warehouse and a second warehouse, asked with its owner's token. */
export interface ResentShop extends Asking {
  orgId: number;
  warehouse: number;
  other: number;
  variant: number;
}

/** How a transfer of one line (2 units) meets a network that sends a request again after its answer was lost. */
export const RESENT_TRANSFERS = [
  // The replay makes the lines anew and deletes the old ones: a delete sent again finds its line gone.
  ['sent, its answer lost after any of its requests, then replayed while the network sends each delete again'],
  // Received as the transfer screen does, with the lines it reads (which carry display names).
  ['received with its lines, one of whose requests the network sends again after its answer was lost'],
] as const;

/** Each transfer the service then holds is whole: its one line, its stock out and, once completed, in. */
export async function transferWithRequestsSentAgain(shop: ResentShop, program: () => StorageAdapter, how: string): Promise<void> {
  const device = program();
  const send = (number: string) => device.saveStockTransfer({ organization_id: shop.orgId, from_warehouse_id: shop.warehouse, to_warehouse_id: shop.other, transfer_number: number, status: 'in_transit' }, [{ variant_id: shop.variant, quantity: 2 }]);
  const receive = async (sent: Row) => device.saveStockTransfer({ ...sent, status: 'completed' }, await device.getStockTransferItems(sent.id));
  const receiving = how.startsWith('received');
  const first = receiving ? await send(`TRF-${shop.orgId}-000`) : undefined;
  const requests = await requestsOf(() => (first ? receive(first) : send(`TRF-${shop.orgId}-000`)));
  expect(requests).toBeGreaterThan(3);
  const realFetch = globalThis.fetch;
  const methodOf = (args: Parameters<typeof fetch>) => String((args[1] as RequestInit | undefined)?.method ?? 'GET').toUpperCase();
  for (let n = 1; n <= requests; n++) {
    const number = `TRF-${shop.orgId}-${String(n).padStart(3, '0')}`;
    let count = 0;
    if (receiving) {
      const sent = await send(number);
      // A kept-alive connection dropped before the answer: the network layer sends an idempotent request again.
      const resending = vi.spyOn(globalThis, 'fetch').mockImplementation(async (...args) => {
        if (++count === n && methodOf(args) !== 'POST' && methodOf(args) !== 'PATCH') await realFetch(...args);
        return realFetch(...args);
      });
      await receive(sent).catch(() => undefined).finally(() => resending.mockRestore());
    } else {
      const cutting = vi.spyOn(globalThis, 'fetch').mockImplementation(async (...args) => {
        const answer = await realFetch(...args);
        if (++count === n) throw new TypeError('fetch failed');
        return answer;
      });
      await send(number).catch(() => undefined).finally(() => cutting.mockRestore());
    }
    const resending = vi.spyOn(globalThis, 'fetch').mockImplementation(async (...args) => {
      if (methodOf(args) === 'DELETE') await realFetch(...args);
      return realFetch(...args);
    });
    await SyncManager.syncLocalToCloud(program() as never).finally(() => resending.mockRestore());
    expect([n, await SyncManager.getQueue()]).toEqual([n, []]);
  }
  const own = (more: object) => query({ _and: [{ organization_id: { _eq: shop.orgId } }, more] });
  const transfers = await data<Row[]>(shop, 'GET', `/items/stock_transfers?${own({ from_warehouse_id: { _eq: shop.warehouse } })}`);
  const lines = await data<Row[]>(shop, 'GET', `/items/stock_transfer_items?${own({ transfer_id: { _in: transfers.map((t) => Number(t.id)) } })}`);
  const movements = await data<Row[]>(shop, 'GET', `/items/inventory_movements?${own({ reference_type: { _eq: 'transfer' } })}`);
  const states = transfers.map((t) => {
    const own = movements.filter((m) => String(m.reference_id) === String(t.id));
    const at = (warehouse: number) => own.filter((m) => Number(normalizeId(m.warehouse_id)) === warehouse).reduce((sum, m) => sum + (m.type === 'transfer_out' ? -1 : 1) * Number(m.quantity), 0);
    const held = lines.filter((l) => normalizeId(l.transfer_id) === normalizeId(t.id)).map((l) => Number(l.quantity));
    return `${String(t.status)} lines ${held.join(', ')} out ${at(shop.warehouse)} in ${at(shop.other)}`;
  });
  const whole = ['in_transit lines 2 out -2 in 0', ...(receiving ? ['completed lines 2 out -2 in 2'] : [])];
  expect(states.filter((state) => !whole.includes(state))).toEqual([]);
  if (receiving) expect(states.filter((state) => state.startsWith('completed')).length).toBeGreaterThan(1);
  else expect(transfers.length).toBeGreaterThan(requests / 2);
}

/**
 * A new expense paid from `account`, its program killed right after the queue let go of the expense's kept
 * change (nothing after it runs), then the replay: the expense has its one withdrawal from the account.
 */
export async function expenseKilledAsTheQueueLetsGo(shop: Asking & { orgId: number; account: number }, program: () => StorageAdapter): Promise<void> {
  const forget = SyncManager.forget.bind(SyncManager);
  let letGo = false;
  const killing = vi.spyOn(SyncManager, 'forget').mockImplementation(async (collection, id, keepDeletes) => {
    await forget(collection, id, keepDeletes);
    if (collection !== 'expenses') return;
    letGo = true;
    await new Promise<never>(() => undefined);
  });
  void program().saveExpense({ organization_id: shop.orgId, title: 'let-go', amount: 12_000, account_id: shop.account, payment_method: 'cash', expense_date: '2026-01-01' }).catch(() => undefined);
  await expect.poll(() => letGo, { timeout: 30_000 }).toBe(true);
  killing.mockRestore();
  await SyncManager.syncLocalToCloud(program() as never);
  expect(await SyncManager.getQueue()).toEqual([]);

  const own = (more: object) => query({ _and: [{ organization_id: { _eq: shop.orgId } }, more] });
  const [expense] = await data<Row[]>(shop, 'GET', `/items/expenses?${own({ title: { _eq: 'let-go' } })}`);
  const withdrawals = await data<Row[]>(shop, 'GET', `/items/treasury_transactions?${own({ reference_type: { _eq: 'expense' } })}`);
  expect(withdrawals.filter((w) => String(w.reference_id) === String(expense!.id)).map((w) => [w.type, Number(w.amount), Number(normalizeId(w.source_account_id))])).toEqual([['withdrawal', 12_000, shop.account]]);
}
