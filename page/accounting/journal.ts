// The double-entry journal of a period for the accountant and the tax systems, built in memory from the
// sales, expenses and purchases the books count, and its CSV layouts. A sale counts by the shared sale
// rule with one tax figure: the tax stored on it (no rate is assumed), so the journal, the tax report and
// the taxpayers' report agree. Cost of goods and landed costs count as profit and loss counts them.
import { formatDate, formatDateShort } from '../i18n/formatting';
import { normalizeId, type StoredRecord } from '../store/records';
import { countsAsSale, orderAmount } from '../sales/order-rules';
import type { CsvCell } from '../shared/csv';
import { amountOf } from './balance-rules';
import { lineUnitCost, linePieces, saleRevenue } from './figures';
import { isWithin, localDayText, type DayRange } from './report-period';

type R = StoredRecord;

export interface JournalLine {
  id: string;
  entry_number: string;
  entry_date: string;
  account_code: string;
  account_name: string;
  description: string;
  debit: number;
  credit: number;
  reference_type: 'order' | 'expense' | 'purchase_order';
  reference_id: number;
}

export const CHART = {
  receivables: { code: '110301', name: 'حساب‌های دریافتنی تجاری (مشتریان)' },
  salesRevenue: { code: '410101', name: 'درآمد حاصل از فروش پوشاک و کالا' },
  salesVat: { code: '210501', name: 'مالیات و عوارض ارزش افزوده پرداختنی (فروش)' },
  expense: { code: '610201', name: 'هزینه‌های جاری: ' },
  cash: { code: '110101', name: 'موجودی نقد و بانک‌ها (صندوق / بانک)' },
  stock: { code: '110501', name: 'موجودی مواد و کالا (انبار پوشاک)' },
  cogs: { code: '510101', name: 'بهای تمام‌شده کالای فروش‌رفته' },
  purchaseVat: { code: '110701', name: 'اعتبار مالیات بر ارزش افزوده خرید' },
  payables: { code: '210101', name: 'حساب‌های پرداختنی تجاری (تامین‌کنندگان)' },
} as const;

/** Fields of the records the journal and its files read, so an engine can read only those. */
export const JOURNAL_FIELDS = {
  orders: ['organization_id', 'order_number', 'status', 'payment_status', 'date_created', 'order_date', 'total', 'grand_total', 'final_amount', 'total_amount', 'subtotal', 'tax', 'customer_id', 'customer_name'],
  expenses: ['organization_id', 'title', 'description', 'amount', 'expense_date', 'date_created'],
  purchases: ['organization_id', 'po_number', 'purchase_number', 'status', 'date_created', 'total', 'tax'],
  customers: ['organization_id', 'name', 'national_id', 'national_code'],
} as const;

export interface JournalSources {
  orders: readonly R[];
  expenses: readonly R[];
  purchases: readonly R[];
  /** Each sale's known cost of goods, by order id (see `saleCosts`). */
  costs?: Readonly<Record<string, number>>;
  /** The expenses that pay a landed cost carried into the goods' cost: money out, not an operating expense. */
  carried?: readonly number[];
}

/** What a store answers for the journal of a period: its sources with the customers the sales name. */
export interface JournalAnswer {
  orders: R[];
  expenses: R[];
  purchases: R[];
  customers: R[];
  costs: Record<string, number>;
  carried: number[];
}

/**
 * The cost of goods of each sale, by order id: every line at the cost frozen on it when sold, else its
 * variant's (a line of unknown cost adds nothing), as profit and loss counts it.
 */
export function saleCosts(lines: readonly R[], variants: readonly R[]): Record<string, number> {
  const byId = new Map(variants.map((v) => [normalizeId(v.id), v]));
  const costs: Record<string, number> = {};
  for (const line of lines) {
    const order = normalizeId(line.order_id);
    const cost = lineUnitCost(line, byId.get(normalizeId(line.variant_id)));
    if (order === undefined || cost === undefined) continue;
    costs[order] = (costs[order] ?? 0) + cost * linePieces(line);
  }
  return costs;
}

/**
 * The journal's answer from the period's sources and what was read for them: the customers the sales name,
 * the sales' lines with their variants (for the cost of goods) and the expenses carried into a landed cost.
 */
