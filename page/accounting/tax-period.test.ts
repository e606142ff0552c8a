import { describe, expect, it } from 'vitest';
import { isInPeriod, taxPeriod } from './tax-period';

describe('the quarter of a tax report', () => {
  it.each([
    ['spring of 1404 runs from Farvardin 1 to Khordad 31', 1404, 1, '2025-03-21', '2025-06-21', 'بهار 1404'],
    ['winter of 1403 ends on the last day of Esfand', 1403, 4, '2024-12-21', '2025-03-20', 'زمستان 1403'],
    ['a Gregorian year has calendar quarters', 2026, 2, '2026-04-01', '2026-06-30', 'تابستان 2026'],
  ])('%s', (_case, year, quarter, from, to, label) => {
    expect(taxPeriod(year, quarter)).toMatchObject({ from, to, label });
  });

  it('counts a record by its local day and none without a date', () => {
    const spring = taxPeriod(1404, 1);
    expect(isInPeriod({ date_created: '2025-06-21' }, spring)).toBe(true);
    expect(isInPeriod({ date_created: '2025-06-22' }, spring)).toBe(false);
    expect(isInPeriod({}, spring)).toBe(false);
  });
});
