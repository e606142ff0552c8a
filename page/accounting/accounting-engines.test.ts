// The money rules, the same in all three engines: account balances, party balances and booking once.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop } from '../../tests/support/cloud';
import { cloudInventory, localInventory, sqliteInventory, type InventoryEngine } from '../../tests/support/inventory-engines';
import { isDesktopHost } from '../store/host';
import { normalizeId, type StoredRecord } from '../store/records';
import { runningBalances, partyBalance } from './balance-rules';
import { SyncManager } from '../store/sync/SyncManager';
import { IncompleteSaveError } from '../store/errors';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

const shop = useFakeShop();
beforeEach(() => vi.mocked(isDesktopHost).mockReturnValue(false));

// The cloud keeps no cached account balance (an account's balance is computed when read there).
const ENGINES: Array<[string, () => Promise<InventoryEngine>, { keepsAccountCaches: boolean }]> = [
  ['SQLite', () => sqliteInventory(shop.orgId), { keepsAccountCaches: true }],
  ['localStorage', () => localInventory(shop.orgId), { keepsAccountCaches: true }],
  ['cloud', async () => cloudInventory(shop.fake, shop.orgId), { keepsAccountCaches: false }],
];

/** Each test works on records of its own, as the fake service lives through the whole file. */
let nextKey = 100;
const fresh = () => nextKey++;

/** What a cheque is known by; a cheque without them is refused. */
const LEAF = { sayad_id: '1234567890123456', cheque_number: 'CH-0', drawer_name: 'پوشاک آریا', bank_name: 'ملت' };

type Adapter = InventoryEngine['adapter'];
type Step = (a: Adapter, accounts: { cash: unknown; bank: unknown }) => Promise<unknown>;

const BALANCE_STEPS: Array<[string, Step]> = [
  ['a deposit into the cashbox', (a, { cash }) => a.saveTreasuryTransaction({ type: 'deposit', destination_account_id: cash, amount: 500 })],
  ['a withdrawal from the cashbox', (a, { cash }) => a.saveTreasuryTransaction({ type: 'withdrawal', source_account_id: cash, amount: 200 })],
  ['a deposit that also names a source', (a, { cash, bank }) => a.saveTreasuryTransaction({ type: 'deposit', source_account_id: bank, destination_account_id: cash, amount: 10 })],
  ['a transfer from the cashbox to the bank', (a, { cash, bank }) => a.saveTreasuryTransaction({ type: 'transfer', source_account_id: cash, destination_account_id: bank, amount: 100 })],
  [
    'a received cheque cleared into the bank, then bounced',
    async (a, { bank }) => {
      const cheque = await a.saveCheque({ ...LEAF, type: 'received', amount: 3000, cheque_number: 'CH-1', due_date: '2026-05-01' });
      await a.updateChequeStatus(cheque.id, 'cleared', bank);
      await a.updateChequeStatus(cheque.id, 'cleared', bank);
      await a.updateChequeStatus(cheque.id, 'bounced');
    },
  ],
  [
    'an issued cheque cleared from the bank',
    async (a, { bank }) => {
      const cheque = await a.saveCheque({ ...LEAF, type: 'issued', amount: 40, cheque_number: 'CH-2', due_date: '2026-05-01' });
      await a.updateChequeStatus(cheque.id, 'cleared', bank);
    },
  ],
  [
    'an expense paid from the cashbox, edited, then deleted',
    async (a, { cash }) => {
      const expense = await a.saveExpense({ title: 'کرایه', amount: 50, account_id: cash, expense_date: '2026-04-01' });
      await a.saveExpense({ id: expense.id, amount: 80 });
      await a.deleteExpense(expense.id);
    },
  ],
  [
    'an expense paid from the cashbox, saved twice, then moved to the bank',
    async (a, { bank, cash }) => {
      const expense = await a.saveExpense({ title: 'برق', amount: 30, account_id: cash, expense_date: '2026-04-02' });
      await a.saveExpense({ ...expense });
      await a.saveExpense({ id: expense.id, account_id: bank, amount: 35 });
    },
  ],
];

