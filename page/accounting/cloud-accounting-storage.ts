// The accounting store of the cloud mode: the service's records through the REST client, the same
// balance rules as the other engines, and the local copy for failed reads and queued writes. The
// withdrawal of an expense and the clearing of a cheque are booked in the service under their reference.
import { isRefusal } from '../store/cloud/cloudFailure';
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import { cleanInt, isTemporaryId, serviceRef } from '../store/cloud/CloudStorageBase';
import { CloudDomainStore } from '../store/cloud/CloudDomainStore';
import type { Page } from '../store/record-store';
import { normalizeId, type StoredRecord } from '../store/records';
import {
  ACCOUNT_DISPLAY_FIELDS,
  CHEQUE_DISPLAY_FIELDS,
  COLLECTION,
  DEFAULT_EXPENSE_CATEGORIES,
  ENTRY_DISPLAY_FIELDS,
  EXPENSE_DISPLAY_FIELDS,
  EXPENSE_PAYMENT_METHODS,
  OTHER_EXPENSES_TITLE,
  REFERENCE,
  TREASURY_DISPLAY_FIELDS,
  defaultAccounts,
  nowIso,
  without,
} from './accounting-records';
import { AccountingError, checkChequeFields } from './accounting-errors';
import {
  accountBalance,
  amountOf,
  chequeClearing,
  chequeDue,
  entryAmount,
  expenseWithdrawal,
  partyOf,
  treasuryDifference,
  withBalances,
  withSides,
  type CalledTransaction,
  type Party,
} from './balance-rules';
import type { LocalAccountingStorage } from './local-accounting-storage';
import { CARRIED_COST_FIELDS, FIGURE_FIELDS, carriedExpenseIds, expenseFigures, profitAndLoss, vatReport, type SaleFigures } from './figures';
import { salesParams } from '../reports/cloud-reports-storage';
import type { SalesSummary, SoldGroup } from '../reports/report-records';
import { interfaceCalendar, periodRange, type CalendarKind, type DayRange } from './report-period';
import { JOURNAL_FIELDS, journalAnswer, journalSources, type JournalAnswer } from './journal';
import { taxPeriod } from './tax-period';
import { SALE_STATUSES } from '../sales/order-rules';
import { SyncManager } from '../store/sync/SyncManager';
import { IncompleteSaveError } from '../store/errors';
import { searchWords } from '../store/search-index';
import { everyWordIn } from '../catalog/cloud-search-filter';
import { withAmountRead } from '../store/value-checks';

/** The expense fields a list's search looks in. */
const EXPENSE_SEARCHED = ['title', 'description', 'paid_to', 'reference_code', 'notes'];
import { ALLOCATION_DISPLAY_FIELDS, LANDED_COST_DISPLAY_FIELDS, allocationsOf, describeAllocation, describeLandedCost, isComputedMethod, landedExpenseCategory, landedUnitCosts, linkedExpense, newLandedCost } from './landed-costs';

type R = StoredRecord;
type Options = ListOptions & { limit?: unknown; customer_id?: unknown; supplier_id?: unknown; account_id?: unknown; reference_type?: string; reference_id?: unknown };

const TAG = '[CloudAccountingStorage]';
const eq = (value: unknown) => ({ _eq: value });
const contains = (value: unknown) => ({ _icontains: value });
const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Ids per request when records are read by id, so a request stays a sensible size. */
const IDS_PER_REQUEST = 200;

const chunks = <T,>(items: readonly T[], size: number): T[][] => Array.from({ length: Math.ceil(items.length / size) }, (_, i) => items.slice(i * size, (i + 1) * size));

/** The instant a local day starts, as the service compares stored timestamps. */
const dayStart = (day: string, addDays = 0) => {
  const [y, m, d] = day.split('-').map(Number);
  return new Date(y!, m! - 1, d! + addDays).toISOString();
};

/** A date filter one day wider than the local days on each side; the figures apply the exact day rule. */
const aroundDays = (field: string, range: DayRange) => ({
  _or: [{ [field]: { _null: true } }, { _and: [{ [field]: { _gte: dayStart(range.from, -1) } }, { [field]: { _lt: dayStart(range.to, 2) } }] }],
});

const BALANCE_FIELDS = ['id', 'organization_id', 'type', 'source_account_id', 'destination_account_id', 'amount'];
const REFERENCE_FIELDS = ['id', 'organization_id', 'type', 'source_account_id', 'destination_account_id', 'amount', 'description', 'transaction_date', 'reference_type', 'reference_id', 'expense_id'];

/** The name in an expanded reference, and the reference folded back to its id. */
function unfold(record: R, field: string, nameField: string, into: string): R {
  const value = record[field];
  if (!value || typeof value !== 'object') return record;
  const ref = value as R;
  return { ...record, [field]: normalizeId(ref.id) ?? null, ...(ref[nameField] !== undefined ? { [into]: ref[nameField] } : {}) };
}

/** A record's own id when the service holds it; null for a record made offline. */
const cloudId = (value: unknown): number | null => {
  const id = cleanInt(normalizeId(value));
  return id !== null && !isTemporaryId(id) ? id : null;
};

/** The given reference fields as the service gets them; fields the caller left out stay out. */
function serviceRefs(record: R, fields: readonly string[]): R {
  const out: R = {};
  for (const field of fields) if (field in record) out[field] = serviceRef(record[field]);
  return out;
}

function limitOf(options?: Options): number | undefined {
  const n = Number(options?.limit);
  return Number.isInteger(n) && n > 0 ? n : undefined;
}

/** The replay recognises its own record by identity, so a replayed record is sent as it is. */
function prepared(original: R, cleaned: R): R {
  return SyncManager.isReplayWrite(original) ? original : cleaned;
}

/** The payment methods an expense keeps in the service: the expense form's, and those older records hold. */
const SERVICE_EXPENSE_METHODS: ReadonlySet<string> = new Set([...EXPENSE_PAYMENT_METHODS, 'bank', 'pos', 'credit']);

function mustBePositive(record: R, amount: number): void {
  const isNew = normalizeId(record.id) === undefined;
  if ((isNew || 'amount' in record) && !(amount > 0)) throw new AccountingError('amountNotPositive');
}

export class CloudAccountingStorage extends CloudDomainStore {
  /** Default categories and accounts being made in the service, one run per organization. */
  private readonly making = new Map<string, Promise<R[]>>();

  private get local(): LocalAccountingStorage {
    return this.base.localAdapter.accountingStorage as unknown as LocalAccountingStorage;
  }

  /**
   * Makes the organization's starting records in the service when it has none, once: two reads at the
   * same time wait for the same run, and a run that finds records already there makes nothing.
   */
  private ensureInService(kind: 'categories' | 'accounts', organizationId: number, make: () => R[]): Promise<R[]> {
    const key = `${kind}:${organizationId}`;
    const running = this.making.get(key);
    if (running) return running;
    const collection = kind === 'categories' ? COLLECTION.categories : COLLECTION.accounts;
    const run = (async () => {
      const stored = await this.fetch(collection, organizationId, { fields: ['id'], limit: 1 });
      if (stored.length > 0) return [];
      const made: R[] = [];
      for (const record of make()) made.push(await this.client.createItem<R>(collection, { ...record, organization_id: organizationId }));
      return made;
    })().finally(() => this.making.delete(key));
    this.making.set(key, run);
    return run;
  }

  // ----- expense categories

  async getExpenseCategories(options?: Options): Promise<R[]> {
    // Without the service the device shows the categories it was given; it makes none of its own.
    const fallback = () => this.local.getHeldExpenseCategories(options);
    try {
      const org = this.org(options);
      const filter: Record<string, unknown> = {};
      if (options?.status) filter.status = eq(options.status);
      if (options?.search) filter.title = contains(options.search);
      const query = { filter, sort: 'id' };
      let rows = await this.fetch(COLLECTION.categories, org, query);
      if (rows.length === 0) {
        const now = nowIso();
        await this.ensureInService('categories', org, () => DEFAULT_EXPENSE_CATEGORIES.map((c) => ({ ...c, status: 'active', date_created: now })));
        rows = await this.fetch(COLLECTION.categories, org, query);
      }
      return rows;
    } catch {
      return fallback();
    }
  }

