// The size × colour matrix of the product editor: one row per chosen combination, with a SKU made once
// when the row is made. Pure functions; the editor owns the state.
import { normalizeId, type StoredRecord } from '../../store/records';
import { storedCode } from '../variant-codes';

export interface VariantRow extends StoredRecord {
  _tempId?: string;
  color_id?: number | null;
  size_id?: number | null;
  sku?: string;
  barcode?: string;
  price?: number;
  cost?: number;
  stock_quantity?: number;
  status?: string;
  sort?: number;
}

/** The SKU's product part: slug, else title, else "PROD"; upper case A–Z and 0–9 only, five at most. */
export function skuBase(slug: string, title: string): string {
  const source = slug.trim() !== '' ? slug : title.trim() !== '' ? title : 'PROD';
  const base = source.toUpperCase().replace(/[^A-Z0-9]/g, '').slice(0, 5);
  return base === '' ? 'PROD' : base;
}

const codeOr = (record: StoredRecord | undefined, letter: string, id: number) => {
  const text = storedCode(record?.code);
  return text !== '' ? text : `${letter}${id}`;
};

/** "PLM", the product part, the colour's code (else "C" + id) and the size's code (else "S" + id), by "-". */
export function variantSku(
  product: { slug: string; title: string },
  color: { id: number; record?: StoredRecord } | null,
  size: { id: number; record?: StoredRecord } | null,
): string {
  const parts = ['PLM', skuBase(product.slug, product.title)];
  if (color) parts.push(codeOr(color.record, 'C', color.id));
  if (size) parts.push(codeOr(size.record, 'S', size.id));
  return parts.join('-');
}

/** The key of a colour and size pair: "12_none" for colour 12 without size. */
export function matrixKey(colorId: unknown, sizeId: unknown): string {
  return `${normalizeId(colorId) ?? 'none'}_${normalizeId(sizeId) ?? 'none'}`;
}

export type Combination = readonly [colorId: number | null, sizeId: number | null];

/** Every pair (colours outside, sizes inside), or each colour or size alone when the other is empty. */
export function combinationsOf(colorIds: readonly number[], sizeIds: readonly number[]): Combination[] {
  if (colorIds.length > 0 && sizeIds.length > 0) return colorIds.flatMap((c) => sizeIds.map((s) => [c, s] as const));
  if (colorIds.length > 0) return colorIds.map((c) => [c, null] as const);
  return sizeIds.map((s) => [null, s] as const);
}

/** The badge's count: the product when both are chosen, else the sum. */
export function combinationCount(colors: number, sizes: number): number {
  return colors > 0 && sizes > 0 ? colors * sizes : colors + sizes;
}

export interface RebuiltRows {
  rows: VariantRow[];
  /** Ids of stored rows that left the table, to delete when the product is saved. */
  dropped: unknown[];
}

/**
 * Rows for the chosen combinations: a combination that has a row keeps it unchanged, any other gets a new
 * row; rows of combinations no longer chosen leave; rows without colour and size always stay.
 */
export function rebuildRows(current: readonly VariantRow[], combos: readonly Combination[], newRow: (combo: Combination, sort: number) => VariantRow): RebuiltRows {
  const byKey = new Map<string, VariantRow>();
  for (const row of current) byKey.set(matrixKey(row.color_id, row.size_id), row);
  const wanted = new Set<string>();
  const rows: VariantRow[] = [];
  for (const combo of combos) {
    const key = matrixKey(combo[0], combo[1]);
    wanted.add(key);
    rows.push(byKey.get(key) ?? newRow(combo, rows.length + 1));
  }
  const dropped: unknown[] = [];
  for (const row of current) {
    const plain = normalizeId(row.color_id) === undefined && normalizeId(row.size_id) === undefined;
    if (plain) rows.push(row);
    else if (!wanted.has(matrixKey(row.color_id, row.size_id)) && row.id !== undefined && row.id !== null) dropped.push(row.id);
  }
  return { rows, dropped };
}
