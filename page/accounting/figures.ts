// Profit and loss and the tax figures, the same in every engine: the engines read the fields these need
// and hand them here. Sales are counted by the shared sale rule, their amount by the shared amount rule;
// revenue is net of tax and discounts, and only stored tax and stored costs count.
import { normalizeId, type StoredRecord } from '../store/records';
import { countsAsSale, orderAmount } from '../sales/order-rules';
import { OTHER_EXPENSES_TITLE } from './accounting-records';
import { amountOf, receivablesAndPayables } from './balance-rules';
import { isWithin, type DayRange } from './report-period';
import { invoicePartyIds, isInPeriod, taxPeriod } from './tax-period';
import { storedNumber, storedUnitCost } from '../../cloud-peer/lib/unit-cost.mjs';

type R = StoredRecord;

/** Fields of the records the figures read, so an engine can read only those. */
export const FIGURE_FIELDS = {
  orders: ['organization_id', 'order_number', 'status', 'payment_status', 'date_created', 'order_date', 'total', 'grand_total', 'final_amount', 'total_amount', 'subtotal', 'tax', 'customer_id', 'customer_name'],
  order_items: ['order_id', 'variant_id', 'quantity', 'unit_cost'],
  product_variants: ['cost', 'buy_price'],
  purchase_orders: ['organization_id', 'po_number', 'purchase_number', 'status', 'date_created', 'subtotal', 'discount', 'total', 'tax', 'supplier_id', 'supplier_name'],
} as const;

/** What a sale brought in: its amount less the tax stored with it (the amount is already net of discounts). */
export const saleRevenue = (order: R): number => orderAmount(order) - amountOf(order.tax);

/** The unit cost of a variant: `cost`, else `buy_price`; undefined when neither is stored. */
export const unitCostOf = (variant: R | undefined): number | undefined => storedUnitCost(variant);

/**
 * What a sale line cost: the `unit_cost` frozen on it when it was sold, else (a line stored before costs
 * were frozen) its variant's cost of today; undefined when neither is known.
 */
export function lineUnitCost(line: R, variant: R | undefined): number | undefined {
  const frozen = storedNumber(line.unit_cost);
  return frozen !== undefined ? frozen : unitCostOf(variant);
}

/** A sale line with its cost frozen: one it already carries is kept, else its variant's, else none (unknown). */
export function withFrozenCost<T extends R>(line: T, variant: R | undefined): T {
  const cost = lineUnitCost(line, variant);
  const { unit_cost: _dropped, ...rest } = line;
  return (cost === undefined ? rest : { ...rest, unit_cost: cost }) as T;
}

/** The pieces a line counts: its quantity as stored (0 counts as 0). */
export const linePieces = (line: R): number => Math.max(0, amountOf(line.quantity));

const dateOf = (record: R, ...fields: string[]) => fields.map((f) => record[f]).find((v) => v !== null && v !== undefined && v !== '');
const percentOf = (part: number, whole: number) => (whole > 0 ? (part / whole) * 100 : 0);

/** What the counted sales of a period add up to. */
export interface SaleFigures {
  totalRevenue: number;
  totalCogs: number;
  ordersCount: number;
  unknownCostLines: number;
}

/** The sales of the period: counted by the sale rule, each line costed at its frozen cost (else its variant's). */
export function saleFigures(allOrders: readonly R[], lines: readonly R[], allVariants: readonly R[], range: DayRange | null): SaleFigures {
  const orders = allOrders.filter((o) => countsAsSale(o) && isWithin(dateOf(o, 'date_created', 'order_date'), range));
  const counted = new Set(orders.map((o) => normalizeId(o.id)));
  const variants = new Map(allVariants.map((v) => [normalizeId(v.id), v]));
  let totalCogs = 0;
  let unknownCostLines = 0;
  for (const line of lines) {
    if (!counted.has(normalizeId(line.order_id))) continue;
    const cost = lineUnitCost(line, variants.get(normalizeId(line.variant_id)));
    if (cost === undefined) {
      unknownCostLines += 1;
      continue;
    }
    totalCogs += cost * linePieces(line);
  }
  return { totalRevenue: orders.reduce((sum, o) => sum + saleRevenue(o), 0), totalCogs, ordersCount: orders.length, unknownCostLines };
}