  saveExpenseCategory(category: R): Promise<R> {
    return this.base.saveLocalFirst({
      collection: COLLECTION.categories,
      record: category,
      toCloud: (r) => ({
        id: r.id,
        title: r.title || 'سرفصل هزینه',
        code: r.code ?? null,
        icon: r.icon || 'Receipt',
        status: r.status || 'active',
      }),
      saveLocal: (r) => this.local.saveExpenseCategory(r),
      log: { tag: TAG, operation: 'saveExpenseCategory' },
    });
  }

  deleteExpenseCategory(id: unknown): Promise<boolean> {
    return this.base.deleteOrQueue({ collection: COLLECTION.categories, id, deleteLocal: (i) => this.local.deleteExpenseCategory(i), alsoLocal: true });
  }

  // ----- expenses

  private expenseQuery(options?: Options) {
    const filter: Record<string, unknown> = {};
    const category = cleanInt(normalizeId(options?.category_id));
    if (category) filter.category_id = eq(category);
    return { filter, fields: ['*', 'category_id.id', 'category_id.title', 'category_id.code', 'category_id.icon'] };
  }

  private describeExpense(row: R): R {
    const category = row.category_id && typeof row.category_id === 'object' ? (row.category_id as R) : null;
    return {
      ...row,
      category_id: category ? (normalizeId(category.id) ?? null) : row.category_id,
      category_title: category?.title ?? row.category_title ?? OTHER_EXPENSES_TITLE,
      category_code: category?.code ?? row.category_code,
      category_icon: category?.icon ?? row.category_icon ?? 'Receipt',
    };
  }

  /** The service's expenses, with the local ones that have not reached it yet. */
  async getExpenses(options?: Options): Promise<R[]> {
    const local = await this.local.getExpenses(options);
    try {
      const org = this.org(options);
      const query = this.expenseQuery(options);
      if (options?.search) query.filter.title = contains(options.search);
      const rows = (await this.fetch(COLLECTION.expenses, org, { ...query, sort: '-expense_date,-id' })).map((r) => this.describeExpense(r));
      const waiting = local.filter((e) => isTemporaryId(e.id));
      return [...waiting, ...rows];
    } catch {
      return local;
    }
  }

  /** One page searched and filtered by the service, with the amounts of all it finds added up there too. */
  async getPaginatedExpenses(options: PageOptions): Promise<Page> {
    const { search: _search, ...rest } = options;
    const query = this.expenseQuery(options);
    const words = typeof options.search === 'string' ? searchWords(options.search) : [];
    const textOf = (form: string) => EXPENSE_SEARCHED.map((field) => ({ [field]: { _icontains: form } }));
    if (words.length) query.filter._and = everyWordIn(words, textOf);
    let local = false;
    const page = await this.base.readPage(COLLECTION.expenses, rest, { sort: '-expense_date,-id', ...query }, () => {
      local = true;
      return this.base.localAdapter.getPaginatedExpenses(options);
    });
    if (local) return page;
    const org = this.org(options);
    const sum = await this.client.sumItems(COLLECTION.expenses, 'amount', this.base.scopeFilter({ organizationId: org }, query.filter)).catch(() => undefined);
    return { ...page, items: page.items.map((r) => this.describeExpense(r)), ...(sum === undefined ? {} : { sum }) };
  }

  private expenseForCloud(r: R): R {
    const method = String(r.payment_method ?? '');
    const account = serviceRef(r.account_id);
    const date = typeof r.expense_date === 'string' && r.expense_date ? (r.expense_date.includes('T') ? r.expense_date : `${r.expense_date}T00:00:00`) : undefined;
    return {
      id: r.id,
      title: r.title || 'هزینه جاری',
      amount: Number(r.amount) || 0,
      category_id: serviceRef(r.category_id),
      // The method the owner chose, as chosen: card transfer and bank account stay apart.
      payment_method: SERVICE_EXPENSE_METHODS.has(method) ? method : 'cash',
      paid_to: r.paid_to ?? null,
      reference_code: r.reference_code ?? null,
      description: r.description ?? null,
      notes: r.notes ?? null,
      account_id: account,
      ...(date ? { expense_date: date } : {}),
      ...(r.receipt_attachment ? { receipt_attachment: r.receipt_attachment } : {}),
    };
  }

  /**
   * The expense in the local copy first, then in the service, where its withdrawal is brought to it
   * under the expense's reference. A withdrawal the service did not take queues the expense again, so
   * the replay books what is missing.
   */
  async saveExpense(expense: R): Promise<R> {
    expense = withAmountRead(expense);
    mustBePositive(expense, Number(expense.amount));
    let localId: unknown;
    // The withdrawal is booked in further requests: the expense's kept change stays in the queue until it
    // landed, so a kill anywhere before is finished by the replay (which books by difference).
    let end: ((landed: boolean) => Promise<void>) | null = null;
    const saved = await this.base.saveLocalFirst({
      collection: COLLECTION.expenses,
      record: prepared(expense, without(expense, EXPENSE_DISPLAY_FIELDS)),
      toCloud: (r) => this.expenseForCloud(r),
      saveLocal: async (r) => {
        const answer = await this.local.saveExpense(r);
        localId ??= answer.id;
        return answer;
      },
      holdKept: (kept) => (end = kept),
      log: { tag: TAG, operation: 'saveExpense' },
    });
    const held = end as ((landed: boolean) => Promise<void>) | null;
    if (isTemporaryId(saved.id)) return saved;
    try {
      if (localId !== undefined && normalizeId(localId) !== normalizeId(saved.id)) {
        // The local copy under its first id goes with its local withdrawal.
        await this.local.deleteExpense(localId).catch(() => undefined);
      }
      await this.bookInService(REFERENCE.expense, saved.id, expenseWithdrawal({ ...saved, account_id: serviceRef(saved.account_id) }), this.org(undefined, saved), { expense_id: eq(Number(saved.id)) });
      await held?.(true);
    } catch (error) {
      await held?.(false);
      if (this.base.syncManager.isReplayWrite(expense)) throw error;
      console.error(`${TAG} Error booking the withdrawal of an expense:`, message(error));
      // Queued again where no kept change holds it, so the replay books its withdrawal.
      if (!held) await this.base.syncManager.enqueue({ action: 'UPDATE', collection: COLLECTION.expenses, payload: saved });
      throw new IncompleteSaveError(`The expense was saved but its withdrawal was not booked: ${message(error)}`, saved, error);
    }
    return saved;
  }

  /** Removes the expense and, in the service, its withdrawal. */
  async deleteExpense(id: unknown): Promise<boolean> {
    const answer = await this.base.deleteOrQueue({ collection: COLLECTION.expenses, id, deleteLocal: (i) => this.local.deleteExpense(i), alsoLocal: true });
    const expenseId = cloudId(id);
    if (expenseId === null) return answer;
    try {
      await this.bookInService(REFERENCE.expense, expenseId, null, this.org(), { expense_id: eq(expenseId) });
    } catch {
      for (const t of await this.local.getTreasuryTransactions({ reference_type: REFERENCE.expense, reference_id: expenseId })) {
        await this.base.deleteOrQueue({ collection: COLLECTION.treasury, id: t.id, deleteLocal: (i) => this.local.deleteTreasuryTransaction(i) });
      }
    }
    return answer;
  }

  /** The service's deposit or withdrawal under another store's action (a sale), brought to what it calls for. */
  bookReferenceMoney(referenceType: string, referenceId: unknown, called: CalledTransaction | null, organizationId: number): Promise<void> {
    return this.bookInService(referenceType, referenceId, called ? { ...called, ...serviceRefs(called as R, ['destination_account_id', 'source_account_id']) } : null, organizationId);
  }

