import { describe, expect, it, vi, afterEach } from 'vitest';
import * as jalaali from 'jalaali-js';
import {
  firstWeekdayOfJalaliMonth,
  formatIsoDateParts,
  gregorianToJalali,
  JALALI_MONTHS,
  jalaliMonthLength,
  jalaliToGregorian,
  jalaliToIso,
  toJalali,
  todayIso,
  WEEKDAYS,
} from './jalali';

describe('Jalali calendar against jalaali-js', () => {
  it('agrees on every day of the years 1300 to 1499, both ways, with the same month lengths', () => {
    const mismatches: string[] = [];
    let previous: number | null = null;
    for (let jy = 1300; jy <= 1499; jy++) {
      for (let jm = 1; jm <= 12; jm++) {
        const length = jalaali.jalaaliMonthLength(jy, jm);
        if (jalaliMonthLength(jy, jm) !== length) mismatches.push(`length ${jy}/${jm}`);
        for (let jd = 1; jd <= length; jd++) {
          const expected = jalaali.toGregorian(jy, jm, jd);
          const actual = jalaliToGregorian(jy, jm, jd);
          if (actual.gy !== expected.gy || actual.gm !== expected.gm || actual.gd !== expected.gd) {
            mismatches.push(`to Gregorian ${jy}/${jm}/${jd}`);
          }
          const back = gregorianToJalali(expected.gy, expected.gm, expected.gd);
          if (back.jy !== jy || back.jm !== jm || back.jd !== jd) mismatches.push(`to Jalali ${jy}/${jm}/${jd}`);
          // Consecutive Jalali days are consecutive Gregorian days.
          const dayNumber = Date.UTC(actual.gy, actual.gm - 1, actual.gd) / 86_400_000;
          if (previous !== null && dayNumber !== previous + 1) mismatches.push(`gap before ${jy}/${jm}/${jd}`);
          previous = dayNumber;
        }
      }
    }
    expect(mismatches.slice(0, 10)).toEqual([]);
  });

  it('has a leap year exactly where jy mod 33 is 1, 5, 9, 13, 17, 22, 26 or 30', () => {
    for (let jy = 1300; jy <= 1499; jy++) {
      const leap = [1, 5, 9, 13, 17, 22, 26, 30].includes(jy % 33);
      expect(jalaliMonthLength(jy, 12), String(jy)).toBe(leap ? 30 : 29);
      expect(jalaali.isLeapJalaaliYear(jy), String(jy)).toBe(leap);
    }
  });
});

describe('Jalali calendar examples', () => {
  it.each([
    [[2024, 3, 20], [1403, 1, 1]],
    [[2025, 3, 20], [1403, 12, 30]],
    [[2025, 3, 21], [1404, 1, 1]],
    [[2026, 3, 21], [1405, 1, 1]],
    [['2024', '03', '20'], [1403, 1, 1]],
  ])('gregorianToJalali %j gives %j', ([gy, gm, gd], [jy, jm, jd]) => {
    expect(gregorianToJalali(gy, gm, gd)).toEqual({ jy, jm, jd });
  });

  it.each([
    [[1403, 12, 30], [2025, 3, 20]],
    [[1403, 1, 1], [2024, 3, 20]],
    [[1402, 7, 31], [2023, 10, 23]], // day past the month's end carries into 1402/08/01
    [[1404, 12, 30], [2026, 3, 21]],
  ])('jalaliToGregorian %j gives %j', ([jy, jm, jd], [gy, gm, gd]) => {
    expect(jalaliToGregorian(jy, jm, jd)).toEqual({ gy, gm, gd });
  });

  it.each([
    [1403, 12, 30],
    [1404, 12, 29],
    [1404, 6, 31],
    [1404, 7, 30],
    [1404, 13, 30],
  ])('jalaliMonthLength(%i, %i) is %i', (jy, jm, length) => {
    expect(jalaliMonthLength(jy, jm)).toBe(length);
  });

  it('gives no date for a Gregorian month outside 1 to 12', () => {
    const { jy, jm, jd } = gregorianToJalali(2024, 13, 1);
    expect([jy, jm, jd].every(Number.isNaN)).toBe(true);
  });

  it('starts Farvardin 1403 on a Wednesday, Saturday being 0', () => {
    expect(firstWeekdayOfJalaliMonth(1403, 1)).toBe(4);
  });

  it('writes ISO dates without zero-filling the year', () => {
    expect(formatIsoDateParts(2024, 3, 5)).toBe('2024-03-05');
    expect(formatIsoDateParts(987, 12, 31)).toBe('987-12-31');
    expect(jalaliToIso({ jy: 1403, jm: 12, jd: 30 })).toBe('2025-03-20');
  });
});

describe('Jalali calendar against Intl Persian calendar', () => {
  const persian = new Intl.DateTimeFormat('en-US-u-ca-persian-nu-latn', {
    year: 'numeric', month: 'numeric', day: 'numeric', timeZone: 'UTC',
  });
  const partsOf = (date: Date) => {
    const parts = Object.fromEntries(persian.formatToParts(date).map((p) => [p.type, p.value]));
    return { jy: Number(parts.year), jm: Number(parts.month), jd: Number(parts.day) };
  };

  it.each(['1979-02-11', '2000-01-01', '2020-03-19', '2020-03-20', '2024-03-20', '2025-03-20', '2025-03-21', '2030-12-31', '2050-06-15'])(
    '%s', (iso) => {
      const [gy, gm, gd] = iso.split('-').map(Number);
      expect(gregorianToJalali(gy, gm, gd)).toEqual(partsOf(new Date(Date.UTC(gy, gm - 1, gd))));
    },
  );

  it('names months and weekdays as the platform does, with the non-joiner in سه‌شنبه', () => {
    const month = new Intl.DateTimeFormat('fa-IR-u-ca-persian', { month: 'long', timeZone: 'UTC' });
    const weekday = new Intl.DateTimeFormat('fa-IR', { weekday: 'long', timeZone: 'UTC' });
    JALALI_MONTHS.forEach((name, index) => {
      const { gy, gm, gd } = jalaliToGregorian(1403, index + 1, 15);
      expect(name).toBe(month.format(new Date(Date.UTC(gy, gm - 1, gd))));
    });
    // 16 March 2024 was a Saturday.
    WEEKDAYS.forEach((entry, index) => expect(entry.label).toBe(weekday.format(new Date(Date.UTC(2024, 2, 16 + index)))));
    expect(WEEKDAYS[3].label).toBe('سه\u200Cشنبه');
    expect(WEEKDAYS.map((w) => w.short).join('')).toBe('شیدسچپج');
  });
});

describe('toJalali', () => {
  afterEach(() => vi.useRealTimers());

  it('reads a plain date as written and falls back to today for what it cannot read', () => {
    vi.useFakeTimers({ now: new Date(2025, 2, 21, 9, 0) });
    expect(toJalali('2024-03-20')).toEqual({ jy: 1403, jm: 1, jd: 1 });
    expect(toJalali('not a date')).toEqual({ jy: 1404, jm: 1, jd: 1 });
    expect(toJalali()).toEqual({ jy: 1404, jm: 1, jd: 1 });
    expect(toJalali(42)).toEqual({ jy: 1404, jm: 1, jd: 1 });
    expect(todayIso()).toBe('2025-03-21');
  });
});
