// The rules every reader and writer of orders shares: which field holds an order's amount, what counts
// as a sale, and what an order calls for now in stock, treasury and the customer's ledger.
import { normalizeId, type StoredRecord } from '../store/records';
import type { StockCall } from '../inventory/stock-booking';
import type { CalledTransaction } from '../accounting/balance-rules';
import { ORDER_REFERENCE, WALK_IN_CUSTOMER_NAME, type PaymentStatus, type SalePaymentMethod } from './sales-records';

type R = StoredRecord;

/** The fields that may hold an order's amount, in the order the amount rule reads them. */
export const AMOUNT_FIELDS = ['total', 'grand_total', 'final_amount', 'total_amount', 'subtotal'] as const;

const numberOf = (value: unknown): number => {
  if (value === null || value === undefined || value === '' || typeof value === 'boolean') return 0;
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

/** An order's amount: the first of its amount fields that holds a number other than zero; else 0. */
export function orderAmount(order: R): number {
  for (const field of AMOUNT_FIELDS) {
    const n = numberOf(order[field]);
    if (n !== 0) return n;
  }
  return 0;
}

/** Statuses in which an order is a sale: its lines are out of stock and its money counts. */
export const SALE_STATUSES: ReadonlySet<string> = new Set(['confirmed', 'processing', 'completed']);

/** Whether the order counts as a sale in every figure: a sale status, and not refunded. */
export function countsAsSale(order: R): boolean {
  return SALE_STATUSES.has(String(order.status)) && order.payment_status !== 'refunded';
}

/**
 * Order count and amount per customer asked about, over their sales only (drafts, cancelled and refunded
 * left out); orders of other customers are passed over.
 */
export function customerSaleFigures(customerIds: readonly unknown[], orders: readonly R[]): Record<string, { count: number; total: number }> {
  const figures: Record<string, { count: number; total: number }> = {};
  for (const id of customerIds) figures[String(normalizeId(id))] = { count: 0, total: 0 };
  for (const order of orders) {
    const figure = figures[String(normalizeId(order.customer_id))];
    if (!figure || !countsAsSale(order)) continue;
    figure.count += 1;
    figure.total += orderAmount(order);
  }
  return figures;
}

/** Whether the order's money has come in (a credit sale, pending or part-paid order has not). */
export function isPaid(order: R): boolean {
  return order.payment_status === 'paid' || order.payment_status === 'settled';
}

/** Payment status of a sale made at the counter with the method. */
export function paymentStatusFor(method: SalePaymentMethod): PaymentStatus {
  return method === 'credit' ? 'pending' : 'paid';
}

/** An order's method: `payment_method`, else `payment_type`. */
export const orderMethod = (order: R): string | undefined => (order.payment_method ?? order.payment_type) as string | undefined;

/** The account kinds the money of a method goes to. */
export function accountKindFor(method: unknown): 'pos' | 'bank' | 'cashbox' {
  if (method === 'pos' || method === 'card_reader') return 'pos';
  if (method === 'card_to_card' || method === 'bank') return 'bank';
  return 'cashbox';
}

/**
 * The account a method's money goes to among the organization's accounts: a card reader (type "pos" or
 * with a terminal), a bank account, else the cashbox; the first account when no kind matches.
 */
export function accountForMethod(accounts: readonly R[], method: unknown): R | undefined {
  const cashbox = accounts.find((a) => a.type === 'cashbox' || a.type === 'petty_cash') ?? accounts[0];
  const bank = accounts.find((a) => a.type === 'bank');
  const reader = accounts.find((a) => a.type === 'pos' || !!a.pos_terminal_id);
  const kind = accountKindFor(method);
  if (kind === 'pos') return reader ?? bank ?? cashbox;
  if (kind === 'bank') return bank ?? reader ?? cashbox;
  return cashbox;
}

/** The key an order's money is booked by: its number, else its id. */
export const orderKey = (order: R): string => String(order.order_number || normalizeId(order.id) || '');

/** Stock the order holds out of its warehouse now: every line while it counts as a sale, else nothing. */
export function orderStockCalls(order: R, lines: readonly R[]): StockCall[] {
  if (!countsAsSale(order)) return [];
  return lines
    .filter((l) => normalizeId(l.variant_id) !== undefined && numberOf(l.quantity) > 0)
    .map((l) => ({ variant_id: normalizeId(l.variant_id), warehouse_id: normalizeId(order.warehouse_id), quantity: -numberOf(l.quantity) }));
}

const orderReference = (order: R) => ({ reference_type: ORDER_REFERENCE, reference_id: String(normalizeId(order.id)) });
const bookedDate = (order: R) => (order.date_created ?? order.order_date) as string | undefined;

/** The deposit a paid sale calls for into its account; none for any other order or without an account. */
export function orderDeposit(order: R, customerName: string | undefined): CalledTransaction | null {
  const account = normalizeId(order.financial_account_id ?? order.account_id);
  const amount = orderAmount(order);
  if (!countsAsSale(order) || !isPaid(order) || account === undefined || !(amount > 0) || normalizeId(order.id) === undefined) return null;
  const key = orderKey(order);
  const settled = !!order.settled_at;
  return {
    organization_id: order.organization_id,
    type: 'deposit',
    source_account_id: null,
    destination_account_id: account,
    amount,
    tracking_code: settled ? `SETTLE-${key}` : `ORD-${key}`,
    description: settled
      ? `تسویه حساب فاکتور #${key} (${customerName || WALK_IN_CUSTOMER_NAME})`
      : `دریافت وجه فاکتور فروش #${key} (${customerName || WALK_IN_CUSTOMER_NAME})`,
    order_id: normalizeId(order.id),
    ...(bookedDate(order) ? { transaction_date: bookedDate(order) } : {}),
    ...orderReference(order),
  };
}

/**
 * The named customer's ledger entries a sale calls for: a pending sale invoice for a credit sale; a
 * completed sale invoice and its receipt for a paid one. None for a walk-in sale or an order that is no sale.
 */
export function orderLedgerEntries(order: R, customer: R | null): R[] {
  const customerId = normalizeId(order.customer_id);
  const amount = orderAmount(order);
  if (!customer || customerId === undefined || !countsAsSale(order) || !(amount > 0) || normalizeId(order.id) === undefined) return [];
  const number = orderKey(order);
  const account = normalizeId(order.financial_account_id ?? order.account_id);
  const common = {
    organization_id: order.organization_id,
    customer_id: customerId,
    party_type: 'customer',
    party_name: customer.name,
    amount,
    order_id: normalizeId(order.id),
    ...(bookedDate(order) ? { transaction_date: bookedDate(order) } : {}),
    ...orderReference(order),
  };
  if (!isPaid(order)) {
    return [{ ...common, type: 'debtor', transaction_type: 'sale_invoice', debit_amount: amount, status: 'pending', reference_number: number, description: `فاکتور فروش نسیه #${number}` }];
  }
  const paidWith = account !== undefined ? { financial_account_id: account } : {};
  // A credit sale settled later keeps its credit invoice; its receipt is the settlement's.
  const settled = !!order.settled_at;
  return [
    { ...common, ...(settled ? {} : paidWith), type: 'debtor', transaction_type: 'sale_invoice', debit_amount: amount, status: 'completed', reference_number: number, description: settled ? `فاکتور فروش نسیه #${number}` : `فاکتور فروش #${number} (تسویه نقدی/کارتخوان)` },
    settled
      ? { ...common, ...paidWith, type: 'creditor', transaction_type: 'receipt', credit_amount: amount, status: 'completed', reference_number: `SETTLE-${number}`, description: `تسویه و دریافت وجه فاکتور فروش #${number}` }
      : { ...common, ...paidWith, type: 'creditor', transaction_type: 'receipt', credit_amount: amount, status: 'completed', reference_number: `REC-${number}`, description: `دریافت وجه فاکتور فروش #${number}` },
  ];
}

/**
 * Paid sales whose money the treasury does not hold. A deposit counts for an order when it carries the
 * order's reference or `order_id`; a deposit stored before references existed counts for one order whose
 * tracking code it has exactly ("ORD-" or "SETTLE-" + its number), so two orders sharing a number need two.
 */
export function unbookedPaidOrders(orders: readonly R[], deposits: readonly R[]): R[] {
  const claimed = new Set<number>();
  const legacy = new Map<string, number>();
  for (const deposit of deposits) {
    if (deposit.type !== 'deposit') continue;
    const byReference = deposit.reference_type === ORDER_REFERENCE ? normalizeId(deposit.reference_id) : undefined;
    const byOrder = byReference ?? normalizeId(deposit.order_id);
    if (byOrder !== undefined) claimed.add(byOrder);
    else if (typeof deposit.tracking_code === 'string') legacy.set(deposit.tracking_code, (legacy.get(deposit.tracking_code) ?? 0) + 1);
  }
  const take = (code: string) => {
    const left = legacy.get(code) ?? 0;
    if (left > 0) legacy.set(code, left - 1);
    return left > 0;
  };
  const missing: R[] = [];
  for (const order of [...orders].sort((a, b) => Number(normalizeId(a.id) ?? 0) - Number(normalizeId(b.id) ?? 0))) {
    const id = normalizeId(order.id);
    if (id === undefined || !countsAsSale(order) || !isPaid(order) || !(orderAmount(order) > 0) || claimed.has(id)) continue;
    const number = order.order_number ? String(order.order_number) : '';
    if (number && (take(`ORD-${number}`) || take(`SETTLE-${number}`))) continue;
    missing.push(order);
  }
  return missing;
}
