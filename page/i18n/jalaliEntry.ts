// Typed Jalali dates and the month on view of the date field's calendar.
import type { JalaliDate } from './jalali';
import { latinDigits } from './numberEntry';

export interface MonthOnView {
  year: number;
  month: number;
}

const pad = (n: number) => String(n).padStart(2, '0');

/** "1403/01/05": ASCII digits, month and day zero-filled. */
export function jalaliSlashText({ jy, jm, jd }: JalaliDate): string {
  return `${jy}/${pad(jm)}/${pad(jd)}`;
}

/**
 * A complete typed date ("1403/12/30", "1403-1-5", "1403\12\30", "۱۴۰۳/۱۲/۳۰"), or null. The day is not
 * held to the month's length: a day past the end carries into the next month.
 */
export function readTypedJalaliDate(text: string): JalaliDate | null {
  const parts = latinDigits(text).replace(/[/\\\-.\u066B]/g, '/').trim().split('/').map((part) => part.trim());
  if (parts.length !== 3 || !parts.every((part) => /^[0-9]+$/.test(part))) return null;
  const [jy, jm, jd] = parts.map(Number);
  if (jy < 1300 || jy > 1499 || jm < 1 || jm > 12 || jd < 1 || jd > 31) return null;
  return { jy, jm, jd };
}

/**
 * Whether a typed text cannot become a date by typing on: a character that no date holds, too many parts,
 * or three parts with a two-digit day that still do not read.
 */
export function typedDateRefused(text: string): boolean {
  const folded = latinDigits(text).trim();
  if (folded === '') return false;
  if (/[^0-9/\\\-.\u066B\s]/.test(folded) || folded.length > 10) return true;
  const parts = folded.split(/[/\\\-.\u066B]/);
  if (parts.length > 3) return true;
  return parts.length === 3 && parts[2]!.trim().length >= 2 && readTypedJalaliDate(folded) === null;
}

export function shiftMonth({ year, month }: MonthOnView, step: 1 | -1): MonthOnView {
  if (step === -1) return month === 1 ? { year: year - 1, month: 12 } : { year, month: month - 1 };
  return month === 12 ? { year: year + 1, month: 1 } : { year, month: month + 1 };
}

/** Today's year plus 5 down to minus 15, with the year on view added when browsing has left that range. */
export function yearChoices(todayYear: number, viewYear: number): number[] {
  const years = Array.from({ length: 21 }, (_, i) => todayYear + 5 - i);
  if (!years.includes(viewYear)) years.push(viewYear);
  return years.sort((a, b) => b - a);
}
