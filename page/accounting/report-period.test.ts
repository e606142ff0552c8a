import { describe, expect, it } from 'vitest';
import { TIME_ZONES, inTimeZone } from '../../tests/support/timeZone';
import { isWithin, localDayText, periodRange } from './report-period';

// 21 March 2025, 00:30 UTC: 04:00 on Farvardin 1 1404 in Tehran, 17:30 on 20 March (Esfand 30) in Los Angeles.
const NEW_YEAR_UTC = new Date(Date.UTC(2025, 2, 21, 0, 30));

const CASES: Record<string, Array<[string, Parameters<typeof periodRange>[1], string | null, string | null]>> = {
  'Asia/Tehran': [
    ['month', 'jalali', '2025-03-21', '2025-04-20'],
    ['this_month', 'gregorian', '2025-03-01', '2025-03-31'],
    ['year', 'jalali', '2025-03-21', '2026-03-20'],
    ['this_quarter', 'jalali', '2025-03-21', '2025-06-21'],
    ['today', 'jalali', '2025-03-21', '2025-03-21'],
    ['this_week', 'gregorian', '2025-03-15', '2025-03-21'],
    ['all', 'jalali', null, null],
    ['quarter', 'jalali', null, null],
  ],
  'America/Los_Angeles': [
    ['month', 'jalali', '2025-02-19', '2025-03-20'],
    ['this_month', 'gregorian', '2025-03-01', '2025-03-31'],
    ['year', 'jalali', '2024-03-20', '2025-03-20'],
    ['year', 'gregorian', '2025-01-01', '2025-12-31'],
    ['today', 'gregorian', '2025-03-20', '2025-03-20'],
  ],
};

describe.each(TIME_ZONES)('report periods in $zone', ({ zone, januaryOffset }) => {
  inTimeZone(zone, januaryOffset);

  it.each(CASES[zone]!)('%s in the %s calendar runs from %s to %s', (key, calendar, from, to) => {
    expect(periodRange(key, calendar, NEW_YEAR_UTC)).toEqual(from === null ? null : { from, to });
  });

  it('counts a timestamp by its local day and an undated record in every period', () => {
    const month = periodRange('this_month', 'jalali', NEW_YEAR_UTC);
    // 01:00 on Farvardin 1 in Tehran is 21:30 UTC on the day before; 23:30 on Esfand 30 is 20:00 UTC.
    expect(localDayText('2025-03-20T21:30:00.000Z')).toBe(zone === 'Asia/Tehran' ? '2025-03-21' : '2025-03-20');
    expect(isWithin('2025-03-20T21:30:00.000Z', month)).toBe(true);
    expect(isWithin('2025-03-20T20:00:00.000Z', month)).toBe(zone !== 'Asia/Tehran');
    expect(isWithin('2025-03-21', month)).toBe(zone === 'Asia/Tehran');
    expect(isWithin(undefined, month)).toBe(true);
    expect(isWithin('not a date', month)).toBe(true);
  });
});
