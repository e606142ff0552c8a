// Tables, indexes and statements of the database file: one table per collection, the record as JSON.
import { COLLECTIONS, REFERENCED_COLLECTIONS, type CollectionName } from './collections';
import { checkFieldName } from './matching';
import type { SqlStatement } from './sql-connection';

/** The path expression of a top-level field; indexes and queries must spell it alike. */
export function jsonField(field: string, table?: string): string {
  const of = table ? `${table}.` : '';
  return field === 'id' ? `${of}id` : `json_extract(${of}data, '$.${checkFieldName(field)}')`;
}

/**
 * The fields the dashboard and reports filter, sum, join and sort by, kept beside the record as virtual
 * columns (computed on read, nothing stored, so adding one to a full table rewrites nothing). With no
 * declared type a column holds exactly what `json_extract` gives. SQLite matches an index on them only
 * when a query names the column, so figures spell them with `columnOf`.
 */
const GENERATED_FIELDS: Partial<Record<CollectionName, readonly string[]>> = {
  inventory_items: ['variant_id', 'warehouse_id', 'quantity', 'available_quantity', 'reserved_quantity', 'damaged_quantity', 'reorder_point', 'safety_stock'],
  inventory_movements: ['created_at', 'date_created', 'type', 'quantity'],
  orders: ['status', 'payment_status', 'date_created', 'order_date', ...['total', 'grand_total', 'final_amount', 'total_amount', 'subtotal'], 'tax', 'discount', 'discount_amount'],
  order_items: ['order_id', 'variant_id', 'product_variant_id', 'quantity', 'unit_price', 'discount', 'unit_cost'],
  product_variants: ['product_id', 'price', 'cost', 'buy_price'],
  products: ['category_id'],
};

/**
 * Indexes over those columns that answer a figure from the index alone (the organization first, then the
 * fields matched, then the fields summed).
 */
const COLUMN_INDEXES: ReadonlyArray<[CollectionName, string, readonly string[]]> = [
  ['inventory_items', 'figures', ['organization_id', ...GENERATED_FIELDS.inventory_items!.map(column)]],
  ['inventory_movements', 'figures', ['organization_id', ...GENERATED_FIELDS.inventory_movements!.map(column)]],
  ['orders', 'figures', ['organization_id', ...GENERATED_FIELDS.orders!.map(column)]],
  ['order_items', 'figures', GENERATED_FIELDS.order_items!.map(column)],
  ['product_variants', 'figures', ['organization_id', ...GENERATED_FIELDS.product_variants!.map(column)]],
  ['products', 'figures', ['organization_id', ...GENERATED_FIELDS.products!.map(column)]],
  // A variant's figures looked up by its id (a stock record's or a line's variant) without reading its record.
  ['product_variants', 'by_id', ['id', 'organization_id', ...GENERATED_FIELDS.product_variants!.map(column)]],
];

/**
 * Names an index above for a figure summed over an organization's records (or looked up by id). SQLite counts an index on
 * virtual columns as not covering (the columns come from `data`) and would take the narrower organization
 * index and parse every record, though the values are read from the index when it is used.
 */
export const figuresIndex = (collection: CollectionName, suffix: 'figures' | 'by_id' = 'figures'): string => {
  if (!COLUMN_INDEXES.some(([name, named]) => name === collection && named === suffix)) throw new Error(`No ${suffix} index on ${collection}`);
  return `INDEXED BY idx_${collection}_${suffix}`;
};

function column(field: string): string {
  return `f_${checkFieldName(field)}`;
}

const columnDefinition = (field: string) => `${column(field)} GENERATED ALWAYS AS (${jsonField(field)}) VIRTUAL`;

/** A field of a record of the collection: its column where it has one, else the path expression. */
export function columnOf(collection: CollectionName, field: string, table?: string): string {
  if (!GENERATED_FIELDS[collection]?.includes(field)) return jsonField(field, table);
  return `${table ? `${table}.` : ''}${column(field)}`;
}

/** Whether the collection has the figures index (see `figuresIndex`). */
export const hasFiguresIndex = (collection: CollectionName): boolean => COLUMN_INDEXES.some(([name]) => name === collection);

export function createTable(name: CollectionName): string {
  const generated = (GENERATED_FIELDS[name] ?? []).map((f) => `, ${columnDefinition(f)}`).join('');
  return (
    `CREATE TABLE IF NOT EXISTS ${name} (id INTEGER PRIMARY KEY, organization_id INTEGER, ` +
    `data TEXT NOT NULL, date_created TEXT DEFAULT CURRENT_TIMESTAMP, date_updated TEXT DEFAULT CURRENT_TIMESTAMP${generated})`
  );
}

