// The accounting store of the desktop program, on the SQLite collection engine.
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { normalizeId, type StoredRecord } from '../store/records';

type R = StoredRecord;
import type { CollectionName } from '../store/collections';
import { jsonField } from '../store/sqlite-schema';
import { AMOUNT_FIELDS, SALE_STATUSES } from '../sales/order-rules';
import { addExpenseFigures, addSaleFigures, expenseFigures, saleFigures, type ExpenseFigures, type SaleFigures } from './figures';
import type { DayRange } from './report-period';
import { COLLECTION } from './accounting-records';
import { ACCOUNT_MOVE_RULES, amountOf } from './balance-rules';
import { RecordAccountingStorage } from './record-accounting-storage';
import { linePiecesSql, lineUnitCostSql } from './sqlite-figures';

const SALE_STATUSES_LIST = [...SALE_STATUSES];



/**
 * SQL conditions on a stored date by local day: the two forms the program writes (a plain day, or a UTC
 * timestamp with milliseconds) are compared in the database; `odd` holds the rows dated in any other form,
 * which the caller judges by the page's date rule.
 */
function dayConditions(date: string, range: DayRange, p: (value: unknown) => string): { within: string; odd: string } {
  const plainDay = `(length(${date}) = 10 AND substr(${date}, 5, 1) = '-')`;
  const utcStamp = `(length(${date}) = 24 AND substr(${date}, 11, 1) = 'T' AND substr(${date}, 24, 1) = 'Z')`;
  const [fy, fm, fd] = range.from.split('-').map(Number) as [number, number, number];
  const [ty, tm, td] = range.to.split('-').map(Number) as [number, number, number];
  const start = new Date(fy, fm - 1, fd).toISOString();
  const end = new Date(ty, tm - 1, td + 1).toISOString();
  return {
    within: `((${plainDay} AND ${date} BETWEEN ${p(range.from)} AND ${p(range.to)}) OR (${utcStamp} AND ${date} >= ${p(start)} AND ${date} < ${p(end)}))`,
    odd: `(${date} IS NOT NULL AND NOT ${plainDay} AND NOT ${utcStamp})`,
  };
}

/** The date forms the program writes, which the database compares itself. */
const WRITTEN_DATE = /^\d{4}-\d\d-\d\d(T\d\d:\d\d:\d\d\.\d{3}Z)?$/;

export class SqliteAccountingStorage extends RecordAccountingStorage {
  constructor(private readonly sqlite: SqliteCollectionStore) {
    super(sqlite, { defaultAccountWarehouse: async () => null });
  }

  /** Only the fields a figure needs cross the bridge, read by the database. */
  protected override figureRows(collection: CollectionName, fields: readonly string[], organizationId?: number): Promise<StoredRecord[]> {
    return this.sqlite.selectFields(collection, fields, organizationId);
  }

