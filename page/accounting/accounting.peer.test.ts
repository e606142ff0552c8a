// The money store against a real Directus peer: an expense books its withdrawal in the service under
// its reference, and records made offline reach the service through the replay.
import { beforeAll, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { openShop, use, type PeerShop } from '../../tests/support/peer';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { DirectusClient, type CloudRecord } from '../store/cloud/directusClient';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import { isDesktopHost } from '../store/host';
import { MemoryQueueStore } from '../store/sync/queueStore';
import { SyncManager } from '../store/sync/SyncManager';
import { TEMPORARY_ID_FLOOR, normalizeId } from '../store/records';
import { TOKEN_KEY } from '../store/cloud/sessionKeys';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

/** The shop's cloud adapter; `client` replaces the device's (an unreachable one for offline work). */
function adapterOf(shop: PeerShop, client: DirectusClient = shop.device.client): StorageAdapter {
  use(shop.device);
  return new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
}

const scope = (orgId: number) => ({ filter: { organization_id: { _eq: orgId } } });

describe('money in the service', () => {
  let shop: PeerShop;
  beforeAll(async () => {
    shop = await openShop('nima');
  });
  beforeEach(() => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    // The host's database is not here; the queue is kept in memory.
    SyncManager.useStore(new MemoryQueueStore());
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });

  it('makes the default accounts once and books an expense withdrawal that follows the expense', async () => {
    const adapter = adapterOf(shop);
    const [first, again] = await Promise.all([
      adapter.getFinancialAccounts({ organization_id: shop.orgId }),
      adapter.getFinancialAccounts({ organization_id: shop.orgId }),
    ]);
    expect(first.map((a) => a.type)).toEqual(['cashbox', 'bank', 'pos']);
    expect(again.map((a) => a.id)).toEqual(first.map((a) => a.id));
    const cash = first[0]!;

    const expense = await adapter.saveExpense({ organization_id: shop.orgId, title: 'اجاره', amount: 700, account_id: cash.id, expense_date: '2026-04-01' });
    await adapter.saveExpense({ id: expense.id, amount: 900 });
    const booked = await use(shop.device).getItems('treasury_transactions', scope(shop.orgId));
    expect(booked).toMatchObject([{ type: 'withdrawal', amount: 900, reference_type: 'expense', reference_id: String(expense.id), source_account_id: cash.id }]);
    const [account] = (await adapter.getFinancialAccounts({ organization_id: shop.orgId })).filter((a) => a.id === cash.id);
    expect(account?.current_balance).toBe(-900);

    await adapter.deleteExpense(expense.id);
    expect(await use(shop.device).getItems('treasury_transactions', scope(shop.orgId))).toEqual([]);
  });

  it('pages expenses searched in the service and adds up all it finds there, and answers a sum as a number, null when nothing is found', async () => {
    const adapter = adapterOf(shop);
    const word = `جستجو${Date.now() % 100_000}`;
    const saved: unknown[] = [];
    for (const [title, amount] of [[`${word} یک`, 120], [`${word} دو`, 300], ['دیگر', 45]] as const) {
      saved.push((await adapter.saveExpense({ organization_id: shop.orgId, title, amount, expense_date: '2026-04-02' })).id);
    }
    // The shop's later tests count its expenses.
    onTestFinished(async () => {
      for (const id of saved) await adapter.deleteExpense(id);
    });
    const page = await adapter.getPaginatedExpenses({ organization_id: shop.orgId, search: word, limit: 1 });
    expect(page).toMatchObject({ totalCount: 2, sum: 420 });
    expect(page.items).toHaveLength(1);

    // The fake service answers these the same way (its own test).
    const filter = (text: string) => ({ _and: [{ organization_id: { _eq: shop.orgId } }, { title: { _icontains: text } }] });
    const raw = (client: DirectusClient, text: string) => client.request<unknown>(`/items/expenses?aggregate[sum]=amount&filter=${encodeURIComponent(JSON.stringify(filter(text)))}`);
    const peerAnswers = [await raw(use(shop.device), word), await raw(use(shop.device), 'ناموجود')];
    expect(peerAnswers).toEqual([[{ sum: { amount: 420 } }], [{ sum: { amount: null } }]]);
  });

  it("keeps a landed cost's expense and its withdrawal in the service with the cost, through an edit and the delete", async () => {
    const adapter = adapterOf(shop);
    const client = use(shop.device);
    const bank = (await adapter.getFinancialAccounts({ organization_id: shop.orgId })).find((a) => a.type === 'bank')!;
    const order = await client.createItem<CloudRecord>('purchase_orders', { organization_id: shop.orgId, purchase_number: 'PO-000077', total: 0 });
    const cost = await adapter.saveLandedCost({ organization_id: shop.orgId, purchase_order_id: order.id, title: 'کرایه', amount: 600, date_applied: '2026-04-03' }, [], { title: 'سربار کرایه', account_id: bank.id });
    const expenseId = normalizeId(cost.expense_id);
    const withdrawals = async () =>
      (await client.getItems('treasury_transactions', { filter: { organization_id: { _eq: shop.orgId }, reference_type: { _eq: 'expense' } } })).map((t) => [t.amount, t.source_account_id, t.reference_id]);
    const expenses = () => client.getItems('expenses', { filter: { organization_id: { _eq: shop.orgId }, id: { _eq: expenseId } } });
    expect(await expenses()).toMatchObject([{ amount: 600, title: 'سربار کرایه' }]);
    expect(await withdrawals()).toEqual([[600, bank.id, String(expenseId)]]);

    await adapter.saveLandedCost({ id: cost.id, amount: 800 });
    expect(await withdrawals()).toEqual([[800, bank.id, String(expenseId)]]);
    // Taken away while the cost stays, then recorded again and removed with the cost.
    await adapter.saveLandedCost({ id: cost.id }, undefined, null);
    expect([await withdrawals(), await expenses()]).toEqual([[], []]);
    const again = normalizeId((await adapter.saveLandedCost({ id: cost.id }, undefined, { title: 'سربار کرایه', account_id: bank.id })).expense_id);
    expect(await withdrawals()).toEqual([[800, bank.id, String(again)]]);
    await adapter.deleteLandedCost(cost.id);
    expect(await withdrawals()).toEqual([]);
    expect(await client.getItems('expenses', { filter: { organization_id: { _eq: shop.orgId } } })).toEqual([]);
  });

  // The queued expense and deposit name the account by its temporary id until the replay rewrites it.
  it('an account and an expense made offline, replayed, give one withdrawal that refers to the service\'s ids', async () => {
    const offline = await openShop('sima');
    const away = adapterOf(offline, new DirectusClient('http://127.0.0.1:9'));
    const account = await away.saveFinancialAccount({ organization_id: offline.orgId, name: 'صندوق شعبه', type: 'cashbox', initial_balance: 0 });
    expect(Number(account.id)).toBeGreaterThanOrEqual(TEMPORARY_ID_FLOOR);
    const expense = await away.saveExpense({ organization_id: offline.orgId, title: 'بسته‌بندی', amount: 250, account_id: account.id, expense_date: '2026-04-02' });
    expect(Number(expense.id)).toBeGreaterThanOrEqual(TEMPORARY_ID_FLOOR);
    await away.saveTreasuryTransaction({ organization_id: offline.orgId, type: 'deposit', amount: 400, destination_account_id: account.id });

    const result = await SyncManager.syncLocalToCloud(adapterOf(offline));
    expect(result.failed).toBe(0);
    const client = use(offline.device);
    const [accounts, expenses, transactions] = await Promise.all([
      client.getItems('financial_accounts', { filter: { organization_id: { _eq: offline.orgId }, name: { _eq: 'صندوق شعبه' } } }),
      client.getItems('expenses', scope(offline.orgId)),
      client.getItems('treasury_transactions', scope(offline.orgId)),
    ]);
    expect(accounts).toHaveLength(1);
    expect(expenses).toHaveLength(1);
    expect(normalizeId(expenses[0]?.account_id)).toBe(accounts[0]?.id);
    expect(transactions.filter((t) => t.type === 'withdrawal')).toMatchObject([
      { amount: 250, source_account_id: accounts[0]?.id, reference_type: 'expense', reference_id: String(expenses[0]?.id) },
    ]);
    expect(transactions.filter((t) => t.type === 'deposit')).toMatchObject([{ amount: 400, destination_account_id: accounts[0]?.id }]);
    expect(await SyncManager.getQueue()).toEqual([]);
    // The local copy holds the service's withdrawal in place of the one booked offline.
    const copied = await new LocalStorageAdapter().getTreasuryTransactions({ reference_type: 'expense', reference_id: expenses[0]?.id });
    expect(copied.map((t) => t.id)).toEqual([transactions.find((t) => t.type === 'withdrawal')?.id]);
  });

  it.each([
    ['card_transfer', 'online'],
    ['bank_account', 'online'],
    ['cheque', 'online'],
    ['card_transfer', 'offline, then synced'],
    ['bank_account', 'offline, then synced'],
  ])('keeps the payment method "%s" of an expense made %s', async (method, how) => {
    const title = `هزینه ${method} ${how}`;
    const saving = how === 'online' ? adapterOf(shop) : adapterOf(shop, new DirectusClient('http://127.0.0.1:9'));
    await saving.saveExpense({ organization_id: shop.orgId, title, amount: 120, payment_method: method, expense_date: '2026-04-07' });
    if (how !== 'online') expect((await SyncManager.syncLocalToCloud(adapterOf(shop))).failed).toBe(0);
    const stored = await use(shop.device).getItems('expenses', { filter: { organization_id: { _eq: shop.orgId }, title: { _eq: title } } });
    expect(stored.map((e) => e.payment_method)).toEqual([method]);
    const listed = (await adapterOf(shop).getExpenses({ organization_id: shop.orgId })).filter((e) => e.title === title);
    expect(listed.map((e) => e.payment_method)).toEqual([method]);
  });

  it('applies a landed cost to the variants of its purchase lines, and marks it applied', async () => {
    const adapter = adapterOf(shop);
    const client = use(shop.device);
    const product = await client.createItem<CloudRecord>('products', { organization_id: shop.orgId, title: 'پیراهن' });
    const [a, b] = await Promise.all([
      client.createItem<CloudRecord>('product_variants', { organization_id: shop.orgId, product_id: product.id, sku: `LC-A-${shop.orgId}`, cost: 100, buy_price: 100 }),
      client.createItem<CloudRecord>('product_variants', { organization_id: shop.orgId, product_id: product.id, sku: `LC-B-${shop.orgId}`, cost: 50, buy_price: 50 }),
    ]);
    const order = await client.createItem<CloudRecord>('purchase_orders', { organization_id: shop.orgId, purchase_number: 'PO-000078', total: 1300 });
    const lines = await Promise.all([
      client.createItem<CloudRecord>('purchase_order_items', { organization_id: shop.orgId, purchase_order_id: order.id, variant_id: a!.id, quantity_ordered: 10, unit_cost: 100, total: 1000 }),
      client.createItem<CloudRecord>('purchase_order_items', { organization_id: shop.orgId, purchase_order_id: order.id, variant_id: b!.id, quantity_ordered: 6, unit_cost: 50, total: 300 }),
    ]);
    const cost = await adapter.saveLandedCost({ organization_id: shop.orgId, purchase_order_id: order.id, title: 'کرایه', amount: 1000, allocation_method: 'by_value' }, lines.map((l) => ({ purchase_order_item_id: l.id })));
    expect(await adapter.applyLandedCostToVariants(cost.id)).toEqual({ updatedVariantsCount: 2 });
    // The two variants were made at once: which got the lower id is the database's choice.
    const variants = await client.getItems('product_variants', { filter: { id: { _in: [a!.id, b!.id] } } });
    const byId = new Map(variants.map((v) => [Number(v.id), v]));
    expect([a!, b!].map(({ id }) => [byId.get(Number(id))?.cost, byId.get(Number(id))?.buy_price])).toEqual([[177, 177], [89, 89]]);
    const [stored] = await client.getItems('landed_costs', { filter: { id: { _eq: cost.id } } });
    expect(stored?.applied_at).toBeTruthy();
  });

  it("moves the party's stored balance with each ledger payment, and the entry is cleared", async () => {
    const adapter = adapterOf(shop);
    const client = use(shop.device);
    const customer = await client.createItem<CloudRecord>('customers', { organization_id: shop.orgId, name: 'مریم', balance: 0 });
    const supplier = await client.createItem<CloudRecord>('suppliers', { organization_id: shop.orgId, name: 'پارچه‌سرا', balance: 0 });
    const balances = async () => [
      (await client.getItems('customers', { filter: { id: { _eq: customer.id } } }))[0]?.balance,
      (await client.getItems('suppliers', { filter: { id: { _eq: supplier.id } } }))[0]?.balance,
    ];
    await adapter.savePersonTransaction({ organization_id: shop.orgId, party_type: 'customer', customer_id: customer.id, transaction_type: 'sale_invoice', type: 'debtor', amount: 1000 });
    const receipt = await adapter.savePersonTransaction({ organization_id: shop.orgId, party_type: 'customer', customer_id: customer.id, transaction_type: 'receive_money', type: 'creditor', amount: 300 });
    await adapter.savePersonTransaction({ organization_id: shop.orgId, party_type: 'supplier', supplier_id: supplier.id, transaction_type: 'purchase_invoice', type: 'creditor', amount: 500 });
    expect(receipt.status).toBe('cleared');
    expect(await balances()).toEqual([700, 500]);
    await adapter.deletePersonTransaction(receipt.id);
    expect(await balances()).toEqual([1000, 500]);
  });

  it('refuses a write naming a field the service does not store, in the shape the fake service answers', async () => {
    const url = `${use(shop.device).getBaseUrl()}/items/products`;
    const token = shop.device.storage.getItem(TOKEN_KEY) ?? '';
    const answer = await fetch(url, { method: 'POST', headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' }, body: JSON.stringify({ organization_id: shop.orgId, title: 'کلاه', colour: 'red' }) });
    const reason = 'Unknown field "colour" in collection "products"';
    expect({ status: answer.status, body: await answer.json() }).toEqual({ status: 400, body: { errors: [{ message: `Invalid payload. ${reason}.`, extensions: { code: 'INVALID_PAYLOAD', reason } }] } });
  });
});
