// The calendar day a stored date stands for. A plain "YYYY-MM-DD" is that day as written; a timestamp with a
// time part is the day on the device's local clock (a sale at 01:00 in Tehran belongs to that day, not to
// the day before in UTC).

export interface CalendarDay {
  year: number;
  month: number;
  day: number;
}

const PLAIN_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const FOUR_DIGIT_YEAR = /(^|\D)\d{4}(\D|$)/;
const DATE_PREFIX = /^(\d{4})-(\d{2})-(\d{2})/;

export function localDayOf(date: Date): CalendarDay {
  return { year: date.getFullYear(), month: date.getMonth() + 1, day: date.getDate() };
}

/** Normalises a written day (2024-02-30 is 1 March) through the local calendar at noon. */
function writtenDay(year: number, month: number, day: number): CalendarDay {
  const noon = new Date(2000, 0, 1, 12);
  noon.setFullYear(year, month - 1, day);
  return localDayOf(noon);
}

/** The day a date text stands for, or null when the text cannot be read as a date. */
export function calendarDayOf(value: unknown): CalendarDay | null {
  if (typeof value !== 'string' && !(value instanceof Date)) return null;
  if (value instanceof Date) return Number.isNaN(value.getTime()) ? null : localDayOf(value);
  const text = value.trim();
  const plain = PLAIN_DATE.exec(text);
  if (plain) return writtenDay(Number(plain[1]), Number(plain[2]), Number(plain[3]));
  // The engine's date parser guesses a year for texts such as "Mar 5" or "item 5"; only a text that names
  // a four-digit year is read as a date-time.
  const parsed = FOUR_DIGIT_YEAR.test(text) ? new Date(text) : new Date(Number.NaN);
  if (!Number.isNaN(parsed.getTime())) return localDayOf(parsed);
  // A date followed by something that is not a readable time still names its day.
  const dated = DATE_PREFIX.exec(text);
  return dated ? writtenDay(Number(dated[1]), Number(dated[2]), Number(dated[3])) : null;
}