export function journalAnswer(sources: JournalSources, read: { customers: R[]; lines: readonly R[]; variants: readonly R[]; carried: ReadonlySet<number> }): JournalAnswer {
  return {
    orders: [...sources.orders],
    expenses: [...sources.expenses],
    purchases: [...sources.purchases],
    customers: read.customers,
    costs: saleCosts(read.lines, read.variants),
    carried: sources.expenses.map((e) => normalizeId(e.id)).filter((id): id is number => id !== undefined && read.carried.has(id)),
  };
}

/** A purchase order that is an invoice: neither a draft nor cancelled. */
export const isPurchaseInvoice = (p: R) => p.status !== 'cancelled' && p.status !== 'draft';

/** The sales, expenses and purchase invoices of the period, each list in the order read. */
export function journalSources(all: JournalSources, range: DayRange | null): JournalSources {
  return {
    orders: all.orders.filter((o) => countsAsSale(o) && isWithin(o.date_created ?? o.order_date, range)),
    expenses: all.expenses.filter((e) => isWithin(e.expense_date ?? e.date_created, range)),
    purchases: all.purchases.filter((p) => isPurchaseInvoice(p) && isWithin(p.date_created, range)),
  };
}

const dayOf = (value: unknown, today: string) => localDayText(value) ?? today;

/** The journal lines: every sale's, then every expense's, then every purchase's, each record's lines together. */
export function buildJournal(sources: JournalSources, today: string = new Date().toISOString().slice(0, 10)): JournalLine[] {
  const lines: JournalLine[] = [];
  const push = (
    prefix: string,
    entry: string,
    date: string,
    account: { code: string; name: string },
    description: string,
    debit: number,
    credit: number,
    type: JournalLine['reference_type'],
    id: number,
  ) => lines.push({ id: `${prefix}${id}`, entry_number: entry, entry_date: date, account_code: account.code, account_name: account.name, description, debit, credit, reference_type: type, reference_id: id });

  for (const o of sources.orders) {
    const id = normalizeId(o.id) ?? 0;
    const total = orderAmount(o);
    const tax = amountOf(o.tax);
    const number = String(o.order_number || id);
    const date = dayOf(o.date_created ?? o.order_date, today);
    const entry = `ACC-ORD-${id}`;
    push('sales-dr-', entry, date, CHART.receivables, `فروش فاکتور #${number}`, total, 0, 'order', id);
    push('sales-cr-rev-', entry, date, CHART.salesRevenue, `درآمد فروش فاکتور #${number}`, 0, saleRevenue(o), 'order', id);
    if (tax !== 0) push('sales-cr-tax-', entry, date, CHART.salesVat, `مالیات ارزش افزوده فاکتور #${number}`, 0, tax, 'order', id);
    const cost = sources.costs?.[id] ?? 0;
    if (cost !== 0) {
      push('sales-dr-cogs-', entry, date, CHART.cogs, `بهای تمام‌شده فاکتور #${number}`, cost, 0, 'order', id);
      push('sales-cr-stock-', entry, date, CHART.stock, `خروج کالای فاکتور #${number} از انبار`, 0, cost, 'order', id);
    }
  }
  const carried = new Set(sources.carried ?? []);
  for (const e of sources.expenses) {
    const id = normalizeId(e.id) ?? 0;
    const amount = amountOf(e.amount);
    const title = String(e.title ?? '');
    const date = dayOf(e.expense_date ?? e.date_created, today);
    const entry = `ACC-EXP-${id}`;
    // A landed cost carried into the goods is part of their cost (counted when they are sold), not an expense.
    const debit = carried.has(id) ? CHART.stock : { code: CHART.expense.code, name: CHART.expense.name + title };
    push('exp-dr-', entry, date, debit, String(e.description || title), amount, 0, 'expense', id);
    push('exp-cr-', entry, date, CHART.cash, `پرداخت بابت ${title}`, 0, amount, 'expense', id);
  }
  for (const p of sources.purchases) {
    const id = normalizeId(p.id) ?? 0;
    const total = amountOf(p.total);
    const tax = amountOf(p.tax);
    const number = String(p.po_number || p.purchase_number || id);
    const date = dayOf(p.date_created, today);
    const entry = `ACC-PO-${id}`;
    push('po-dr-inv-', entry, date, CHART.stock, `خرید فاکتور #${number}`, total - tax, 0, 'purchase_order', id);
    if (tax !== 0) push('po-dr-tax-', entry, date, CHART.purchaseVat, `اعتبار ارزش افزوده خرید #${number}`, tax, 0, 'purchase_order', id);
    push('po-cr-pay-', entry, date, CHART.payables, `بدهی فاکتور خرید #${number}`, 0, total, 'purchase_order', id);
  }
  return lines;
}

