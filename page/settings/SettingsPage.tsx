// Settings: the organization's profile, its members, the storage mode with synchronisation, the look and
// language, and the updater inside the desktop host. The page edits nothing itself: each change goes to
// its holder (the organization context, the storage manager, the theme and language providers).
import { Suspense, lazy, useEffect, useState, type ReactNode } from 'react';
import { Building2, Cloud, Database, Globe, Monitor, Moon, Palette, RefreshCw, Sun, Users, CircleArrowUp } from 'lucide-react';
import { useAuth } from '../account/AuthProvider';
import { CreateOrganizationModal } from '../account/CreateOrganizationModal';
import { EditOrganizationModal } from '../account/EditOrganizationModal';
import { MembersPage } from '../account/members/MembersPage';
import { useOrganization } from '../account/OrganizationProvider';
import { roleLabel } from '../account/roles';
import { useTheme, useTranslation, type ThemeMode } from '../i18n';
import type { SettingsPageProps } from '../shell/screen-contracts';
import { SCREENS } from '../shell/screens';
import { StuckChanges } from '../shell/StuckChanges';
import { useSyncStatus } from '../shell/useSyncStatus';
import { switchStorageMode } from '../shell/storageSwitch';
import { isDesktopHost } from '../store/host';
import { storageManager } from '../store/storage';
import { SyncManager } from '../store/sync/SyncManager';
import { Badge, Button, Card, PageHeader } from '../ui';
import { ProductThumbnail } from '../ui/ProductThumbnail';
import { UpdaterPanel } from './updater/UpdaterPanel';
import { StorefrontAddressCard } from '../storefront/StorefrontAddressCard';
import { languageText } from '../i18n/localTexts';

/** Local mode works on the records kept on this device, never on the cloud shop's. */
const LOCAL_MODE_OWN_RECORDS = {
  fa: 'در حالت محلی فقط اطلاعاتی که روی همین دستگاه ذخیره شده‌اند نمایش داده می‌شوند، نه اطلاعات فروشگاه در سرور ابری.',
  en: "Local mode shows this device's own records, not the cloud shop's.",
};
const OWNER_EDITS_PROFILE = {
  fa: 'فقط مالک سازمان مشخصات سازمان را ویرایش می‌کند؛ شما این بخش را فقط می‌بینید.',
  en: 'Only the owner edits the organization profile; you see it read-only.',
};
const LOCAL_ENGINE_NAME = {
  desktop: { fa: 'پایگاه دادهٔ این رایانه', en: 'This computer’s database' },
  browser: { fa: 'حافظهٔ مرورگر', en: 'Browser storage' },
};
import { routeOfTab, shownTabs, syncFailureLine, syncResultLine, tabOfRoute, type SettingsTab } from './settingsTabs';

const CloudMovePanel = lazy(() => import('../migration/CloudMovePanel').then((m) => ({ default: m.CloudMovePanel })));

const TAB_LABELS: Record<SettingsTab, [string, ReactNode]> = {
  org: ['navigation.settingsGeneral', <Building2 key="i" size={16} />],
  members: ['navigation.settingsMembers', <Users key="i" size={16} />],
  sync: ['navigation.settingsSync', <Database key="i" size={16} />],
  appearance: ['navigation.settingsAppearance', <Palette key="i" size={16} />],
  updater: ['navigation.settingsUpdater', <CircleArrowUp key="i" size={16} />],
};

const text = (value: unknown) => (typeof value === 'string' ? value : value === undefined || value === null ? '' : String(value));

export function SettingsPage({ activeSubRoute = 'settings/org', onNavigate }: SettingsPageProps) {
  const { t } = useTranslation();
  const { isOwner, permissions } = useOrganization();
  const desktop = isDesktopHost();
  const [tab, setTab] = useState<SettingsTab>(() => tabOfRoute(activeSubRoute));
  useEffect(() => setTab(tabOfRoute(activeSubRoute)), [activeSubRoute]);
  const tabs = shownTabs({ canManageUsers: permissions.canManageUsers, isOwner, desktop });

  const choose = (next: SettingsTab) => {
    setTab(next);
    onNavigate?.(routeOfTab(next));
  };

  return (
    <div className="space-y-6" data-testid="settings-page">
      <PageHeader title={t('settings.title')} subtitle={t('settings.subtitle')} />
      <div role="tablist" className="flex flex-wrap gap-1 border-b border-neutral-200 dark:border-neutral-800">
        {tabs.map((id) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            onClick={() => choose(id)}
            className={`flex shrink-0 items-center gap-2 border-b-2 px-3 py-2 text-sm whitespace-nowrap ${
              tab === id
                ? 'border-neutral-900 font-medium text-neutral-900 dark:border-neutral-100 dark:text-neutral-100'
                : 'border-transparent text-neutral-500 hover:text-neutral-800 dark:hover:text-neutral-200'
            }`}
          >
            {TAB_LABELS[id][1]}
            {t(TAB_LABELS[id][0])}
          </button>
        ))}
      </div>
      {tabs.includes(tab) && (
        <div role="tabpanel">
          {tab === 'org' && <OrganizationTab />}
          {tab === 'members' && <MembersPage />}
          {tab === 'sync' && <SyncTab />}
          {tab === 'appearance' && <AppearanceTab />}
          {tab === 'updater' && <UpdaterPanel />}
        </div>
      )}
    </div>
  );
}

