// The balance rules every engine and screen shares: the side of a ledger entry, the balance of a
// customer or supplier, the balance of a financial account, what a treasury transaction moves, and the
// treasury transaction that an expense or a cleared cheque calls for.
import { normalizeId, type StoredRecord } from '../store/records';
import { EXPENSE_PAYMENT_PREFIX, REFERENCE, type EntrySide, type PartyType } from './accounting-records';

type R = StoredRecord;

/** A stored amount as a number; missing or unreadable counts as 0. */
export const amountOf = (value: unknown): number => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

/** An amount that moves money: a negative or unreadable one moves nothing. */
export const movedAmount = (value: unknown): number => Math.max(0, amountOf(value));

/** The side of an entry: its own, else creditor when only the credit side carries an amount. */
export function entrySide(entry: R): EntrySide {
  if (entry.type === 'debtor' || entry.type === 'creditor') return entry.type;
  return amountOf(entry.credit_amount) > 0 && !(amountOf(entry.debit_amount) > 0) ? 'creditor' : 'debtor';
}

/** The entry's amount: its own, else the amount on its side. */
export function entryAmount(entry: R): number {
  const own = amountOf(entry.amount);
  if (own !== 0) return own;
  return entrySide(entry) === 'creditor' ? amountOf(entry.credit_amount) : amountOf(entry.debit_amount);
}

/** An entry as stored: its side, amount, and the amount on the debit or the credit side. */
export function withSides(entry: R): R {
  const side = entrySide(entry);
  const amount = entryAmount(entry);
  return { ...entry, type: side, amount, debit_amount: side === 'debtor' ? amount : 0, credit_amount: side === 'creditor' ? amount : 0 };
}

export interface Party {
  type: PartyType;
  id: number;
}

/** The party an entry belongs to, by id; none when it names neither a customer nor a supplier. */
export function partyOf(entry: R): Party | null {
  const type: PartyType = entry.party_type === 'supplier' || (!entry.party_type && entry.supplier_id && !entry.customer_id) ? 'supplier' : 'customer';
  const id = normalizeId(type === 'supplier' ? entry.supplier_id : entry.customer_id);
  return id === undefined ? null : { type, id };
}

export function isOfParty(entry: R, party: Party): boolean {
  const own = partyOf(entry);
  return !!own && own.type === party.type && own.id === normalizeId(party.id);
}

/**
 * What one entry adds to its party's balance: a customer's balance is what the customer owes (debtor
 * entries add), a supplier's what the shop owes (creditor entries add). Cancelled entries count nothing.
 */
export function balanceEffect(entry: R, partyType: PartyType): number {
  if (entry.status === 'cancelled') return 0;
  const amount = entryAmount(entry);
  const adds = partyType === 'customer' ? 'debtor' : 'creditor';
  return entrySide(entry) === adds ? amount : -amount;
}

export function partyBalance(entries: readonly R[], party: Party): number {
  let balance = 0;
  for (const entry of entries) if (isOfParty(entry, party)) balance += balanceEffect(entry, party.type);
  return balance;
}

/** The entries oldest first, each with the party's balance after it. */
export function runningBalances(entries: readonly R[], partyType: PartyType): Array<R & { running_balance: number }> {
  let balance = 0;
  return oldestFirst(entries).map((entry) => {
    balance += balanceEffect(entry, partyType);
    return { ...entry, running_balance: balance };
  });
}

const timeOf = (record: R): number => {
  const value = record.transaction_date ?? record.date_created;
  const time = typeof value === 'string' || typeof value === 'number' ? new Date(value).getTime() : NaN;
  return Number.isNaN(time) ? 0 : time;
};

/** Oldest first by date, then by id. */
export function oldestFirst<T extends R>(records: readonly T[]): T[] {
  return [...records].sort((a, b) => timeOf(a) - timeOf(b) || amountOf(a.id) - amountOf(b.id));
}

