// What the SQLite and localStorage accounting stores share: every write is one unit of work of the
// engine; the treasury transactions an expense or a cheque calls for are booked under its reference by
// difference, and the cached balances of accounts and parties are set inside the same unit.
import { checkShiftClose } from '../account/writeAccess';
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import { saveRecord, writeOrganization } from '../store/record-family';
import type { Page, RecordStore, UnitOfWork } from '../store/record-store';
import { paginate } from '../store/paging';
import { getActiveOrgId, normalizeId, type StoredRecord } from '../store/records';
import { matchesSearch } from '../i18n/searchFolding';
import { todayIso } from '../i18n/jalali';
import {
  COLLECTION,
  DEFAULT_EXPENSE_CATEGORIES,
  NEW_ACCOUNT_NAME,
  NEW_EXPENSE_TITLE,
  OTHER_EXPENSES_TITLE,
  REFERENCE,
  SAMPLE_BANK_NAME,
  defaultAccounts,
  nowIso,
  todayUtc,
  without,
} from './accounting-records';
import {
  accountBalance,
  accountBalances,
  accountMoves,
  amountOf,
  chequeClearing,
  chequeDue,
  entryAmount,
  expenseWithdrawal,
  newestFirst,
  partyBalance,
  partyOf,
  treasuryDifference,
  withSides,
  type AccountMove,
  type CalledTransaction,
  type Party,
} from './balance-rules';
import { AccountingError, checkChequeFields } from './accounting-errors';
import { checkedMoney, withAmountRead } from '../store/value-checks';
import { CARRIED_COST_FIELDS, FIGURE_FIELDS, carriedExpenseIds, expenseFigures, profitAndLoss, saleFigures, vatReport, type ExpenseFigures, type SaleFigures } from './figures';
import { interfaceCalendar, periodRange, type CalendarKind, type DayRange } from './report-period';
import { JOURNAL_FIELDS, journalAnswer, journalSources, type JournalAnswer } from './journal';
import { taxPeriod } from './tax-period';
import {
  ALLOCATION_DISPLAY_FIELDS,
  LANDED_COST_DISPLAY_FIELDS,
  allocationsOf,
  describeAllocation,
  describeLandedCost,
  landedExpenseCategory,
  landedUnitCosts,
  linkedExpense,
  newLandedCost,
  sharesChanged,
} from './landed-costs';
import { activeShiftOf, describeShifts, isShiftOfUser, openShiftOf, shiftPageFilter, shiftTotals } from './shift-rule';
import { SALE_STATUSES, countsAsSale } from '../sales/order-rules';
import type { CollectionName } from '../store/collections';

type R = StoredRecord;
type Options = ListOptions & { limit?: unknown; customer_id?: unknown; supplier_id?: unknown; account_id?: unknown; party_type?: string };

/** Where the two local stores differ. */
export interface AccountingFlavour {
  /** Warehouse of the default cashbox and card reader of a new organization. */
  defaultAccountWarehouse(unit: UnitOfWork, organizationId: number): Promise<number | null>;
}

/** The moves of a transaction taken back. */
const undone = (transaction: R): AccountMove[] => accountMoves(transaction).map((m) => ({ ...m, amount: -m.amount }));

const entrySideOf = (entry: R) => withSides(entry).type;
/** Fields that make a booked ledger entry differ from the one an action calls for. */
const ENTRY_FIELDS = ['type', 'amount', 'debit_amount', 'credit_amount', 'status', 'customer_id', 'supplier_id', 'party_name', 'reference_number', 'description', 'financial_account_id', 'transaction_date'] as const;

const trackingCode = () => `TRX-${String(Date.now()).slice(-6)}`;

/** References folded to numbers, so lookups by account or party find the record. */
function folded(record: R, fields: readonly string[]): R {
  const copy: R = { ...record };
  for (const field of fields) {
    if (!(field in copy) || copy[field] === null || copy[field] === '') continue;
    const id = normalizeId(copy[field]);
    if (id !== undefined) copy[field] = id;
  }
  return copy;
}

/** An amount that must be above zero, when the record sends one (and always for a new record). */
function checkAmount(record: R, amount: number, isNew: boolean): void {
  // A typed amount finer than the currency's unit, not a number or beyond the ceiling is refused as such.
  if (record.amount !== undefined && record.amount !== null && record.amount !== '') checkedMoney(record.amount, 'amount', { currency: record.currency, signed: true });
  if ((isNew || 'amount' in record) && !(amount > 0)) throw new AccountingError('amountNotPositive');
}

/** Oldest first, as the records were made (engines may keep them in another order). */
const byIdAscending = (rows: readonly R[]) => [...rows].sort((a, b) => Number(normalizeId(a.id) ?? 0) - Number(normalizeId(b.id) ?? 0));

const limitOf = (options?: Options) => {
  const n = Number(options?.limit);
  return Number.isInteger(n) && n > 0 ? n : undefined;
};

/** Shifts whose totals are read from their orders: open ones, and closed ones without a stored snapshot. */
const liveShiftIds = (shifts: readonly R[]): number[] =>
  shifts.filter((s) => s.status !== 'closed' || s.total_orders_count === undefined || s.total_orders_count === null).map((s) => normalizeId(s.id)).filter((id): id is number => id !== undefined);

export abstract class RecordAccountingStorage {
  protected constructor(
    readonly engine: RecordStore,
    private readonly flavour: AccountingFlavour,
  ) {}

  /**
   * Organization of a read: the option's, else the active one, else 1, the scope the engines give records
   * that name none. Writes never use it: they take the record's organization or are refused.
   */
  protected orgOf(options?: Options | null): number {
    return getActiveOrgId(options) ?? 1;
  }

  private save(unit: UnitOfWork, collection: (typeof COLLECTION)[keyof typeof COLLECTION], record: R, defaults: R): Promise<R> {
    return saveRecord(unit, collection, record, { defaults, requireOrganization: true });
  }

  // ----- expense categories

  /** The starting categories of the organization (named, else the active one); refused without any. */
  async getDefaultExpenseCategories(organizationId: unknown): Promise<R[]> {
    return this.defaultCategories(writeOrganization({ organization_id: organizationId }));
  }

  private defaultCategories(org: number): R[] {
    const now = nowIso();
    return DEFAULT_EXPENSE_CATEGORIES.map((c) => ({ ...c, organization_id: org, status: 'active', date_created: now }));
  }

  getExpenseCategories(options?: Options): Promise<R[]> {
    return this.categoryList(options, true);
  }

  /** The categories held, never making the default ones (a copy of the service's records: see the accounts). */
  getHeldExpenseCategories(options?: Options): Promise<R[]> {
    return this.categoryList(options, false);
  }

  private async categoryList(options: Options | undefined, makeDefaults: boolean): Promise<R[]> {
    const org = this.orgOf(options);
    let rows = await this.engine.getItems(COLLECTION.categories, org);
    // The defaults are made for a named organization only, never filed under a fallback one.
    if (rows.length === 0 && makeDefaults && getActiveOrgId(options) !== undefined) {
      rows = await this.engine.unitOfWork(async (unit) => {
        const stored = await unit.getItems(COLLECTION.categories, org);
        if (stored.length > 0) return stored;
        const made: R[] = [];
        for (const row of this.defaultCategories(org)) made.push(unit.put(COLLECTION.categories, { ...row, id: await unit.nextId(COLLECTION.categories) }));
        return made;
      });
    }
    return byIdAscending(rows).filter((c) => (!options?.status || c.status === options.status) && matchesSearch(options?.search ?? '', c.title, c.code));
  }