describe.each(ENGINES)('money in the %s engine', (_name, make, traits) => {
  let engine: InventoryEngine;
  beforeEach(async () => {
    engine = await make();
  });
  afterEach(() => engine.dispose());

  it('gives the account balances of the balance table', async () => {
    const a = engine.adapter;
    const key = fresh();
    const cash = await a.saveFinancialAccount({ organization_id: shop.orgId, name: `صندوق ${key}`, type: 'cashbox', initial_balance: 1000 });
    const bank = await a.saveFinancialAccount({ organization_id: shop.orgId, name: `بانک ${key}`, type: 'bank', initial_balance: 0 });
    for (const [, step] of BALANCE_STEPS) await step(a, { cash: cash.id, bank: bank.id });

    const accounts = await a.getFinancialAccounts({ organization_id: shop.orgId });
    const balanceOf = (id: unknown) => accounts.find((x) => normalizeId(x.id) === normalizeId(id))?.current_balance;
    expect(balanceOf(cash.id)).toBe(1000 + 500 - 200 + 10 - 100);
    expect(balanceOf(bank.id)).toBe(100 - 40 - 35);
    expect((await a.getFinancialAccountById(bank.id))?.current_balance).toBe(25);

    const expenseWithdrawals = (await engine.all('treasury_transactions')).filter(
      (t) => t.reference_type === 'expense' && [cash.id, bank.id].some((id) => normalizeId(t.source_account_id) === normalizeId(id)),
    );
    expect(expenseWithdrawals.map((t) => [normalizeId(t.source_account_id), t.amount])).toEqual([[normalizeId(bank.id), 35]]);
  });

  it.each([
    ['without its Sayad id', { sayad_id: '' }],
    ['without its serial number', { cheque_number: '  ' }],
    ['without its drawer', { drawer_name: undefined }],
    ['without its bank', { bank_name: '' }],
  ])('refuses a cheque %s and keeps none; an edit may not empty it either', async (_case, fields) => {
    const a = engine.adapter;
    const before = (await engine.all('cheques')).length;
    const given = { ...LEAF, organization_id: shop.orgId, type: 'received', amount: 700, due_date: '2026-06-01', ...fields };
    await expect(a.saveCheque(given)).rejects.toMatchObject({ key: 'chequeFieldsRequired' });
    expect(await engine.all('cheques')).toHaveLength(before);
    const kept = await a.saveCheque({ ...LEAF, organization_id: shop.orgId, amount: 700, due_date: '2026-06-01' });
    await expect(a.saveCheque({ id: kept.id, organization_id: shop.orgId, ...fields })).rejects.toMatchObject({ key: 'chequeFieldsRequired' });
    // An edit that leaves them out keeps them.
    expect(await a.saveCheque({ id: kept.id, organization_id: shop.orgId, notes: 'بابت فاکتور' })).toMatchObject({ sayad_id: LEAF.sayad_id, notes: 'بابت فاکتور' });
  });

  // A cheque's effect on its account follows its state: its amount while cleared, else nothing.
  const CHEQUE_SEQUENCES: Array<[string, 'received' | 'issued', Array<string | string[]>, number]> = [
    ['cleared', 'received', ['cleared'], 700],
    ['cleared, then bounced', 'received', ['cleared', 'bounced'], 0],
    ['cleared, bounced, cleared again', 'received', ['cleared', 'bounced', 'cleared'], 700],
    ['cleared, then deleted', 'received', ['cleared', 'delete'], 0],
    ['two overlapping clearings', 'received', [['cleared', 'cleared']], 700],
    ['an issued cheque cleared, in bank, cleared', 'issued', ['cleared', 'in_bank', 'cleared'], -700],
  ];
  it.each(CHEQUE_SEQUENCES)('gives the clearing account the balance a cheque calls for: %s', async (_case, type, steps, balance) => {
    const a = engine.adapter;
    const account = await a.saveFinancialAccount({ organization_id: shop.orgId, name: `بانک ${fresh()}`, type: 'bank', initial_balance: 0 });
    const cheque = await a.saveCheque({ ...LEAF, organization_id: shop.orgId, type, amount: 700, target_account_id: account.id, due_date: '2026-06-01' });
    for (const step of steps) {
      if (step === 'delete') await a.deleteCheque(cheque.id);
      else if (Array.isArray(step)) await Promise.all(step.map((status) => a.updateChequeStatus(cheque.id, status)));
      else await a.updateChequeStatus(cheque.id, step);
    }
    const accounts = await a.getFinancialAccounts({ organization_id: shop.orgId });
    expect(accounts.find((x) => normalizeId(x.id) === normalizeId(account.id))?.current_balance).toBe(balance);
    const booked = (await engine.all('treasury_transactions')).filter((t) => t.reference_type === 'cheque' && t.reference_id === String(cheque.id));
    expect(booked.length).toBe(balance === 0 ? 0 : 1);
  });

  it('gives a party the balance of its ledger, cancelled entries left out', async () => {
    const a = engine.adapter;
    const customer = 9000 + fresh();
    await engine.seed('customers', [{ id: customer, organization_id: shop.orgId, name: 'مریم رضایی' }]);
    const party = { party_type: 'customer', customer_id: customer, organization_id: shop.orgId };
    const entries: Array<[StoredRecord, number]> = [
      [{ ...party, transaction_type: 'sale_invoice', type: 'debtor', amount: 1000, status: 'pending', transaction_date: '2026-03-01T10:00:00Z' }, 1000],
      [{ ...party, transaction_type: 'receive_money', credit_amount: 300, debit_amount: 0, transaction_date: '2026-03-02T10:00:00Z' }, 700],
      [{ ...party, transaction_type: 'adjustment', type: 'debtor', amount: 50, transaction_date: '2026-03-03T10:00:00Z' }, 750],
      [{ ...party, transaction_type: 'adjustment', type: 'creditor', amount: 20, transaction_date: '2026-03-04T10:00:00Z' }, 730],
      [{ ...party, transaction_type: 'sale_invoice', type: 'debtor', amount: 999, status: 'cancelled', transaction_date: '2026-03-05T10:00:00Z' }, 730],
    ];
    for (const [entry] of entries) await a.savePersonTransaction(entry);
    // Another customer's entry under the same name does not count.
    await a.savePersonTransaction({ ...party, customer_id: customer + 1, party_name: 'مریم رضایی', type: 'debtor', amount: 5000 });

    const ledger = await a.getPersonTransactions({ organization_id: shop.orgId, customer_id: customer });
    expect(ledger).toHaveLength(5);
    expect(ledger[0]).toMatchObject({ status: 'cancelled' });
    const running = runningBalances(ledger, 'customer');
    expect(running.map((e) => e.running_balance)).toEqual(entries.map(([, after]) => after));
    expect(partyBalance(ledger, { type: 'customer', id: customer })).toBe(730);
    const receipt = ledger.find((e) => e.transaction_type === 'receive_money');
    expect(receipt).toMatchObject({ type: 'creditor', amount: 300, credit_amount: 300, debit_amount: 0 });
    expect((await engine.all('customers')).find((c) => c.id === customer)?.balance).toBe(730);
    // A payment made on the ledger screen is cleared, in every engine.
    expect(receipt?.status).toBe('cleared');

    await a.deletePersonTransaction(receipt?.id);
    expect((await engine.all('customers')).find((c) => c.id === customer)?.balance).toBe(1030);
  });

  it('refuses amounts of zero or less and keeps an account that transactions name', async () => {
    const a = engine.adapter;
    const account = await a.saveFinancialAccount({ organization_id: shop.orgId, name: `حساب ${fresh()}`, initial_balance: 0 });
    await expect(a.saveTreasuryTransaction({ type: 'deposit', destination_account_id: account.id, amount: 0 })).rejects.toThrow(/above zero/);
    await expect(a.saveExpense({ title: 'منفی', amount: -5 })).rejects.toThrow(/above zero/);
    const deposit = await a.saveTreasuryTransaction({ type: 'deposit', destination_account_id: account.id, amount: 70 });
    await a.saveTreasuryTransaction({ ...deposit });
    await expect(a.deleteFinancialAccount(account.id)).rejects.toThrow(/cannot be deleted/);
    expect((await a.getFinancialAccountById(account.id))?.current_balance).toBe(70);
    if (traits.keepsAccountCaches) {
      // The stored balance is a cache moved inside each unit: the same transaction saved twice moves it once.
      expect((await engine.all('financial_accounts')).find((x) => x.id === account.id)?.current_balance).toBe(70);
    }
  });

  it('keeps one default account in the organization', async () => {
    const a = engine.adapter;
    const first = await a.saveFinancialAccount({ organization_id: shop.orgId, name: `اول ${fresh()}`, is_default: true });
    const second = await a.saveFinancialAccount({ organization_id: shop.orgId, name: `دوم ${fresh()}`, is_default: true });
    const defaults = (await a.getFinancialAccounts({ organization_id: shop.orgId })).filter((x) => x.is_default === true);
    expect(defaults.map((x) => normalizeId(x.id))).toEqual([normalizeId(second.id)]);
    expect(normalizeId(first.id)).not.toBe(normalizeId(second.id));
  });

  describe('pages expenses latest first, of a category and searched, with the sum of all they find', () => {
    // A category of the test's own: the service lives through the file.
    const key = 700 + Math.floor(Math.random() * 200);
    const word = `هزینه${key}الف`;
    const seeded = async () => {
      const other = key + 1000;
      await engine.seed('expense_categories', [{ id: key, organization_id: shop.orgId, title: `دسته ${key}` }]);
      await engine.seed('expenses', [
        { id: key * 10 + 1, organization_id: shop.orgId, category_id: key, title: `اجاره ${word}`, amount: 100, expense_date: '2026-03-01' },
        { id: key * 10 + 2, organization_id: shop.orgId, category_id: key, title: 'برق', paid_to: word, amount: 250, expense_date: '2026-03-03' },
        { id: key * 10 + 3, organization_id: shop.orgId, category_id: key, title: 'پیک', reference_code: `TRX-${key}55`, amount: 40, expense_date: '2026-03-02' },
        { id: key * 10 + 4, organization_id: shop.orgId, category_id: other, title: word, amount: 7, expense_date: '2026-03-04' },
        { id: key * 10 + 5, organization_id: shop.orgId + 500, category_id: key, title: word, amount: 9000, expense_date: '2026-03-05' },
      ]);
    };
    const persian = (text: string) => text.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));
    it.each([
      ['the first page of a category', { category_id: key, limit: 2 }, [2, 3], 3, 390],
      ['its second page, the same sum', { category_id: key, limit: 2, page: 2 }, [1], 3, 390],
      ['a word in the title or the payee', { category_id: key, search: word }, [2, 1], 2, 350],
      ['a word across categories', { search: word }, [4, 2, 1], 3, 357],
      ['a reference typed in Persian digits', { search: persian(`TRX-${key}55`) }, [3], 1, 40],
      ['nothing found', { category_id: key, search: 'ناموجود' }, [], 0, 0],
    ])('%s', async (_case, options, ids, total, sum) => {
      await seeded().catch(() => undefined);
      const page = await engine.adapter.getPaginatedExpenses({ organization_id: shop.orgId, ...options });
      expect(page.items.map((e) => Number(e.id) - key * 10)).toEqual(ids);
      expect(page.totalCount).toBe(total);
      expect(page.sum ?? 0).toBe(sum);
      // The fake service takes every `category_id` for a product category, so only the local engines name it here.
      if (ids.includes(1) && _name !== 'cloud') expect(page.items.find((e) => Number(e.id) === key * 10 + 1)).toMatchObject({ category_title: `دسته ${key}` });
    });
  });
});