/** Sale figures of two parts of the orders added together. */
export const addSaleFigures = (a: SaleFigures, b: SaleFigures): SaleFigures => ({
  totalRevenue: a.totalRevenue + b.totalRevenue,
  totalCogs: a.totalCogs + b.totalCogs,
  ordersCount: a.ordersCount + b.ordersCount,
  unknownCostLines: a.unknownCostLines + b.unknownCostLines,
});

/** What the expenses of a period add up to, per category id (with the title an expense carries). */
export interface ExpenseFigures {
  total: number;
  count: number;
  byCategory: Array<{ id: number; amount: number; title?: string }>;
}

/** Fields of the landed costs that tell which expenses pay a cost carried into the goods. */
export const CARRIED_COST_FIELDS = ['expense_id', 'applied_at'] as const;

/**
 * The expenses that pay a landed cost spread into the cost of its goods ("update buy prices", applied):
 * money out, but not an operating expense, since the goods' cost counts it when they are sold.
 */
export function carriedExpenseIds(landedCosts: readonly R[]): Set<number> {
  const ids = new Set<number>();
  for (const cost of landedCosts) {
    const expense = normalizeId(cost.expense_id);
    if (expense !== undefined && cost.applied_at) ids.add(expense);
  }
  return ids;
}

/** The operating expenses of the period (those paying a carried landed cost left out). */
export function expenseFigures(all: readonly R[], range: DayRange | null, carried: ReadonlySet<number> = new Set()): ExpenseFigures {
  const expenses = all.filter((e) => !carried.has(normalizeId(e.id) ?? 0) && isWithin(dateOf(e, 'expense_date', 'date_created'), range));
  const byCategory = new Map<number, { id: number; amount: number; title?: string }>();
  for (const e of expenses) {
    const id = normalizeId(e.category_id) ?? 1;
    const entry = byCategory.get(id) ?? { id, amount: 0, ...(e.category_title ? { title: String(e.category_title) } : {}) };
    entry.amount += amountOf(e.amount);
    byCategory.set(id, entry);
  }
  return { total: expenses.reduce((sum, e) => sum + amountOf(e.amount), 0), count: expenses.length, byCategory: [...byCategory.values()] };
}

export const addExpenseFigures = (a: ExpenseFigures, b: ExpenseFigures): ExpenseFigures => {
  const merged = new Map(a.byCategory.map((c) => [c.id, { ...c }]));
  for (const c of b.byCategory) {
    const entry = merged.get(c.id);
    if (entry) entry.amount += c.amount;
    else merged.set(c.id, { ...c });
  }
  return { total: a.total + b.total, count: a.count + b.count, byCategory: [...merged.values()] };
};

export interface ProfitLossInput {
  period: string;
  sales: SaleFigures;
  expenses: ExpenseFigures;
  categories: readonly R[];
  entries: readonly R[];
}

export function profitAndLoss(input: ProfitLossInput): R {
  const { totalRevenue, totalCogs, ordersCount, unknownCostLines } = input.sales;
  const byCategory = new Map<number, { title: string; amount: number }>();
  for (const c of input.categories) {
    const id = normalizeId(c.id);
    if (id !== undefined) byCategory.set(id, { title: String(c.title ?? ''), amount: 0 });
  }
  for (const e of input.expenses.byCategory) {
    const entry = byCategory.get(e.id) ?? { title: e.title || OTHER_EXPENSES_TITLE, amount: 0 };
    entry.amount += e.amount;
    byCategory.set(e.id, entry);
  }
  const totalExpenses = input.expenses.total;
  const listed = [...byCategory]
    .filter(([, c]) => c.amount > 0)
    .sort((a, b) => b[1].amount - a[1].amount)
    .map(([id, c]) => ({ id, title: c.title, amount: c.amount, percentage: percentOf(c.amount, totalExpenses) }));

  const grossProfit = totalRevenue - totalCogs;
  const netProfit = grossProfit - totalExpenses;
  const { receivables, payables } = receivablesAndPayables(input.entries);
  const both = (camel: string, snake: string, value: unknown) => ({ [camel]: value, [snake]: value });
  return {
    period: input.period,
    ...both('totalRevenue', 'total_revenue', totalRevenue),
    ...both('totalCogs', 'total_cogs', totalCogs),
    ...both('grossProfit', 'gross_profit', grossProfit),
    ...both('grossMarginPercent', 'gross_margin_percentage', percentOf(grossProfit, totalRevenue)),
    ...both('totalExpenses', 'total_expenses', totalExpenses),
    expensesByCategory: listed.map((c) => ({ categoryId: c.id, title: c.title, amount: c.amount, percentage: c.percentage })),
    expenses_by_category: listed.map((c) => ({ category_id: c.id, category_title: c.title, amount: c.amount, percentage: c.percentage })),
    ...both('netProfit', 'net_profit', netProfit),
    ...both('netMarginPercent', 'net_margin_percentage', percentOf(netProfit, totalRevenue)),
    total_receivables: receivables,
    total_payables: payables,
    ...both('ordersCount', 'orders_count', ordersCount),
    ...both('expensesCount', 'expenses_count', input.expenses.count),
    // Lines whose variant has no stored cost: their cost is unknown, not zero.
    ...both('unknownCostLines', 'unknown_cost_lines', unknownCostLines),
  };
}