  /**
   * Brings the service's transactions under a reference to what the action calls for now. `legacy`
   * finds transactions of the action stored before references were written.
   */
  private bookInService(referenceType: string, referenceId: unknown, called: CalledTransaction | null, organizationId: number, legacy?: Record<string, unknown>): Promise<void> {
    // Bookings of one reference run one after another, so two overlapping state changes book once.
    const key = `${organizationId}:${referenceType}:${String(referenceId)}`;
    const run = (this.bookings.get(key) ?? Promise.resolve()).then(() => this.bookDifference(referenceType, referenceId, called, organizationId, legacy));
    const settled = run.catch(() => undefined);
    this.bookings.set(key, settled);
    void settled.then(() => {
      if (this.bookings.get(key) === settled) this.bookings.delete(key);
    });
    return run;
  }

  private readonly bookings = new Map<string, Promise<void>>();

  private async bookDifference(referenceType: string, referenceId: unknown, called: CalledTransaction | null, organizationId: number, legacy?: Record<string, unknown>): Promise<void> {
    const reference = { reference_type: eq(referenceType), reference_id: eq(String(referenceId)) };
    const filter = legacy ? { _or: [reference, legacy] } : reference;
    const booked = (await this.fetch(COLLECTION.treasury, organizationId, { filter, fields: REFERENCE_FIELDS })).filter(
      (t) => !t.reference_type || t.reference_type === referenceType,
    );
    const difference = treasuryDifference(booked, called ? { ...called, organization_id: organizationId } : null);
    const scope = this.base.scopeFilter({ organizationId });
    for (const gone of difference.remove) await this.client.deleteRead(COLLECTION.treasury, Number(gone.id), scope);
    let kept: R | null = null;
    if (difference.put) {
      const { id, ...fields } = difference.put;
      kept = cleanInt(id)
        ? await this.client.updateItem<R>(COLLECTION.treasury, Number(id), fields, scope)
        : await this.client.createItem<R>(COLLECTION.treasury, { tracking_code: `TRX-${String(Date.now()).slice(-6)}`, transaction_date: nowIso(), ...fields, organization_id: organizationId });
    }
    await this.mirrorBooked(referenceType, referenceId, kept);
  }

  /**
   * The local copy holds what the service booked under the reference, in place of what the local store
   * booked for it (under an id of its own, which the service never knew).
   */
  private async mirrorBooked(referenceType: string, referenceId: unknown, booked: R | null): Promise<void> {
    try {
      const local = await this.local.getTreasuryTransactions({ reference_type: referenceType, reference_id: referenceId });
      await this.base.copies.unitOfWork(async (unit) => {
        for (const t of local) unit.remove(COLLECTION.treasury, t.id);
        if (booked && normalizeId(booked.id) !== undefined) unit.put(COLLECTION.treasury, booked);
      });
    } catch (error) {
      console.warn(`${TAG} Local copy of a booked transaction not updated:`, message(error));
    }
  }

  // ----- ledgers

  async getPersonTransactions(options?: Options): Promise<R[]> {
    try {
      const org = this.org(options);
      const filter: Record<string, unknown> = {};
      if (options?.type === 'debtor' || options?.type === 'creditor') filter.type = eq(options.type);
      else if (options?.type) filter.party_type = eq(options.type);
      const customer = cleanInt(normalizeId(options?.customer_id));
      const supplier = cleanInt(normalizeId(options?.supplier_id));
      if (customer) filter.customer_id = eq(customer);
      if (supplier) filter.supplier_id = eq(supplier);
      if (options?.status) filter.status = eq(options.status);
      if (options?.search) filter._or = ['party_name', 'description', 'reference_number', 'reference_code'].map((f) => ({ [f]: contains(options.search) }));
      const rows = await this.fetch(COLLECTION.entries, org, {
        filter,
        sort: '-transaction_date,-id',
        limit: limitOf(options),
        fields: ['*', 'customer_id.id', 'customer_id.name', 'supplier_id.id', 'supplier_id.name', 'order_id.id', 'order_id.order_number', 'purchase_order_id.id', 'purchase_order_id.purchase_number'],
      });
      return rows.map((row) => {
        const customerName = typeof row.customer_id === 'object' && row.customer_id ? (row.customer_id as R).name : undefined;
        const supplierName = typeof row.supplier_id === 'object' && row.supplier_id ? (row.supplier_id as R).name : undefined;
        let r = unfold(unfold(row, 'customer_id', 'name', '_customer'), 'supplier_id', 'name', '_supplier');
        r = unfold(unfold(r, 'order_id', 'order_number', 'order_number'), 'purchase_order_id', 'purchase_number', 'purchase_number');
        const { _customer: _c, _supplier: _s, ...clean } = r;
        return { ...clean, party_name: row.party_name || customerName || supplierName || '' };
      });
    } catch {
      return this.local.getPersonTransactions(options);
    }
  }

  /** Saves the entry (the service books its party's balance with it) and reads the balance back. */
  async savePersonTransaction(entry: R): Promise<R> {
    const isNew = normalizeId(entry.id) === undefined || isTemporaryId(entry.id);
    const sided = isNew || entry.type !== undefined || 'amount' in entry || 'debit_amount' in entry || 'credit_amount' in entry ? withSides(entry) : entry;
    mustBePositive(entry, entryAmount(sided));
    // A new entry is cleared unless it says otherwise, as in the other engines.
    const given = isNew && (sided.status === undefined || sided.status === null) ? { ...sided, status: 'cleared' } : sided;
    const former = isNew ? null : await this.storedEntry(entry.id);
    const saved = await this.base.saveOrQueue({
      collection: COLLECTION.entries,
      record: prepared(entry, without(given, ENTRY_DISPLAY_FIELDS)),
      toCloud: (r) => ({ ...without(r, ENTRY_DISPLAY_FIELDS), ...serviceRefs(r, ['customer_id', 'supplier_id', 'financial_account_id', 'order_id', 'purchase_order_id']) }),
      saveLocal: (r) => this.local.savePersonTransaction(r),
    });
    if (isTemporaryId(saved.id)) return saved;
    // The service booked the balance with the entry; only the device's copy is brought to it here.
    await this.refreshPartyBalances(this.org(undefined, saved), [former && partyOf(former), partyOf(saved)]).catch((error: unknown) => console.warn(`${TAG} The party's balance was not read back:`, message(error)));
    return saved;
  }

  async deletePersonTransaction(id: unknown): Promise<boolean> {
    const stored = await this.storedEntry(id);
    const answer = await this.base.deleteOrQueue({ collection: COLLECTION.entries, id, deleteLocal: (i) => this.local.deletePersonTransaction(i) });
    if (stored) await this.refreshPartyBalances(this.org(), [partyOf(stored)]).catch((error: unknown) => console.warn(`${TAG} The party's balance was not read back:`, message(error)));
    return answer;
  }

  /** A ledger entry as the service holds it; null for one made offline or not found (or the service away). */
  private async storedEntry(id: unknown): Promise<R | null> {
    const entryId = cloudId(id);
    if (entryId === null) return null;
    const [stored] = await this.fetch(COLLECTION.entries, this.org(), { filter: { id: eq(entryId) }, limit: 1 }).catch(() => []);
    return stored ?? null;
  }

  /**
   * The service books each party's balance with the entries that move it; the device's copy takes the
   * service's balance back (an offline figure gives way to the service's once the entries land).
   */
  async refreshPartyBalances(org: number, parties: ReadonlyArray<Party | null | undefined>): Promise<void> {
    const seen = new Set<string>();
    for (const party of parties) {
      if (!party || seen.has(`${party.type}:${party.id}`) || isTemporaryId(party.id)) continue;
      seen.add(`${party.type}:${party.id}`);
      const collection = party.type === 'customer' ? 'customers' : 'suppliers';
      const [record] = await this.fetch(collection, org, { filter: { id: eq(party.id) }, fields: ['id', 'organization_id', 'balance'], limit: 1 });
      if (!record) continue;
      await this.base.copies
        .unitOfWork(async (unit) => {
          const kept = await unit.getItemById(collection, party.id);
          if (kept && kept.balance !== record.balance) unit.put(collection, { ...kept, balance: record.balance });
        })
        .catch(() => undefined);
    }
  }


