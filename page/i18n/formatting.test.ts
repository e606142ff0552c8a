import { afterEach, describe, expect, it } from 'vitest';
import { inTimeZone, TIME_ZONES } from '../../tests/support/timeZone';
import { formatCurrency, formatNumber, formatDate, formatDateShort, formatPercent, isPersianUi, toPersianDigits } from './formatting';
import { toJalali } from './jalali';

function setDocumentLanguage(lang: string | null) {
  if (lang === null) document.documentElement.removeAttribute('lang');
  else document.documentElement.setAttribute('lang', lang);
}

afterEach(() => setDocumentLanguage(null));

describe('language test', () => {
  it.each([
    [null, true],
    ['', true],
    ['fa', true],
    ['en', false],
    ['de', false],
  ])('document language %j is Persian: %j', (lang, persian) => {
    setDocumentLanguage(lang);
    expect(isPersianUi()).toBe(persian);
  });
});

describe('toPersianDigits', () => {
  it('turns only the digits, keeping commas, points and letters', () => {
    setDocumentLanguage('en');
    expect(toPersianDigits('1,234.5', true)).toBe('۱,۲۳۴.۵');
    expect(toPersianDigits('1,234.5')).toBe('1,234.5');
    expect(toPersianDigits(0, true)).toBe('۰');
    expect(toPersianDigits(undefined, true)).toBe('');
    expect(toPersianDigits(null, true)).toBe('');
    setDocumentLanguage('fa');
    expect(toPersianDigits('SKU-2024/07')).toBe('SKU-۲۰۲۴/۰۷');
  });
});

describe('formatCurrency', () => {
  it.each<[unknown, string | null | undefined, boolean, string]>([
    [1250000, undefined, true, '۱,۲۵۰,۰۰۰ تومان'],
    [1250000, 'TOMAN', false, '1,250,000 Toman'],
    [1250000, 'IRT', false, '1,250,000 IRT'],
    [1250000, 'IRT', true, '۱,۲۵۰,۰۰۰ تومان'],
    [3000, 'IRR', true, '۳,۰۰۰ ریال'],
    [3000, 'IRR', false, '3,000 IRR'],
    [99.5, 'USD', false, '$99.5'],
    [99.5, 'USD', true, '$۹۹.۵'],
    [-1500, 'EUR', true, '€-۱,۵۰۰'],
    [-1500, 'EUR', false, '€-1,500'],
    [0, 'TOMAN', false, '0 Toman'],
    [1234.5678, 'TOMAN', false, '1,234.568 Toman'],
    [0.0005, 'TOMAN', false, '0.001 Toman'], // halves away from zero
    [-0.0005, 'TOMAN', false, '-0.001 Toman'],
    [0.5, null, false, '0.5 Toman'],
    [2500, 'GBP', true, '۲,۵۰۰ GBP'],
    [2500, 'GBP', false, '2,500 GBP'],
    [2500, '', false, '2,500 Toman'],
    ['2500', 'TOMAN', false, '2,500 Toman'],
    [' 2500 ', 'TOMAN', false, '2,500 Toman'],
    ['1e3', 'TOMAN', false, '1,000 Toman'],
    [-0, 'TOMAN', false, '0 Toman'],
    [-0.0001, 'TOMAN', false, '0 Toman'], // rounds to zero: no "-0"
    ['12,000', 'TOMAN', false, '-'],
    ['12,000', 'TOMAN', true, '-'],
    ['0x10', 'TOMAN', false, '-'],
    ['  ', 'TOMAN', false, '-'],
    ['', 'TOMAN', false, '-'],
    [null, 'TOMAN', false, '-'],
    [undefined, 'TOMAN', true, '-'],
    [Number.NaN, 'TOMAN', false, '-'],
    [Number.POSITIVE_INFINITY, 'TOMAN', false, '-'],
    ['Infinity', 'TOMAN', false, '-'],
    [true, 'TOMAN', false, '-'],
  ])('%j %j Persian=%j gives %j', (amount, currency, persian, expected) => {
    expect(formatCurrency(amount, currency, persian)).toBe(expected);
  });

  it('follows the document language when no flag is given, Persian while it is unset', () => {
    expect(formatCurrency(5000)).toBe('۵,۰۰۰ تومان');
    setDocumentLanguage('en');
    expect(formatCurrency(5000)).toBe('5,000 Toman');
  });
});

