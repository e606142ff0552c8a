import { describe, expect, it } from 'vitest';
import { chosenVariant, filterPicker, foldPickerText, pickerIndex } from './variantPicker';

const VARIANTS = [
  { id: 1, sku: 'PLM-KOT-1', product_title: 'کت یقه‌دار', barcode: '6260001234567', color_name: 'مشکی', size_name: 'L' },
  { id: 2, sku: 'PLM-SHR-2', product_id: 9, barcode: 6260009876543, color_name: '-', size_name: 'XL' },
  { id: 3, sku: 'ABC-3', product_title: 'مصطفى', color_name: 'Navy Blue', size_name: '-' },
  { id: 4, sku: 'plm-x', product_title: 'Winter Coat', color_name: 'قرمز' },
];
const PRODUCTS = [{ id: 9, title: 'شلوار کتان' }];
const found = (search: string) => filterPicker(pickerIndex(VARIANTS, PRODUCTS, 'محصول'), search).map((v) => v.id);

describe('the variant picker search', () => {
  it('folds only case, the Arabic yeh, kaf and teh marbuta, and the ends', () => {
    expect(foldPickerText('  ABC يك ة ى ۱۲ ')).toBe('abc یک ه ى ۱۲');
    expect([foldPickerText(undefined), foldPickerText(null), foldPickerText(626)]).toEqual(['', '', '626']);
  });

  it.each([
    ['', [1, 2, 3, 4]],
    ['   ', [1, 2, 3, 4]],
    // Arabic yeh and kaf find the Persian letters.
    ['كت يقه', [1]],
    ['شلوار', [2]],
    // Alef maksura is not folded: it finds only itself.
    ['مصطفى', [3]],
    ['مصطفی', []],
    // The middle of a barcode, stored as text or as a number.
    ['000123', [1]],
    ['0009876', [2]],
    ['plm', [1, 2, 4]],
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