  saveExpenseCategory(category: R): Promise<R> {
    return this.engine.unitOfWork((unit) =>
      this.save(unit, COLLECTION.categories, category, {
        title: 'سرفصل جدید',
        code: `EXP-${100 + Math.floor(Math.random() * 900)}`,
        icon: 'Tag',
        status: 'active',
        date_created: nowIso(),
      }),
    );
  }

  async deleteExpenseCategory(id: unknown): Promise<boolean> {
    return this.engine.deleteItem(COLLECTION.categories, id);
  }

  // ----- expenses

  async getExpenses(options?: Options): Promise<R[]> {
    const org = this.orgOf(options);
    const [rows, categories] = await Promise.all([this.engine.getItems(COLLECTION.expenses, org), this.getExpenseCategories({ organization_id: org })]);
    const byId = new Map(categories.map((c) => [normalizeId(c.id), c]));
    const wantedCategory = normalizeId(options?.category_id);
    const listed = rows
      .filter((e) => normalizeId(e.organization_id) === org || normalizeId(e.organization_id) === undefined)
      .filter((e) =>
        options?.search ? matchesSearch(options.search, e.title, e.notes, e.description, e.paid_to) : wantedCategory === undefined || normalizeId(e.category_id) === wantedCategory,
      )
      .map((e) => withCategory(e, byId));
    return [...listed].sort((a, b) => String(b.expense_date ?? '').localeCompare(String(a.expense_date ?? '')) || Number(b.id) - Number(a.id));
  }

  /**
   * One page of expenses, latest first, of one category and searched (title, description, payee,
   * reference) in the engine, with the amount of every expense the filter finds added up as `sum`.
   */
  async getPaginatedExpenses(options: PageOptions): Promise<Page> {
    const org = this.orgOf(options);
    const category = normalizeId(options.category_id);
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    const page = await this.engine.queryPage(COLLECTION.expenses, {
      organizationId: org,
      page: options.page,
      limit: options.limit,
      ...(category === undefined ? {} : { whereIn: { category_id: [category, String(category)] } }),
      ...(search ? { searched: search } : {}),
      orderBy: { field: 'expense_date', direction: 'desc' },
      sum: 'amount',
    });
    if (page.items.length === 0) return page;
    const categories = await this.engine.findIn(COLLECTION.categories, 'id', [...new Set(page.items.map((e) => normalizeId(e.category_id)).filter((id) => id !== undefined))]);
    const byId = new Map(categories.map((c) => [normalizeId(c.id), c]));
    return { ...page, items: page.items.map((e) => withCategory(e, byId)) };
  }

  async getExpenseById(id: unknown): Promise<R | null> {
    const wanted = normalizeId(id);
    return (await this.getExpenses()).find((e) => normalizeId(e.id) === wanted) ?? null;
  }

  /** Saves the expense and brings its withdrawal to it: booked, changed or removed in the same unit. */
  saveExpense(expense: R): Promise<R> {
    return this.engine.unitOfWork((unit) => this.saveExpenseIn(unit, expense));
  }

  private async saveExpenseIn(unit: UnitOfWork, expense: R): Promise<R> {
    const isNew = normalizeId(expense.id) === undefined;
    expense = withAmountRead(expense);
    checkAmount(expense, Number(expense.amount), isNew);
    const saved = await this.save(unit, COLLECTION.expenses, folded(expense, ['category_id', 'account_id']), {
      category_id: 1,
      title: NEW_EXPENSE_TITLE,
      amount: 0,
      expense_date: todayIso(),
      payment_method: 'cash',
      account_id: null,
      notes: '',
      date_created: nowIso(),
    });
    await this.bookTreasury(unit, REFERENCE.expense, saved.id, expenseWithdrawal(saved), { expense_id: Number(saved.id) });
    return saved;
  }

  /** Removes the expense and its withdrawal together. */
  async deleteExpense(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork((unit) => this.removeExpenseIn(unit, id));
    return true;
  }

  private async removeExpenseIn(unit: UnitOfWork, id: unknown): Promise<void> {
    const wanted = normalizeId(id);
    unit.remove(COLLECTION.expenses, id);
    if (wanted !== undefined) await this.bookTreasury(unit, REFERENCE.expense, wanted, null, { expense_id: wanted });
  }

  // ----- ledgers of customers and suppliers

  async getPersonTransactions(options?: Options): Promise<R[]> {
    const org = this.orgOf(options);
    const customer = normalizeId(options?.customer_id);
    const supplier = normalizeId(options?.supplier_id);
    const where: Record<string, number> | null = customer !== undefined ? { customer_id: customer } : supplier !== undefined ? { supplier_id: supplier } : null;
    const rows = where ? await this.engine.find(COLLECTION.entries, where, org) : await this.engine.getItems(COLLECTION.entries, org);
    const type = options?.type || options?.party_type;
    const kept = rows.filter(
      (e) =>
        (normalizeId(e.organization_id) === org || normalizeId(e.organization_id) === undefined) &&
        (!type || e.party_type === type || e.type === type) &&
        (!options?.status || e.status === options.status) &&
        matchesSearch(options?.search ?? '', e.party_name, e.description, e.reference_number, e.reference_code),
    );
    const limit = limitOf(options);
    const answered = newestFirst(kept).slice(0, limit ?? kept.length);
    return this.withPartyNames(answered);
  }

  /** Adds the party's name where the entry has none stored, and the numbers of its order or purchase. */
  private async withPartyNames(entries: R[]): Promise<R[]> {
    const read = async (collection: 'customers' | 'suppliers' | 'orders' | 'purchase_orders', field: string, needed: (e: R) => boolean) => {
      const ids = [...new Set(entries.filter(needed).map((e) => normalizeId(e[field])).filter((i) => i !== undefined))];
      const rows = await Promise.all(ids.map((i) => this.engine.getItemById(collection, i)));
      return new Map(rows.filter((r): r is R => !!r).map((r) => [normalizeId(r.id), r]));
    };
    const [customers, suppliers, orders, purchases] = await Promise.all([
      read('customers', 'customer_id', (e) => !e.party_name),
      read('suppliers', 'supplier_id', (e) => !e.party_name),
      read('orders', 'order_id', (e) => !e.order_number),
      read('purchase_orders', 'purchase_order_id', (e) => !e.purchase_number),
    ]);
    return entries.map((e) => {
      const party = partyOf(e);
      const named = party?.type === 'customer' ? customers.get(party.id) : party ? suppliers.get(party.id) : undefined;
      const fallback = party ? `${party.type === 'customer' ? 'مشتری #' : 'تامین‌کننده #'}${String(party.id)}` : '';
      return {
        ...e,
        party_name: e.party_name || (named?.name as string | undefined) || fallback,
        order_number: e.order_number ?? orders.get(normalizeId(e.order_id))?.order_number,
        purchase_number: e.purchase_number ?? purchases.get(normalizeId(e.purchase_order_id))?.purchase_number,
      };
    });
  }