describe('formatNumber', () => {
  // A chart's axis ("۳٫۵ میلیون") and every figure with a fraction use the Persian decimal separator.
  it.each([
    [3.5, '3.5', '۳٫۵'],
    [1234567.25, '1,234,567.25', '۱,۲۳۴,۵۶۷٫۲۵'],
    [-0.5, '-0.5', '-۰٫۵'],
    [1200, '1,200', '۱,۲۰۰'],
  ])('shows %d as "%s" and "%s"', (value, english, persian) => {
    expect(formatNumber(value, false)).toBe(english);
    expect(formatNumber(value, true)).toBe(persian);
  });
});

describe('formatPercent', () => {
  it.each<[unknown, boolean, number | undefined, string]>([
    [51, true, undefined, '٪۵۱٫۰'],
    [51, false, undefined, '51.0%'],
    [12.345, true, 2, '٪۱۲٫۳۵'],
    [7, true, 0, '٪۷'],
    [-5.06, true, 1, '-٪۵٫۱'],
    [-5.06, false, 1, '-5.1%'],
    [-0.01, true, 1, '٪۰٫۰'], // rounds to zero: no "-0"
    [null, true, 1, '٪۰٫۰'],
    ['abc', false, 1, '0.0%'],
    [Number.NaN, false, 0, '0%'],
  ])('%j Persian=%j with %j fraction digits gives %j', (value, persian, digits, expected) => {
    expect(formatPercent(value, persian, digits)).toBe(expected);
  });
});

// A stored date is shown as written; a timestamp as the local day on the device (a sale at 01:00 in Tehran
// is on that day).
describe.each(TIME_ZONES)('dates in $zone', ({ zone, januaryOffset }) => {
  inTimeZone(zone, januaryOffset);
  const tehran = zone === 'Asia/Tehran';

  it.each<[unknown, string, string]>([
    ['2024-03-20', '۱ فروردین ۱۴۰۳', 'Mar 20, 2024'],
    [' 2024-03-20 ', '۱ فروردین ۱۴۰۳', 'Mar 20, 2024'],
    ['2025-03-20', '۳۰ اسفند ۱۴۰۳', 'Mar 20, 2025'],
    ['2024-02-30', '۱۱ اسفند ۱۴۰۲', 'Mar 1, 2024'],
    ['2024-03-20T12:00:00', '۱ فروردین ۱۴۰۳', 'Mar 20, 2024'], // no zone: local time already
    ['2024-03-20T22:30:00Z', tehran ? '۲ فروردین ۱۴۰۳' : '۱ فروردین ۱۴۰۳', tehran ? 'Mar 21, 2024' : 'Mar 20, 2024'],
    ['2024-03-19T21:30:00.000Z', tehran ? '۱ فروردین ۱۴۰۳' : '۲۹ اسفند ۱۴۰۲', tehran ? 'Mar 20, 2024' : 'Mar 19, 2024'],
    ['2024-03-20garbage', '۱ فروردین ۱۴۰۳', 'Mar 20, 2024'],
    ['not a date', 'not a date', 'not a date'],
    ['Mar 5', 'Mar 5', 'Mar 5'], // the engine would guess a year
    ['', '-', '-'],
    ['   ', '-', '-'],
    [null, '-', '-'],
    [undefined, '-', '-'],
    [0, '-', '-'],
  ])('formatDate(%j)', (value, persian, english) => {
    expect(formatDate(value, true)).toBe(persian);
    expect(formatDate(value, false)).toBe(english);
  });

  it.each<[unknown, string, string]>([
    ['2024-03-20', '۱۴۰۳/۰۱/۰۱', '2024-03-20'],
    ['2025-03-20', '۱۴۰۳/۱۲/۳۰', '2025-03-20'],
    ['2024-03-20T22:30:00Z', tehran ? '۱۴۰۳/۰۱/۰۲' : '۱۴۰۳/۰۱/۰۱', tehran ? '2024-03-21' : '2024-03-20'],
    ['garbage', 'garbage', 'garbage'],
    ['', '-', '-'],
  ])('formatDateShort(%j)', (value, persian, english) => {
    expect(formatDateShort(value, true)).toBe(persian);
    expect(formatDateShort(value, false)).toBe(english);
  });

  it('reads the same local day in toJalali as the formatters show', () => {
    expect(toJalali('2024-03-20T22:30:00Z')).toEqual({ jy: 1403, jm: 1, jd: tehran ? 2 : 1 });
    expect(toJalali('2024-03-20')).toEqual({ jy: 1403, jm: 1, jd: 1 });
  });
});
