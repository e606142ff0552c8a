import { describe, expect, it } from 'vitest';
import { EMPTY_MATRIX, newRowMaker, reselect, rowsFromVariants, showWarehouse, variantRecord, type EditorRow } from './editorRows';

const STORED = [
  { id: 1, product_id: 9, color_id: 2, size_id: 5, sku: 'PLM-A', stock_quantity: 12, warehouse_stock: { 1: 5, 2: 7 } },
  { id: 2, product_id: 9, color_id: 3, size_id: 5, sku: 'PLM-B', stock_quantity: 0, warehouse_stock: {} },
];

describe('stock of the chosen warehouse', () => {
  it('shows each row the stock of the warehouse, not the total, and follows a change of warehouse for rows the user left alone', () => {
    const rows = rowsFromVariants(STORED, 1);
    expect(rows.map((r) => r.stock_quantity)).toEqual([5, 0]);
    const typed = rows.map((r, i) => (i === 1 ? { ...r, stock_quantity: 3, _stockChanged: true } : r));
    expect(showWarehouse(typed, 2).map((r) => r.stock_quantity)).toEqual([7, 3]);
  });

  it.each<[string, number | undefined, EditorRow]>([
    ['a stored row left alone', undefined, { id: 1, sku: 'A', stock_quantity: 5 }],
    ['a stored row whose stock was typed', 6, { id: 1, sku: 'A', stock_quantity: 6, _stockChanged: true }],
    ['a new row', 0, { _tempId: 't1', sku: 'A', stock_quantity: 0 }],
    ['a new row with stock', 4, { _tempId: 't1', sku: 'A', stock_quantity: 4, _stockChanged: true }],
  ])('%s sends the stock %j', (_case, stock, row) => {
    const record = variantRecord(row, 9, 7);
    expect(record.stock_quantity).toBe(stock);
    expect('stock_quantity' in record).toBe(stock !== undefined);
  });

  it('sends the fields of the row and nothing read for display', () => {
    const [row] = rowsFromVariants([{ ...STORED[0], color_name: 'Red', product_title: 'Coat', price: '' }], 1);
    expect(variantRecord({ ...row!, sku: ' ', barcode: '' }, 9, 7, 1_765_000_123_456)).toEqual({
      id: 1, organization_id: 7, product_id: 9, color_id: 2, size_id: 5, sku: 'SKU-123456', price: 0, cost: 0, image: null, status: 'published', sort: 0,
    });
  });
});

describe('a new choice of colours and sizes', () => {
  const maker = () => newRowMaker({ organizationId: 7, slug: 'men-leather-jacket', title: '', colors: [{ id: 2, code: 'BLK' }], sizes: [], takenBarcodes: new Set(), random: () => 0.5 });

  it('names the stored rows that would go with stock, and lists every dropped stored row for deletion once', () => {
    const rows = rowsFromVariants(STORED, 1);
    const matrix = { ...EMPTY_MATRIX, rows, colorIds: [2, 3], sizeIds: [5], deleteIds: [2] };
    const { matrix: next, stockedDrops } = reselect(matrix, [], [5], maker());
    expect(stockedDrops.map((r) => r.id)).toEqual([1]);
    expect(next.deleteIds).toEqual([2, 1]);
    expect(next.rows.map((r) => [r.color_id, r.size_id, r.sku])).toEqual([[null, 5, 'PLM-MENLE-S5']]);
  });

  it('drops rows without stock without naming them', () => {
    const rows = rowsFromVariants(STORED, 1);
    const { stockedDrops } = reselect({ ...EMPTY_MATRIX, rows, colorIds: [2, 3], sizeIds: [5] }, [2], [5], maker());
    expect(stockedDrops).toEqual([]);
  });

  it('gives new rows "PLM-" SKUs with Latin digits and "626" + 100,000,000–999,999,999 barcodes, drawing again a barcode the table holds', () => {
    // The second row's first draw repeats the first row's barcode.
    let draws = 0;
    const random = () => (draws++ < 2 ? 0.5 : 0.1);
    const sizes = [{ id: 8, code: '۳۶' }];
    const make = newRowMaker({ organizationId: 7, slug: 'men-leather-jacket', title: '', colors: [{ id: 2, code: 'BLK' }], sizes, takenBarcodes: new Set(), random });
    const rows = reselect(EMPTY_MATRIX, [2], [7, 8], make).matrix.rows;
    expect(rows.map((r) => [r.sku, r.barcode])).toEqual([
      ['PLM-MENLE-BLK-S7', '626550000000'],
      ['PLM-MENLE-BLK-36', '626190000000'],
    ]);
  });
});
