import { describe, expect, it } from 'vitest';
import { parseAmount } from './amount-text';

describe('a typed amount', () => {
  it.each([
    ['ASCII digits', '125000', 125000],
    ['Persian digits', '۱۲۵۰۰۰', 125000],
    ['Arabic digits', '١٢٥٠٠٠', 125000],
    ['Persian digits with group separators', '۱٬۲۵۰٬۰۰۰', 1250000],
    ['English group separators and a decimal point', '1,250.5', 1250.5],
    ['the Persian decimal mark', '۱۲٫۵', 12.5],
    ['letters among digits', '12a3', 123],
    ['no digits at all', 'abc', null],
    ['an empty text', '', null],
  ])('%s', (_case, text, expected) => {
    expect(parseAmount(text)).toBe(expected);
  });
});
