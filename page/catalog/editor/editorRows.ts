// The variant rows of the product editor: their stock in the chosen warehouse, the choice of colours and
// sizes that makes them, and the record each row saves. Pure functions; the editor hook owns the state.
import { normalizeId, type StoredRecord } from '../../store/records';
import { clockSku, storedCode, twelveDigitBarcode } from '../variant-codes';
import { mediaRefOf } from './productForm';
import { combinationsOf, rebuildRows, variantSku, type Combination, type VariantRow } from './variantMatrix';

export interface EditorRow extends VariantRow {
  image?: string | null;
  /** Stored stock per warehouse id, as read; the shown `stock_quantity` is that of the chosen warehouse. */
  warehouse_stock?: Record<number, number>;
  /** Set when the user changed the row's stock; a stored row sends its stock only then. */
  _stockChanged?: boolean;
}

/** The selection and the rows it made, with the stored variants that left the table. */
export interface Matrix {
  rows: EditorRow[];
  colorIds: number[];
  sizeIds: number[];
  deleteIds: number[];
}

export const EMPTY_MATRIX: Matrix = { rows: [], colorIds: [], sizeIds: [], deleteIds: [] };

/** A row's key in the table: its temporary key, else its stored id. */
export function rowKey(row: EditorRow): string {
  return row._tempId ?? `id_${String(row.id)}`;
}

const quantity = (value: unknown) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};

/** The row's stored stock in the warehouse; a read without the split by warehouse gives its total. */
export function storedStockIn(row: EditorRow, warehouseId: number | undefined): number {
  if (!row.warehouse_stock) return quantity(row.stock_quantity);
  return warehouseId === undefined ? 0 : quantity(row.warehouse_stock[warehouseId]);
}

/** Stored variants as rows, each showing its stock in the warehouse. */
export function rowsFromVariants(variants: readonly StoredRecord[], warehouseId: number | undefined): EditorRow[] {
  return variants.map((variant) => {
    const row: EditorRow = {
      ...variant,
      id: normalizeId(variant.id),
      product_id: normalizeId(variant.product_id),
      color_id: normalizeId(variant.color_id) ?? null,
      size_id: normalizeId(variant.size_id) ?? null,
      image: variant.image === undefined || variant.image === null ? null : mediaRefOf(variant.image) || String(variant.image),
    };
    return { ...row, stock_quantity: storedStockIn(row, warehouseId) };
  });
}

/** Another warehouse chosen: rows whose stock the user did not change show that warehouse's stock. */
export function showWarehouse(rows: readonly EditorRow[], warehouseId: number | undefined): EditorRow[] {
  return rows.map((row) => (row._stockChanged || row.id === undefined || row.id === null ? row : { ...row, stock_quantity: storedStockIn(row, warehouseId) }));
}

/** A row holds stock: typed in the table, or stored in any warehouse. */
export function carriesStock(row: EditorRow): boolean {
  return quantity(row.stock_quantity) > 0 || Object.values(row.warehouse_stock ?? {}).some((q) => quantity(q) > 0);
}

/** The units a row holds: its stock over every warehouse, or the stock typed in the table when more. */
export function heldUnits(row: EditorRow): number {
  const stored = Object.values(row.warehouse_stock ?? {}).reduce((sum: number, q) => sum + Math.max(0, quantity(q)), 0);
  return Math.max(stored, quantity(row.stock_quantity));
}

