import { describe, expect, it } from 'vitest';
import { matchesSearch, normalizeSearchText } from './searchFolding';

describe('normalizeSearchText', () => {
  it.each<[unknown, string]>([
    ['كيف', 'کیف'], // Arabic kaf and yeh
    ['آب\u200Cانبار', 'اب انبار'], // madda folded, the non-joiner separates
    ['مصطفى', 'مصطفی'], // alef maksura
    ['مدرسة', 'مدرسه'], // teh marbuta
    ['أإآ ؤ ئ', 'ااا و ی'],
    ['مُحَمَّدٌ', 'محمد'], // short vowels, shadda, tanwin
    ['رحمٰن', 'رحمن'], // superscript alef
    ['۱۲۳-۴۵', '123 45'],
    ['٤٥٦', '456'],
    ['Shirt_XL/Blue', 'shirt xl blue'],
    ['a\\b', 'a b'],
    ['  two\t\nlines\u00A0here\u200B\uFEFFend  ', 'two lines here end'],
    ['ÇA', 'ça'],
    [15, '15'],
    [null, ''],
    [undefined, ''],
  ])('%j folds to %j', (value, folded) => {
    expect(normalizeSearchText(value)).toBe(folded);
  });
});

describe('matchesSearch', () => {
  it.each<[unknown, unknown[], boolean]>([
    ['PLM-102', ['PLM-102-BLK-XL'], true],
    ['جين مشکي', ['شلوار جین مشکی'], true], // typed with Arabic yeh
    ['xl red', ['XL', 'Red'], true],
    ['red xl', ['XL', 'Red'], true],
    ['xlred', ['XL', 'Red'], false],
    [' - -- ', ['anything'], true],
    ['', [], true],
    [null, ['x'], true],
    ['5', [null, 15], true],
    ['0', [0], true],
    ['false', [false], true],
    ['undefined', [undefined, 'x'], false],
    ['۱۰۲', ['PLM-102'], true],
    ['آبانبار', ['آب‌انبار مرکزی'], false], // the stored non-joiner splits the word
    ['اب انبار', ['آب‌انبار مرکزی'], true],
  ])('%j in %j: %j', (query, fields, expected) => {
    expect(matchesSearch(query, ...fields)).toBe(expected);
  });
});
