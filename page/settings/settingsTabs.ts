// The settings page's tabs, the tab a route opens, and the line a manual synchronisation leaves.
import { failureReason } from '../i18n/failureText';
import { toPersianDigits } from '../i18n/formatting';
import { pluralForm } from '../i18n/translate';
import type { SyncResult } from '../store/sync/SyncManager';

export const SETTINGS_TABS = ['org', 'members', 'sync', 'appearance', 'updater'] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

/** The tab of a settings route; the first rule that matches wins. */
export function tabOfRoute(route: string): SettingsTab {
  if (route.includes('members') || route.includes('users')) return 'members';
  if (route.includes('sync') || route.includes('storage') || route.includes('backup')) return 'sync';
  if (route.includes('appearance') || route.includes('theme')) return 'appearance';
  if (route.includes('updater') || route.includes('version')) return 'updater';
  return 'org';
}

export const routeOfTab = (tab: SettingsTab) => (tab === 'org' ? 'settings/org' : `settings/${tab}`);

export interface TabRights {
  canManageUsers: boolean;
  isOwner: boolean;
  desktop: boolean;
}

export function shownTabs({ canManageUsers, isOwner, desktop }: TabRights): SettingsTab[] {
  return SETTINGS_TABS.filter((tab) => (tab === 'members' ? canManageUsers || isOwner : tab === 'updater' ? desktop : true));
}


/** What a manual synchronisation did; a stuck change was not sent, and the line says so. */
export function syncResultLine(result: SyncResult, persian: boolean): string {
  const n = (value: number) => (persian ? toPersianDigits(value, true) : String(value));
  let line = persian
    ? `همگام‌سازی انجام شد: ${n(result.success)} رکورد داده موفق، ${n(result.failed)} ناموفق.`
    : `Synchronised: ${n(result.success)} ${pluralForm({ one: 'record', other: 'records' }, 'en', result.success)} succeeded, ${n(result.failed)} failed.`;
  if (result.mediaSynced > 0 || result.mediaFailed > 0) {
    line += persian ? ` (${n(result.mediaSynced)} تصویر به فضای ابری منتقل شد)` : ` (${n(result.mediaSynced)} ${pluralForm({ one: 'image', other: 'images' }, 'en', result.mediaSynced)} moved to the cloud)`;
  }
  if (result.stuck > 0) {
    line += persian
      ? ` ${n(result.stuck)} تغییر گیر کرده و ارسال نشد؛ آن‌ها را در فهرست زیر دوباره امتحان کنید یا کنار بگذارید.`
      : ` ${n(result.stuck)} ${pluralForm({ one: 'stuck change was not sent: retry or discard it', other: 'stuck changes were not sent: retry or discard them' }, 'en', result.stuck)} in the list below.`;
  }
  return line;
}

export function syncFailureLine(error: unknown, persian: boolean): string {
  return (persian ? 'خطا در همگام‌سازی: ' : 'Sync error: ') + failureReason(error, persian ? 'fa' : 'en');
}
