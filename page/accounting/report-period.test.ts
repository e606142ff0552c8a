import { describe, expect, it } from 'vitest';
import { TIME_ZONES, inTimeZone } from '../../tests/support/timeZone';
import { isWithin, localDayText, periodRange, reportDateRange } from './report-period';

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

// The sales report's presets on days at the edges of months, seasons and years, each [preset, from, to]
// for a local day; "2025-03-20" is Esfand 30 of the leap year 1403, "2025-03-21" Farvardin 1 of 1404.
const PRESET_TABLE: Array<[string, 'jalali' | 'gregorian', string, Array<[string, string, string]>]> = [
  ['2025-03-21', 'jalali', 'Farvardin 1', [
    ['today', '2025-03-21', '2025-03-21'],
    ['yesterday', '2025-03-20', '2025-03-20'],
    ['last7days', '2025-03-15', '2025-03-21'],
    ['last30days', '2025-02-20', '2025-03-21'],
    ['thisMonth', '2025-03-21', '2025-03-21'],
    ['lastMonth', '2025-02-19', '2025-03-20'],
    ['thisSeason', '2025-03-21', '2025-03-21'],
    ['thisYear', '2025-03-21', '2025-03-21'],
    ['allTime', '', ''],
    ['custom', '2025-03-21', '2025-03-21'],
  ]],
  ['2025-03-20', 'jalali', 'Esfand 30 of a leap year', [
    ['thisMonth', '2025-02-19', '2025-03-20'],
    ['lastMonth', '2025-01-20', '2025-02-18'],
    ['thisSeason', '2024-12-21', '2025-03-20'],
    ['thisYear', '2024-03-20', '2025-03-20'],
  ]],
  ['2024-04-03', 'jalali', 'Farvardin 15 after a common Esfand', [
    ['lastMonth', '2024-02-20', '2024-03-19'],
    ['thisSeason', '2024-03-20', '2024-04-03'],
  ]],
  ['2024-06-15', 'jalali', 'Khordad 26', [
    ['thisMonth', '2024-05-21', '2024-06-15'],
    ['lastMonth', '2024-04-20', '2024-05-20'],
    ['thisSeason', '2024-03-20', '2024-06-15'],
  ]],
  ['2024-01-15', 'gregorian', 'January', [
    ['lastMonth', '2023-12-01', '2023-12-31'],
    ['thisSeason', '2024-01-01', '2024-01-15'],
    ['thisYear', '2024-01-01', '2024-01-15'],
  ]],
  ['2024-03-01', 'gregorian', 'a leap February behind', [
    ['yesterday', '2024-02-29', '2024-02-29'],
    ['last7days', '2024-02-24', '2024-03-01'],
    ['lastMonth', '2024-02-01', '2024-02-29'],
    ['thisSeason', '2024-01-01', '2024-03-01'],
  ]],
  ['2024-12-31', 'gregorian', "the year's last day", [
    ['thisMonth', '2024-12-01', '2024-12-31'],
    ['thisSeason', '2024-10-01', '2024-12-31'],
    ['lastMonth', '2024-11-01', '2024-11-30'],
  ]],
];

describe.each(TIME_ZONES)('report presets in $zone', ({ zone, januaryOffset }) => {
  inTimeZone(zone, januaryOffset);

  describe.each(PRESET_TABLE)('on %s (%s, %s)', (day, calendar, _name, rows) => {
    it.each(rows)('%s runs from "%s" to "%s"', (preset, from, to) => {
      // Just after local midnight: the local day, never the UTC one, is today.
      const [y, m, d] = day.split('-').map(Number) as [number, number, number];
      expect(reportDateRange(preset, calendar, new Date(y, m - 1, d, 0, 20))).toEqual({ from, to });
    });
  });
});