/** The variants a question names (each code with its units, "PLM-X-BLK-36: 4") and their units in all. */
export function stockedRowsText(rows: readonly EditorRow[], number: (n: number) => string, persian: boolean): { variants: string; units: string } {
  const named = rows.map((row, i) => `${String(row.sku ?? '').trim() || `#${number(i + 1)}`}: ${number(heldUnits(row))}`);
  return { variants: named.join(persian ? '، ' : ', '), units: number(rows.reduce((sum, row) => sum + heldUnits(row), 0)) };
}

/**
 * The matrix for a new choice of colours and sizes, and the rows it would drop that hold stock (the
 * caller asks before it drops them).
 */
export function reselect(
  matrix: Matrix,
  colorIds: number[],
  sizeIds: number[],
  newRow: (combo: Combination, sort: number) => EditorRow,
): { matrix: Matrix; stockedDrops: EditorRow[] } {
  const rebuilt = rebuildRows(matrix.rows, combinationsOf(colorIds, sizeIds), newRow);
  const kept = new Set(rebuilt.rows);
  const stockedDrops = matrix.rows.filter((row) => !kept.has(row) && carriesStock(row));
  const deleteIds = [...matrix.deleteIds];
  for (const id of rebuilt.dropped) {
    const whole = normalizeId(id);
    if (whole !== undefined && !deleteIds.includes(whole)) deleteIds.push(whole);
  }
  return { matrix: { rows: rebuilt.rows as EditorRow[], colorIds, sizeIds, deleteIds }, stockedDrops };
}

export interface NewRowContext {
  organizationId: number | undefined;
  slug: string;
  title: string;
  colors: readonly StoredRecord[];
  sizes: readonly StoredRecord[];
  /** Barcodes already in the table; a new row draws one that is not among them. */
  takenBarcodes: Set<string>;
  now?: () => number;
  random?: () => number;
}

let tempCounter = 0;

/** Makes new rows: SKU by the rule, a "626" barcode not yet in the table, prices and stock 0. */
export function newRowMaker(context: NewRowContext): (combo: Combination, sort: number) => EditorRow {
  const now = context.now ?? Date.now;
  const random = context.random ?? Math.random;
  const find = (records: readonly StoredRecord[], id: number | null) => (id === null ? undefined : records.find((r) => normalizeId(r.id) === id));
  return ([colorId, sizeId], sort) => {
    let barcode = twelveDigitBarcode(random);
    for (let draw = 0; draw < 50 && context.takenBarcodes.has(barcode); draw++) barcode = twelveDigitBarcode(random);
    context.takenBarcodes.add(barcode);
    tempCounter = (tempCounter + 1) % 1_679_616;
    return {
      _tempId: `temp_${now()}_${tempCounter.toString(36)}`,
      organization_id: context.organizationId,
      color_id: colorId,
      size_id: sizeId,
      sku: variantSku(
        { slug: context.slug, title: context.title },
        colorId === null ? null : { id: colorId, record: find(context.colors, colorId) },
        sizeId === null ? null : { id: sizeId, record: find(context.sizes, sizeId) },
      ),
      barcode,
      price: 0,
      cost: 0,
      stock_quantity: 0,
      status: 'published',
      sort,
    };
  };
}

/** The barcodes the rows already carry. */
export function barcodesOf(rows: readonly EditorRow[]): Set<string> {
  return new Set(rows.map((r) => String(r.barcode ?? '').trim()).filter((code) => code !== ''));
}

const numberOr0 = (value: unknown) => {
  const n = Number(value);
  return value === '' || value === null || value === undefined || !Number.isFinite(n) ? 0 : n;
};

/**
 * The record a row saves. A stored row sends its stock only when the user changed it, so a save that
 * changes other fields moves no stock; a new row sends the stock it starts with in the chosen warehouse.
 */
export function variantRecord(row: EditorRow, productId: number | undefined, organizationId: number | undefined, now: number = Date.now()): StoredRecord {
  const id = normalizeId(row.id);
  const colorId = normalizeId(row.color_id);
  const sizeId = normalizeId(row.size_id);
  const sku = storedCode(row.sku);
  const barcode = storedCode(row.barcode);
  const image = typeof row.image === 'string' ? row.image.trim() : mediaRefOf(row.image);
  return {
    ...(id !== undefined ? { id } : {}),
    organization_id: organizationId,
    ...(productId !== undefined ? { product_id: productId } : {}),
    ...(colorId !== undefined ? { color_id: colorId } : {}),
    ...(sizeId !== undefined ? { size_id: sizeId } : {}),
    sku: sku || clockSku(now),
    ...(barcode ? { barcode } : {}),
    price: numberOr0(row.price),
    cost: numberOr0(row.cost),
    ...(id === undefined || row._stockChanged ? { stock_quantity: Math.max(0, numberOr0(row.stock_quantity)) } : {}),
    image: image || null,
    status: row.status || 'published',
    sort: numberOr0(row.sort),
  };
}

/** The table's totals: rows, stock of the rows and the average selling price. */
export function rowTotals(rows: readonly EditorRow[]): { count: number; stock: number; averagePrice: number } {
  const stock = rows.reduce((sum, r) => sum + numberOr0(r.stock_quantity), 0);
  const prices = rows.reduce((sum, r) => sum + numberOr0(r.price), 0);
  return { count: rows.length, stock, averagePrice: rows.length === 0 ? 0 : prices / rows.length };
}