export interface JournalTotals {
  debit: number;
  credit: number;
  balanced: boolean;
}

export function journalTotals(lines: readonly JournalLine[]): JournalTotals {
  let debit = 0;
  let credit = 0;
  for (const line of lines) {
    debit += line.debit;
    credit += line.credit;
  }
  return { debit, credit, balanced: Math.abs(debit - credit) < 1 };
}

export type ExportLayout = 'moadian' | 'sepidar' | 'holo' | 'journal';
export const EXPORT_LAYOUTS: readonly ExportLayout[] = ['moadian', 'sepidar', 'holo', 'journal'];

export interface ExportFile {
  prefix: string;
  header: string[];
  rows: CsvCell[][];
}

/** The tax rate an order carries, from its stored tax and its net amount, in percent (two decimals). */
export function storedTaxRate(order: R): number {
  const net = saleRevenue(order);
  return net > 0 ? Math.round((amountOf(order.tax) / net) * 10000) / 100 : 0;
}

/**
 * The file of a layout. The taxpayers' report has one row per sale with the same tax figure as the
 * journal; the buyer's national id is written only when the customer record stores one.
 */
export function exportFile(layout: ExportLayout, sources: JournalSources, lines: readonly JournalLine[], customers: readonly R[], persian: boolean): ExportFile {
  // Many lines share a day: each day is written once.
  const days = new Map<string, string>();
  const short = (day: string) => {
    let text = days.get(day);
    if (text === undefined) days.set(day, (text = formatDateShort(day, persian)));
    return text;
  };
  switch (layout) {
    case 'moadian': {
      const byId = new Map(customers.map((c) => [normalizeId(c.id), c]));
      return {
        prefix: 'moadian_sales_report_',
        header: ['شماره فاکتور', 'تاریخ شمسی', 'شناسه خریدار', 'نام خریدار', 'مبلغ ناخالص (تومان)', 'نرخ ارزش افزوده', 'مبلغ ارزش افزوده (تومان)', 'مبلغ کل فاکتور'],
        rows: sources.orders.map((o) => {
          const customer = byId.get(normalizeId(o.customer_id));
          const date = o.date_created ?? o.order_date;
          return [
            String(o.order_number || normalizeId(o.id) || ''),
            date ? formatDate(localDayText(date) ?? date, persian) : '-',
            String(customer?.national_id ?? customer?.national_code ?? ''),
            String(o.customer_name || customer?.name || 'مصرف‌کننده نهایی'),
            saleRevenue(o),
            `${storedTaxRate(o)}%`,
            amountOf(o.tax),
            orderAmount(o),
          ];
        }),
      };
    }
    case 'sepidar':
      return {
        prefix: 'sepidar_accounting_entries_',
        header: ['شماره سند', 'تاریخ', 'کد حساب معین', 'نام حساب معین', 'شرح آرتیکل', 'بدهکار', 'بستانکار', 'مرجع'],
        rows: lines.map((l) => [l.entry_number, short(l.entry_date), l.account_code, l.account_name, l.description, l.debit, l.credit, l.reference_type]),
      };
    case 'holo':
      return {
        prefix: 'holo_sanad_',
        header: ['کد حساب', 'عنوان حساب', 'بدهکار', 'بستانکار', 'شرح سند', 'تاریخ'],
        rows: lines.map((l) => [l.account_code, l.account_name, l.debit, l.credit, l.description, short(l.entry_date)]),
      };
    case 'journal':
      return {
        prefix: 'general_journal_double_entry_',
        header: ['شناسه سند', 'تاریخ', 'کد معین', 'نام معین حسابداری', 'شرح رویداد مالی', 'بدهکار (تومان)', 'بستانکار (تومان)'],
        rows: lines.map((l) => [l.entry_number, short(l.entry_date), l.account_code, l.account_name, l.description, l.debit, l.credit]),
      };
  }
}
