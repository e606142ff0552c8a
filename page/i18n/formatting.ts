// Digits, money and dates as every screen, printout and export shows them. Without an explicit language flag
// the formatters follow the document's language, which the language provider sets before it redraws.
import { calendarDayOf, type CalendarDay } from './calendarDay';
import { formatIsoDateParts, gregorianToJalali, JALALI_MONTHS, type JalaliDate } from './jalali';

const PERSIAN_DIGITS = ['۰', '۱', '۲', '۳', '۴', '۵', '۶', '۷', '۸', '۹'];

/** Persian until a language has been set: the page document itself starts as "fa". */
export function isPersianUi(): boolean {
  if (typeof document === 'undefined' || !document.documentElement) return true;
  const lang = document.documentElement.getAttribute('lang');
  return !lang || lang === 'fa';
}

function persianWanted(persian: boolean | undefined): boolean {
  return typeof persian === 'boolean' ? persian : isPersianUi();
}

function persianDigitsOf(text: string): string {
  return text.replace(/[0-9]/g, (digit) => PERSIAN_DIGITS[Number(digit)]);
}

export function toPersianDigits(value: unknown, force = false): string {
  if (value === undefined || value === null) return '';
  const text = String(value);
  if (!force && !isPersianUi()) return text;
  return persianDigitsOf(text);
}

const DECIMAL_NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;

/** A finite amount, or null for what cannot be read as one ("12,000", "0x10", "  ", Infinity). */
function amountOf(value: unknown): number | null {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null;
  if (value === undefined || value === null) return null;
  const text = String(value).trim();
  if (!DECIMAL_NUMBER.test(text)) return null;
  const amount = Number(text);
  return Number.isFinite(amount) ? amount : null;
}

const NUMBER_TEXT = new Intl.NumberFormat('en-US', { maximumFractionDigits: 3, useGrouping: true });

/** en-US grouping, at most three fraction digits; "-0" never shows, also when rounding reaches zero. */
function numberText(amount: number): string {
  const magnitude = NUMBER_TEXT.format(Math.abs(amount));
  return amount < 0 && /[1-9]/.test(magnitude) ? `-${magnitude}` : magnitude;
}

/** A plain number as screens show it: grouped thousands, the language's digits and decimal separator ("۳٫۵"). */
export function formatNumber(value: number, persian?: boolean): string {
  const text = numberText(value);
  return persianWanted(persian) ? persianDigitsOf(text).replace('.', '٫') : text;
}

/**
 * A percentage with a fixed count of fraction digits: "51.0%" in English, "٪۵۱٫۰" in Persian (the
 * Arabic percent sign before the figure, the Persian decimal separator). Unreadable values show as 0.
 */
export function formatPercent(value: unknown, persian?: boolean, fractionDigits = 1): string {
  const amount = amountOf(value) ?? 0;
  const magnitude = Math.abs(amount).toFixed(fractionDigits);
  const sign = amount < 0 && /[1-9]/.test(magnitude) ? '-' : '';
  if (!persianWanted(persian)) return `${sign}${magnitude}%`;
  return `${sign}٪${persianDigitsOf(magnitude).replace('.', '٫')}`;
}

/** The program's version on its own: "v1.4.0" in English, "نسخه ۱.۴.۰" in Persian. */
export function formatVersion(version: string, persian?: boolean): string {
  return persianWanted(persian) ? `نسخه ${persianDigitsOf(version)}` : `v${version}`;
}

export type CurrencyCode = 'TOMAN' | 'IRT' | 'IRR' | 'USD' | 'EUR' | (string & {});

export function formatCurrency(amount: unknown, currency?: CurrencyCode | null, persian?: boolean): string {
  const value = amountOf(amount);
  if (value === null) return '-';
  const code = currency || 'TOMAN';
  if (persianWanted(persian)) {
    const number = persianDigitsOf(numberText(value));
    if (code === 'TOMAN' || code === 'IRT') return `${number} تومان`;
    if (code === 'IRR') return `${number} ریال`;
    return currencySign(code, number);
  }
  const number = numberText(value);
  if (code === 'TOMAN') return `${number} Toman`;
  return currencySign(code, number);
}

function currencySign(code: string, number: string): string {
  if (code === 'USD') return `$${number}`;
  if (code === 'EUR') return `€${number}`;
  return `${number} ${code}`;
}

// The day is already settled; formatting it as a UTC day keeps the device's zone from moving it again.
const ENGLISH_DATE = new Intl.DateTimeFormat('en-US', { year: 'numeric', month: 'short', day: 'numeric', timeZone: 'UTC' });

/** No date at all: absent, empty or blank text, the number 0. */
function isMissing(value: unknown): boolean {
  return !value || (typeof value === 'string' && value.trim() === '');
}

function utcDateOf({ year, month, day }: CalendarDay): Date {
  const date = new Date(Date.UTC(2000, 0, 1, 12));
  date.setUTCFullYear(year, month - 1, day);
  return date;
}

/** "۱ فروردین ۱۴۰۳": day, month name, year, in Persian digits without zero-filling. */
export function formatJalaliLong({ jy, jm, jd }: JalaliDate): string {
  return `${persianDigitsOf(String(jd))} ${JALALI_MONTHS[jm - 1]} ${persianDigitsOf(String(jy))}`;
}

/** Long form: "۱ فروردین ۱۴۰۳" in Persian, "Mar 20, 2024" in English. */
export function formatDate(value: unknown, persian?: boolean): string {
  if (isMissing(value)) return '-';
  const day = calendarDayOf(typeof value === 'string' ? value : String(value));
  if (!day) return String(value);
  if (!persianWanted(persian)) return ENGLISH_DATE.format(utcDateOf(day));
  return formatJalaliLong(gregorianToJalali(day.year, day.month, day.day));
}

/** Short form: "۱۴۰۳/۰۱/۰۱" in Persian, "2024-03-20" in English. */
export function formatDateShort(value: unknown, persian?: boolean): string {
  if (isMissing(value)) return '-';
  const day = calendarDayOf(typeof value === 'string' ? value : String(value));
  if (!day) return String(value);
  if (!persianWanted(persian)) return formatIsoDateParts(day.year, day.month, day.day);
  const { jy, jm, jd } = gregorianToJalali(day.year, day.month, day.day);
  const pad = (n: number) => String(n).padStart(2, '0');
  return persianDigitsOf(`${jy}/${pad(jm)}/${pad(jd)}`);
}
