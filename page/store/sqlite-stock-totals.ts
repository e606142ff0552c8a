// Each variant's stock summed over its stock records, kept in a table of its own so the figures read one
// row per variant instead of grouping every stock record. Triggers keep it inside the very statement that
// writes a stock record, so every unit of work that books stock keeps it too; it is built anew from the
// records at start and after a restore, and it is no collection: never in a backup or the service.
import { columnOf } from './sqlite-schema';

export const STOCK_TOTALS = 'stock_totals';

/** Each variant's units of an organization ($1), as `variant` and `units`. */
export const STOCK_BY_VARIANT = `SELECT variant, units FROM ${STOCK_TOTALS} WHERE organization_id = $1`;

const variantOf = (row: string) => `CAST(${columnOf('inventory_items', 'variant_id', row)} AS INTEGER)`;
const unitsOf = (row: string) => `COALESCE(CAST(${columnOf('inventory_items', 'quantity', row)} AS REAL), 0)`;
// Records without an organization or a variant are in no figure.
const counted = (row: string) => `${row}.organization_id IS NOT NULL AND ${columnOf('inventory_items', 'variant_id', row)} IS NOT NULL`;
const add = (row: string) =>
  `INSERT INTO ${STOCK_TOTALS} (organization_id, variant, units) VALUES (${row}.organization_id, ${variantOf(row)}, ${unitsOf(row)}) ` +
  'ON CONFLICT (organization_id, variant) DO UPDATE SET units = units + excluded.units;';
const take = (row: string, from = '') =>
  `UPDATE ${STOCK_TOTALS} SET units = units - ${unitsOf(row)}${from} WHERE ${STOCK_TOTALS}.organization_id = ${row}.organization_id AND ${STOCK_TOTALS}.variant = ${variantOf(row)} AND ${counted(row)};`;

/**
 * The table, its triggers and its rows built anew. A record written over another of the same id (the
 * store's INSERT OR REPLACE deletes the old row without a delete trigger) first takes the old row's units.
 */
export function stockTotalsStatements(): string[] {
  return [
    `CREATE TABLE IF NOT EXISTS ${STOCK_TOTALS} (organization_id INTEGER NOT NULL, variant INTEGER NOT NULL, units REAL NOT NULL, PRIMARY KEY (organization_id, variant)) WITHOUT ROWID`,
    `CREATE TRIGGER IF NOT EXISTS ${STOCK_TOTALS}_replace BEFORE INSERT ON inventory_items BEGIN ` +
      `${take('old_row', ' FROM (SELECT * FROM inventory_items WHERE id = new.id) old_row')} END`,
    `CREATE TRIGGER IF NOT EXISTS ${STOCK_TOTALS}_insert AFTER INSERT ON inventory_items WHEN ${counted('new')} BEGIN ${add('new')} END`,
    `CREATE TRIGGER IF NOT EXISTS ${STOCK_TOTALS}_delete AFTER DELETE ON inventory_items WHEN ${counted('old')} BEGIN ${take('old')} END`,
    `CREATE TRIGGER IF NOT EXISTS ${STOCK_TOTALS}_update AFTER UPDATE ON inventory_items BEGIN ` +
      `${take('old')} INSERT INTO ${STOCK_TOTALS} (organization_id, variant, units) SELECT new.organization_id, ${variantOf('new')}, ${unitsOf('new')} ` +
      `WHERE ${counted('new')} ON CONFLICT (organization_id, variant) DO UPDATE SET units = units + excluded.units; END`,
  ];
}

/** The totals summed anew from the stock records, at start once the local copies are in. */
export function rebuildStockTotals(): string[] {
  return [
    `DELETE FROM ${STOCK_TOTALS}`,
    `INSERT INTO ${STOCK_TOTALS} (organization_id, variant, units) SELECT organization_id, ${variantOf('i')}, TOTAL(${unitsOf('i')}) ` +
      `FROM inventory_items i WHERE ${counted('i')} GROUP BY 1, 2`,
  ];
}
