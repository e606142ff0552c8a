// The quarter a tax report covers: Solar Hijri seasons for years below 1500, Gregorian calendar quarters
// from 1500 on. Days are local calendar days, compared as "YYYY-MM-DD" texts.
import { calendarDayOf } from '../i18n/calendarDay';
import { formatIsoDateParts, jalaliMonthLength, jalaliToGregorian } from '../i18n/jalali';
import type { StoredRecord } from '../store/records';

const SEASONS = ['بهار', 'تابستان', 'پاییز', 'زمستان'];

export interface TaxPeriod {
  year: number;
  quarter: number;
  /** First and last local day, inclusive. */
  from: string;
  to: string;
  label: string;
}

export function taxPeriod(year = 1403, quarter = 1): TaxPeriod {
  const q = Math.min(4, Math.max(1, Math.trunc(quarter)));
  const label = quarter >= 1 && quarter <= 4 ? `${SEASONS[quarter - 1]} ${year}` : `فصل ${quarter} سال ${year}`;
  if (year < 1500) {
    const first = jalaliToGregorian(year, 3 * q - 2, 1);
    const last = jalaliToGregorian(year, 3 * q, jalaliMonthLength(year, 3 * q));
    return { year, quarter, label, from: formatIsoDateParts(first.gy, first.gm, first.gd), to: formatIsoDateParts(last.gy, last.gm, last.gd) };
  }
  const lastDay = new Date(year, 3 * q, 0).getDate();
  return { year, quarter, label, from: formatIsoDateParts(year, 3 * q - 2, 1), to: formatIsoDateParts(year, 3 * q, lastDay) };
}

/** The record's date_created falls in the period (a record without a readable date in none). */
export function isInPeriod(record: StoredRecord, period: TaxPeriod): boolean {
  const day = calendarDayOf(record.date_created);
  if (!day) return false;
  const text = formatIsoDateParts(day.year, day.month, day.day);
  return text >= period.from && text <= period.to;
}

/**
 * A tax invoice's party ids: a phone number is never a national id or an economic code, and the
 * records hold no such ids, so both stay empty.
 */
export const invoicePartyIds = () => ({ nationalId: '', economicCode: '' });
