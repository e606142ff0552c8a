// The period a figure covers: calendar days on the device's local clock, in the calendar the interface
// shows (Jalali in Persian, Gregorian in English). "This month" is the calendar month, never the last 30
// days, and a sale at 01:00 local time belongs to its own local day.
import { calendarDayOf, localDayOf } from '../i18n/calendarDay';
import { isPersianUi } from '../i18n/formatting';
import { formatIsoDateParts, gregorianToJalali, jalaliMonthLength, jalaliToGregorian } from '../i18n/jalali';

export type CalendarKind = 'jalali' | 'gregorian';

/** First and last local day of a period, inclusive, as "YYYY-MM-DD" (Gregorian) texts. */
export interface DayRange {
  from: string;
  to: string;
}

export const interfaceCalendar = (): CalendarKind => (isPersianUi() ? 'jalali' : 'gregorian');

const isoOf = (date: Date) => {
  const d = localDayOf(date);
  return formatIsoDateParts(d.year, d.month, d.day);
};

const gregorianIso = (y: number, m: number, d: number) => isoOf(new Date(y, m - 1, d, 12));
const jalaliIso = (jy: number, jm: number, jd: number) => {
  const g = jalaliToGregorian(jy, jm, jd);
  return formatIsoDateParts(g.gy, g.gm, g.gd);
};

/** The months from..to (inclusive, 1-based) of the calendar year holding today. */
function monthsOf(calendar: CalendarKind, now: Date, span: (month: number) => [number, number]): DayRange {
  const today = localDayOf(now);
  if (calendar === 'jalali') {
    const { jy, jm } = gregorianToJalali(today.year, today.month, today.day);
    const [first, last] = span(jm);
    return { from: jalaliIso(jy, first, 1), to: jalaliIso(jy, last, jalaliMonthLength(jy, last)) };
  }
  const [first, last] = span(today.month);
  return { from: gregorianIso(today.year, first, 1), to: gregorianIso(today.year, last + 1, 0) };
}

/**
 * The days a period key covers at `now`; null for "all" and for keys it does not name (everything).
 * "month" and "year" are the keys the dashboard sends; "this_week" is today and the six days before.
 */
export function periodRange(key: unknown, calendar: CalendarKind = interfaceCalendar(), now: Date = new Date()): DayRange | null {
  const today = isoOf(now);
  switch (key) {
    case 'today':
      return { from: today, to: today };
    case 'this_week':
      return { from: isoOf(new Date(now.getFullYear(), now.getMonth(), now.getDate() - 6, 12)), to: today };
    case 'month':
    case 'this_month':
      return monthsOf(calendar, now, (m) => [m, m]);
    case 'this_quarter':
      return monthsOf(calendar, now, (m) => [3 * Math.ceil(m / 3) - 2, 3 * Math.ceil(m / 3)]);
    case 'year':
    case 'this_year':
      return monthsOf(calendar, now, () => [1, 12]);
    default:
      return null;
  }
}

/** The local day of a stored date as "YYYY-MM-DD", or null when it cannot be read. */
export function localDayText(value: unknown): string | null {
  const day = calendarDayOf(value);
  return day ? formatIsoDateParts(day.year, day.month, day.day) : null;
}

/** Whether a stored date falls in the range; a missing or unreadable date counts in every period. */
export function isWithin(value: unknown, range: DayRange | null): boolean {
  if (!range) return true;
  const day = localDayText(value);
  return day === null || (day >= range.from && day <= range.to);
}

/** The sales report's preset periods, in the order it offers them; "custom" is a period set by hand. */
export const REPORT_PRESETS = ['today', 'yesterday', 'last7days', 'last30days', 'thisMonth', 'lastMonth', 'thisSeason', 'thisYear', 'allTime'] as const;
export type ReportPreset = (typeof REPORT_PRESETS)[number] | 'custom';

/** An open side of a period is an empty text. */
export interface ReportPeriod {
  from: string;
  to: string;
}

/**
 * The local days of a report preset at `now`, months, seasons and years in the interface's calendar. "All
 * time" has no bounds, so no sale falls out of it whatever its date; an unknown key (and "custom") is today.
 */
export function reportDateRange(preset: string, calendar: CalendarKind = interfaceCalendar(), now: Date = new Date()): ReportPeriod {
  const today = isoOf(now);
  const daysBack = (n: number) => isoOf(new Date(now.getFullYear(), now.getMonth(), now.getDate() - n, 12));
  const local = localDayOf(now);
  // Year and month in the calendar, 1-based, and how to write a day of it.
  let year = local.year;
  let month = local.month;
  let dayOf = gregorianIso;
  let lastDay = (y: number, m: number) => new Date(y, m, 0).getDate();
  if (calendar === 'jalali') {
    const j = gregorianToJalali(local.year, local.month, local.day);
    year = j.jy;
    month = j.jm;
    dayOf = jalaliIso;
    lastDay = jalaliMonthLength;
  }
  switch (preset) {
    case 'allTime':
      return { from: '', to: '' };
    case 'yesterday':
      return { from: daysBack(1), to: daysBack(1) };
    case 'last7days':
      return { from: daysBack(6), to: today };
    case 'last30days':
      return { from: daysBack(29), to: today };
    case 'thisMonth':
      return { from: dayOf(year, month, 1), to: today };
    case 'lastMonth': {
      const [y, m] = month === 1 ? [year - 1, 12] : [year, month - 1];
      return { from: dayOf(y, m, 1), to: dayOf(y, m, lastDay(y, m)) };
    }
    case 'thisSeason':
      return { from: dayOf(year, Math.floor((month - 1) / 3) * 3 + 1, 1), to: today };
    case 'thisYear':
      return { from: dayOf(year, 1, 1), to: today };
    default:
      return { from: today, to: today };
  }
}
