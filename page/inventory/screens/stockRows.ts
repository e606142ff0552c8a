// How the stock overview shows a stock record: its status, names and colour sample.
import type { BadgeVariant } from '../../ui';
import { normalizeId, type StoredRecord } from '../../store/records';
import { DEFAULT_REORDER_POINT, DEFAULT_SAFETY_STOCK } from '../inventory-records';

type R = StoredRecord;

export interface StockStatus {
  key: 'inventory.statusOutOfStock' | 'inventory.statusLowStock' | 'inventory.statusInStock';
  badge: BadgeVariant;
}

const given = (value: unknown) => value !== null && value !== undefined && value !== '';

/** The row's badge: its available quantity (else on hand) against its thresholds, a stored 0 counting as 0. */
export function stockStatus(row: R): StockStatus {
  const level = Number(given(row.available_quantity) ? row.available_quantity : given(row.quantity) ? row.quantity : 0) || 0;
  const safety = given(row.safety_stock) ? Number(row.safety_stock) : DEFAULT_SAFETY_STOCK;
  const reorder = given(row.reorder_point) ? Number(row.reorder_point) : DEFAULT_REORDER_POINT;
  if (level <= 0) return { key: 'inventory.statusOutOfStock', badge: 'danger' };
  if (level <= safety || level <= reorder) return { key: 'inventory.statusLowStock', badge: 'warning' };
  return { key: 'inventory.statusInStock', badge: 'success' };
}

const COLOR_NAME_SWATCHES: ReadonlyArray<[readonly string[], string]> = [
  [['مشکی', 'سیاه', 'black'], '#18181b'],
  [['سفید', 'white'], '#ffffff'],
  [['قرمز', 'red'], '#ef4444'],
  [['آبی', 'blue'], '#3b82f6'],
  [['سبز', 'green'], '#22c55e'],
  [['زرد', 'yellow'], '#eab308'],
  [['نارنجی', 'orange'], '#f97316'],
  [['طوسی'], '#9ca3af'],
  [['خاکستری', 'grey', 'gray'], '#6b7280'],
  [['سرمه‌ای', 'سرمهای', 'navy'], '#1e3a8a'],
  [['قهوه‌ای', 'قهوهای', 'brown'], '#78350f'],
  [['کرم'], '#fef08a'],
  [['بژ', 'beige'], '#d6d3d1'],
  [['صورتی', 'pink'], '#ec4899'],
  [['بنفش', 'purple'], '#a855f7'],
];
const SWATCH_BY_NAME = new Map(COLOR_NAME_SWATCHES.flatMap(([names, hex]) => names.map((name) => [name, hex] as const)));

export const byId = (records: readonly R[], reference: unknown): R | undefined => {
  const id = normalizeId(reference);
  return id === undefined ? undefined : records.find((r) => normalizeId(r.id) === id);
};

/** The colour's hex (the row's own, as the store gives it, or the colour record's), else the sample for a known colour name, else none. */
export function swatchOf(row: R, variant?: R, colors: readonly R[] = []): string | undefined {
  const hex = row.color_hex ?? byId(colors, variant?.color_id)?.hex;
  if (typeof hex === 'string' && hex.trim()) return hex;
  const name = String(row.color_name ?? variant?.color_name ?? '-').trim().toLowerCase();
  return name === '-' ? undefined : SWATCH_BY_NAME.get(name);
}

const text = (value: unknown) => (value === null || value === undefined || value === '' ? undefined : String(value));

export function skuOf(row: R, variant?: R): string {
  const id = normalizeId(row.variant_id);
  return text(row.sku) ?? text(variant?.sku) ?? (id !== undefined ? `VAR-#${id}` : '-');
}

/** Sums of the page's rows, for when the summary cannot be had. */
export function pageFigures(rows: readonly R[]) {
  const num = (v: unknown) => Number(v) || 0;
  return {
    totalQuantity: rows.reduce((s, r) => s + num(r.quantity), 0),
    totalAvailable: rows.reduce((s, r) => s + (num(r.available_quantity) || num(r.quantity)), 0),
    totalReserved: rows.reduce((s, r) => s + num(r.reserved_quantity), 0),
    totalDamaged: rows.reduce((s, r) => s + num(r.damaged_quantity), 0),
  };
}