function OrganizationTab() {
  const { t, isPersian } = useTranslation();
  const { user, isCloudAuthenticated, openLoginModal, logout } = useAuth();
  const { activeOrganization, isOwner, userRole, refreshOrganizations } = useOrganization();
  const [editing, setEditing] = useState(false);
  const [creating, setCreating] = useState(false);
  const org = activeOrganization ?? {};
  const name = text(org.name);
  const status = text(org.status);
  const statusBadge = status === 'active' ? <Badge variant="success">{t('settings.statusActive')}</Badge> : <Badge>{status || '-'}</Badge>;
  // The member's role in this organization by its name; the account's own role in the service is an id.
  const accountRole = roleLabel(userRole, isPersian);
  const firstName = text(user?.first_name);
  const currency = text(org.currency) || 'TOMAN';
  const created = text(org.date_created);
  const open = () => isOwner && setEditing(true);

  return (
    <div className="space-y-6">
      <Card title={t('settings.userRoleInOrg')} subtitle={t('settings.membersTitle')}>
        <div className="flex flex-wrap items-center gap-4">
          <span
            className={`flex h-12 w-12 items-center justify-center rounded-full text-lg font-semibold text-white ${isCloudAuthenticated ? 'bg-blue-600' : 'bg-neutral-800'}`}
          >
            {firstName.charAt(0) || 'P'}
          </span>
          <div className="min-w-0 flex-1 space-y-1 text-sm">
            <div className="flex flex-wrap items-center gap-2">
              <span className="font-medium">{`${firstName} ${text(user?.last_name)}`.trim()}</span>
              <Badge variant={isCloudAuthenticated ? 'info' : 'neutral'}>{isCloudAuthenticated ? t('settings.cloudModeDesc', isPersian ? 'حالت همگام با فضای ابری' : 'Cloud Sync Mode') : t('settings.localOfflineMode')}</Badge>
            </div>
            <p className="text-neutral-500">
              <span dir="ltr">{text(user?.email)}</span>
            </p>
            <p data-testid="account-role">
              {t('settings.memberRole')}: {accountRole}
            </p>
          </div>
          {isCloudAuthenticated ? (
            <Button variant="secondary" onClick={() => void logout()}>
              {t('auth.logout')}
            </Button>
          ) : (
            <Button variant="secondary" onClick={openLoginModal}>
              {isPersian ? 'ورود به حساب ابری' : 'Sign in to the cloud'}
            </Button>
          )}
        </div>
      </Card>

      <Card
        title={t('settings.orgDetailsCard')}
        subtitle={t('settings.orgDetailsSubtitle')}
        action={
          <div className="flex flex-wrap gap-2">
            <Button variant="secondary" onClick={() => setCreating(true)}>
              {t('settings.createOrgBtn')}
            </Button>
            {isOwner ? (
              <Button onClick={open}>{t('settings.editOrgDetailsBtn')}</Button>
            ) : (
              <Badge>
                {t('settings.memberRole')}: {accountRole}
              </Badge>
            )}
          </div>
        }
      >
        {!isOwner && (
          <p className="mb-4 rounded-lg border border-amber-200 bg-amber-50 p-3 text-sm text-amber-800 dark:border-amber-900 dark:bg-amber-950 dark:text-amber-200">
            {languageText(OWNER_EDITS_PROFILE, !isPersian)}
          </p>
        )}
        <div className="flex flex-wrap items-start gap-4">
          <button type="button" onClick={open} disabled={!isOwner} title={isOwner ? t('settings.orgLogoChange') : undefined} className="shrink-0 disabled:cursor-default">
            {org.logo ? (
              <ProductThumbnail src={org.logo} alt={name} className="h-20 w-20 rounded-xl object-cover" />
            ) : (
              <span className="flex h-20 w-20 items-center justify-center rounded-xl bg-neutral-100 text-2xl font-bold dark:bg-neutral-900">
                {name.charAt(0) || 'P'}
              </span>
            )}
          </button>
          {Boolean(org.signature) && (
            <button type="button" onClick={open} disabled={!isOwner} title={t('settings.orgSignatureLabel')} className="hidden shrink-0 sm:block disabled:cursor-default">
              <ProductThumbnail src={org.signature} alt={t('settings.orgSignatureShortAlt')} fallbackText={t('settings.orgSignatureShortAlt')} className="h-20 w-20 rounded-xl object-contain" />
            </button>
          )}
          <div className="min-w-0 flex-1 space-y-1 text-sm">
            <div className="flex flex-wrap items-center gap-2">
              <span className="text-lg font-semibold">{name || '-'}</span>
              {statusBadge}
            </div>
            <p className="text-neutral-500">
              <span dir="ltr">@{text(org.slug) || '-'}</span>
            </p>
            <p className="text-neutral-500">
              {org.logo ? `✓ ${t('settings.orgLogoLabel')}` : `! ${t('settings.orgNoLogo')}`} ·{' '}
              {org.signature ? `✓ ${t('settings.orgSignatureStatusSet')}` : `○ ${t('settings.orgSignatureStatusNotSet')}`}
            </p>
          </div>
        </div>
        <dl className="mt-6 grid grid-cols-1 gap-4 text-sm sm:grid-cols-2 lg:grid-cols-4">
          <Value label={t('settings.orgName')} value={name || '-'} />
          <Value label={t('settings.orgSlug')} value={text(org.slug) || '-'} />
          <Value label={t('settings.orgCurrency')} value={currency === 'TOMAN' ? t('settings.currencyToman') : currency} />
          <Value label={t('settings.mainTimezone')} value={text(org.timezone) || 'Asia/Tehran'} />
          <Value label={t('settings.orgPhone')} value={text(org.phone) || '-'} />
          <Value label={t('settings.orgMobile')} value={text(org.mobile) || '-'} />
          <Value label={t('settings.orgAddress')} value={text(org.address) || '-'} wide />
        </dl>
        <div className="mt-6 flex flex-wrap items-center gap-2 border-t border-neutral-100 pt-4 text-sm text-neutral-500 dark:border-neutral-900">
          {t('settings.statusActive')}: {statusBadge}
          {created && <span className="ms-auto">{new Date(created).toLocaleDateString(isPersian ? 'fa-IR' : 'en-US')}</span>}
        </div>
      </Card>

      <StorefrontAddressCard />

      <EditOrganizationModal isOpen={editing} onClose={() => setEditing(false)} organization={activeOrganization} onSuccess={() => void refreshOrganizations()} />
      <CreateOrganizationModal isOpen={creating} onClose={() => setCreating(false)} onSuccess={() => void refreshOrganizations()} />
    </div>
  );
}