  // ----- accounts

  /** The organization's accounts with balances computed from its transactions. */
  async getFinancialAccounts(options?: Options): Promise<R[]> {
    let org: number;
    let accounts: R[];
    try {
      org = this.org(options);
      const filter: Record<string, unknown> = {};
      if (options?.status) filter.status = eq(options.status);
      if (options?.type) filter.type = eq(options.type);
      if (options?.search) filter.name = contains(options.search);
      const query = { filter, sort: 'id', fields: ['*', 'warehouse_id.id', 'warehouse_id.name'] };
      accounts = await this.fetch(COLLECTION.accounts, org, query);
      if (accounts.length === 0 && !options?.status && !options?.type && !options?.search) {
        await this.ensureInService('accounts', org, () => defaultAccounts(org, null, nowIso()));
        accounts = await this.fetch(COLLECTION.accounts, org, query);
      }
    } catch {
      // Without the service the device shows the shop's accounts it was given; it makes none of its own.
      return this.local.getHeldFinancialAccounts(options);
    }
    accounts = accounts.map((a) => unfold(a, 'warehouse_id', 'name', 'warehouse_name'));
    let transactions: R[];
    try {
      transactions = await this.fetch(COLLECTION.treasury, org, { fields: BALANCE_FIELDS });
    } catch {
      transactions = await this.local.getTreasuryTransactions({ organization_id: org }).catch(() => []);
    }
    // Computed for the answer only: a read writes nothing.
    return withBalances(accounts, transactions);
  }

  async getFinancialAccountById(id: unknown): Promise<R | null> {
    const accountId = cleanInt(normalizeId(id));
    if (accountId === null) return null;
    if (isTemporaryId(accountId)) return this.local.getFinancialAccountById(accountId);
    try {
      const org = this.org();
      const [account] = await this.fetch(COLLECTION.accounts, org, { filter: { id: eq(accountId) }, limit: 1 });
      if (!account) return this.local.getFinancialAccountById(accountId);
      const transactions = await this.fetch(COLLECTION.treasury, org, {
        filter: { _or: [{ source_account_id: eq(accountId) }, { destination_account_id: eq(accountId) }] },
        fields: BALANCE_FIELDS,
      });
      return { ...account, current_balance: accountBalance(account, transactions) };
    } catch {
      return this.local.getFinancialAccountById(accountId);
    }
  }

  /** Saves the account; when it becomes the default, the organization's other defaults stop being so. */
  async saveFinancialAccount(account: R): Promise<R> {
    const saved = await this.base.saveOrQueue({
      collection: COLLECTION.accounts,
      record: prepared(account, without(account, ACCOUNT_DISPLAY_FIELDS)),
      toCloud: (r) => ({ ...without(r, ACCOUNT_DISPLAY_FIELDS), ...serviceRefs(r, ['warehouse_id']), ...(normalizeId(r.id) === undefined && r.current_balance === undefined ? { current_balance: Number(r.initial_balance) || 0 } : {}) }),
      saveLocal: (r) => this.local.saveFinancialAccount(r),
    });
    if (saved.is_default === true && !isTemporaryId(saved.id)) {
      const org = this.org(undefined, saved);
      const scope = this.base.scopeFilter({ organizationId: org });
      const others = await this.fetch(COLLECTION.accounts, org, { filter: { is_default: eq(true) }, fields: ['id', 'organization_id'] }).catch(() => []);
      for (const other of others) {
        if (normalizeId(other.id) !== normalizeId(saved.id)) await this.client.updateItem(COLLECTION.accounts, Number(other.id), { is_default: false }, scope).catch(() => undefined);
      }
    }
    return saved;
  }

  /** An account that the service's transactions or cheques name is kept. */
  async deleteFinancialAccount(id: unknown): Promise<boolean> {
    const accountId = cleanInt(normalizeId(id));
    if (accountId !== null && !isTemporaryId(accountId)) {
      const org = this.org();
      const named = { _or: [{ source_account_id: eq(accountId) }, { destination_account_id: eq(accountId) }] };
      const used = await Promise.all([
        this.fetch(COLLECTION.treasury, org, { filter: named, fields: ['id', 'organization_id'], limit: 1 }),
        this.fetch(COLLECTION.cheques, org, { filter: { target_account_id: eq(accountId) }, fields: ['id', 'organization_id'], limit: 1 }),
      ]).then(([t, c]) => t.length + c.length > 0, () => false);
      if (used) throw new AccountingError('accountInUse');
    }
    return this.base.deleteOrQueue({ collection: COLLECTION.accounts, id, deleteLocal: (i) => this.local.deleteFinancialAccount(i) });
  }

  // ----- treasury

  async getTreasuryTransactions(options?: Options): Promise<R[]> {
    try {
      const org = this.org(options);
      const filter: Record<string, unknown> = {};
      if (options?.type) filter.type = eq(options.type);
      if (options?.search) filter._or = [{ description: contains(options.search) }, { tracking_code: contains(options.search) }];
      const account = cleanInt(normalizeId(options?.account_id));
      if (account) filter._and = [{ _or: [{ source_account_id: eq(account) }, { destination_account_id: eq(account) }] }];
      if (options?.reference_type) filter.reference_type = eq(options.reference_type);
      if (options?.reference_id !== undefined) filter.reference_id = eq(String(options.reference_id));
      const rows = await this.fetch(COLLECTION.treasury, org, {
        filter,
        sort: '-transaction_date,-id',
        limit: limitOf(options),
        fields: ['*', 'source_account_id.id', 'source_account_id.name', 'destination_account_id.id', 'destination_account_id.name'],
      });
      return rows.map((r) => unfold(unfold(r, 'source_account_id', 'name', 'source_account_name'), 'destination_account_id', 'name', 'destination_account_name'));
    } catch {
      return this.local.getTreasuryTransactions(options);
    }
  }

  /** A transaction that carries an action's reference replaces the one booked under it in the service. */
  async saveTreasuryTransaction(transaction: R): Promise<R> {
    transaction = withAmountRead(transaction);
    mustBePositive(transaction, Number(transaction.amount));
    let record = prepared(transaction, without(transaction, TREASURY_DISPLAY_FIELDS));
    if (record.reference_id !== undefined && record.reference_id !== null) record.reference_id = String(record.reference_id);
    if (normalizeId(record.id) === undefined && record.reference_type && record.reference_id !== undefined) {
      const [booked] = await this.fetch(COLLECTION.treasury, this.org(undefined, record), {
        filter: { reference_type: eq(record.reference_type), reference_id: eq(record.reference_id) },
        fields: ['id', 'organization_id'],
        limit: 1,
      }).catch(() => []);
      if (booked) record = { ...record, id: booked.id };
    }
    return this.base.saveWithCopy({
      collection: COLLECTION.treasury,
      record: record.reference_type ? record : { ...record, reference_type: REFERENCE.manual },
      toCloud: (r) => ({ ...without(r, TREASURY_DISPLAY_FIELDS), ...serviceRefs(r, ['source_account_id', 'destination_account_id', 'expense_id', 'person_transaction_id', 'order_id']) }),
      saveLocal: (r) => this.local.saveTreasuryTransaction(r),
    });
  }

  deleteTreasuryTransaction(id: unknown): Promise<boolean> {
    return this.base.deleteOrQueue({ collection: COLLECTION.treasury, id, deleteLocal: (i) => this.local.deleteTreasuryTransaction(i), alsoLocal: true });
  }

  // ----- cheques

