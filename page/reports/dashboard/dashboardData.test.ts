import { describe, expect, it } from 'vitest';
import { signOutLocally } from '../../account/sessionSteps';
import { inTimeZone } from '../../../tests/support/timeZone';
import { filledSeries, formatChartDate, offersDemoData, rangeDays, readCachedSummary, writeCachedSummary } from './dashboardData';
import type { DashboardSummary } from '../../store/adapter/summaries';

describe('the time ranges on the local clock of Tehran', () => {
  inTimeZone('Asia/Tehran', -210);
  // 00:30 on 10 April in Tehran, still 9 April in UTC.
  const now = new Date('2025-04-09T21:00:00.000Z');

  it.each([
    ['7d', { from: '2025-04-04', to: '2025-04-10' }, 7],
    ['30d', { from: '2025-03-12', to: '2025-04-10' }, 30],
    ['all', {}, 1],
  ] as const)('%s covers %j', (range, days, points) => {
    expect(rangeDays(range, now)).toEqual(days);
    const series = filledSeries([{ date: '2025-04-10', revenue: 500, ordersCount: 1 }], range, now);
    expect(series).toHaveLength(points);
    expect(series.at(-1)).toEqual({ date: '2025-04-10', revenue: 500, ordersCount: 1 });
  });
});

describe('chart labels', () => {
  it.each([
    ['2025-03-21', true, '۱/۱'],
    ['2025-03-20', true, '۱۲/۳۰'],
    ['2025-03-21', false, 'Mar 21'],
    ['not a day', true, 'not a day'],
  ])('%s in %s is %s', (day, persian, label) => {
    expect(formatChartDate(day, persian)).toBe(label);
  });
});

describe('the session copy of the figures', () => {
  it('keeps one copy per organization and drops them all on sign-out', () => {
    writeCachedSummary(1, { totalProducts: 3 } as DashboardSummary);
    writeCachedSummary(2, { totalProducts: 5 } as DashboardSummary);
    sessionStorage.setItem('unrelated', 'stays');
    expect(readCachedSummary(2)?.totalProducts).toBe(5);
    signOutLocally({ client: { setToken: () => undefined }, storage: { setMode: () => undefined }, now: Date.now } as never);
    expect([readCachedSummary(1), readCachedSummary(2), sessionStorage.getItem('unrelated')]).toEqual([null, null, 'stays']);
  });
});

describe('the demo data offer', () => {
  const figures = (totalProducts: number) => ({ totalProducts }) as DashboardSummary;
  it.each([
    ['an empty shop, answered now', figures(0), false, true, true],
    ['kept figures of an empty visit, the service away', figures(0), false, false, false],
    ['kept figures while the answer is on its way', figures(0), true, false, false],
    ['a shop with products', figures(3), false, true, false],
    ['no figures at all', null, false, false, false],
  ] as const)('%s', (_case, summary, loading, fresh, offered) => {
    expect(offersDemoData(summary, { loading, fresh })).toBe(offered);
  });
});