function Value({ label, value, wide = false }: { label: string; value: string; wide?: boolean }) {
  return (
    <div className={wide ? 'sm:col-span-2' : ''}>
      <dt className="text-neutral-500">{label}</dt>
      <dd className={`mt-1 font-medium ${wide ? 'line-clamp-2' : 'truncate'}`}>{value}</dd>
    </div>
  );
}

function SyncTab() {
  const { t, isPersian, locale } = useTranslation();
  const { isCloudAuthenticated, openLoginModal } = useAuth();
  const { refreshOrganizations } = useOrganization();
  const { mode, stuck } = useSyncStatus();
  const desktop = isDesktopHost();
  const [syncing, setSyncing] = useState(false);
  const [line, setLine] = useState<string | null>(null);

  const switchTo = (next: 'local_offline' | 'cloud_synced') => {
    if (next === 'cloud_synced' && !isCloudAuthenticated) {
      openLoginModal();
      return;
    }
    void switchStorageMode(next, locale);
  };

  const syncNow = async () => {
    setSyncing(true);
    setLine(null);
    try {
      const result = await SyncManager.syncLocalToCloud(storageManager.getCloudAdapter());
      setLine(syncResultLine(result, isPersian));
      await refreshOrganizations();
    } catch (error) {
      setLine(syncFailureLine(error, isPersian));
    } finally {
      setSyncing(false);
    }
  };

  const cloud = mode === 'cloud_synced';
  const active = <Badge variant="success">{t('settings.themeActive')}</Badge>;
  return (
    <div className="space-y-6">
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2">
        <ModeCard current={!cloud} onClick={() => switchTo('local_offline')} testId="mode-local">
          <div className="flex flex-wrap items-center gap-2">
            <Badge>{languageText(desktop ? LOCAL_ENGINE_NAME.desktop : LOCAL_ENGINE_NAME.browser, !isPersian)}</Badge>
            {!cloud && active}
          </div>
          <p className="mt-2 font-medium">
            {t('settings.localOfflineMode')} {t(desktop ? 'settings.localOfflineSQLite' : 'settings.localOfflineBrowser')}
          </p>
          <p className="mt-1 text-sm text-neutral-500">{t(desktop ? 'settings.localOfflineSQLiteDesc' : 'settings.localOfflineBrowserDesc')}</p>
          <p className="mt-1 text-sm text-amber-700 dark:text-amber-300" data-testid="mode-local-own-records">
            {languageText(LOCAL_MODE_OWN_RECORDS, !isPersian)}
          </p>
        </ModeCard>
        <ModeCard current={cloud} onClick={() => switchTo('cloud_synced')} testId="mode-cloud">
          <div className="flex flex-wrap items-center gap-2">
            <Cloud size={16} />
            {cloud && active}
          </div>
          <p className="mt-2 font-medium">{t('settings.cloudSyncMode')}</p>
          <p className="mt-1 text-sm text-neutral-500">{t('settings.cloudSyncModeDesc')}</p>
        </ModeCard>
      </div>
      <Card title={t('settings.cloudSyncStatusTitle')} subtitle={t('settings.cloudSyncStatusSubtitle')}>
        <p className="text-sm text-neutral-600 dark:text-neutral-400">{t('settings.cloudSyncStatusDesc')}</p>
        <div className="mt-4 flex flex-wrap items-center gap-3">
          <Button onClick={() => void syncNow()} isLoading={syncing} disabled={syncing} icon={<RefreshCw size={16} />}>
            {t('settings.manualSyncBtn')}
          </Button>
          <StuckChanges count={stuck} />
        </div>
        {line && (
          <p role="status" className="mt-3 text-sm" data-testid="sync-result">
            {line}
          </p>
        )}
      </Card>
      <BackupPanel />
      <Suspense fallback={null}>
        <CloudMovePanel />
      </Suspense>
    </div>
  );
}