export interface VatInput {
  year: number;
  quarter: number;
  orders: readonly R[];
  purchases: readonly R[];
  customers: readonly R[];
  suppliers: readonly R[];
}

/** What a purchase bought, net of its discount and tax, as a sale's revenue is. */
export function purchaseBase(purchase: R): number {
  const subtotal = amountOf(purchase.subtotal);
  if (subtotal !== 0) return subtotal - Math.min(subtotal, Math.max(0, amountOf(purchase.discount)));
  return amountOf(purchase.total) - amountOf(purchase.tax);
}

/** The tax of a quarter from the tax stored on its sales and purchases; no rate is assumed. */
export function vatReport(input: VatInput): R {
  const period = taxPeriod(input.year, input.quarter);
  const orders = input.orders.filter((o) => countsAsSale(o) && isInPeriod(o, period));
  const purchases = input.purchases.filter((p) => p.status !== 'cancelled' && p.status !== 'draft' && isInPeriod(p, period));
  const customers = new Map(input.customers.map((c) => [normalizeId(c.id), c]));
  const suppliers = new Map(input.suppliers.map((s) => [normalizeId(s.id), s]));
  const salesInvoices = orders.map((o) => ({
    id: o.id,
    orderNumber: o.order_number ?? '',
    customerName: customers.get(normalizeId(o.customer_id))?.name || o.customer_name || 'مشتری متفرقه',
    nationalId: invoicePartyIds().nationalId,
    date: o.date_created ?? '',
    subtotal: saleRevenue(o),
    vatAmount: amountOf(o.tax),
    total: orderAmount(o),
  }));
  const purchaseInvoices = purchases.map((p) => ({
    id: p.id,
    purchaseNumber: p.po_number ?? p.purchase_number ?? '',
    supplierName: suppliers.get(normalizeId(p.supplier_id))?.name || p.supplier_name || 'تامین‌کننده',
    economicCode: invoicePartyIds().economicCode,
    date: p.date_created ?? '',
    subtotal: purchaseBase(p),
    vatAmount: amountOf(p.tax),
    total: amountOf(p.total),
  }));
  const sum = (rows: ReadonlyArray<{ subtotal: number; vatAmount: number }>, key: 'subtotal' | 'vatAmount') => rows.reduce((s, r) => s + r[key], 0);
  const salesVatAmount = sum(salesInvoices, 'vatAmount');
  const purchasesVatAmount = sum(purchaseInvoices, 'vatAmount');
  return {
    year: input.year,
    quarter: input.quarter,
    periodLabel: period.label,
    from: period.from,
    to: period.to,
    salesTaxableAmount: sum(salesInvoices, 'subtotal'),
    salesVatAmount,
    purchasesTaxableAmount: sum(purchaseInvoices, 'subtotal'),
    purchasesVatAmount,
    netVatPayable: salesVatAmount - purchasesVatAmount,
    ordersCount: salesInvoices.length,
    purchasesCount: purchaseInvoices.length,
    salesInvoices,
    purchaseInvoices,
  };
}
