// The cash-register shift rule: a shift belongs to one user exactly, and its totals count only the
// orders stamped with it (never guessed from notes, times or similar names).
import { normalizeId, type StoredRecord } from '../store/records';
import type { FieldMatch, Scalar } from '../store/record-store';
import { toPersianDigits } from '../i18n/formatting';
import { latinDigits } from '../i18n/numberEntry';
import { amountOf } from './balance-rules';

type R = StoredRecord;

export interface ShiftTotals {
  total_sales_amount: number;
  total_cash_amount: number;
  total_pos_amount: number;
  total_card_amount: number;
  total_credit_amount: number;
  total_orders_count: number;
}

/** The shift's user is the given one, compared exactly as text (an id, or an e-mail for users without one). */
export function isShiftOfUser(shift: R, userId: unknown): boolean {
  const own = shift.user_id === null || shift.user_id === undefined ? '' : String(shift.user_id).trim();
  const wanted = userId === null || userId === undefined ? '' : String(userId).trim();
  return own !== '' && own === wanted;
}

/** The open shift of the user in the warehouse, if any. */
export function openShiftOf(shifts: readonly R[], userId: unknown, warehouseId: unknown): R | null {
  const warehouse = normalizeId(warehouseId);
  return (
    shifts.find((s) => s.status === 'open' && isShiftOfUser(s, userId) && (warehouse === undefined || normalizeId(s.warehouse_id) === warehouse)) ?? null
  );
}

/** Of the open shifts, the user's in the warehouse; else the warehouse's, else the user's (by id or e-mail), else the first. */
export function activeShiftOf(open: readonly R[], user: unknown, warehouse: unknown): R | null {
  const wanted = normalizeId(warehouse);
  const inWarehouse = (s: R) => normalizeId(s.warehouse_id) === wanted;
  const ofUser = (s: R) => isShiftOfUser(s, user) || isShiftOfUser({ user_id: s.user_email }, user);
  const hasUser = user !== undefined && user !== null && user !== '';
  if (hasUser && wanted !== undefined) return open.find((s) => ofUser(s) && inWarehouse(s)) ?? null;
  if (wanted !== undefined) return open.find(inWarehouse) ?? null;
  if (hasUser) return open.find(ofUser) ?? null;
  return open[0] ?? null;
}

export function isStampedWith(order: R, shift: R): boolean {
  const id = normalizeId(shift.id);
  return id !== undefined && normalizeId(order.pos_shift_id) === id;
}

export type PaymentBucket = 'cash' | 'pos' | 'card' | 'credit';

/** Where a sale's amount goes, from its payment method (else payment type, else notes). */
export function paymentBucket(order: R): PaymentBucket {
  const text = String(order.payment_method || order.payment_type || order.notes || '').toLowerCase();
  if (/cash|نقد/.test(text)) return 'cash';
  if (/pos|پوز|کارتخوان/.test(text)) return 'pos';
  if (/card|کارت/.test(text)) return 'card';
  if (/credit|نسیه/.test(text)) return 'credit';
  return 'pos';
}

const countsByDefault = (order: R) => order.status !== 'cancelled' && order.status !== 'draft';

/**
 * The totals of a shift over the orders stamped with it; `counts` says which orders are sales (the
 * shared sale rule, when the caller has it). Card payments count as card and as card-reader money.
 */
export function shiftTotals(shift: R, orders: readonly R[], counts: (order: R) => boolean = countsByDefault): ShiftTotals {
  const totals: ShiftTotals = {
    total_sales_amount: 0,
    total_cash_amount: 0,
    total_pos_amount: 0,
    total_card_amount: 0,
    total_credit_amount: 0,
    total_orders_count: 0,
  };
  for (const order of orders) {
    if (!isStampedWith(order, shift) || !counts(order)) continue;
    const total = amountOf(order.total);
    totals.total_sales_amount += total;
    totals.total_orders_count += 1;
    const bucket = paymentBucket(order);
    if (bucket === 'cash') totals.total_cash_amount += total;
    else if (bucket === 'credit') totals.total_credit_amount += total;
    else {
      totals.total_pos_amount += total;
      if (bucket === 'card') totals.total_card_amount += total;
    }
  }
  return totals;
}

/** Cash the drawer should hold at closing. */
export function expectedCash(shift: R, totals: ShiftTotals): number {
  return amountOf(shift.opening_balance) + totals.total_cash_amount;
}