/** The backup page at the end of the tab, loaded when the tab is first shown. */
function BackupPanel() {
  const Backup = SCREENS.BackupPage;
  if (!Backup) return null;
  return (
    <Suspense fallback={null}>
      <Backup />
    </Suspense>
  );
}

function ModeCard({ current, onClick, testId, children }: { current: boolean; onClick: () => void; testId: string; children: ReactNode }) {
  return (
    <button
      type="button"
      onClick={onClick}
      aria-pressed={current}
      data-testid={testId}
      className={`rounded-xl border p-4 text-start transition ${
        current ? 'border-neutral-900 ring-2 ring-neutral-900/10 dark:border-neutral-100' : 'border-neutral-200 hover:border-neutral-400 dark:border-neutral-800'
      }`}
    >
      {children}
    </button>
  );
}

const THEMES: readonly [ThemeMode, ReactNode][] = [
  ['light', <Sun key="i" size={18} />],
  ['dark', <Moon key="i" size={18} />],
  ['system', <Monitor key="i" size={18} />],
];
const THEME_KEYS: Record<string, [string, string]> = {
  light: ['settings.themeLight', 'settings.themeLightDesc'],
  dark: ['settings.themeDark', 'settings.themeDarkDesc'],
  system: ['settings.themeSystem', 'settings.themeSystemDesc'],
};

function AppearanceTab() {
  const { t, locale, setLocale } = useTranslation();
  const { theme, setTheme } = useTheme();
  const languages: readonly [string, string, string][] = [
    ['fa', 'settings.langPersian', 'settings.langPersianDesc'],
    ['en', 'settings.langEnglish', 'settings.langEnglishDesc'],
  ];
  return (
    <div className="space-y-6">
      <Card title={t('settings.appearanceTitle')} subtitle={t('settings.appearanceSubtitle')}>
        <div className="grid grid-cols-1 gap-3 md:grid-cols-3">
          {THEMES.map(([mode, icon]) => (
            <ModeCard key={mode} current={theme === mode} onClick={() => setTheme(mode)} testId={`theme-${mode}`}>
              <div className="flex items-center gap-2">
                {icon}
                <span className="font-medium">{t(THEME_KEYS[mode]![0])}</span>
                {theme === mode && <Badge variant="success">{t('settings.themeActive')}</Badge>}
              </div>
              <p className="mt-1 text-sm text-neutral-500">{t(THEME_KEYS[mode]![1])}</p>
            </ModeCard>
          ))}
        </div>
      </Card>
      <Card title={t('settings.languageTitle')} subtitle={t('settings.languageSubtitle')}>
        <div className="grid grid-cols-1 gap-3 md:grid-cols-2">
          {languages.map(([code, label, description]) => (
            <ModeCard key={code} current={locale === code} onClick={() => setLocale(code)} testId={`language-${code}`}>
              <div className="flex items-center gap-2">
                <Globe size={18} />
                <span className="font-medium">{t(label)}</span>
                {locale === code && <Badge variant="success">{t('settings.langActive')}</Badge>}
              </div>
              <p className="mt-1 text-sm text-neutral-500">{t(description)}</p>
            </ModeCard>
          ))}
        </div>
      </Card>
    </div>
  );
}