export function newestFirst<T extends R>(records: readonly T[]): T[] {
  return oldestFirst(records).reverse();
}

export interface AccountMove {
  accountId: number;
  amount: number;
}

/** Which side of which transaction type an account gains (+1) or loses (−1) the amount on. */
export const ACCOUNT_MOVE_RULES = [
  { side: 'destination_account_id', types: ['deposit', 'transfer'], sign: 1 },
  { side: 'source_account_id', types: ['withdrawal', 'transfer'], sign: -1 },
] as const;

/** What a treasury transaction moves on each account it names (+ in, − out). */
export function accountMoves(transaction: R): AccountMove[] {
  const amount = movedAmount(transaction.amount);
  const moves: AccountMove[] = [];
  for (const rule of ACCOUNT_MOVE_RULES) {
    const account = normalizeId(transaction[rule.side]);
    if (account !== undefined && (rule.types as readonly unknown[]).includes(transaction.type)) moves.push({ accountId: account, amount: rule.sign * amount });
  }
  return moves;
}

/** Each account's balance: its opening balance plus what the transactions moved on it. */
export function accountBalances(accounts: readonly R[], transactions: readonly R[]): Map<number, number> {
  const balances = new Map<number, number>();
  for (const account of accounts) {
    const id = normalizeId(account.id);
    if (id !== undefined) balances.set(id, amountOf(account.initial_balance));
  }
  for (const transaction of transactions) {
    for (const move of accountMoves(transaction)) {
      const before = balances.get(move.accountId);
      if (before !== undefined) balances.set(move.accountId, before + move.amount);
    }
  }
  return balances;
}

export function accountBalance(account: R, transactions: readonly R[]): number {
  return accountBalances([account], transactions).get(normalizeId(account.id) ?? -1) ?? amountOf(account.initial_balance);
}

/** Accounts answered with their computed balance. */
export function withBalances(accounts: readonly R[], transactions: readonly R[]): R[] {
  const balances = accountBalances(accounts, transactions);
  return accounts.map((a) => ({ ...a, current_balance: balances.get(normalizeId(a.id) ?? -1) ?? amountOf(a.initial_balance) }));
}

/** A treasury transaction that an action calls for, booked under the action's reference. */
export type CalledTransaction = R & { reference_type: string; reference_id: string };

/** The withdrawal an expense paid from an account calls for; none without account or amount. */
export function expenseWithdrawal(expense: R): CalledTransaction | null {
  const account = normalizeId(expense.account_id);
  const amount = amountOf(expense.amount);
  if (account === undefined || !(amount > 0) || normalizeId(expense.id) === undefined) return null;
  return {
    type: 'withdrawal',
    source_account_id: account,
    destination_account_id: null,
    amount,
    expense_id: normalizeId(expense.id),
    description: EXPENSE_PAYMENT_PREFIX + String(expense.title ?? ''),
    transaction_date: expense.expense_date,
    ...(expense.organization_id !== undefined ? { organization_id: expense.organization_id } : {}),
    reference_type: REFERENCE.expense,
    reference_id: String(normalizeId(expense.id)),
  };
}

/**
 * What a cheque calls for: while it is cleared with a target account, a received cheque is a deposit
 * into that account and an issued one a withdrawal from it; in any other status, nothing.
 */
export function chequeClearing(cheque: R): CalledTransaction | null {
  const account = normalizeId(cheque.target_account_id);
  const amount = amountOf(cheque.amount);
  if (cheque.status !== 'cleared' || account === undefined || !(amount > 0) || normalizeId(cheque.id) === undefined) return null;
  const issued = cheque.type === 'issued';
  return {
    type: issued ? 'withdrawal' : 'deposit',
    source_account_id: issued ? account : null,
    destination_account_id: issued ? null : account,
    amount,
    description: `${issued ? 'وصول چک پرداختی' : 'وصول چک دریافتی'} ${String(cheque.cheque_number ?? cheque.sayad_id ?? '')}`.trim(),
    ...(cheque.organization_id !== undefined ? { organization_id: cheque.organization_id } : {}),
    reference_type: REFERENCE.cheque,
    reference_id: String(normalizeId(cheque.id)),
  };
}