  async getCheques(options?: Options): Promise<R[]> {
    try {
      const org = this.org(options);
      const filter: Record<string, unknown> = {};
      if (options?.status) filter.status = eq(options.status);
      if (options?.type) filter.type = eq(options.type);
      if (options?.search) filter._or = ['sayad_id', 'cheque_number', 'drawer_name', 'bank_name'].map((f) => ({ [f]: contains(options.search) }));
      const rows = await this.fetch(COLLECTION.cheques, org, {
        filter,
        sort: 'due_date,id',
        fields: ['*', 'customer_id.id', 'customer_id.name', 'supplier_id.id', 'supplier_id.name', 'target_account_id.id', 'target_account_id.name'],
      });
      const today = new Date();
      return rows.map((row) => {
        const r = unfold(unfold(unfold(row, 'customer_id', 'name', 'customer_name'), 'supplier_id', 'name', 'supplier_name'), 'target_account_id', 'name', 'target_account_name');
        return { ...r, ...chequeDue(r, today) };
      });
    } catch {
      return this.local.getCheques(options);
    }
  }

  async getChequeById(id: unknown): Promise<R | null> {
    return this.base.readById(COLLECTION.cheques, id, undefined, {}, () => this.local.getChequeById(id));
  }

  /** Saves the cheque and brings its clearing in the service to its status. */
  async saveCheque(cheque: R): Promise<R> {
    cheque = withAmountRead(cheque);
    mustBePositive(cheque, Number(cheque.amount));
    checkChequeFields(cheque, normalizeId(cheque.id) === undefined);
    const saved = await this.base.saveOrQueue({
      collection: COLLECTION.cheques,
      record: prepared(cheque, without(cheque, CHEQUE_DISPLAY_FIELDS)),
      toCloud: (r) => ({ ...without(r, CHEQUE_DISPLAY_FIELDS), ...serviceRefs(r, ['customer_id', 'supplier_id', 'target_account_id']) }),
      saveLocal: (r) => this.local.saveCheque(r),
    });
    if (!isTemporaryId(saved.id)) await this.bookClearing(saved, cheque);
    return saved;
  }

  private async bookClearing(saved: R, sent: R): Promise<void> {
    try {
      await this.bookInService(REFERENCE.cheque, saved.id, chequeClearing({ ...saved, target_account_id: serviceRef(saved.target_account_id) }), this.org(undefined, saved));
    } catch (error) {
      if (this.base.syncManager.isReplayWrite(sent)) throw error;
      console.error(`${TAG} Error booking the clearing of a cheque:`, message(error));
      // The cheque is queued again, so the replay books its clearing.
      await this.base.syncManager.enqueue({ action: 'UPDATE', collection: COLLECTION.cheques, payload: without(saved, CHEQUE_DISPLAY_FIELDS) });
      throw new IncompleteSaveError(`The cheque was saved but its clearing was not booked: ${message(error)}`, saved, error);
    }
  }

  async deleteCheque(id: unknown): Promise<boolean> {
    const answer = await this.base.deleteOrQueue({ collection: COLLECTION.cheques, id, deleteLocal: (i) => this.local.deleteCheque(i), alsoLocal: true });
    const chequeId = cloudId(id);
    if (chequeId !== null) await this.bookInService(REFERENCE.cheque, chequeId, null, this.org()).catch(() => undefined);
    return answer;
  }

  /**
   * A status change with its clearing. When the service does not take it, the local copy changes and
   * the change is queued as an update of the cheque, so the replay books the clearing too.
   */
  async updateChequeStatus(chequeId: unknown, status: string, targetAccountId?: unknown): Promise<R> {
    const target = normalizeId(targetAccountId);
    const changes: R = { status, ...(target !== undefined ? { target_account_id: target } : {}) };
    const id = cleanInt(normalizeId(chequeId));
    if (id !== null && !isTemporaryId(id)) {
      let saved: R | null = null;
      // The status and its clearing go in several requests: the change is kept in the queue until both
      // have landed, so a kill between them is finished by the replay (which books by difference).
      const end = SyncManager.keepsChanges() ? await SyncManager.intend({ action: 'UPDATE', collection: COLLECTION.cheques, payload: { id, ...changes } }) : null;
      try {
        const org = this.org();
        const mapped = await SyncManager.withServiceIds(COLLECTION.cheques, changes);
        saved = await this.client.updateItem<R>(COLLECTION.cheques, id, { ...mapped, ...serviceRefs(mapped, ['target_account_id']) }, this.base.scopeFilter({ organizationId: org }));
      } catch (error) {
        console.error(`${TAG} updateChequeStatus error:`, message(error));
        if (isRefusal(error)) {
          await end?.(true);
          throw error;
        }
      }
      // Once the service holds the status, its clearing follows or the save answers incomplete.
      if (saved) {
        try {
          await this.bookClearing(saved, saved);
        } catch (error) {
          await end?.(false);
          throw error;
        }
        await end?.(true);
        return saved;
      }
      if (end) {
        await end(false);
        // The queue holds the change; the device's copy follows where it holds the cheque.
        return (await this.local.updateChequeStatus(chequeId, status, targetAccountId).catch(() => null)) ?? { id, ...changes };
      }
    }
    this.base.syncManager.mustKeep();
    const local = await this.local.updateChequeStatus(chequeId, status, targetAccountId);
    await this.base.syncManager.enqueue({ action: isTemporaryId(local.id) ? 'CREATE' : 'UPDATE', collection: COLLECTION.cheques, payload: local });
    return local;
  }

  // ----- profit and loss, tax figures

  /** Records of the organization by id, a bounded number of ids per request. */
  private async byIds(collection: 'product_variants' | 'products' | 'purchase_orders' | 'customers' | 'suppliers', organizationId: number, ids: readonly unknown[], fields: readonly string[]): Promise<R[]> {
    const wanted = [...new Set(ids.map((i) => cleanInt(normalizeId(i))).filter((i): i is number => i !== null))];
    const parts = await Promise.all(chunks(wanted, IDS_PER_REQUEST).map((part) => this.fetch(collection, organizationId, { filter: { id: { _in: part } }, fields: ['id', 'organization_id', ...fields] })));
    return parts.flat();
  }

  /** The lines of the given orders, read through their order so only the organization's lines answer. */
  private async linesOf(organizationId: number, orderIds: readonly unknown[]): Promise<R[]> {
    const ids = [...new Set(orderIds.map((i) => cleanInt(normalizeId(i))).filter((i): i is number => i !== null))];
    const scope = this.base.scopeFilter({ organizationId, through: 'order_id' });
    const parts = await Promise.all(
      chunks(ids, IDS_PER_REQUEST).map((part) =>
        this.client.getItems<R>('order_items', { filter: { _and: [{ order_id: { _in: part } }, scope] }, fields: ['id', ...FIGURE_FIELDS.order_items] }),
      ),
    );
    return parts.flat();
  }

  /**
   * The sale figures of a span of local days, summed by the service: the sales' revenue and count, and the
   * cost of their lines (the lines of unknown cost counted apart). An undated sale counts in every span.
   */
  private async saleFiguresOf(organizationId: number, range: DayRange | null): Promise<SaleFigures> {
    const params = salesParams({ organizationId, ...(range ?? {}) }, ['summary', 'groups']);
    params.set('undated', 'all');
    params.set('organization_id', String(organizationId));
    const answer = await this.client.request<{ summary?: SalesSummary; categories?: SoldGroup[] }>(`/dashboard/sales?${params.toString()}`);
    if (!answer?.summary || !Array.isArray(answer.categories)) throw new Error('The service answered no sale figures');
    return {
      totalRevenue: answer.summary.netSales,
      totalCogs: answer.categories.reduce((sum, c) => sum + c.cogs, 0),
      ordersCount: answer.summary.ordersCount,
      unknownCostLines: answer.categories.reduce((sum, c) => sum + c.unknown, 0),
    };
  }

