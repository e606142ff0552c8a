// The catalog store of the desktop program, on the SQLite collection engine.
import { writeOrganization } from '../store/record-family';
import type { CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';
import { codeField, jsonField } from '../store/sqlite-schema';
import { fieldRows, type SqliteCollectionStore } from '../store/sqlite-collection-store';
import { SqliteInventoryStorage } from '../inventory/sqlite-inventory-storage';
import { DESCRIBED_PRODUCT_FIELDS, DESCRIBED_STOCK_FIELDS, RecordCatalogStorage, type CatalogFlavour, type CodeScan } from './record-catalog-storage';

const SQLITE_FLAVOUR: CatalogFlavour = {
  defaultOrganization: () => writeOrganization({}),
  newRecordExtras: (collection: CollectionName, id: number) => {
    if (collection === 'products') return { title: '' };
    if (collection === 'categories') return { slug: `cat-${id}` };
    if (collection === 'collections') return { slug: `col-${id}` };
    return {};
  },
  updateStamp: () => ({}),
  mainWarehouseCode: 'MAIN-WH',
  deletesMovements: false,
  allWithoutTemplate: true,
  slugsNewProducts: true,
};

/** Variants of the products joined with their stock records: one statement for a page's totals. */
async function variantsWithStock(engine: SqliteCollectionStore, productIds: readonly number[], organizationId?: number): Promise<{ variants: StoredRecord[]; stock: StoredRecord[] } | null> {
  await engine.init();
  if (!engine.hasDatabase) return null;
  if (productIds.length === 0) return { variants: [], stock: [] };
  const values: unknown[] = [JSON.stringify(productIds.flatMap((id) => [id, String(id)]))];
  const scope = organizationId === undefined ? '' : ` AND (+v.organization_id = $2 OR +v.organization_id IS NULL OR +v.organization_id = 0)`;
  if (organizationId !== undefined) values.push(organizationId);
  const rows = await engine.selectRows(
    `SELECT v.id AS id, ${jsonField('product_id', 'v')} AS product_id, ${jsonField('quantity', 'i')} AS quantity FROM product_variants v ` +
      `LEFT JOIN inventory_items i ON ${jsonField('variant_id', 'i')} IN (v.id, CAST(v.id AS TEXT)) ` +
      `WHERE ${jsonField('product_id', 'v')} IN (SELECT value FROM json_each($1))${scope}`,
    values,
    ['id', 'product_id', 'quantity'],
  );
  const variants = new Map<unknown, StoredRecord>();
  const stock: StoredRecord[] = [];
  for (const row of rows) {
    variants.set(row.id, { id: row.id, product_id: row.product_id });
    if (row.quantity !== null && row.quantity !== undefined) stock.push({ variant_id: row.id, quantity: row.quantity });
  }
  return { variants: [...variants.values()], stock };
}

/**
 * Variants whose SKU or barcode is the lower-cased code, found through the code indexes, with their
 * products, their stock records, the colours and sizes: asked together, so a scan crosses the bridge once.
 */
async function variantsByCode(engine: SqliteCollectionStore, code: string, organizationId?: number): Promise<CodeScan | null> {
  await engine.init();
  if (!engine.hasDatabase) return null;
  const values: unknown[] = [code];
  const scope = organizationId === undefined ? '' : ` AND (+organization_id = $2 OR +organization_id IS NULL OR +organization_id = 0)`;
  if (organizationId !== undefined) values.push(organizationId);
  const carrying = `FROM product_variants WHERE (${codeField('sku')} = $1 OR ${codeField('barcode')} = $1)${scope}`;
  const fieldsOf = (fields: readonly string[]) => fields.filter((f) => f !== 'id');
  const read = (collection: CollectionName, fields: readonly string[], condition: string) => {
    const names = fieldsOf(fields);
    const what = ['id', ...names.map((f, i) => `${jsonField(f)} AS f${i}`)].join(', ');
    return engine.selectRows(`SELECT ${what} FROM ${collection} WHERE ${condition}`, values, ['id', ...names.map((_, i) => `f${i}`)]);
  };
  const [variants, products, colors, sizes, stock] = await Promise.all([
    engine.selectRows(`SELECT data ${carrying}`, values, ['data']),
    // A product id may be stored as text; the product's own id is a number.
    read('products', DESCRIBED_PRODUCT_FIELDS, `id IN (SELECT CAST(${jsonField('product_id')} AS INTEGER) ${carrying})`),
    engine.getItems('colors', organizationId),
    engine.getItems('sizes', organizationId),
    // A stock record names its variant by number or by its text. Ids without affinity (`+id`, `'' || id`)
    // leave the stock index usable: an id column's affinity would convert every stored variant_id and scan it.
    read('inventory_items', DESCRIBED_STOCK_FIELDS, `${jsonField('variant_id')} IN (SELECT +id ${carrying} UNION ALL SELECT '' || id ${carrying})`),
  ]);
  return {
    variants: variants.map((row) => JSON.parse(String(row.data)) as StoredRecord),
    products: fieldRows(products, fieldsOf(DESCRIBED_PRODUCT_FIELDS)),
    colors,
    sizes,
    stock: fieldRows(stock, fieldsOf(DESCRIBED_STOCK_FIELDS)),
  };
}

export class SqliteCatalogStorage extends RecordCatalogStorage {
  constructor(engine: SqliteCollectionStore) {
    super(engine, new SqliteInventoryStorage(engine), {
      ...SQLITE_FLAVOUR,
      readFields: (collection, fields, organizationId) => engine.selectFields(collection, fields, organizationId),
      variantsWithStock: (productIds, organizationId) => variantsWithStock(engine, productIds, organizationId),
      variantsByCode: (code, organizationId) => variantsByCode(engine, code, organizationId),
    });
  }
}