/** How an action's booked transactions become what it calls for now: kept, changed and removed ones. */
export interface TreasuryDifference {
  /** The booked transaction brought to the call (updated in place), or the call to book anew. */
  put: R | null;
  /** Booked transactions that the action no longer calls for. */
  remove: R[];
}

const SAME_FIELDS = ['type', 'source_account_id', 'destination_account_id', 'amount', 'description', 'transaction_date'] as const;

export function treasuryDifference(booked: readonly R[], called: CalledTransaction | null): TreasuryDifference {
  const [first, ...extra] = oldestFirst(booked);
  if (!called) return { put: null, remove: [...booked] };
  if (!first) return { put: called, remove: [] };
  const unchanged = SAME_FIELDS.every((f) => f === 'transaction_date' ? called[f] === undefined || called[f] === first[f] : sameValue(first[f], called[f]));
  return { put: unchanged ? null : { ...first, ...called, id: first.id }, remove: extra };
}

function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  const na = normalizeId(a);
  if (na !== undefined && na === normalizeId(b)) return true;
  return (a === null || a === undefined || a === '') && (b === null || b === undefined || b === '');
}

/** Days from today to the due date (local midnights, rounded up) and whether the cheque is overdue. */
export function chequeDue(cheque: R, today: Date = new Date()): { days_until_due: number; is_overdue: boolean } {
  if (!cheque.due_date || typeof cheque.due_date !== 'string') return { days_until_due: 0, is_overdue: false };
  const [y, m, d] = cheque.due_date.slice(0, 10).split('-').map(Number);
  if (!y || !m || !d) return { days_until_due: 0, is_overdue: false };
  const due = new Date(y, m - 1, d).getTime();
  const start = new Date(today.getFullYear(), today.getMonth(), today.getDate()).getTime();
  const days = Math.ceil((due - start) / 86_400_000);
  return { days_until_due: days, is_overdue: days < 0 && cheque.status !== 'cleared' && cheque.status !== 'cancelled' };
}

const SETTLED_CHEQUE = new Set(['cleared', 'cancelled', 'returned']);

/**
 * Whether a cheque needs attention: not settled, and due within its alert days (3 unless set) or past due.
 * A bounced or endorsed cheque still counts: its money is not in.
 */
export function isChequeAlert(cheque: R, today: Date = new Date()): boolean {
  if (SETTLED_CHEQUE.has(String(cheque.status))) return false;
  return chequeDue(cheque, today).days_until_due <= (Number(cheque.alert_days_before) || 3);
}

/** The local day `days` after today, as "YYYY-MM-DD". */
export function localDayAfter(days: number, today: Date = new Date()): string {
  const day = new Date(today.getFullYear(), today.getMonth(), today.getDate() + days, 12);
  return `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, '0')}-${String(day.getDate()).padStart(2, '0')}`;
}

/**
 * Receivables: the customers' positive balances. Payables alike for suppliers. Cancelled entries count
 * nothing here either, so a cancelled invoice is never owed.
 */
export function receivablesAndPayables(entries: readonly R[]): { receivables: number; payables: number } {
  const balances = new Map<string, number>();
  for (const entry of entries) {
    const party = partyOf(entry);
    if (!party) continue;
    const key = `${party.type}:${party.id}`;
    balances.set(key, (balances.get(key) ?? 0) + balanceEffect(entry, party.type));
  }
  let receivables = 0;
  let payables = 0;
  for (const [key, balance] of balances) {
    if (balance <= 0) continue;
    if (key.startsWith('customer:')) receivables += balance;
    else payables += balance;
  }
  return { receivables, payables };
}