const EXPENSE_METHODS = ['card_transfer', 'bank_account', 'cash', 'cheque'] as const;

describe.each(ENGINES)('an expense in the %s engine', (_name, make) => {
  let engine: InventoryEngine;
  beforeEach(async () => {
    engine = await make();
  });
  afterEach(() => engine.dispose());

  it.each(EXPENSE_METHODS)('keeps the payment method "%s" the owner chose, stored and listed', async (method) => {
    const saved = await engine.adapter.saveExpense({ organization_id: shop.orgId, title: `هزینه ${fresh()}`, amount: 40, payment_method: method, expense_date: '2026-04-05' });
    const stored = (await engine.all('expenses')).find((e) => normalizeId(e.id) === normalizeId(saved.id));
    expect(stored?.payment_method).toBe(method);
    const listed = (await engine.adapter.getExpenses({ organization_id: shop.orgId })).find((e) => normalizeId(e.id) === normalizeId(saved.id));
    expect(listed?.payment_method).toBe(method);
  });
});

describe('an expense made offline in the cloud engine', () => {
  it.each(['card_transfer', 'bank_account'])('keeps its payment method "%s" through the sync', async (method) => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    await SyncManager.clearQueue();
    const engine = cloudInventory(shop.fake, shop.orgId);
    const title = `هزینه آفلاین ${fresh()}`;
    shop.fake.control.fail({ path: '/items/expenses', method: 'POST', network: true, times: 1 });
    await engine.adapter.saveExpense({ organization_id: shop.orgId, title, amount: 25, payment_method: method, expense_date: '2026-04-06' });
    expect(shop.fake.control.items('expenses').filter((e) => e.title === title)).toEqual([]);
    await SyncManager.syncLocalToCloud(engine.cloud);
    expect(shop.fake.control.items('expenses').filter((e) => e.title === title).map((e) => e.payment_method)).toEqual([method]);
  });
});

