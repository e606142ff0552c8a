import { describe, expect, it } from 'vitest';
import { routeOfTab, shownTabs, syncResultLine, tabOfRoute } from './settingsTabs';

describe('settings tabs', () => {
  it.each([
    ['settings', 'org'],
    ['settings/general', 'org'],
    ['settings/members', 'members'],
    ['settings/users', 'members'],
    ['settings/sync', 'sync'],
    ['settings/backup', 'sync'],
    ['settings/theme', 'appearance'],
    ['settings/updater', 'updater'],
  ])('%s opens %s, and that tab leads back to a route opening it', (route, tab) => {
    expect(tabOfRoute(route)).toBe(tab);
    expect(tabOfRoute(routeOfTab(tabOfRoute(route)))).toBe(tab);
  });

  it('shows members to managers and owners, the updater in the desktop host only', () => {
    expect(shownTabs({ canManageUsers: false, isOwner: false, desktop: false })).toEqual(['org', 'sync', 'appearance']);
    expect(shownTabs({ canManageUsers: true, isOwner: false, desktop: true })).toEqual(['org', 'members', 'sync', 'appearance', 'updater']);
  });
});

describe('manual synchronisation line', () => {
  const nothing = { success: 0, failed: 0, stuck: 0, mediaSynced: 0, mediaFailed: 0 };
  it.each([
    ['an empty queue', nothing, true, 'همگام‌سازی انجام شد: ۰ رکورد داده موفق، ۰ ناموفق.'],
    ['images moved', { ...nothing, success: 2, mediaSynced: 3 }, false, 'Synchronised: 2 records succeeded, 0 failed. (3 images moved to the cloud)'],
    ['stuck changes', { ...nothing, success: 1, stuck: 2 }, false, 'Synchronised: 1 record succeeded, 0 failed. 2 stuck changes were not sent: retry or discard them in the list below.'],
    ['one of each', { ...nothing, success: 1, stuck: 1, mediaSynced: 1 }, false, 'Synchronised: 1 record succeeded, 0 failed. (1 image moved to the cloud) 1 stuck change was not sent: retry or discard it in the list below.'],
  ])('%s', (_name, result, persian, line) => {
    expect(syncResultLine(result, persian)).toBe(line);
  });

  it('never reports stuck changes as done in Persian either', () => {
    expect(syncResultLine({ ...nothing, stuck: 1 }, true)).toContain('۱ تغییر گیر کرده و ارسال نشد');
  });
});