// The till writes the Persian tag with Persian digits ("[شیفت #۷]"), the English one with Latin digits.
const SHIFT_TAG = /\s*\[(شیفت|Shift) #[0-9۰-۹]+\]/;
const tagOf = (word: string, id: number) => `[${word} #${word === 'شیفت' ? toPersianDigits(id, true) : String(id)}]`;

/**
 * The shift a new sale is stamped with: the seller's own open shift in the warehouse, else the shift the
 * till named while it is still open, else none. The shift tag in the notes follows the stamp.
 */
export function shiftStamp(sale: { user_created?: unknown; pos_shift_id?: unknown; notes?: unknown }, openShifts: readonly R[], warehouseId: unknown): { pos_shift_id: number | undefined; notes?: string } {
  const open = openShifts.filter((s) => s.status === 'open');
  const own = sale.user_created === undefined ? null : openShiftOf(open, sale.user_created, warehouseId);
  const named = normalizeId(sale.pos_shift_id);
  const chosen = own ?? open.find((s) => named !== undefined && normalizeId(s.id) === named) ?? null;
  const id = chosen ? normalizeId(chosen.id) : undefined;
  const notes = sale.notes === undefined || sale.notes === null ? undefined : String(sale.notes);
  if (notes === undefined) return { pos_shift_id: id };
  const tagged = id === undefined ? notes.replace(SHIFT_TAG, '') : notes.replace(SHIFT_TAG, (tag, word: string) => `${tag.startsWith(' ') ? ' ' : ''}${tagOf(word, id)}`);
  return { pos_shift_id: id, notes: tagged.trim() };
}

const textOf = (value: unknown) => (typeof value === 'string' ? value.trim() : '');
/** A member row's service user, when the row carries it expanded. */
const userOfMember = (member: R): R | null => (member.user_id && typeof member.user_id === 'object' ? (member.user_id as R) : null);
const emailOfMember = (member: R): string => textOf(member.email) || textOf(userOfMember(member)?.email);

/** A member as the member list names it: its first and last name (the row's, else its user's), else its e-mail. */
export function nameOfMember(member: R): string {
  const user = userOfMember(member);
  const full = (of: R | null) => [textOf(of?.first_name), textOf(of?.last_name)].filter(Boolean).join(' ');
  return full(member) || full(user) || emailOfMember(member);
}

/** The member whose shift it is: by the user's id (plain or expanded), else by e-mail. */
export function memberOfShift(shift: R, members: readonly R[]): R | undefined {
  const byId = members.find((m) => isShiftOfUser(shift, userOfMember(m)?.id ?? m.user_id));
  if (byId) return byId;
  const emails = [shift.user_email, shift.user_id].map((v) => textOf(v).toLowerCase()).filter((v) => v.includes('@'));
  return emails.length ? members.find((m) => emails.includes(emailOfMember(m).toLowerCase())) : undefined;
}

/**
 * Shifts as the lists answer them, newest opened first: amounts as numbers, the names of the warehouse,
 * account and cashier, and the totals of the sales stamped with each (a closed shift keeps its snapshot).
 */
export function describeShifts(shifts: readonly R[], by: { warehouses: readonly R[]; accounts: readonly R[]; members: readonly R[]; orders: readonly R[] }, counts?: (order: R) => boolean): R[] {
  const { warehouses, accounts, members, orders } = by;
  const named = (rows: readonly R[], id: unknown) => rows.find((r) => normalizeId(r.id) === normalizeId(id));
  const answered = shifts.map((shift): R => {
    const member = memberOfShift(shift, members);
    const memberName = member ? nameOfMember(member) : '';
    // A closed shift answers the totals stored when it closed.
    const totals = shift.status === 'closed' && shift.total_orders_count !== undefined ? {} : shiftTotals(shift, orders, counts);
    return {
      ...shift,
      opening_balance: amountOf(shift.opening_balance),
      closing_balance: shift.closing_balance === null || shift.closing_balance === undefined ? shift.closing_balance : amountOf(shift.closing_balance),
      ...(normalizeId(shift.warehouse_id) !== undefined ? { warehouse_name: named(warehouses, shift.warehouse_id)?.name ?? `انبار #${String(normalizeId(shift.warehouse_id))}` } : {}),
      ...(normalizeId(shift.financial_account_id) !== undefined ? { account_name: named(accounts, shift.financial_account_id)?.name ?? `حساب #${String(normalizeId(shift.financial_account_id))}` } : {}),
      user_name: memberName || shift.user_email || '',
      user_email: shift.user_email ?? (member ? emailOfMember(member) : '') ?? '',
      ...totals,
    };
  });
  return answered.sort((a, b) => String(b.opened_at ?? '').localeCompare(String(a.opened_at ?? '')));
}

export interface ShiftPageFilter {
  where: FieldMatch;
  whereIn?: Record<string, Scalar[]>;
  search?: string;
  searchFields: readonly string[];
}

const SHIFT_NUMBER = /^#?\s*(\d+)$/;

/**
 * The stored fields a page of shifts is filtered on: status, warehouse, cashier, and a search text that is
 * either a shift number ("12", "#۱۲") or words of the notes or the cashier. Null when nothing can match.
 */
export function shiftPageFilter(options: { status?: unknown; warehouse_id?: unknown; user_id?: unknown; search?: unknown }): ShiftPageFilter | null {
  const where: FieldMatch = {};
  let whereIn: Record<string, Scalar[]> | undefined;
  if (options.status === 'open' || options.status === 'closed') where.status = options.status;
  const given = (v: unknown) => v !== undefined && v !== null && v !== '' && v !== 'all';
  if (given(options.warehouse_id)) {
    const warehouse = normalizeId(options.warehouse_id);
    if (warehouse === undefined) return null;
    where.warehouse_id = warehouse;
  }
  if (given(options.user_id)) {
    // A cashier is stored by id or e-mail, a number or its text.
    const user = String(options.user_id).trim();
    whereIn = { user_id: /^\d+$/.test(user) ? [user, Number(user)] : [user] };
  }
  const text = typeof options.search === 'string' ? latinDigits(options.search).trim() : '';
  const number = SHIFT_NUMBER.exec(text);
  if (number) {
    where.id = Number(number[1]);
    return { where, whereIn, searchFields: [] };
  }
  return { where, whereIn, search: text || undefined, searchFields: ['notes', 'user_id', 'user_email'] };
}