describe('a unit of work in the SQLite engine', () => {
  it('writes nothing when the withdrawal of an expense fails, and a repeat books it once', async () => {
    const engine = await sqliteInventory(shop.orgId);
    try {
      const a = engine.adapter;
      const account = await a.saveFinancialAccount({ organization_id: shop.orgId, name: 'صندوق', initial_balance: 100 });
      engine.refuseWrites('treasury_transactions');
      const expense = { organization_id: shop.orgId, title: 'اجاره', amount: 60, account_id: account.id, expense_date: '2026-04-01' };
      await expect(a.saveExpense(expense)).rejects.toThrow();
      expect(await engine.all('expenses')).toEqual([]);
      expect((await engine.all('financial_accounts'))[0]).toMatchObject({ current_balance: 100 });

      engine.acceptWrites('treasury_transactions');
      const saved = await a.saveExpense(expense);
      await a.saveExpense(saved);
      expect(await engine.all('expenses')).toHaveLength(1);
      expect((await engine.all('treasury_transactions')).map((t) => [t.type, t.amount, t.reference_type, t.reference_id])).toEqual([['withdrawal', 60, 'expense', String(saved.id)]]);
      expect((await engine.all('financial_accounts'))[0]).toMatchObject({ current_balance: 40 });
    } finally {
      engine.dispose();
    }
  });
});