  async getPersonTransactionById(id: unknown): Promise<R | null> {
    const wanted = normalizeId(id);
    if (wanted === undefined) return null;
    const entry = await this.engine.getItemById(COLLECTION.entries, wanted);
    const org = getActiveOrgId();
    if (!entry || (org !== undefined && normalizeId(entry.organization_id) !== undefined && normalizeId(entry.organization_id) !== org)) return null;
    return (await this.withPartyNames([entry]))[0] ?? null;
  }

  /** Saves the entry with its side and amounts, and sets the cached balance of its party (and of a former party). */
  savePersonTransaction(entry: R): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const isNew = normalizeId(entry.id) === undefined;
      const stored = isNew ? null : await unit.getItemById(COLLECTION.entries, entry.id);
      const merged = withSides({ ...(stored ?? {}), ...entry, ...(entry.type === undefined && stored ? { type: undefined } : {}) });
      checkAmount(entry, entryAmount(merged), isNew);
      const saved = await this.save(unit, COLLECTION.entries, folded({ ...entry, type: merged.type, amount: merged.amount, debit_amount: merged.debit_amount, credit_amount: merged.credit_amount }, ['customer_id', 'supplier_id', 'order_id', 'purchase_order_id', 'financial_account_id']), {
        party_type: 'customer',
        customer_id: null,
        supplier_id: null,
        transaction_type: 'adjustment',
        balance_after: 0,
        status: 'cleared',
        reference_number: `TX-${1000 + Math.floor(Math.random() * 9000)}`,
        description: '',
        transaction_date: nowIso(),
        date_created: nowIso(),
      });
      await this.refreshPartyBalances(unit, [stored && partyOf(stored), partyOf(saved)]);
      return saved;
    });
  }

  async deletePersonTransaction(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const stored = await unit.getItemById(COLLECTION.entries, id);
      unit.remove(COLLECTION.entries, id);
      if (stored) await this.refreshPartyBalances(unit, [partyOf(stored)]);
    });
    return true;
  }

  /** The party's cached balance, from its entries as this unit leaves them. */
  private async refreshPartyBalances(unit: UnitOfWork, parties: Array<Party | null | undefined>): Promise<void> {
    const seen = new Set<string>();
    for (const party of parties) {
      if (!party || seen.has(`${party.type}:${party.id}`)) continue;
      seen.add(`${party.type}:${party.id}`);
      const collection = party.type === 'customer' ? 'customers' : 'suppliers';
      const record = await unit.getItemById(collection, party.id);
      if (!record) continue;
      const entries = await unit.find(COLLECTION.entries, party.type === 'customer' ? { customer_id: Number(party.id) } : { supplier_id: Number(party.id) });
      const balance = partyBalance(entries, party);
      if (record.balance !== balance) unit.put(collection, { ...record, balance });
    }
  }

  // ----- financial accounts

  /** The starting accounts of the organization (named, else the active one); refused without any. */
  async getDefaultFinancialAccounts(organizationId: unknown): Promise<R[]> {
    const org = writeOrganization({ organization_id: organizationId });
    return this.engine.unitOfWork(async (unit) => defaultAccounts(org, await this.flavour.defaultAccountWarehouse(unit, org), nowIso()));
  }

  /** The organization's accounts with their computed balances; a first read creates the default ones. */
  getFinancialAccounts(options?: Options): Promise<R[]> {
    return this.accountList(options, true);
  }

  /**
   * The accounts held, with their balances, never making the default ones: a copy of the service's
   * records answers with what it was given, as accounts made here would name ids the service never had.
   */
  getHeldFinancialAccounts(options?: Options): Promise<R[]> {
    return this.accountList(options, false);
  }

  private async accountList(options: Options | undefined, makeDefaults: boolean): Promise<R[]> {
    const org = this.orgOf(options);
    const listed = (async () => {
      const stored = await this.engine.getItems(COLLECTION.accounts, org);
      if (stored.length > 0 || !makeDefaults || getActiveOrgId(options) === undefined) return stored;
      return this.engine.unitOfWork(async (unit) => {
        const again = await unit.getItems(COLLECTION.accounts, org);
        if (again.length > 0) return again;
        const made: R[] = [];
        for (const account of defaultAccounts(org, await this.flavour.defaultAccountWarehouse(unit, org), nowIso())) {
          made.push(unit.put(COLLECTION.accounts, { ...account, id: await unit.nextId(COLLECTION.accounts) }));
        }
        return made;
      });
    })();
    // The accounts, their movements' sums and the warehouses' names are asked together.
    const [accounts, balances, warehouses] = await Promise.all([listed, this.computedBalances(listed, org), this.engine.getItems('warehouses', org)]);
    const names = new Map(warehouses.map((w) => [normalizeId(w.id), w.name]));
    return byIdAscending(accounts)
      .map((a): R => ({
        ...a,
        current_balance: balances.get(normalizeId(a.id) ?? -1) ?? amountOf(a.initial_balance),
        warehouse_name: names.get(normalizeId(a.warehouse_id)) ?? a.warehouse_name,
      }))
      .filter(
        (a) =>
          (!options?.status || a.status === options.status) &&
          (!options?.type || a.type === options.type) &&
          matchesSearch(options?.search ?? '', a.name, a.bank_name, a.account_number, a.card_number),
      );
  }

  /** Each account's balance by the account rule, over the organization's transactions. */
  protected async computedBalances(accounts: readonly R[] | Promise<readonly R[]>, organizationId: number): Promise<Map<number, number>> {
    const [listed, transactions] = await Promise.all([accounts, this.engine.getItems(COLLECTION.treasury, organizationId)]);
    return accountBalances(listed, transactions);
  }

  async getFinancialAccountById(id: unknown): Promise<R | null> {
    const wanted = normalizeId(id);
    if (wanted === undefined) return null;
    const account = await this.engine.getItemById(COLLECTION.accounts, wanted);
    if (!account) return null;
    const org = getActiveOrgId();
    if (org !== undefined && normalizeId(account.organization_id) !== undefined && normalizeId(account.organization_id) !== org) return null;
    return { ...account, current_balance: accountBalance(account, await this.transactionsOf(this.engine, wanted)) };
  }

  saveFinancialAccount(account: R): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const record = folded(account, ['warehouse_id']);
      const saved = await this.save(unit, COLLECTION.accounts, record, {
        name: NEW_ACCOUNT_NAME,
        type: 'cashbox',
        warehouse_id: null,
        initial_balance: 0,
        is_default: false,
        status: 'active',
        date_created: nowIso(),
      });
      if (saved.is_default === true) {
        for (const other of await unit.getItems(COLLECTION.accounts, normalizeId(saved.organization_id))) {
          if (other.is_default === true && normalizeId(other.id) !== normalizeId(saved.id) && normalizeId(other.organization_id) === normalizeId(saved.organization_id)) {
            unit.put(COLLECTION.accounts, { ...other, is_default: false });
          }
        }
      }
      const balance = accountBalance(saved, await this.transactionsOf(unit, saved.id));
      return unit.put(COLLECTION.accounts, { ...saved, current_balance: balance });
    });
  }

  /** An account that transactions or cheques name is kept: its history would lose its account. */
  async deleteFinancialAccount(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const wanted = normalizeId(id);
      if (wanted !== undefined) {
        const used = (await this.transactionsOf(unit, wanted)).length > 0 || (await unit.find(COLLECTION.cheques, { target_account_id: wanted })).length > 0;
        if (used) throw new AccountingError('accountInUse');
      }
      unit.remove(COLLECTION.accounts, id);
    });
    return true;
  }

  private async transactionsOf(reader: Pick<RecordStore, 'find'>, accountId: unknown): Promise<R[]> {
    const id = Number(normalizeId(accountId));
    const [out, into] = await Promise.all([reader.find(COLLECTION.treasury, { source_account_id: id }), reader.find(COLLECTION.treasury, { destination_account_id: id })]);
    const seen = new Set(out.map((t) => normalizeId(t.id)));
    return [...out, ...into.filter((t) => !seen.has(normalizeId(t.id)))];
  }

  /** Moves the cached balance of each account by what this unit adds and takes away. */
  private async moveCachedBalances(unit: UnitOfWork, moves: readonly AccountMove[]): Promise<void> {
    const totals = new Map<number, number>();
    for (const move of moves) totals.set(move.accountId, (totals.get(move.accountId) ?? 0) + move.amount);
    for (const [id, amount] of totals) {
      if (amount === 0) continue;
      const account = await unit.getItemById(COLLECTION.accounts, id);
      if (!account) continue;
      const before = account.current_balance ?? account.initial_balance;
      unit.put(COLLECTION.accounts, { ...account, current_balance: (Number(before) || 0) + amount });
    }
  }

  // ----- treasury transactions

  async getTreasuryTransactions(options?: Options & { reference_type?: string; reference_id?: unknown }): Promise<R[]> {
    const org = this.orgOf(options);
    const account = normalizeId(options?.account_id);
    const rows =
      options?.reference_type && options.reference_id !== undefined
        ? await this.engine.findByReference(COLLECTION.treasury, options.reference_type, options.reference_id, org)
        : account !== undefined
          ? await this.transactionsOf({ find: (c, w) => this.engine.find(c, w, org) }, account)
          : await this.engine.getItems(COLLECTION.treasury, org);
    const kept = rows.filter(
      (t) =>
        (normalizeId(t.organization_id) === org || normalizeId(t.organization_id) === undefined) &&
        (!options?.type || t.type === options.type) &&
        matchesSearch(options?.search ?? '', t.description, t.tracking_code),
    );
    const limit = limitOf(options);
    const answered = newestFirst(kept).slice(0, limit ?? kept.length);
    const ids = [...new Set(answered.flatMap((t) => [normalizeId(t.source_account_id), normalizeId(t.destination_account_id)]).filter((i) => i !== undefined))];
    const accounts = new Map((await Promise.all(ids.map((i) => this.engine.getItemById(COLLECTION.accounts, i)))).filter((a): a is R => !!a).map((a) => [normalizeId(a.id), a.name]));
    return answered.map((t) => ({
      ...t,
      source_account_name: accounts.get(normalizeId(t.source_account_id)) ?? t.source_account_name,
      destination_account_name: accounts.get(normalizeId(t.destination_account_id)) ?? t.destination_account_name,
    }));
  }

  /**
   * Saves a transaction and sets the cached balances of the accounts it names (and named). A transaction
   * that carries an action's reference replaces what is booked under it, so a repeat books nothing twice.
   */
  saveTreasuryTransaction(transaction: R): Promise<R> {
    return this.engine.unitOfWork((unit) => this.saveTreasuryIn(unit, transaction));
  }

  private async saveTreasuryIn(unit: UnitOfWork, transaction: R): Promise<R> {
    let record = folded(transaction, ['source_account_id', 'destination_account_id', 'expense_id', 'order_id', 'person_transaction_id']);
    if (normalizeId(record.id) === undefined && record.reference_type && record.reference_id !== undefined && record.reference_id !== null) {
      const [booked] = await unit.findByReference(COLLECTION.treasury, String(record.reference_type), record.reference_id);
      if (booked) record = { ...record, id: booked.id };
    }
    if (record.reference_id !== undefined && record.reference_id !== null) record.reference_id = String(record.reference_id);
    const stored = normalizeId(record.id) === undefined ? null : await unit.getItemById(COLLECTION.treasury, record.id);
    record = withAmountRead(record);
    checkAmount(record, Number(record.amount), !stored);
    const saved = await this.save(unit, COLLECTION.treasury, record, {
      type: 'deposit',
      source_account_id: null,
      destination_account_id: null,
      amount: 0,
      tracking_code: trackingCode(),
      transaction_date: nowIso(),
      description: '',
      reference_type: REFERENCE.manual,
      date_created: nowIso(),
    });
    await this.moveCachedBalances(unit, [...(stored ? undone(stored) : []), ...accountMoves(saved)]);
    return saved;
  }

  async deleteTreasuryTransaction(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const stored = await unit.getItemById(COLLECTION.treasury, id);
      unit.remove(COLLECTION.treasury, id);
      if (stored) await this.moveCachedBalances(unit, undone(stored));
    });
    return true;
  }

  /**
   * Brings what is booked under an action's reference to what it calls for now, and the balances of
   * the accounts concerned with it. `legacy` finds transactions booked before references were stored.
   */
  protected async bookTreasury(unit: UnitOfWork, referenceType: string, referenceId: unknown, called: CalledTransaction | null, legacy?: R): Promise<void> {
    const byReference = await unit.findByReference(COLLECTION.treasury, referenceType, referenceId);
    const older = legacy ? (await unit.find(COLLECTION.treasury, legacy as Record<string, number>)).filter((t) => !t.reference_type || t.reference_type === referenceType) : [];
    const seen = new Set(byReference.map((t) => normalizeId(t.id)));
    const booked = [...byReference, ...older.filter((t) => !seen.has(normalizeId(t.id)))];
    const difference = treasuryDifference(booked, called);
    const moves: AccountMove[] = [];
    for (const gone of difference.remove) {
      unit.remove(COLLECTION.treasury, gone.id);
      moves.push(...undone(gone));
    }
    if (difference.put) {
      const before = booked.find((t) => normalizeId(t.id) === normalizeId(difference.put?.id));
      if (before) moves.push(...undone(before));
      const record = before
        ? difference.put
        : { tracking_code: trackingCode(), transaction_date: nowIso(), date_created: nowIso(), ...difference.put, id: await unit.nextId(COLLECTION.treasury) };
      unit.put(COLLECTION.treasury, record);
      moves.push(...accountMoves(record));
    }
    await this.moveCachedBalances(unit, moves);
  }

  /**
   * Brings the treasury transaction and the ledger entries booked under an action's reference to what
   * the action calls for now, inside the action's own unit, with the cached balances they move. Without
   * `entries` the ledger is left as it is.
   */
  async bookReferenceMoneyIn(unit: UnitOfWork, referenceType: string, referenceId: unknown, called: { treasury: CalledTransaction | null; entries?: readonly R[] }): Promise<void> {
    await this.bookTreasury(unit, referenceType, referenceId, called.treasury);
    if (!called.entries) return;
    const booked = byIdAscending(await unit.findByReference(COLLECTION.entries, referenceType, referenceId));
    const parties: Array<Party | null> = booked.map(partyOf);
    const sameKind = (a: R, b: R) => a.transaction_type === b.transaction_type && entrySideOf(a) === entrySideOf(b);
    for (const entry of called.entries) {
      const wanted = withSides({ ...entry, reference_type: referenceType, reference_id: String(referenceId) });
      const index = booked.findIndex((b) => sameKind(b, wanted));
      const before = index >= 0 ? booked.splice(index, 1)[0] : undefined;
      if (before && ENTRY_FIELDS.every((f) => before[f] === wanted[f] || (f === 'transaction_date' && wanted[f] === undefined))) continue;
      const record = before
        ? { ...before, ...wanted, id: before.id }
        : { status: 'cleared', transaction_date: nowIso(), date_created: nowIso(), ...wanted, id: await unit.nextId(COLLECTION.entries) };
      unit.put(COLLECTION.entries, folded(record, ['customer_id', 'supplier_id', 'order_id', 'financial_account_id']));
      parties.push(partyOf(record));
    }
    for (const gone of booked) unit.remove(COLLECTION.entries, gone.id);
    await this.refreshPartyBalances(unit, parties);
  }

  // ----- cheques

  async getCheques(options?: Options): Promise<R[]> {
    const org = this.orgOf(options);
    const [rows, accounts] = await Promise.all([this.engine.getItems(COLLECTION.cheques, org), this.engine.getItems(COLLECTION.accounts, org)]);
    const accountNames = new Map(accounts.map((a) => [normalizeId(a.id), a.name]));
    const kept = rows.filter(
      (c) =>
        normalizeId(c.organization_id) === org &&
        (!options?.status || c.status === options.status) &&
        (!options?.type || c.type === options.type) &&
        matchesSearch(options?.search ?? '', c.sayad_id, c.cheque_number, c.drawer_name, c.bank_name),
    );
    // The parties the cheques name, read by id, so each card names its customer or supplier.
    const named = (field: string) => [...new Set(kept.map((c) => normalizeId(c[field])).filter((id): id is number => id !== undefined))];
    const [customers, suppliers] = await Promise.all([
      named('customer_id').length ? this.engine.findIn('customers', 'id', named('customer_id'), org, ['name']) : [],
      named('supplier_id').length ? this.engine.findIn('suppliers', 'id', named('supplier_id'), org, ['name']) : [],
    ]);
    const nameOf = (rows: readonly R[], id: unknown) => rows.find((r) => normalizeId(r.id) === normalizeId(id))?.name;
    const today = new Date();
    return kept
      .map((c): R => ({
        ...c,
        target_account_name: accountNames.get(normalizeId(c.target_account_id)) ?? c.target_account_name,
        ...(normalizeId(c.customer_id) !== undefined ? { customer_name: nameOf(customers, c.customer_id) ?? c.customer_name ?? '' } : {}),
        ...(normalizeId(c.supplier_id) !== undefined ? { supplier_name: nameOf(suppliers, c.supplier_id) ?? c.supplier_name ?? '' } : {}),
        ...chequeDue(c, today),
      }))
      .sort((a, b) => String(a.due_date ?? '').localeCompare(String(b.due_date ?? '')));
  }

  async getChequeById(id: unknown): Promise<R | null> {
    const wanted = normalizeId(id);
    return (await this.getCheques()).find((c) => normalizeId(c.id) === wanted) ?? null;
  }

  /** Saves the cheque; its clearing follows its status (booked while cleared, reversed when it leaves). */
  saveCheque(cheque: R): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const isNew = normalizeId(cheque.id) === undefined;
      cheque = withAmountRead(cheque);
      checkAmount(cheque, Number(cheque.amount), isNew);
      checkChequeFields(cheque, isNew);
      const saved = await this.save(unit, COLLECTION.cheques, folded(cheque, ['customer_id', 'supplier_id', 'target_account_id']), {
        type: 'received',
        sayad_id: '',
        cheque_number: '',
        bank_name: SAMPLE_BANK_NAME,
        drawer_name: '',
        amount: 0,
        issue_date: todayUtc(),
        due_date: todayUtc(),
        status: 'registered',
        target_account_id: null,
        alert_days_before: 3,
        notes: '',
        date_created: nowIso(),
      });
      await this.bookTreasury(unit, REFERENCE.cheque, saved.id, chequeClearing(saved));
      return saved;
    });
  }

  async deleteCheque(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const wanted = normalizeId(id);
      unit.remove(COLLECTION.cheques, id);
      if (wanted !== undefined) await this.bookTreasury(unit, REFERENCE.cheque, wanted, null);
    });
    return true;
  }

  updateChequeStatus(chequeId: unknown, status: string, targetAccountId?: unknown): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const stored = normalizeId(chequeId) === undefined ? null : await unit.getItemById(COLLECTION.cheques, chequeId);
      if (!stored) throw new Error(`Cheque with id ${String(chequeId)} not found`);
      const target = normalizeId(targetAccountId);
      const saved = unit.put(COLLECTION.cheques, { ...stored, status, ...(target !== undefined ? { target_account_id: target } : {}) });
      await this.bookTreasury(unit, REFERENCE.cheque, saved.id, chequeClearing(saved));
      return saved;
    });
  }

  // ----- profit and loss, tax figures

  /** The named fields (and the id) of a collection's records in scope; engines that can select fields do so. */
  protected figureRows(collection: CollectionName, fields: readonly string[], organizationId?: number): Promise<R[]> {
    void fields;
    return this.engine.getItems(collection, organizationId);
  }

  /** Sale figures computed by the engine where it can; null to compute them here from the records. */
  protected async engineSaleFigures(organizationId: number, range: DayRange | null): Promise<SaleFigures | null> {
    void organizationId;
    void range;
    return null;
  }

  /** Expense figures computed by the engine where it can; null to compute them here from the records. */
  protected async engineExpenseFigures(organizationId: number, range: DayRange | null): Promise<ExpenseFigures | null> {
    void organizationId;
    void range;
    return null;
  }

  async getProfitAndLoss(options?: Options & { period?: unknown; type?: unknown }): Promise<R> {
    const org = this.orgOf(options);
    const period = String(options?.period || options?.type || 'all');
    const range = periodRange(period);
    const sales = async (): Promise<SaleFigures> => {
      const computed = await this.engineSaleFigures(org, range);
      if (computed) return computed;
      const [orders, lines, variants] = await Promise.all([
        this.figureRows('orders', FIGURE_FIELDS.orders, org).then((rows) => rows.filter((r) => normalizeId(r.organization_id) === org)),
        this.figureRows('order_items', FIGURE_FIELDS.order_items),
        this.figureRows('product_variants', FIGURE_FIELDS.product_variants),
      ]);
      return saleFigures(orders, lines, variants, range);
    };
    const spent = async () => {
      const computed = await this.engineExpenseFigures(org, range);
      if (computed) return computed;
      const [expenses, carried] = await Promise.all([this.getExpenses({ organization_id: org }), this.carriedExpenses(org)]);
      return expenseFigures(expenses, range, carried);
    };
    const [figures, expenses, categories, entries] = await Promise.all([
      sales(),
      spent(),
      this.getExpenseCategories({ organization_id: org }),
      this.getPersonTransactions({ organization_id: org }),
    ]);
    return profitAndLoss({ period, sales: figures, expenses, categories, entries });
  }

  getProfitLossSummary(options?: Options & { period?: unknown; type?: unknown }): Promise<R> {
    return this.getProfitAndLoss(options);
  }

  /** The organization's expenses that pay a landed cost carried into the goods' cost. */
  protected async carriedExpenses(organizationId: number): Promise<Set<number>> {
    const costs = await this.figureRows('landed_costs', ['organization_id', ...CARRIED_COST_FIELDS], organizationId);
    return carriedExpenseIds(costs.filter((c) => (normalizeId(c.organization_id) ?? organizationId) === organizationId));
  }

  /** Records of the organization that may fall in a tax quarter; the report applies its own date rule. */
  protected quarterRows(collection: 'orders' | 'purchase_orders', fields: readonly string[], organizationId: number, range: DayRange): Promise<R[]> {
    void range;
    return this.figureRows(collection, fields, organizationId);
  }

  /**
   * Records of the organization that may fall in the period (every one without a period), among the
   * given statuses when given; the journal applies its own rules to what is answered.
   */
  protected journalRows(collection: 'orders' | 'purchase_orders', fields: readonly string[], organizationId: number, range: DayRange | null, statuses?: readonly string[]): Promise<R[]> {
    void statuses;
    return range ? this.quarterRows(collection, fields, organizationId, range) : this.figureRows(collection, fields, organizationId);
  }

  /** The period's sales with their costs, expenses and purchase invoices for the journal, read with only the fields it needs. */
  async getJournalSources(query?: { organizationId?: unknown; period?: unknown; calendar?: CalendarKind }): Promise<JournalAnswer> {
    const org = normalizeId(query?.organizationId) ?? this.orgOf();
    const own = (rows: R[]) => rows.filter((r) => normalizeId(r.organization_id) === org);
    const range = periodRange(query?.period, query?.calendar ?? interfaceCalendar());
    const [orders, purchases, expenses, carried] = await Promise.all([
      this.journalRows('orders', JOURNAL_FIELDS.orders, org, range, [...SALE_STATUSES]).then(own),
      this.journalRows('purchase_orders', JOURNAL_FIELDS.purchases, org, range).then(own),
      this.figureRows('expenses', JOURNAL_FIELDS.expenses, org).then(own),
      this.carriedExpenses(org),
    ]);
    const sources = journalSources({ orders, expenses, purchases }, range);
    const named = new Set(sources.orders.map((o) => normalizeId(o.customer_id)).filter((id) => id !== undefined));
    const saleIds = sources.orders.map((o) => normalizeId(o.id)).filter((id): id is number => id !== undefined);
    const [customers, lines] = await Promise.all([
      named.size === 0 ? [] : this.figureRows('customers', JOURNAL_FIELDS.customers, org).then((rows) => rows.filter((c) => named.has(normalizeId(c.id) ?? -1))),
      saleIds.length === 0 ? [] : this.engine.findIn('order_items', 'order_id', [...saleIds, ...saleIds.map(String)], undefined, FIGURE_FIELDS.order_items),
    ]);
    const variantIds = [...new Set(lines.map((l) => normalizeId(l.variant_id)).filter((id): id is number => id !== undefined))];
    const variants = variantIds.length === 0 ? [] : await this.engine.findIn('product_variants', 'id', variantIds, org, FIGURE_FIELDS.product_variants);
    return journalAnswer(sources, { customers, lines, variants, carried });
  }

  async getVatReport(query?: { organizationId?: unknown; year?: unknown; quarter?: unknown }): Promise<R> {
    const org = normalizeId(query?.organizationId) ?? this.orgOf();
    const own = (rows: R[]) => rows.filter((r) => normalizeId(r.organization_id) === org);
    const year = Number(query?.year) || 1403;
    const quarter = Number(query?.quarter) || 1;
    const quarterDays = taxPeriod(year, quarter);
    const [orders, purchases, customers, suppliers] = await Promise.all([
      this.quarterRows('orders', FIGURE_FIELDS.orders, org, quarterDays).then(own),
      this.quarterRows('purchase_orders', FIGURE_FIELDS.purchase_orders, org, quarterDays).then(own),
      this.figureRows('customers', ['name'], org),
      this.figureRows('suppliers', ['name'], org),
    ]);
    return vatReport({ year, quarter, orders, purchases, customers, suppliers });
  }

  // ----- cash-register shifts

  /** Shifts of the organization, newest opened first, with names and the totals of the sales stamped with them. */
  async getPosShifts(options?: Options & { user_id?: unknown; warehouse_id?: unknown }): Promise<R[]> {
    const org = this.orgOf(options);
    const warehouse = normalizeId(options?.warehouse_id);
    const shifts = (await this.engine.getItems(COLLECTION.shifts, org)).filter(
      (s) =>
        (normalizeId(s.organization_id) ?? org) === org &&
        (options?.user_id === undefined || options.user_id === null || isShiftOfUser(s, options.user_id)) &&
        (!options?.status || s.status === options.status) &&
        (warehouse === undefined || normalizeId(s.warehouse_id) === warehouse),
    );
    if (shifts.length === 0) return [];
    const ids = liveShiftIds(shifts);
    const [warehouses, accounts, members, orders] = await Promise.all([
      this.engine.getItems('warehouses', org),
      this.engine.getItems(COLLECTION.accounts, org),
      this.engine.getItems('organization_users', org),
      ids.length ? this.engine.findIn('orders', 'pos_shift_id', [...ids, ...ids.map(String)], org) : Promise.resolve([]),
    ]);
    return describeShifts(shifts, { warehouses, accounts, members, orders }, countsAsSale);
  }

  /** One page of shifts filtered and searched in the engine; only the page gets its names and totals. */
  async getPosShiftPage(options: PageOptions): Promise<Page> {
    const org = this.orgOf(options);
    const filter = shiftPageFilter(options);
    if (!filter) return paginate([], options);
    const page = await this.engine.queryPage(COLLECTION.shifts, {
      organizationId: org,
      page: options.page,
      limit: options.limit,
      where: filter.where,
      ...(filter.whereIn ? { whereIn: filter.whereIn } : {}),
      ...(filter.search ? { search: { text: filter.search, fields: filter.searchFields } } : {}),
    });
    if (page.items.length === 0) return page;
    const ids = liveShiftIds(page.items);
    const warehouseIds = [...new Set(page.items.map((s) => normalizeId(s.warehouse_id)).filter((id): id is number => id !== undefined))];
    const accountIds = [...new Set(page.items.map((s) => normalizeId(s.financial_account_id)).filter((id): id is number => id !== undefined))];
    const [warehouses, accounts, members, orders] = await Promise.all([
      this.engine.findIn('warehouses', 'id', warehouseIds, org),
      this.engine.findIn(COLLECTION.accounts, 'id', accountIds, org),
      this.engine.getItems('organization_users', org),
      ids.length ? this.engine.findIn('orders', 'pos_shift_id', [...ids, ...ids.map(String)], org) : Promise.resolve([]),
    ]);
    return { ...page, items: describeShifts(page.items, { warehouses, accounts, members, orders }, countsAsSale) };
  }

  /** The user's open shift in the warehouse; else the warehouse's, else the user's, else the newest open one. */
  async getActivePosShift(user?: unknown, warehouse?: unknown): Promise<R | null> {
    return activeShiftOf(await this.getPosShifts({ status: 'open' }), user, warehouse);
  }

  /** Opens (or edits) a shift; opening while the same user's shift in the warehouse is open answers that one. */
  savePosShift(shift: R): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const id = normalizeId(shift.id);
      const stored = id !== undefined ? await unit.getItemById(COLLECTION.shifts, id) : null;
      if (!stored && shift.user_id !== undefined && shift.user_id !== null) {
        const org = writeOrganization(shift);
        const open = (await unit.find(COLLECTION.shifts, { status: 'open' }, org)).filter((s) => (normalizeId(s.organization_id) ?? org) === org);
        const already = openShiftOf(open, shift.user_id, shift.warehouse_id);
        if (already && (normalizeId(shift.warehouse_id) === undefined || normalizeId(already.warehouse_id) === normalizeId(shift.warehouse_id))) return already;
      }
      return this.save(unit, COLLECTION.shifts, shift, {
        user_id: null,
        warehouse_id: null,
        financial_account_id: null,
        opening_balance: '0',
        closing_balance: null,
        status: 'open',
        opened_at: nowIso(),
        closed_at: null,
      });
    });
  }

  /** Closes the shift with the counted cash and a snapshot of its totals; a closed shift is answered as stored. */
  closePosShift(id: unknown, countedCash: unknown, notes?: string): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const stored = await unit.getItemById(COLLECTION.shifts, id);
      if (!stored) throw new Error(`Shift #${String(id)} not found`);
      if (stored.status === 'closed') return stored;
      checkShiftClose(stored);
      const shiftId = normalizeId(stored.id)!;
      const stamped = (await Promise.all([unit.find('orders', { pos_shift_id: shiftId }), unit.find('orders', { pos_shift_id: String(shiftId) })])).flat();
      const orders = [...new Map(stamped.map((o) => [normalizeId(o.id), o])).values()];
      const closed: R = {
        ...stored,
        ...shiftTotals(stored, orders, countsAsSale),
        closing_balance: String(amountOf(countedCash)),
        status: 'closed',
        closed_at: nowIso(),
        ...(notes ? { notes } : {}),
      };
      return unit.put(COLLECTION.shifts, closed);
    });
  }

  /** Removes a shift no sale is stamped with; one with sales is refused (its totals would lose their shift). */
  async deletePosShift(id: unknown): Promise<boolean> {
    await this.engine.unitOfWork(async (unit) => {
      const wanted = normalizeId(id);
      if (wanted !== undefined && (await unit.find('orders', { pos_shift_id: wanted })).length > 0) throw new AccountingError('shiftHasOrders', wanted);
      unit.remove(COLLECTION.shifts, id);
    });
    return true;
  }

  // ----- landed costs

  /** The organization's landed costs with their purchase, supplier and number of allocations. */
  async getLandedCosts(options?: Options): Promise<R[]> {
    const org = this.orgOf(options);
    const costs = (await this.engine.getItems(COLLECTION.landedCosts, org)).filter(
      (c) => (normalizeId(c.organization_id) ?? org) === org && (!options?.search || matchesSearch(options.search, c.title, c.cost_type)),
    );
    if (costs.length === 0) return [];
    const ids = costs.map((c) => normalizeId(c.id)).filter((id): id is number => id !== undefined);
    const purchaseIds = [...new Set(costs.map((c) => normalizeId(c.purchase_order_id)).filter((id): id is number => id !== undefined))];
    const [purchases, allocations] = await Promise.all([
      this.engine.findIn('purchase_orders', 'id', purchaseIds),
      this.engine.findIn(COLLECTION.allocations, 'landed_cost_id', [...ids, ...ids.map(String)], undefined, ['landed_cost_id']),
    ]);
    const supplierIds = [...new Set(purchases.map((p) => normalizeId(p.supplier_id)).filter((id): id is number => id !== undefined))];
    const suppliers = await this.engine.findIn('suppliers', 'id', supplierIds);
    return costs.map((cost): R => {
      const purchase = purchases.find((p) => normalizeId(p.id) === normalizeId(cost.purchase_order_id));
      const supplier = suppliers.find((x) => normalizeId(x.id) === normalizeId(purchase?.supplier_id));
      return describeLandedCost(cost, purchase, supplier, allocations.filter((a) => normalizeId(a.landed_cost_id) === normalizeId(cost.id)).length);
    });
  }

  async getLandedCostById(id: unknown): Promise<R | null> {
    const wanted = normalizeId(id);
    return (await this.getLandedCosts()).find((c) => normalizeId(c.id) === wanted) ?? null;
  }

  /**
   * Saves the landed cost and, when a list is given, its allocations in the same unit. Shares by value or
   * by quantity are computed here so they add up to the amount; an applied cost moves the variants' costs.
   */
  saveLandedCost(cost: R, allocations?: readonly R[] | null, expense?: R | null): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const id = normalizeId(cost.id);
      const stored = id !== undefined ? await unit.getItemById(COLLECTION.landedCosts, id) : null;
      if (id !== undefined && !stored) throw new AccountingError('landedCostNotFound', cost.id);
      const incoming = withAmountRead(without(cost, LANDED_COST_DISPLAY_FIELDS));
      checkAmount(incoming, Number(incoming.amount), !stored);
      const saved: R = stored
        ? unit.put(COLLECTION.landedCosts, { ...stored, ...incoming, id: stored.id, amount: Number(incoming.amount ?? stored.amount) || 0 })
        : unit.put(COLLECTION.landedCosts, {
            id: await unit.nextId(COLLECTION.landedCosts),
            ...newLandedCost(incoming, writeOrganization(incoming)),
          });
      const before = await unit.find(COLLECTION.allocations, { landed_cost_id: Number(saved.id) });
      const given = allocations && allocations.length > 0 ? allocations : null;
      // A new list replaces the stored one; a changed amount or method recomputes the stored shares.
      const recompute = !given && stored && sharesChanged(stored, saved) && before.length > 0;
      if (given || recompute) {
        const rows = given ?? before;
        before.forEach((a) => unit.remove(COLLECTION.allocations, a.id));
        const lines = await Promise.all(rows.map((a) => unit.getItemById('purchase_order_items', a.purchase_order_item_id)));
        for (const a of allocationsOf(saved, rows, lines.map((line) => line ?? undefined))) {
          unit.put(COLLECTION.allocations, { ...a, id: normalizeId(a.id) ?? (await unit.nextId(COLLECTION.allocations)) });
        }
        if (saved.applied_at) await this.recostLines(unit, [...before, ...rows]);
      }
      const expenseId = await this.bookLinkedExpense(unit, saved, expense);
      return normalizeId(expenseId) === normalizeId(saved.expense_id) ? saved : unit.put(COLLECTION.landedCosts, { ...saved, expense_id: expenseId });
    });
  }

  /**
   * Brings the landed cost's expense (and its withdrawal) to the cost: `expense` given creates or
   * changes it, null removes it, undefined keeps a linked one in step with the cost's amount and date.
   * Answers the id of the linked expense, or null.
   */
  private async bookLinkedExpense(unit: UnitOfWork, cost: R, expense: R | null | undefined): Promise<number | null> {
    const linkedId = normalizeId(cost.expense_id);
    const stored = linkedId !== undefined ? await unit.getItemById(COLLECTION.expenses, linkedId) : null;
    if (expense === null || (expense === undefined && !stored)) {
      if (stored) await this.removeExpenseIn(unit, stored.id);
      return null;
    }
    const categories = await unit.getItems(COLLECTION.categories, writeOrganization(cost));
    const saved = await this.saveExpenseIn(unit, linkedExpense(cost, expense, stored, () => landedExpenseCategory(byIdAscending(categories)) ?? 1));
    return normalizeId(saved.id) ?? null;
  }

  /** Removes the landed cost and its allocations; the variants it was applied to lose its share. */
  deleteLandedCost(id: unknown): Promise<boolean> {
    return this.engine.unitOfWork(async (unit) => {
      const stored = await unit.getItemById(COLLECTION.landedCosts, id);
      if (!stored) return true;
      const allocations = await unit.find(COLLECTION.allocations, { landed_cost_id: Number(stored.id) });
      unit.remove(COLLECTION.landedCosts, stored.id);
      allocations.forEach((a) => unit.remove(COLLECTION.allocations, a.id));
      if (stored.applied_at) await this.recostLines(unit, allocations);
      if (normalizeId(stored.expense_id) !== undefined) await this.removeExpenseIn(unit, stored.expense_id);
      return true;
    });
  }

  /** Allocations (of one landed cost when given) with their purchase line, variant and product. */
  async getLandedCostAllocations(landedCostId?: unknown): Promise<R[]> {
    const wanted = normalizeId(landedCostId);
    const allocations =
      landedCostId === undefined || landedCostId === null
        ? await this.engine.getItems(COLLECTION.allocations)
        : wanted === undefined
          ? []
          : await this.engine.findIn(COLLECTION.allocations, 'landed_cost_id', [wanted, String(wanted)]);
    const lineIds = [...new Set(allocations.map((a) => normalizeId(a.purchase_order_item_id)).filter((i): i is number => i !== undefined))];
    const lines = await this.engine.findIn('purchase_order_items', 'id', lineIds);
    const variantIds = [...new Set(lines.map((l) => normalizeId(l.variant_id)).filter((i): i is number => i !== undefined))];
    const variants = await this.engine.findIn('product_variants', 'id', variantIds);
    const productIds = [...new Set(variants.map((v) => normalizeId(v.product_id)).filter((i): i is number => i !== undefined))];
    const products = await this.engine.findIn('products', 'id', productIds);
    const byId = (rows: R[], id: unknown) => rows.find((r) => normalizeId(r.id) === normalizeId(id));
    return byIdAscending(allocations).map((a): R => {
      const line = byId(lines, a.purchase_order_item_id);
      const variant = line ? byId(variants, line.variant_id) : undefined;
      const product = variant ? byId(products, variant.product_id) : undefined;
      return describeAllocation(a, line, variant, product);
    });
  }

  /** Saves one allocation; an applied landed cost moves the cost of the line's variant with it. */
  saveLandedCostAllocation(allocation: R): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const id = normalizeId(allocation.id);
      const incoming = without(allocation, ALLOCATION_DISPLAY_FIELDS);
      let saved: R;
      let before: R | null = null;
      if (id !== undefined) {
        before = await unit.getItemById(COLLECTION.allocations, id);
        if (!before) throw new AccountingError('allocationNotFound', allocation.id);
        saved = unit.put(COLLECTION.allocations, { ...before, ...folded(incoming, ['landed_cost_id', 'purchase_order_item_id']), id: before.id });
      } else {
        saved = unit.put(COLLECTION.allocations, {
          id: await unit.nextId(COLLECTION.allocations),
          landed_cost_id: normalizeId(incoming.landed_cost_id) ?? 0,
          purchase_order_item_id: normalizeId(incoming.purchase_order_item_id) ?? 0,
          allocated_amount: amountOf(incoming.allocated_amount ?? incoming.allocated_cost),
          effective_unit_cost: amountOf(incoming.effective_unit_cost),
        });
      }
      const cost = await unit.getItemById(COLLECTION.landedCosts, saved.landed_cost_id);
      if (cost?.applied_at) await this.recostLines(unit, before ? [before, saved] : [saved]);
      return saved;
    });
  }

  /** Marks the landed cost applied and sets the cost of the variants of its purchase lines. */
  applyLandedCostToVariants(landedCostId: unknown): Promise<{ updatedVariantsCount: number }> {
    return this.engine.unitOfWork(async (unit) => {
      const cost = await unit.getItemById(COLLECTION.landedCosts, landedCostId);
      if (!cost) return { updatedVariantsCount: 0 };
      const allocations = await unit.find(COLLECTION.allocations, { landed_cost_id: Number(cost.id) });
      if (allocations.length === 0) return { updatedVariantsCount: 0 };
      if (!cost.applied_at) unit.put(COLLECTION.landedCosts, { ...cost, applied_at: nowIso() });
      return { updatedVariantsCount: await this.recostLines(unit, allocations) };
    });
  }

  /**
   * Sets `cost` and `buy_price` of the variants of the allocations' purchase lines: the line's unit cost
   * plus its shares of every applied landed cost over its quantity. Answers the number of variants written.
   */
  private async recostLines(unit: UnitOfWork, allocations: readonly R[]): Promise<number> {
    const lineIds = [...new Set(allocations.map((a) => normalizeId(a.purchase_order_item_id)).filter((i): i is number => i !== undefined && i > 0))];
    const lines = (await Promise.all(lineIds.map((id) => unit.getItemById('purchase_order_items', id)))).filter((l): l is R => !!l);
    const shares = (await Promise.all(lines.map((l) => unit.find(COLLECTION.allocations, { purchase_order_item_id: Number(l.id) })))).flat();
    const costIds = [...new Set(shares.map((a) => normalizeId(a.landed_cost_id)).filter((i): i is number => i !== undefined))];
    const costs = await Promise.all(costIds.map((id) => unit.getItemById(COLLECTION.landedCosts, id)));
    const applied = new Set(costs.filter((c) => c?.applied_at).map((c) => normalizeId(c!.id)));
    const unitCosts = landedUnitCosts(lines, shares.filter((a) => applied.has(normalizeId(a.landed_cost_id))));
    let written = 0;
    for (const line of lines) {
      const variant = await unit.getItemById('product_variants', line.variant_id);
      const cost = unitCosts.get(normalizeId(line.id)!);
      if (!variant || cost === undefined || !(cost > 0)) continue;
      unit.put('product_variants', { ...variant, cost, buy_price: cost });
      written += 1;
    }
    return written;
  }
}

/** An expense with its category's title, code and icon; a category that is gone reads "other expenses". */
function withCategory(expense: R, categories: ReadonlyMap<number | undefined, R>): R {
  const category = categories.get(normalizeId(expense.category_id));
  return {
    ...expense,
    category_title: category?.title ?? expense.category_title ?? OTHER_EXPENSES_TITLE,
    category_code: category?.code ?? expense.category_code,
    category_icon: category?.icon ?? expense.category_icon ?? 'Receipt',
  };
}
