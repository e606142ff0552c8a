import { describe, expect, it } from 'vitest';
import { ALL_LABEL_FIELDS, labelContentHtml, MAX_LABELS_PER_PRINT, renderLabelSheetHtml, TooManyLabelsError, type LabelJob } from './labelSheet';
import { renderBarcodeSvg } from './barcode';
import { firstSelected, printItems, selectedLabelCount, toggled, withAllSelected, withCopies, withRecord, withStockCopies, type Selection } from './labelSelection';
import type { StoredRecord } from '../store/records';

const job = (items: LabelJob['items'], template: LabelJob['template'] = 'thermal_50x30', persian = false): LabelJob => ({
  items,
  template,
  fields: ALL_LABEL_FIELDS,
  storeName: '<b>Shop</b>',
  currency: 'TOMAN',
  persian,
  captions: { color: 'Color', size: 'Size', price: 'Price' },
});
const variant = (id: number, extra: Record<string, unknown> = {}) => ({ id, product_title: `Shirt ${id}`, sku: `SKU-${id}`, barcode: `62600000000${id}`, price: 1000, ...extra });
const parsed = (html: string) => {
  const box = document.createElement('div');
  box.innerHTML = html;
  return box;
};
/** The bar drawing of a printed label, which is one drawing of one path. */
const drawing = (box: HTMLElement) => {
  const svg = box.querySelector('svg')!;
  expect(svg.children).toHaveLength(1);
  return svg;
};

describe('label print jobs', () => {
  it('prints copies in ascending order of variant id, whatever the order chosen', () => {
    const box = parsed(renderLabelSheetHtml(job([{ item: { variant: variant(9) }, copies: 1 }, { item: { variant: variant(4) }, copies: 3 }])));
    const labels = [...box.querySelectorAll('.print-label-item.tpl-thermal_50x30')].map((l) => l.querySelector('div:nth-child(4)')!.textContent);
    expect(labels).toEqual(['SKU-4', 'SKU-4', 'SKU-4', 'SKU-9']);
  });

  it.each([
    ['a4_sheet_24', 30, [24, 6]],
    ['a4_sheet_40', 41, [40, 1]],
  ] as const)('%s: %i labels fill sheets of the template', (template, count, perSheet) => {
    const box = parsed(renderLabelSheetHtml(job([{ item: { variant: variant(1) }, copies: count }], template)));
    expect([...box.children].map((sheet) => sheet.children.length)).toEqual(perSheet);
  });

  it('refuses a job above the limit before building anything', () => {
    expect(() => renderLabelSheetHtml(job([{ item: { variant: variant(1) }, copies: MAX_LABELS_PER_PRINT + 1 }]))).toThrow(TooManyLabelsError);
  });

  it.each([
    // [variant fields, template, bars height, digits shown]
    [{ barcode: '', sku: '' }, 'thermal_50x30', '26', '626123456789'],
    [{ barcode: '' }, 'thermal_40x25', '20', 'SKU-1'],
    [{}, 'hangtag_60x40', '26', '626000000001'],
  ] as const)('%j on %s: bars %s high carrying %s', (fields, template, height, value) => {
    const box = parsed(labelContentHtml({ variant: variant(1, fields) }, job([], template)));
    expect(drawing(box).getAttribute('viewBox')).toMatch(new RegExp(` ${height}$`));
    expect(box.textContent).toContain(value);
  });

  it('prints the code under the bars as stored, in Latin digits, in either language', () => {
    const persian = parsed(labelContentHtml({ variant: variant(1) }, job([], 'thermal_50x30', true)));
    const english = parsed(labelContentHtml({ variant: variant(1) }, job([], 'thermal_50x30', false)));
    expect(persian.textContent).toContain('626000000001');
    expect(drawing(persian).outerHTML).toBe(drawing(english).outerHTML);
    // One path holds the very bars the screen's drawing has, each at the same place.
    const bars = [...renderBarcodeSvg('626000000001', { height: 26, barWidth: 1.2 }).matchAll(/<rect x="([\d.]+)" y="0" width="([\d.]+)"/g)].map((m) => `M${m[1]} 0h${m[2]}`);
    expect(drawing(persian).querySelector('path')!.getAttribute('d')!.match(/M[\d.]+ 0h[\d.]+/g)).toEqual(bars);
  });

  it('prints a price of 0 as an amount while the preview shows "-"; no price field prints no price row', () => {
    const label = (v: Record<string, unknown>, preview?: { sampleTitle: string }) => parsed(labelContentHtml({ variant: v }, job([]), preview)).textContent!;
    expect(label(variant(1, { price: 0 }))).toContain('Price: 0 Toman');
    expect(label(variant(1, { price: 0 }), { sampleTitle: 'Sample' })).toContain('Price: -');
    const { price: _, ...withoutPrice } = variant(1);
    expect(label(withoutPrice)).not.toContain('Price');
    expect(label({ id: 2 }, { sampleTitle: 'Sample Product' })).toContain('Sample Product');
  });

  it('escapes the store name, titles and colour names', () => {
    const box = parsed(labelContentHtml({ variant: variant(1, { product_title: '<img src=x onerror=alert(1)>' }), color: { name: '<i>red</i>' } }, job([])));
    expect(box.querySelectorAll('img, i, b > b')).toHaveLength(0);
    expect(box.textContent).toContain('<b>Shop</b>');
    expect(box.textContent).toContain('<img src=x onerror=alert(1)>');
  });
});

describe('label selection', () => {
  const variants: StoredRecord[] = [
    { id: 1, product_id: 1, sku: 'A-1', product_title: 'پيراهن', stock_quantity: 7 },
    { id: 2, product_id: { id: 2 }, sku: 'B-2', product_title: 'Jeans', stock_quantity: 0 },
    { id: 3, product_id: 9, sku: 'C-3', product_title: 'Lost' },
  ];
  const [one, two, three] = variants as [StoredRecord, StoredRecord, StoredRecord];
  const copiesOf = (selection: Selection) => [...selection].map(([id, { copies }]) => [id, copies]);

  it('selects, matches stock and drops variants whose copies reach 0', () => {
    let selection: Selection = withAllSelected(toggled(new Map(), two), variants.slice(0, 2));
    selection = withCopies(selection, two, 4);
    expect(copiesOf(selection)).toEqual([[2, 4], [1, 1]]);
    selection = withStockCopies(selection, variants);
    expect(copiesOf(selection)).toEqual([[2, 1], [1, 7], [3, 1]]);
    expect(selectedLabelCount(selection)).toBe(9);
    expect(copiesOf(withCopies(selection, one, -3))).toEqual([[2, 1], [3, 1]]);
    expect(copiesOf(toggled(selection, three))).toEqual([[2, 1], [1, 7]]);
  });

  it('prints in order of variant id with the record last stored, and previews the first of them', () => {
    let selection: Selection = withCopies(withCopies(new Map(), three, 2), one, 1);
    selection = withRecord(selection, { ...three, barcode: '6262222222224' });
    // A variant not selected is not added by a new record of it.
    selection = withRecord(selection, { ...two, barcode: '1' });
    const items = printItems(selection, new Map(), new Map());
    expect(items.map(({ item, copies }) => [item.variant.id, item.variant.barcode, copies])).toEqual([[1, undefined, 1], [3, '6262222222224', 2]]);
    expect(firstSelected(selection)?.variant.id).toBe(1);
    expect(firstSelected(new Map())).toBeUndefined();
  });
});