  /**
   * Profit and loss from the service's records by the same rules as the other engines: only sales the
   * shared rule counts, their lines and those lines' variants; receivables and payables from the
   * service's ledger entries. When the service cannot answer, the device's own figures are answered,
   * marked `local_fallback`.
   */
  async getProfitLossSummary(options?: Options & { period?: unknown; type?: unknown }): Promise<R> {
    const period = String(options?.period || options?.type || 'all');
    try {
      const org = this.org(options);
      const range = periodRange(period);
      const expenseFilter = range ? aroundDays('expense_date', range) : {};
      const [sales, expenses, waiting, categories, entries, landed] = await Promise.all([
        this.saleFiguresOf(org, range),
        this.fetch(COLLECTION.expenses, org, { filter: expenseFilter }),
        this.local.getExpenses({ organization_id: org }).then((rows) => rows.filter((e) => isTemporaryId(e.id))),
        this.fetch(COLLECTION.categories, org, { fields: ['id', 'organization_id', 'title'] }),
        this.fetch(COLLECTION.entries, org, {}),
        this.fetch(COLLECTION.landedCosts, org, { filter: { expense_id: { _nnull: true } }, fields: ['id', 'organization_id', ...CARRIED_COST_FIELDS] }),
      ]);
      return profitAndLoss({ period, sales, expenses: expenseFigures([...waiting, ...expenses], range, carriedExpenseIds(landed)), categories, entries });
    } catch (error) {
      console.warn(`${TAG} getProfitLossSummary from the device:`, message(error));
      return { ...(await this.local.getProfitLossSummary(options)), local_fallback: true };
    }
  }

  /** The tax figures of a quarter from the service's invoices of that quarter (stored tax only). */
  async getVatReport(query?: { organizationId?: unknown; year?: unknown; quarter?: unknown }): Promise<R> {
    try {
      const org = this.org(normalizeId(query?.organizationId) !== undefined ? { organization_id: query?.organizationId } : undefined);
      const year = Number(query?.year) || 1403;
      const quarter = Number(query?.quarter) || 1;
      const days = aroundDays('date_created', taxPeriod(year, quarter));
      const [orders, purchases] = await Promise.all([
        this.fetch('orders', org, { filter: days, fields: ['id', ...FIGURE_FIELDS.orders] }),
        this.fetch('purchase_orders', org, { filter: days, fields: ['id', ...FIGURE_FIELDS.purchase_orders] }),
      ]);
      const [customers, suppliers] = await Promise.all([
        this.byIds('customers', org, orders.map((o) => o.customer_id), ['name']),
        this.byIds('suppliers', org, purchases.map((p) => p.supplier_id), ['name']),
      ]);
      return vatReport({ year, quarter, orders, purchases, customers, suppliers });
    } catch (error) {
      console.warn(`${TAG} getVatReport from the device:`, message(error));
      return { ...(await this.local.getVatReport(query)), local_fallback: true };
    }
  }

  /** The period's sales with their costs, expenses and purchase invoices for the journal, from the service (else the device). */
  async getJournalSources(query?: { organizationId?: unknown; period?: unknown; calendar?: CalendarKind }): Promise<JournalAnswer> {
    try {
      const org = this.org(normalizeId(query?.organizationId) !== undefined ? { organization_id: query?.organizationId } : undefined);
      const range = periodRange(query?.period, query?.calendar ?? interfaceCalendar());
      const within = (field: string) => (range ? aroundDays(field, range) : {});
      const [orders, purchases, expenses, landed] = await Promise.all([
        this.fetch('orders', org, { filter: { status: { _in: [...SALE_STATUSES] }, ...(range ? { _and: [within('date_created')] } : {}) }, fields: ['id', ...JOURNAL_FIELDS.orders], sort: 'id' }),
        this.fetch('purchase_orders', org, { filter: within('date_created'), fields: ['id', ...JOURNAL_FIELDS.purchases], sort: 'id' }),
        this.fetch(COLLECTION.expenses, org, { filter: within('expense_date'), fields: ['id', ...JOURNAL_FIELDS.expenses], sort: 'id' }),
        this.fetch(COLLECTION.landedCosts, org, { filter: { expense_id: { _nnull: true } }, fields: ['id', 'organization_id', ...CARRIED_COST_FIELDS] }),
      ]);
      const sources = journalSources({ orders, expenses, purchases }, range);
      const [customers, lines] = await Promise.all([this.byIds('customers', org, sources.orders.map((o) => o.customer_id), ['*']), this.linesOf(org, sources.orders.map((o) => o.id))]);
      const variants = await this.byIds('product_variants', org, lines.map((l) => l.variant_id), FIGURE_FIELDS.product_variants);
      return journalAnswer(sources, { customers, lines, variants, carried: carriedExpenseIds(landed) });
    } catch (error) {
      console.warn(`${TAG} getJournalSources from the device:`, message(error));
      return this.local.getJournalSources(query);
    }
  }

  // ----- landed costs
  // The service takes a landed cost, its allocations and the variants' costs as separate writes, which
  // a replay could not bring back together: they are written while the service answers, else refused.

  /** Runs a landed-cost write; a service that cannot be reached refuses it in the user's language. */
  private async landedWrite<T>(run: () => Promise<T>, raw = false): Promise<T> {
    try {
      return await run();
    } catch (error) {
      // `raw`: the caller hears the service away as such (the replay's entry then waits instead of being refused).
      if (raw || error instanceof AccountingError || isRefusal(error)) throw error;
      console.error(`${TAG} Landed cost not written:`, message(error));
      throw new AccountingError('needsConnection');
    }
  }

  /** The organization's landed costs with the given ids (all of them without). */
  private landedCostsOf(org: number, ids?: readonly number[], search?: string): Promise<R[]> {
    // The service refuses an empty list to be in.
    if (ids && ids.length === 0) return Promise.resolve([]);
    const filter: Record<string, unknown> = ids ? { id: { _in: [...ids] } } : {};
    if (search) filter._or = [{ title: contains(search) }, { cost_type: contains(search) }];
    return this.fetch(COLLECTION.landedCosts, org, { filter, sort: 'id' }).then((rows) => rows.filter((r) => !ids || ids.includes(Number(r.id))));
  }

  /** Records by id of a collection the service scopes through a parent the caller has checked. */
  private async byIdsThrough(collection: 'landed_cost_allocations' | 'purchase_order_items', field: string, ids: readonly unknown[]): Promise<R[]> {
    const wanted = [...new Set(ids.map((i) => cleanInt(normalizeId(i))).filter((i): i is number => i !== null))];
    const parts = await Promise.all(chunks(wanted, IDS_PER_REQUEST).map((part) => this.client.getItems<R>(collection, { filter: { [field]: { _in: part } }, sort: 'id' })));
    return parts.flat();
  }

  async getLandedCosts(options?: Options): Promise<R[]> {
    try {
      const org = this.org(options);
      const costs = await this.landedCostsOf(org, undefined, options?.search);
      if (costs.length === 0) return [];
      const [purchases, allocations] = await Promise.all([
        this.byIds('purchase_orders', org, costs.map((c) => c.purchase_order_id), ['po_number', 'purchase_number', 'supplier_id', 'supplier_name', 'total']),
        this.byIdsThrough(COLLECTION.allocations, 'landed_cost_id', costs.map((c) => c.id)),
      ]);
      const suppliers = await this.byIds('suppliers', org, purchases.map((p) => p.supplier_id), ['name']);
      return costs.map((cost) => {
        const purchase = purchases.find((p) => normalizeId(p.id) === normalizeId(cost.purchase_order_id));
        const supplier = suppliers.find((x) => normalizeId(x.id) === normalizeId(purchase?.supplier_id));
        return describeLandedCost(cost, purchase, supplier, allocations.filter((a) => normalizeId(a.landed_cost_id) === normalizeId(cost.id)).length);
      });
    } catch (error) {
      console.warn(`${TAG} getLandedCosts from the device:`, message(error));
      return this.local.getLandedCosts(options);
    }
  }

  async getLandedCostById(id: unknown): Promise<R | null> {
    const wanted = normalizeId(id);
    return (await this.getLandedCosts()).find((c) => normalizeId(c.id) === wanted) ?? null;
  }

