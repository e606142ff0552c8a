import { describe, expect, it } from 'vitest';
import { chosenVariant, filterPicker, foldPickerText, pickerIndex } from './variantPicker';

const VARIANTS = [
  { id: 5, sku: 'PLM-PROD-BLK-36', product_title: 'کفش', barcode: '626123456789', color_name: 'مشکی', size_name: '۳۶' },
  { id: 6, sku: 'PLM-PROD-BLK-۳۸', product_title: 'كفش', color_name: 'مشكی', size_name: '٣٨' },
  { id: 1, sku: 'PLM-KOT-1', product_title: 'کت یقه‌دار', barcode: '6260001234567', color_name: 'مشکی', size_name: 'L' },
  { id: 2, sku: 'PLM-SHR-2', product_id: 9, barcode: 6260009876543, color_name: '-', size_name: 'XL' },
  { id: 3, sku: 'ABC-3', product_title: 'مصطفى', color_name: 'Navy Blue', size_name: '-' },
  { id: 4, sku: 'plm-x', product_title: 'Winter Coat', color_name: 'قرمز' },
];
const PRODUCTS = [{ id: 9, title: 'شلوار کتان' }];
const found = (search: string) => filterPicker(pickerIndex(VARIANTS, PRODUCTS, 'محصول'), search).map((v) => v.id);

describe('the variant picker search', () => {
  it('folds only case, Persian and Arabic digits, the Arabic yeh, kaf and teh marbuta, and the ends', () => {
    expect(foldPickerText('  ABC يك ة ى ۱۲ ٣٤ ')).toBe('abc یک ه ى 12 34');
    expect([foldPickerText(undefined), foldPickerText(null), foldPickerText(626)]).toEqual(['', '', '626']);
  });

  it.each([
    ['', [5, 6, 1, 2, 3, 4]],
    ['   ', [5, 6, 1, 2, 3, 4]],
    // Codes in either digit set, typed or scanned, find the same variant; stored Persian digits too.
    ['PLM-PROD-BLK-36', [5]],
    ['PLM-PROD-BLK-۳۶', [5]],
    ['plm-prod-blk-٣٦', [5]],
    ['PLM-PROD-BLK-38', [6]],
    ['۶۲۶۱۲۳۴۵۶۷۸۹', [5]],
    ['٦٢٦١٢٣', [5]],
    ['36', [5]],
    ['38', [6]],
    // Arabic kaf and yeh on either side.
    ['كفش', [5, 6]],
    ['مشکی', [5, 6, 1]],
    // Arabic yeh and kaf find the Persian letters.
    ['كت يقه', [1]],
    ['شلوار', [2]],
    // Alef maksura is not folded: it finds only itself.
    ['مصطفى', [3]],
    ['مصطفی', []],
    // The middle of a barcode, stored as text or as a number.
    ['000123', [1]],
    ['0009876', [2]],
    ['plm', [5, 6, 1, 2, 4]],
    [' Navy BLUE ', [3]],
    // One piece: words apart in a field, or from two fields, find nothing.
    ['winter  coat', []],
    ['PLM-KOT-1 مشکی', []],
    ['xl', [2]],
  ])('%j finds %j', (search, ids) => {
    expect(found(search)).toEqual(ids);
  });

  it('chooses by the value taken as a number', () => {
    expect(chosenVariant(VARIANTS, '3')?.sku).toBe('ABC-3');
    expect(chosenVariant(VARIANTS, 2)?.sku).toBe('PLM-SHR-2');
    expect([chosenVariant(VARIANTS, ''), chosenVariant(VARIANTS, null), chosenVariant(VARIANTS, '77'), chosenVariant(VARIANTS, 'x')]).toEqual([undefined, undefined, undefined, undefined]);
  });
});
