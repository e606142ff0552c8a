// Jalali (Solar Hijri) calendar: a fixed arithmetic scheme with a 33-year leap cycle, not an astronomical
// calculation. The length of Esfand is derived from the conversion itself so both directions always agree.
import { calendarDayOf, localDayOf } from './calendarDay';

export interface JalaliDate {
  jy: number;
  jm: number;
  jd: number;
}

export interface GregorianDate {
  gy: number;
  gm: number;
  gd: number;
}

export const JALALI_MONTHS: readonly string[] = [
  'فروردین',
  'اردیبهشت',
  'خرداد',
  'تیر',
  'مرداد',
  'شهریور',
  'مهر',
  'آبان',
  'آذر',
  'دی',
  'بهمن',
  'اسفند',
];

export interface Weekday {
  key: 'sa' | 'su' | 'mo' | 'tu' | 'we' | 'th' | 'fr';
  label: string;
  short: string;
}

/** Saturday first, as the Persian week runs. */
export const WEEKDAYS: readonly Weekday[] = [
  { key: 'sa', label: 'شنبه', short: 'ش' },
  { key: 'su', label: 'یکشنبه', short: 'ی' },
  { key: 'mo', label: 'دوشنبه', short: 'د' },
  { key: 'tu', label: 'سه‌شنبه', short: 'س' },
  { key: 'we', label: 'چهارشنبه', short: 'چ' },
  { key: 'th', label: 'پنجشنبه', short: 'پ' },
  { key: 'fr', label: 'جمعه', short: 'ج' },
];

const DAYS_BEFORE_GREGORIAN_MONTH = [0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334];

const div = (a: number, b: number) => Math.floor(a / b);
const mod = (a: number, b: number) => a - b * Math.floor(a / b);

export function gregorianToJalali(gy: number | string, gm: number | string, gd: number | string): JalaliDate {
  const year = Number(gy);
  const month = Number(gm);
  const day = Number(gd);
  const daysBeforeMonth = DAYS_BEFORE_GREGORIAN_MONTH[month - 1] ?? Number.NaN;
  const y2 = month > 2 ? year + 1 : year;
  let days =
    355666 + 365 * year + div(y2 + 3, 4) - div(y2 + 99, 100) + div(y2 + 399, 400) + day + daysBeforeMonth;
  let jy = -1595 + 33 * div(days, 12053);
  days = mod(days, 12053);
  jy += 4 * div(days, 1461);
  days = mod(days, 1461);
  if (days > 365) {
    jy += div(days - 1, 365);
    days = mod(days - 1, 365);
  }
  if (days < 186) return { jy, jm: 1 + div(days, 31), jd: 1 + mod(days, 31) };
  return { jy, jm: 7 + div(days - 186, 30), jd: 1 + mod(days - 186, 30) };
}

function isGregorianLeap(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

export function jalaliToGregorian(jy: number | string, jm: number | string, jd: number | string): GregorianDate {
  const jYear = Number(jy);
  const jMonth = Number(jm);
  let gy = jYear <= 979 ? 621 : 1600;
  const y = jYear <= 979 ? jYear : jYear - 979;
  const monthDays = jMonth < 7 ? (jMonth - 1) * 31 : (jMonth - 7) * 30 + 186;
  let days = 365 * y + 8 * div(y, 33) + div(mod(y, 33) + 3, 4) + 78 + Number(jd) + monthDays;
  gy += 400 * div(days, 146097);
  days = mod(days, 146097);
  if (days > 36524) {
    days -= 1;
    gy += 100 * div(days, 36524);
    days = mod(days, 36524);
    if (days >= 365) days += 1;
  }
  gy += 4 * div(days, 1461);
  days = mod(days, 1461);
  if (days > 365) {
    gy += div(days - 1, 365);
    days = mod(days - 1, 365);
  }
  let gd = days + 1;
  const lengths = [31, isGregorianLeap(gy) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
  let gm = 1;
  while (gm < 12 && gd > lengths[gm - 1]) {
    gd -= lengths[gm - 1];
    gm += 1;
  }
  return { gy, gm, gd };
}

export function jalaliMonthLength(jy: number, jm: number): number {
  if (jm >= 1 && jm <= 6) return 31;
  if (jm >= 7 && jm <= 11) return 30;
  if (jm !== 12) return 30;
  const { gy, gm, gd } = jalaliToGregorian(jy, 12, 30);
  const back = gregorianToJalali(gy, gm, gd);
  return back.jy === jy && back.jm === 12 && back.jd === 30 ? 30 : 29;
}

/** Weekday of the month's first day, Saturday 0 to Friday 6 (the index into WEEKDAYS). */
export function firstWeekdayOfJalaliMonth(jy: number, jm: number): number {
  const { gy, gm, gd } = jalaliToGregorian(jy, jm, 1);
  const noon = new Date(2000, 0, 1, 12);
  noon.setFullYear(gy, gm - 1, gd);
  return (noon.getDay() + 1) % 7;
}

export function formatIsoDateParts(y: number, m: number, d: number): string {
  return `${y}-${String(m).padStart(2, '0')}-${String(d).padStart(2, '0')}`;
}

export function todayIso(): string {
  const today = localDayOf(new Date());
  return formatIsoDateParts(today.year, today.month, today.day);
}

/** The Jalali date of a stored date; today when there is none or it cannot be read. */
export function toJalali(value?: unknown): JalaliDate {
  const day = calendarDayOf(value) ?? localDayOf(new Date());
  return gregorianToJalali(day.year, day.month, day.day);
}

export function jalaliToIso({ jy, jm, jd }: JalaliDate): string {
  const { gy, gm, gd } = jalaliToGregorian(jy, jm, jd);
  return formatIsoDateParts(gy, gm, gd);
}