describe('the cloud engine', () => {
  type Adapter = ReturnType<typeof cloudInventory>['adapter'];
  // [money step, the save whose treasury step the service refuses once, the reference it books under]
  const CASES: Array<[string, (a: Adapter, account: unknown) => Promise<StoredRecord>, string]> = [
    ['an expense and its withdrawal', (a, account) => a.saveExpense({ organization_id: shop.orgId, title: 'بسته‌بندی', amount: 90, account_id: account, expense_date: '2026-04-03' }), 'expense'],
    [
      'a cheque cleared into an account',
      async (a, account) => {
        const cheque = await a.saveCheque({ ...LEAF, organization_id: shop.orgId, type: 'received', cheque_number: `C${fresh()}`, amount: 90, status: 'pending', due_date: '2026-05-01' });
        return a.updateChequeStatus(cheque.id, 'cleared', account);
      },
      'cheque',
    ],
  ];

  it.each(CASES)('%s: a refused money step answers an incomplete save, waits in the queue and is booked once by the replay', async (_case, save, referenceType) => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    await SyncManager.clearQueue();
    const engine = cloudInventory(shop.fake, shop.orgId);
    const account = await engine.adapter.saveFinancialAccount({ organization_id: shop.orgId, name: `صندوق ${fresh()}`, initial_balance: 0 });
    shop.fake.control.fail({ path: '/items/treasury_transactions', method: 'POST', network: true, times: 1 });
    const failure = await save(engine.adapter, account.id).then(() => null, (error: unknown) => error);
    expect(failure).toBeInstanceOf(IncompleteSaveError);
    const record = (failure as IncompleteSaveError).record;
    expect(await SyncManager.getQueue()).toMatchObject([{ action: 'UPDATE', payload: { id: record.id } }]);

    expect(await SyncManager.syncLocalToCloud(engine.cloud)).toMatchObject({ success: 1, failed: 0 });
    await SyncManager.syncLocalToCloud(engine.cloud);
    const booked = (await engine.all('treasury_transactions')).filter((t) => t.reference_type === referenceType && t.reference_id === String(record.id));
    expect(booked).toMatchObject([{ amount: 90 }]);
    expect(normalizeId(booked[0]!.source_account_id ?? booked[0]!.destination_account_id)).toBe(normalizeId(account.id));
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('reads the account list with computed balances and writes nothing back', async () => {
    const engine = cloudInventory(shop.fake, shop.orgId);
    const account = await engine.adapter.saveFinancialAccount({ organization_id: shop.orgId, name: `صندوق ${fresh()}`, initial_balance: 100 });
    await engine.adapter.saveTreasuryTransaction({ type: 'deposit', destination_account_id: account.id, amount: 70 });
    shop.fake.control.clearRequests();
    const listed = (await engine.adapter.getFinancialAccounts({ organization_id: shop.orgId })).find((x) => x.id === account.id);
    expect(listed?.current_balance).toBe(170);
    expect(shop.fake.control.requests.filter((r) => r.method !== 'GET')).toEqual([]);
  });

  it('fails the save when the queue cannot be written, and books nothing twice on a repeat', async () => {
    vi.mocked(isDesktopHost).mockReturnValue(true);
    await SyncManager.clearQueue();
    const engine = cloudInventory(shop.fake, shop.orgId);
    const account = await engine.adapter.saveFinancialAccount({ organization_id: shop.orgId, name: `صندوق ${fresh()}`, initial_balance: 0 });
    const cheque = await engine.adapter.saveCheque({ ...LEAF, organization_id: shop.orgId, type: 'received', cheque_number: `C${fresh()}`, amount: 40, status: 'pending', due_date: '2026-05-01' });
    const enqueue = vi.spyOn(SyncManager, 'enqueue').mockRejectedValueOnce(new Error('disk full'));
    await expect(engine.adapter.updateChequeStatus(cheque.id, 'cleared', account.id)).rejects.toThrow(/disk full/);
    enqueue.mockRestore();
    // Kept nowhere, the change was not sent either.
    expect((await engine.all('cheques')).find((c) => String(c.id) === String(cheque.id))?.status).toBe('pending');
    shop.fake.control.fail({ path: '/items/treasury_transactions', method: 'POST', network: true, times: 1 });
    await expect(engine.adapter.updateChequeStatus(cheque.id, 'cleared', account.id)).rejects.toThrow(/clearing was not booked/);
    expect(await SyncManager.getQueue()).toHaveLength(1);
    await engine.adapter.updateChequeStatus(cheque.id, 'cleared', account.id);
    await engine.adapter.updateChequeStatus(cheque.id, 'cleared', account.id);
    expect((await engine.all('treasury_transactions')).filter((t) => t.reference_type === 'cheque' && t.reference_id === String(cheque.id))).toHaveLength(1);
  });
});

describe('the localStorage engine', () => {
  it('gives the default cashbox and card reader the organization\'s own first warehouse', async () => {
    const engine = await localInventory(shop.orgId);
    await engine.seed('warehouses', [
      { id: 1, organization_id: shop.orgId + 1, name: 'انبار دیگری' },
      { id: 6, organization_id: shop.orgId, name: 'شعبه دوم' },
      { id: 4, organization_id: shop.orgId, name: 'انبار مرکزی' },
    ]);
    const accounts = await engine.adapter.getFinancialAccounts({ organization_id: shop.orgId });
    expect(accounts.map((a) => [a.type, a.warehouse_id, a.is_default])).toEqual([
      ['cashbox', 4, true],
      ['bank', null, false],
      ['pos', 4, false],
    ]);
    expect(accounts[0]?.warehouse_name).toBe('انبار مرکزی');
  });
});