  async getLandedCostAllocations(landedCostId?: unknown): Promise<R[]> {
    try {
      const org = this.org();
      const wanted = cloudId(landedCostId);
      if (landedCostId !== undefined && landedCostId !== null && wanted === null) return [];
      const costs = await this.landedCostsOf(org, wanted === null ? undefined : [wanted]);
      const allocations = await this.byIdsThrough(COLLECTION.allocations, 'landed_cost_id', costs.map((c) => c.id));
      const lines = await this.byIdsThrough('purchase_order_items', 'id', allocations.map((a) => a.purchase_order_item_id));
      const variants = await this.byIds('product_variants', org, lines.map((l) => l.variant_id), ['sku', 'product_id']);
      const products = await this.byIds('products', org, variants.map((v) => v.product_id), ['title']);
      const byId = (rows: R[], id: unknown) => rows.find((r) => normalizeId(r.id) === normalizeId(id));
      return allocations.map((a) => {
        const line = byId(lines, a.purchase_order_item_id);
        const variant = line ? byId(variants, line.variant_id) : undefined;
        return describeAllocation(a, line, variant, variant ? byId(products, variant.product_id) : undefined);
      });
    } catch (error) {
      console.warn(`${TAG} getLandedCostAllocations from the device:`, message(error));
      return this.local.getLandedCostAllocations(landedCostId);
    }
  }

  /** The organization's landed cost made under the key, if an earlier save made it. */
  private async landedCostByKey(key: string): Promise<R | null> {
    const [found] = await this.fetch(COLLECTION.landedCosts, this.org(), { filter: { client_key: eq(key) }, limit: 1 });
    return found ?? null;
  }

  /** The stored landed cost of the organization, or the refusal when there is none. */
  private async storedLandedCost(id: unknown): Promise<R> {
    const wanted = cloudId(id);
    const [stored] = wanted === null ? [] : await this.landedCostsOf(this.org(), [wanted]);
    if (!stored) throw new AccountingError('landedCostNotFound', id);
    return stored;
  }

  /**
   * Saves the landed cost and, when a list is given, its allocations (replacing the stored ones); shares
   * by value or quantity are computed as in the other engines, and an applied cost moves the variants.
   */
  async saveLandedCost(cost: R, allocations?: readonly R[] | null, given?: R | readonly R[] | null): Promise<R> {
    // The replay hands the expense back as the list it was kept in.
    const expense = Array.isArray(given) ? ((given[0] as R | undefined) ?? undefined) : (given as R | null | undefined);
    const replay = this.base.syncManager.isReplayWrite(cost);
    const key = typeof cost.client_key === 'string' && cost.client_key !== '' ? cost.client_key : undefined;
    // A new cost goes in several requests (the cost, its shares, the variants' costs, its expense): it is
    // kept in the queue under a temporary id and its key first, so a kill part-way is finished by the
    // replay, which finds the cost by its key and makes the shares its only ones.
    let end: ((landed: boolean) => Promise<void>) | null = null;
    if (!replay && key && normalizeId(cost.id) === undefined && SyncManager.keepsChanges()) {
      const drawn = await this.base.withTemporaryId(COLLECTION.landedCosts, { ...cost });
      const id = await SyncManager.freshTemporaryId(COLLECTION.landedCosts, Number(drawn.id));
      const children = [[...(allocations ?? [])], ...(expense ? [[expense]] : [])];
      end = await SyncManager.intend({ action: 'CREATE', collection: COLLECTION.landedCosts, payload: { ...without(cost, LANDED_COST_DISPLAY_FIELDS), id }, children, clientKey: key, organizationId: this.org(undefined, cost) });
    }
    let wrote = false;
    try {
      const saved = await this.writeLandedCost(cost, allocations, expense, key, () => {
        wrote = true;
      });
      await end?.(true);
      return saved;
    } catch (error) {
      const refused = error instanceof AccountingError || isRefusal(error);
      // Refused, or nothing written: a replay has nothing to finish. Written in part, the replay finishes it.
      await end?.(refused || !wrote);
      if (refused || replay) throw error;
      if (wrote && end) throw new IncompleteSaveError(`The landed cost was saved in part; the rest follows when the service answers: ${message(error)}`, cost, error);
      console.error(`${TAG} Landed cost not written:`, message(error));
      throw new AccountingError('needsConnection');
    }
  }

  /** The landed cost's requests; a service that cannot be reached reaches the caller as such. */
  private writeLandedCost(cost: R, allocations: readonly R[] | null | undefined, expense: R | null | undefined, key: string | undefined, writing: () => void): Promise<R> {
    return this.landedWrite(async () => {
      // A new cost saved again after a failure half-way is found by its key and finished, never made twice.
      const known = normalizeId(cost.id) !== undefined && !isTemporaryId(cost.id);
      const stored = known ? await this.storedLandedCost(cost.id) : key ? await this.landedCostByKey(key) : null;
      writing();
      const incoming = withAmountRead(without(cost, LANDED_COST_DISPLAY_FIELDS));
      mustBePositive(incoming, Number(incoming.amount));
      const { id: _id, ...fields } = incoming;
      const org = this.org(undefined, incoming);
      const changes = stored ? { ...fields, ...serviceRefs(fields, ['purchase_order_id']), amount: Number(fields.amount ?? stored.amount) || 0 } : {};
      // Shares go only on lines of the cost's purchase in the service (a list read from the device's copy
      // may name lines by other ids): checked before anything is written.
      if (allocations && allocations.length > 0) {
        const purchase = normalizeId(stored ? (changes as R).purchase_order_id ?? stored.purchase_order_id : serviceRef(incoming.purchase_order_id));
        const named = await this.byIdsThrough('purchase_order_items', 'id', allocations.map((a) => a.purchase_order_item_id));
        const ofPurchase = (a: R) => named.some((l) => normalizeId(l.id) === normalizeId(a.purchase_order_item_id) && normalizeId(l.purchase_order_id) === purchase);
        if (!allocations.every(ofPurchase)) throw new AccountingError('allocationNotOfPurchase');
      }
      // An edit's shares are written before the cost itself, new ones before the old go: a write cut
      // short leaves the cost as it was, and saving again computes the shares anew and mends them.
      const target = stored ? { ...stored, ...changes } : await this.client.createItem<R>(COLLECTION.landedCosts, { ...newLandedCost(incoming, org), purchase_order_id: serviceRef(incoming.purchase_order_id) ?? 0, ...(key ? { client_key: key } : {}) });
      const before = await this.byIdsThrough(COLLECTION.allocations, 'landed_cost_id', [target.id]);
      const given = allocations && allocations.length > 0 ? allocations : null;
      if (given || (stored && before.length > 0 && isComputedMethod(target.allocation_method))) {
        const rows = given ?? before.filter((a, i) => before.findIndex((b) => normalizeId(b.purchase_order_item_id) === normalizeId(a.purchase_order_item_id)) === i);
        const lines = await this.byIdsThrough('purchase_order_items', 'id', rows.map((a) => a.purchase_order_item_id));
        const next = allocationsOf(target, rows, rows.map((a) => lines.find((l) => normalizeId(l.id) === normalizeId(a.purchase_order_item_id))));
        const kept = !given && next.length === before.length && next.every((a) => before.some((b) => normalizeId(b.purchase_order_item_id) === a.purchase_order_item_id && amountOf(b.allocated_amount) === a.allocated_amount));
        if (!kept) {
          for (const { id: _old, ...a } of next) await this.client.createItem(COLLECTION.allocations, a);
          for (const gone of before) await this.client.deleteRead(COLLECTION.allocations, Number(gone.id));
          if (target.applied_at) await this.recostLines(org, [...before, ...rows]);
        }
      }
      // The expense follows the shares and is linked last, so a cost cut short is saved again whole.
      const expenseId = await this.bookLinkedExpense(org, target, expense);
      const link = normalizeId(expenseId) === normalizeId(target.expense_id) ? {} : { expense_id: expenseId };
      const scope = this.base.scopeFilter({ organizationId: org });
      if (stored) return this.client.updateItem<R>(COLLECTION.landedCosts, Number(stored.id), { ...changes, ...link }, scope);
      return 'expense_id' in link ? this.client.updateItem<R>(COLLECTION.landedCosts, Number(target.id), link, scope) : target;
    }, true);
  }