/** The tables' own text, to see which columns a database made by an earlier version lacks. */
export const READ_TABLE_TEXTS = "SELECT name, sql FROM sqlite_master WHERE type IN ('table', 'index')";

/**
 * The columns to add to the tables of an existing database, from each table's CREATE text, and the figures
 * indexes to make anew whose columns changed since the database made them.
 */
export function addedColumnStatements(tables: ReadonlyArray<{ name: unknown; sql: unknown }>): SqlStatement[] {
  const texts = new Map(tables.map((t) => [String(t.name), String(t.sql ?? '')]));
  const statements: string[] = [];
  for (const [name, fields] of Object.entries(GENERATED_FIELDS) as Array<[CollectionName, readonly string[]]>) {
    const text = texts.get(name);
    if (text === undefined) continue;
    for (const field of fields) {
      if (!new RegExp(`[(,\\s]${column(field)}\\s`).test(text)) statements.push(`ALTER TABLE ${name} ADD COLUMN ${columnDefinition(field)}`);
    }
  }
  for (const [name, suffix, columns] of COLUMN_INDEXES) {
    const index = `idx_${name}_${suffix}`;
    const text = texts.get(index);
    if (text !== undefined && !text.endsWith(`(${columns.join(', ')})`)) statements.push(`DROP INDEX ${index}`);
  }
  return statements.map((query) => ({ query, values: [] }));
}

export function createOrgIndex(name: CollectionName): string {
  return `CREATE INDEX IF NOT EXISTS idx_${name}_org ON ${name} (organization_id);`;
}

/** Lookups and filters the domain stores and paged lists make on large collections. */
const FIELD_INDEXES: ReadonlyArray<[CollectionName, string, readonly string[]]> = [
  ...REFERENCED_COLLECTIONS.map((c): [CollectionName, string, string[]] => [c, 'reference', ['reference_type', 'reference_id']]),
  ['inventory_movements', 'variant', ['variant_id']],
  ['inventory_movements', 'type', ['type']],
  ['inventory_items', 'stock', ['variant_id', 'warehouse_id']],
  ['product_variants', 'product', ['product_id']],
  ['order_items', 'order', ['order_id']],
  ['purchase_order_items', 'purchase_order', ['purchase_order_id']],
  ['stock_transfer_items', 'transfer', ['transfer_id']],
  ['orders', 'status', ['status']],
  ['orders', 'number', ['order_number']],
  ['orders', 'customer', ['customer_id']],
  ['orders', 'shift', ['pos_shift_id']],
  ['orders', 'sale_key', ['sale_key']],
  ['orders', 'date', ['date_created']],
  ['products', 'category', ['category_id']],
  ['person_transactions', 'customer', ['customer_id']],
  ['person_transactions', 'supplier', ['supplier_id']],
  // A payment or stock change is looked for by its key before it is booked.
  ['contractor_transactions', 'key', ['entry_key']],
  ['raw_material_movements', 'key', ['movement_key']],
];

/**
 * The journal pages newest first: the organization rides in the index too, so skipping to a late page
 * walks the index alone and reads only the rows it shows.
 */
const PAGING_INDEXES: ReadonlyArray<[CollectionName, string, string]> = [['inventory_movements', 'created_at', `${jsonField('created_at')}, organization_id`]];

/**
 * Grouped sums read from the index alone: the group field, the field matched, the field summed and the
 * organization, so an account list over many transactions never reads the records. They also serve the
 * lookups by their first field.
 */
const SUM_INDEXES: ReadonlyArray<[CollectionName, string, readonly string[]]> = [
  ['treasury_transactions', 'source_sums', ['source_account_id', 'type', 'amount']],
  ['treasury_transactions', 'destination_sums', ['destination_account_id', 'type', 'amount']],
];
/** Each organization's newest records first, read straight off the index (the dashboard's latest lists). */
const NEWEST_INDEXES: ReadonlyArray<[CollectionName, string]> = [
  ['orders', 'date_created'],
  ['inventory_movements', 'created_at'],
];
/** Codes looked up ignoring case (a scanned SKU or barcode); queries spell the expression as `codeField`. */
const CODE_INDEXES: ReadonlyArray<[CollectionName, string]> = [
  ['product_variants', 'sku'],
  ['product_variants', 'barcode'],
];

export const codeField = (field: string): string => `lower(${jsonField(field)})`;

/** Indexes that a wider one above took over. */
const REPLACED_INDEXES = ['idx_treasury_transactions_source', 'idx_treasury_transactions_destination'];

/** Whether pages of the collection in the field's order can walk a paging index. */
export function hasPagingIndex(collection: CollectionName, field: string): boolean {
  return PAGING_INDEXES.some(([name, ordered]) => name === collection && ordered === field);
}

export function tableStatements(): SqlStatement[] {
  return COLLECTIONS.map((name) => ({ query: createTable(name), values: [] }));
}

