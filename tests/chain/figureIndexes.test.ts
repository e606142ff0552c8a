// The indexes the service's figures read through are made one by one on a real SQLite database: one the
// database refuses leaves every other made, and is named with its reason until a later call makes it.
import Database from 'better-sqlite3';
import { describe, expect, it } from 'vitest';
import { FIGURE_INDEXES, ensureFigureIndexes, figureIndexFailures } from '../../cloud-peer/lib/dashboard.mjs';

/** A database holding the figure tables with the columns the indexes name, less those left out. */
function databaseWithout(leftOut: { tables?: readonly string[]; columns?: readonly string[] }) {
  const db = new Database(':memory:');
  const columns = new Map<string, Set<string>>();
  for (const [, table, named] of FIGURE_INDEXES) {
    columns.set(table, new Set([...(columns.get(table) ?? []), ...named]));
  }
  for (const [table, named] of columns) {
    if (leftOut.tables?.includes(table)) continue;
    const kept = [...named].filter((column) => !leftOut.columns?.includes(`${table}.${column}`));
    db.exec(`CREATE TABLE ${table} (id INTEGER PRIMARY KEY${kept.map((c) => `, ${c}`).join('')})`);
  }
  const made = () => (db.prepare(`SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'pelmora_%'`).all() as Array<{ name: string }>).map((r) => r.name).sort();
  return { db, made, port: { raw: async (sql: string) => db.exec(sql) } };
}

const ALL = FIGURE_INDEXES.map(([name]) => name);

describe('the figure indexes', () => {
  // [what the database lacks, the indexes refused with their reasons, how it is mended]
  it.each([
    ['a table not made yet', { tables: ['order_items'] }, [
      { name: 'pelmora_order_items_by_order', table: 'order_items', reason: 'no such table: main.order_items' },
      { name: 'pelmora_order_items_by_variant', table: 'order_items', reason: 'no such table: main.order_items' },
    ], 'CREATE TABLE order_items (id INTEGER PRIMARY KEY, order_id, variant_id)'],
    ['a column one index names', { columns: ['product_variants.barcode'] }, [
      { name: 'pelmora_variants_by_barcode', table: 'product_variants', reason: 'no such column: barcode' },
    ], 'ALTER TABLE product_variants ADD COLUMN barcode'],
  ] as const)('with %s: every other index is made, the refused ones are named with the reason, and a later call makes them', async (_case, leftOut, refused, mend) => {
    const { db, made, port } = databaseWithout(leftOut);
    const failed = await ensureFigureIndexes(port);
    expect(failed).toEqual(refused);
    expect(made()).toEqual(ALL.filter((name) => !refused.some((f) => f.name === name)).sort());
    const line = figureIndexFailures(failed);
    for (const f of refused) expect(line).toContain(`${f.name} on ${f.table} (${f.reason})`);

    db.exec(mend);
    expect(await ensureFigureIndexes(port)).toEqual([]);
    expect(made()).toEqual([...ALL].sort());
    db.close();
  });
});