  /**
   * Revenue, cost of goods and counts of the period's sales summed by the database. Dates in the two
   * forms the program writes (a plain day, or a UTC timestamp) are compared there by local day; orders
   * dated in any other form are read and counted by the same rule in the page.
   */
  protected override async engineSaleFigures(organizationId: number, range: DayRange | null): Promise<SaleFigures | null> {
    const values: unknown[] = [organizationId, ...SALE_STATUSES_LIST];
    const p = (value: unknown) => `$${values.push(value)}`;
    const j = (field: string, table?: string) => jsonField(field, table);
    const date = `COALESCE(NULLIF(${j('date_created')}, ''), NULLIF(${j('order_date')}, ''))`;
    const statuses = SALE_STATUSES_LIST.map((_, i) => `$${i + 2}`).join(', ');
    const sale = `organization_id = $1 AND ${j('status')} IN (${statuses}) AND COALESCE(${j('payment_status')}, '') <> 'refunded'`;
    let inPeriod = '1';
    let oddlyDated = '0';
    if (range) {
      const days = dayConditions(date, range, p);
      inPeriod = `(${date} IS NULL OR ${days.within})`;
      oddlyDated = days.odd;
    }
    const amount = `COALESCE(${AMOUNT_FIELDS.map((f) => `NULLIF(CAST(${j(f)} AS REAL), 0)`).join(', ')}, 0)`;
    const query =
      `WITH counted AS (SELECT id, ${amount} - COALESCE(CAST(${j('tax')} AS REAL), 0) AS revenue FROM orders WHERE ${sale} AND ${inPeriod}), ` +
      `costed AS (SELECT ${lineUnitCostSql('li', 'v')} AS unit_cost, ${linePiecesSql('li')} AS quantity ` +
      `FROM counted JOIN order_items li ON ${j('order_id', 'li')} IN (counted.id, CAST(counted.id AS TEXT)) ` +
      `LEFT JOIN product_variants v ON v.id = CAST(${j('variant_id', 'li')} AS INTEGER)) ` +
      `SELECT (SELECT COUNT(*) FROM counted) AS orders_count, (SELECT TOTAL(revenue) FROM counted) AS revenue, ` +
      `(SELECT TOTAL(unit_cost * quantity) FROM costed WHERE unit_cost IS NOT NULL) AS cogs, ` +
      `(SELECT COUNT(*) FROM costed WHERE unit_cost IS NULL) AS unknown, ` +
      `(SELECT COUNT(*) FROM orders WHERE ${sale} AND ${oddlyDated}) AS odd`;
    let row: Record<string, unknown> | undefined;
    try {
      [row] = await this.sqlite.selectRows(query, values, ['orders_count', 'revenue', 'cogs', 'unknown', 'odd'], true);
    } catch {
      return null;
    }
    if (!row) return null;
    const summed: SaleFigures = { totalRevenue: Number(row.revenue) || 0, totalCogs: Number(row.cogs) || 0, ordersCount: Number(row.orders_count) || 0, unknownCostLines: Number(row.unknown) || 0 };
    if (!range || !(Number(row.odd) > 0)) return summed;
    // The few orders dated in another form: read with their lines and judged by the page's date rule.
    const odd = (await this.sqlite.getItems('orders', organizationId)).filter((o) => {
      const day = o.date_created || o.order_date;
      return normalizeId(o.organization_id) === organizationId && typeof day === 'string' && !WRITTEN_DATE.test(day);
    });
    const ids = odd.map((o) => normalizeId(o.id)).filter((id): id is number => id !== undefined);
    const lines = await this.sqlite.findIn('order_items', 'order_id', [...ids, ...ids.map(String)]);
    const variantIds = [...new Set(lines.map((l) => normalizeId(l.variant_id)).filter((id): id is number => id !== undefined))];
    const variants = await this.sqlite.findIn('product_variants', 'id', variantIds);
    return addSaleFigures(summed, saleFigures(odd, lines, variants, range));
  }

  /** The period's expenses summed per category by the database; oddly dated ones judged in the page. */
  protected override async engineExpenseFigures(organizationId: number, range: DayRange | null): Promise<ExpenseFigures | null> {
    const values: unknown[] = [organizationId];
    const p = (value: unknown) => `$${values.push(value)}`;
    const date = `COALESCE(NULLIF(${jsonField('expense_date')}, ''), NULLIF(${jsonField('date_created')}, ''))`;
    const days = range ? dayConditions(date, range, p) : null;
    // An expense paying a landed cost carried into the goods' cost is not an operating expense.
    const carried =
      `id NOT IN (SELECT CAST(${jsonField('expense_id')} AS INTEGER) FROM landed_costs WHERE organization_id = $1 ` +
      `AND ${jsonField('expense_id')} IS NOT NULL AND COALESCE(${jsonField('applied_at')}, '') NOT IN ('', 0))`;
    const scope = `(organization_id = $1 OR organization_id IS NULL OR organization_id = 0) AND ${carried}`;
    const within = days ? `(${date} IS NULL OR ${days.within})` : '1';
    const category = `COALESCE(CAST(NULLIF(${jsonField('category_id')}, '') AS INTEGER), 1)`;
    const query =
      `SELECT ${category} AS category, TOTAL(CAST(${jsonField('amount')} AS REAL)) AS amount, COUNT(*) AS n, MAX(${jsonField('category_title')}) AS title ` +
      `FROM expenses WHERE ${scope} AND ${within} GROUP BY ${category} ` +
      `UNION ALL SELECT -1, 0, ${days ? `(SELECT COUNT(*) FROM expenses WHERE ${scope} AND ${days.odd})` : '0'}, NULL`;
    let rows: Array<Record<string, unknown>>;
    try {
      rows = await this.sqlite.selectRows(query, values, ['category', 'amount', 'n', 'title'], true);
    } catch {
      return null;
    }
    const marker = rows.find((r) => Number(r.category) === -1);
    if (!marker) return null;
    const grouped = rows.filter((r) => r !== marker);
    const summed: ExpenseFigures = {
      total: grouped.reduce((sum, r) => sum + (Number(r.amount) || 0), 0),
      count: grouped.reduce((sum, r) => sum + Number(r.n), 0),
      byCategory: grouped.map((r) => ({ id: Number(r.category), amount: Number(r.amount) || 0, ...(r.title ? { title: String(r.title) } : {}) })),
    };
    if (!days || !(Number(marker.n) > 0)) return summed;
    const odd = (await this.sqlite.getItems('expenses', organizationId)).filter((e) => {
      const day = e.expense_date || e.date_created;
      return typeof day === 'string' && !WRITTEN_DATE.test(day);
    });
    return addExpenseFigures(summed, expenseFigures(odd, range, await this.carriedExpenses(organizationId)));
  }