/** Every table of a new database with its indexes. */
export function schemaStatements(): SqlStatement[] {
  return [...tableStatements(), ...indexStatements()];
}

/** The indexes, once every table has its columns. */
export function indexStatements(): SqlStatement[] {
  const statements: string[] = [];
  for (const name of COLLECTIONS) statements.push(createOrgIndex(name));
  for (const [name, suffix, fields] of FIELD_INDEXES) {
    statements.push(`CREATE INDEX IF NOT EXISTS idx_${name}_${suffix} ON ${name} (${fields.map((f) => jsonField(f)).join(', ')})`);
  }
  for (const [name, suffix, fields] of SUM_INDEXES) {
    statements.push(`CREATE INDEX IF NOT EXISTS idx_${name}_${suffix} ON ${name} (${fields.map((f) => jsonField(f)).join(', ')}, organization_id)`);
  }
  for (const [name, field] of CODE_INDEXES) statements.push(`CREATE INDEX IF NOT EXISTS idx_${name}_${field}_code ON ${name} (${codeField(field)})`);
  for (const index of REPLACED_INDEXES) statements.push(`DROP INDEX IF EXISTS ${index}`);
  for (const [name, field, columns] of PAGING_INDEXES) statements.push(`CREATE INDEX IF NOT EXISTS idx_${name}_paged_${field} ON ${name} (${columns})`);
  for (const [name, field] of NEWEST_INDEXES) statements.push(`CREATE INDEX IF NOT EXISTS idx_${name}_newest_${field} ON ${name} (organization_id, ${jsonField(field)})`);
  for (const [name, suffix, columns] of COLUMN_INDEXES) statements.push(`CREATE INDEX IF NOT EXISTS idx_${name}_${suffix} ON ${name} (${columns.join(', ')})`);
  return statements.map((query) => ({ query, values: [] }));
}

export const COUNT_ORGANIZATIONS = 'SELECT COUNT(*) as count FROM organizations';
export const ORG_SCOPE = '(organization_id = $1 OR organization_id IS NULL OR organization_id = 0)';
export const readOrganization = (name: CollectionName) => `SELECT data FROM ${name} WHERE ${ORG_SCOPE}`;
export const readAll = (name: CollectionName) => `SELECT data FROM ${name}`;
export const readById = (name: CollectionName) => `SELECT data FROM ${name} WHERE id = $1`;
export const writeRow = (name: CollectionName) =>
  `INSERT OR REPLACE INTO ${name} (id, organization_id, data, date_updated) VALUES ($1, $2, $3, datetime('now'))`;
/** The one-time copy never replaces a row the database already holds: the database is the truth. */
export const copyRow = (name: CollectionName) =>
  `INSERT OR IGNORE INTO ${name} (id, organization_id, data, date_updated) VALUES ($1, $2, $3, datetime('now'))`;
export const deleteRow = (name: CollectionName) => `DELETE FROM ${name} WHERE id = $1`;
export const largestValidId = (name: CollectionName) =>
  `SELECT MAX(id) AS largest FROM ${name} WHERE id BETWEEN 1 AND 2147483647`;
/** First id from $1 up that no row has, or null when every id above it is taken. */
export const firstFreeIdFrom = (name: CollectionName) =>
  `SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM ${name} WHERE id = $1) THEN $1 ELSE ` +
  `(SELECT MIN(a.id) + 1 FROM ${name} a WHERE a.id >= $1 AND a.id < 2147483647 ` +
  `AND NOT EXISTS (SELECT 1 FROM ${name} b WHERE b.id = a.id + 1)) END AS free`;
export const tableSize = (name: CollectionName) =>
  `SELECT COUNT(*) AS count, COALESCE(SUM(LENGTH(data)), 0) AS size FROM ${name}`;

/** The largest valid id of every collection, in one statement. */
export const LARGEST_IDS = COLLECTIONS.map(
  (name) => `SELECT '${name}' AS c, (SELECT MAX(id) FROM ${name} WHERE id BETWEEN 1 AND 2147483647) AS largest`,
).join(' UNION ALL ');

/** Id and the named fields (f0, f1…, as many as the widest) of every record of the collections, in one statement. */
export const namesOf = (names: ReadonlyArray<readonly [CollectionName, readonly string[]]>) => {
  const width = Math.max(0, ...names.map(([, fields]) => fields.length));
  return names
    .map(([name, fields]) => {
      const columns = Array.from({ length: width }, (_, i) => `${fields[i] ? jsonField(fields[i]) : 'NULL'} AS f${i}`);
      return `SELECT '${name}' AS c, id, ${columns.join(', ')} FROM ${name}`;
    })
    .join(' UNION ALL ');
};