  /**
   * Brings the landed cost's expense and its withdrawal in the service to the cost, as the local engines
   * do: given creates or changes it, null removes it, undefined keeps a linked one in step. Answers its id.
   */
  private async bookLinkedExpense(org: number, cost: R, expense: R | null | undefined): Promise<number | null> {
    const linkedId = cloudId(cost.expense_id);
    // The cost's expense carries the cost's key, so one made by a save cut short before the link is found.
    const expenseKey = `landed-cost:${String(cost.id)}`;
    const [stored] = await this.fetch(COLLECTION.expenses, org, { filter: linkedId === null ? { client_key: eq(expenseKey) } : { id: eq(linkedId) }, limit: 1 });
    if (expense === null || (expense === undefined && !stored)) {
      if (stored) {
        // The cost lets go of the expense before it goes: the service keeps no reference to a removed one.
        await this.client.updateItem(COLLECTION.landedCosts, Number(cost.id), { expense_id: null }, this.base.scopeFilter({ organizationId: org }));
        await this.removeLinkedExpense(org, Number(stored.id));
      }
      return null;
    }
    const categories = stored || normalizeId(expense?.category_id) !== undefined ? [] : await this.fetch(COLLECTION.categories, org, { fields: ['id', 'organization_id', 'code'], sort: 'id' });
    const { id: _id, ...fields } = this.expenseForCloud(linkedExpense(cost, expense, stored ?? null, () => landedExpenseCategory(categories)));
    const scope = this.base.scopeFilter({ organizationId: org });
    const saved = stored
      ? await this.client.updateItem<R>(COLLECTION.expenses, Number(stored.id), fields, scope)
      : await this.client.createItem<R>(COLLECTION.expenses, { ...fields, organization_id: org, date_created: nowIso(), client_key: expenseKey });
    await this.bookInService(REFERENCE.expense, saved.id, expenseWithdrawal({ ...saved, account_id: serviceRef(saved.account_id) }), org, { expense_id: eq(Number(saved.id)) });
    await this.base.copies.saveItem(COLLECTION.expenses, saved).catch((error: unknown) => console.warn(`${TAG} Local copy of an expense not updated:`, message(error)));
    return Number(saved.id);
  }

  /** Removes a landed cost's expense and its withdrawal from the service and the local copy. */
  private async removeLinkedExpense(org: number, expenseId: number): Promise<void> {
    await this.bookInService(REFERENCE.expense, expenseId, null, org, { expense_id: eq(expenseId) });
    await this.client.deleteRead(COLLECTION.expenses, expenseId, this.base.scopeFilter({ organizationId: org }));
    await this.base.copies.deleteItem(COLLECTION.expenses, expenseId).catch(() => undefined);
  }

  /** Removes the landed cost and its allocations; the variants it was applied to lose its share. */
  deleteLandedCost(id: unknown): Promise<boolean> {
    return this.landedWrite(async () => {
      const stored = await this.storedLandedCost(id).catch((error: unknown) => {
        if (error instanceof AccountingError) return null;
        throw error;
      });
      if (!stored) return true;
      const allocations = await this.byIdsThrough(COLLECTION.allocations, 'landed_cost_id', [stored.id]);
      for (const a of allocations) await this.client.deleteRead(COLLECTION.allocations, Number(a.id));
      await this.client.deleteRead(COLLECTION.landedCosts, Number(stored.id), this.base.scopeFilter({ organizationId: this.org() }));
      if (stored.applied_at) await this.recostLines(this.org(), allocations);
      const expenseId = cloudId(stored.expense_id);
      if (expenseId !== null) await this.removeLinkedExpense(this.org(), expenseId);
      return true;
    });
  }

  /** Saves one allocation; an applied landed cost moves the cost of the line's variant with it. */
  saveLandedCostAllocation(allocation: R): Promise<R> {
    return this.landedWrite(async () => {
      const incoming = without(allocation, ALLOCATION_DISPLAY_FIELDS);
      const id = normalizeId(allocation.id);
      const [before] = id === undefined ? [] : await this.byIdsThrough(COLLECTION.allocations, 'id', [id]);
      if (id !== undefined && !before) throw new AccountingError('allocationNotFound', allocation.id);
      const cost = await this.storedLandedCost(before?.landed_cost_id ?? incoming.landed_cost_id).catch((error: unknown) => {
        if (before || !(error instanceof AccountingError)) throw error;
        return null;
      });
      const { id: _id, ...fields } = incoming;
      const refs = serviceRefs(fields, ['landed_cost_id', 'purchase_order_item_id']);
      const saved = before
        ? await this.client.updateItem<R>(COLLECTION.allocations, Number(before.id), { ...fields, ...refs })
        : await this.client.createItem<R>(COLLECTION.allocations, {
            landed_cost_id: refs.landed_cost_id ?? 0,
            purchase_order_item_id: refs.purchase_order_item_id ?? 0,
            allocated_amount: amountOf(incoming.allocated_amount ?? incoming.allocated_cost),
            effective_unit_cost: amountOf(incoming.effective_unit_cost),
          });
      if (cost?.applied_at) await this.recostLines(this.org(), before ? [before, saved] : [saved]);
      return saved;
    });
  }

  /** Marks the landed cost applied and sets the cost of the variants of its purchase lines. */
  applyLandedCostToVariants(landedCostId: unknown): Promise<{ updatedVariantsCount: number }> {
    return this.landedWrite(async () => {
      const org = this.org();
      const wanted = cloudId(landedCostId);
      const [cost] = wanted === null ? [] : await this.landedCostsOf(org, [wanted]);
      if (!cost) return { updatedVariantsCount: 0 };
      const allocations = await this.byIdsThrough(COLLECTION.allocations, 'landed_cost_id', [cost.id]);
      if (allocations.length === 0) return { updatedVariantsCount: 0 };
      if (!cost.applied_at) await this.client.updateItem(COLLECTION.landedCosts, Number(cost.id), { applied_at: nowIso() }, this.base.scopeFilter({ organizationId: org }));
      return { updatedVariantsCount: await this.recostLines(org, allocations) };
    });
  }

  /**
   * Sets `cost` and `buy_price` of the variants of the allocations' purchase lines in the service: the
   * line's unit cost plus its shares of every applied landed cost over its quantity. Answers the count.
   */
  private async recostLines(org: number, allocations: readonly R[]): Promise<number> {
    const lines = await this.byIdsThrough('purchase_order_items', 'id', allocations.map((a) => a.purchase_order_item_id));
    const shares = await this.byIdsThrough(COLLECTION.allocations, 'purchase_order_item_id', lines.map((l) => l.id));
    const costs = await this.landedCostsOf(org, [...new Set(shares.map((a) => Number(normalizeId(a.landed_cost_id))))]);
    const applied = new Set(costs.filter((c) => c.applied_at).map((c) => normalizeId(c.id)));
    const unitCosts = landedUnitCosts(lines, shares.filter((a) => applied.has(normalizeId(a.landed_cost_id))));
    const variants = await this.byIds('product_variants', org, lines.map((l) => l.variant_id), []);
    const scope = this.base.scopeFilter({ organizationId: org });
    let written = 0;
    for (const line of lines) {
      const variant = variants.find((v) => normalizeId(v.id) === normalizeId(line.variant_id));
      const cost = unitCosts.get(normalizeId(line.id)!);
      if (!variant || cost === undefined || !(cost > 0)) continue;
      await this.client.updateItem('product_variants', Number(variant.id), { cost, buy_price: cost }, scope);
      written += 1;
    }
    return written;
  }
}
