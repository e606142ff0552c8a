// The sales store of the desktop program, on the SQLite collection engine.
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { jsonField, ORG_SCOPE } from '../store/sqlite-schema';
import { ORDER_FIGURES } from './sqlite-sale-figures';
import type { UnitOfWork } from '../store/record-store';
import type { StoredRecord } from '../store/records';
import { SqliteInventoryStorage } from '../inventory/sqlite-inventory-storage';
import { SqliteAccountingStorage } from '../accounting/sqlite-accounting-storage';
import { RecordSalesStorage } from './record-sales-storage';
import { SALE_STATUSES } from './order-rules';
import { ORDER_REFERENCE } from './sales-records';

const DEPOSIT_FIELDS = ['type', 'reference_type', 'reference_id', 'order_id', 'tracking_code'] as const;
const quoted = (values: Iterable<string>) => [...values].map((v) => `'${v}'`).join(', ');

/**
 * The order id a deposit plainly claims, as text: its order reference, else (without one) its `order_id`,
 * each only when stored as a whole number or text; null for any other form, which the booked test reads.
 */
const CLAIMED = (t: string) =>
  `CASE WHEN ${jsonField('reference_type', t)} = '${ORDER_REFERENCE}' AND json_type(${t}.data, '$.reference_id') IN ('integer', 'text') ` +
  `THEN CAST(${jsonField('reference_id', t)} AS TEXT) ` +
  `WHEN ${jsonField('reference_type', t)} IS NOT '${ORDER_REFERENCE}' AND json_type(${t}.data, '$.order_id') IN ('integer', 'text') ` +
  `THEN CAST(${jsonField('order_id', t)} AS TEXT) END`;

const scoped = (t: string) => ORG_SCOPE.replaceAll('organization_id', `${t}.organization_id`);
const DEPOSITS = (t: string) => `FROM treasury_transactions ${t} WHERE ${scoped(t)} AND ${jsonField('type', t)} = 'deposit'`;

/**
 * Paid sales of the organization that no deposit plainly claims: whole records, read only for those. The
 * orders are chosen by the status and payment kept per order; orders without an organization (which the
 * kept figures leave out) by their records.
 */
const UNCLAIMED_PAID_SALES = (() => {
  const unclaimed = (id: string) => `CAST(${id} AS TEXT) NOT IN (SELECT claimed FROM (SELECT ${CLAIMED('t')} AS claimed ${DEPOSITS('t')}) WHERE claimed IS NOT NULL)`;
  const paid = (status: string, payment: string) => `${status} IN (${quoted(SALE_STATUSES)}) AND ${payment} IN ('paid', 'settled')`;
  return (
    `SELECT o.id AS id, o.data AS data FROM ${ORDER_FIGURES} f JOIN orders o ON o.id = f.id WHERE f.organization_id IN ($1, 0) AND ${paid('f.status', 'f.payment')} AND ${unclaimed('f.id')} ` +
    `UNION ALL SELECT o.id, o.data FROM orders o WHERE o.organization_id IS NULL AND ${paid(jsonField('status', 'o'), jsonField('payment_status', 'o'))} AND ${unclaimed('o.id')}`
  );
})();

/**
 * Deposits that may bear on the given orders: those claiming one of them, those of another form that
 * claim something, and those without a claim whose tracking code is one of the codes.
 */
const DEPOSITS_FOR =
  `SELECT t.id AS id, ${DEPOSIT_FIELDS.map((f, i) => `${jsonField(f, 't')} AS f${i}`).join(', ')} ${DEPOSITS('t')} AND (` +
  `${CLAIMED('t')} IN (SELECT value FROM json_each($2)) OR (${CLAIMED('t')} IS NULL AND (` +
  `${jsonField('reference_id', 't')} IS NOT NULL OR ${jsonField('order_id', 't')} IS NOT NULL OR ${jsonField('tracking_code', 't')} IN (SELECT value FROM json_each($3)))))`;

export class SqliteSalesStorage extends RecordSalesStorage {
  constructor(private readonly sqlite: SqliteCollectionStore) {
    super(sqlite, new SqliteInventoryStorage(sqlite), new SqliteAccountingStorage(sqlite));
  }

  /** Narrowed in the database: a run over a shop whose sales are all booked reads no order at all. */
  protected override async reconcileReads(unit: UnitOfWork, org: number): Promise<{ orders: StoredRecord[]; deposits: StoredRecord[] }> {
    await this.sqlite.init();
    if (!this.sqlite.hasDatabase) return super.reconcileReads(unit, org);
    const rows = await this.sqlite.selectRows(UNCLAIMED_PAID_SALES, [org], ['id', 'data']);
    const orders: StoredRecord[] = rows.map((row) => ({ ...(JSON.parse(String(row.data)) as StoredRecord), id: row.id }));
    if (orders.length === 0) return { orders, deposits: [] };
    const ids = rows.map((row) => String(row.id));
    const codes = orders.filter((o) => o.order_number).flatMap((o) => [`ORD-${String(o.order_number)}`, `SETTLE-${String(o.order_number)}`]);
    const found = await this.sqlite.selectRows(DEPOSITS_FOR, [org, JSON.stringify(ids), JSON.stringify(codes)], ['id', ...DEPOSIT_FIELDS.map((_, i) => `f${i}`)]);
    const deposits = found.map((row) => {
      const deposit: StoredRecord = { id: row.id };
      DEPOSIT_FIELDS.forEach((f, i) => {
        if (row[`f${i}`] !== null && row[`f${i}`] !== undefined) deposit[f] = row[`f${i}`];
      });
      return deposit;
    });
    return { orders, deposits };
  }
}