  /** The journal's records selected by the database: only their fields, and only sales when asked. */
  protected override async journalRows(collection: 'orders' | 'purchase_orders', fields: readonly string[], organizationId: number, range: DayRange | null, statuses?: readonly string[]): Promise<R[]> {
    if (!this.sqlite.hasDatabase) return super.journalRows(collection, fields, organizationId, range, statuses);
    const values: unknown[] = [organizationId];
    const p = (value: unknown) => `$${values.push(value)}`;
    const conditions = ['organization_id = $1'];
    if (statuses) conditions.push(`${jsonField('status')} IN (${statuses.map(p).join(', ')})`);
    if (range) {
      const days = dayConditions(`NULLIF(${jsonField('date_created')}, '')`, range, p);
      conditions.push(`(${days.within} OR ${days.odd})`);
    }
    const names = fields.filter((f) => f !== 'id');
    const query = `SELECT id, ${names.map((f, i) => `${jsonField(f)} AS f${i}`).join(', ')} FROM ${collection} WHERE ${conditions.join(' AND ')}`;
    try {
      const rows = await this.sqlite.selectRows(query, values, ['id', ...names.map((_, i) => `f${i}`)]);
      return rows.map((row) => Object.fromEntries([['id', row.id], ...names.map((f, i) => [f, row[`f${i}`]])]) as R);
    } catch {
      return super.journalRows(collection, fields, organizationId, range, statuses);
    }
  }

  /** Only the records dated in the quarter (or in a form the page must judge) are read for the tax figures. */
  protected override async quarterRows(collection: 'orders' | 'purchase_orders', fields: readonly string[], organizationId: number, range: DayRange): Promise<R[]> {
    const values: unknown[] = [organizationId];
    const p = (value: unknown) => `$${values.push(value)}`;
    const days = dayConditions(`NULLIF(${jsonField('date_created')}, '')`, range, p);
    const names = fields.filter((f) => f !== 'id');
    const query = `SELECT id, ${names.map((f, i) => `${jsonField(f)} AS f${i}`).join(', ')} FROM ${collection} WHERE organization_id = $1 AND (${days.within} OR ${days.odd})`;
    try {
      const rows = await this.sqlite.selectRows(query, values, ['id', ...names.map((_, i) => `f${i}`)]);
      // Without the database the answer is empty too: the records are then read as a list.
      if (rows.length === 0) return super.quarterRows(collection, fields, organizationId, range);
      return rows.map((row) => Object.fromEntries([['id', row.id], ...names.map((f, i) => [f, row[`f${i}`]])]) as R);
    } catch {
      return super.quarterRows(collection, fields, organizationId, range);
    }
  }

  /** The account rule summed in the database: one grouped sum per side, no transaction read into the page. */
  protected override async computedBalances(listed: readonly StoredRecord[] | Promise<readonly StoredRecord[]>, organizationId: number): Promise<Map<number, number>> {
    // The sums need no account: they are asked while the accounts are read.
    const [accounts, sums] = await Promise.all([
      listed,
      Promise.all(
        ACCOUNT_MOVE_RULES.map((rule) =>
          this.sqlite.sumByField(COLLECTION.treasury, organizationId, { groupField: rule.side, sumField: 'amount', matchField: 'type', among: rule.types }),
        ),
      ),
    ]);
    if (sums.some((sum) => sum === null)) return super.computedBalances(accounts, organizationId);
    const balances = new Map<number, number>();
    for (const account of accounts) {
      const id = normalizeId(account.id);
      if (id === undefined) continue;
      let balance = amountOf(account.initial_balance);
      ACCOUNT_MOVE_RULES.forEach((rule, i) => (balance += rule.sign * (sums[i]!.get(id) ?? 0)));
      balances.set(id, balance);
    }
    return balances;
  }
}
