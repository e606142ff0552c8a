import { useCallback, useEffect, useState } from 'react';
import { Menu, Search, UploadCloud, WifiOff } from 'lucide-react';
import { CloudAuthModal } from '../account/CloudAuthModal';
import { CreateOrganizationModal } from '../account/CreateOrganizationModal';
import { useOrganization } from '../account/OrganizationProvider';
import { useTranslation } from '../i18n';
import { OrganizationSwitcher } from './OrganizationSwitcher';
import { QuickSearchPalette } from './QuickSearchPalette';
import type { Navigate } from './screen-contracts';
import { StuckChanges } from './StuckChanges';
import { SyncButton } from './SyncButton';
import { ThemeMenu } from './ThemeMenu';
import { useNarrowWindow } from './useNarrowWindow';
import { useSyncStatus } from './useSyncStatus';
import { shellCountText, shellText } from './shellTexts';
import { lazyDialog } from '../ui/lazyDialog';

const FeedbackModal = lazyDialog(() => import('../account/FeedbackModal').then((m) => m.FeedbackModal));

export interface HeaderProps {
  onToggleSidebar: () => void;
  onNavigate: Navigate;
}

/** Ctrl+K or Cmd+K, in either case. */
export const isPaletteShortcut = (event: KeyboardEvent) => (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'k';

export function Header({ onToggleSidebar, onNavigate }: HeaderProps) {
  const { t, locale } = useTranslation();
  const { refreshOrganizations } = useOrganization();
  const narrow = useNarrowWindow();
  const sync = useSyncStatus();
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [createOrgOpen, setCreateOrgOpen] = useState(false);
  const [feedbackOpen, setFeedbackOpen] = useState(false);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!isPaletteShortcut(event)) return;
      event.preventDefault();
      setPaletteOpen((open) => !open);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const closePalette = useCallback(() => setPaletteOpen(false), []);
  const openCreateOrg = useCallback(() => setCreateOrgOpen(true), []);
  const openFeedback = useCallback(() => setFeedbackOpen(true), []);
  const { syncNow } = sync;
  const syncFromPalette = useCallback(() => void syncNow(), [syncNow]);
  const quickSearchTitle = `${t('common.quickSearchTitle', 'جستجوی سریع صفحات')} (Ctrl+K)`;

  return (
    <>
      <header
        className="sticky top-0 z-30 flex h-14 shrink-0 items-center gap-2 border-b border-neutral-200 bg-white/90 px-3 backdrop-blur sm:h-16 sm:gap-3 sm:px-5 dark:border-neutral-800 dark:bg-neutral-950/90"
        data-testid="header"
      >
        {narrow && (
          <button
            type="button"
            id="tour-mobile-menu-btn"
            onClick={onToggleSidebar}
            title={t('common.toggleSidebar')}
            aria-label={t('common.toggleSidebar')}
            className="flex h-9 w-9 shrink-0 items-center justify-center rounded-xl border border-neutral-200 dark:border-neutral-800"
          >
            <Menu className="h-5 w-5" aria-hidden="true" />
          </button>
        )}
        <OrganizationSwitcher onCreate={openCreateOrg} />
        <div className="flex-1" />
        <button
          type="button"
          onClick={() => setPaletteOpen(true)}
          title={quickSearchTitle}
          className="flex h-9 min-w-0 items-center gap-2 rounded-xl border border-neutral-200 bg-neutral-50 px-3 text-sm text-neutral-500 hover:bg-neutral-100 dark:border-neutral-800 dark:bg-neutral-900 dark:hover:bg-neutral-800"
          data-testid="quick-search-button"
        >
          <Search className="h-4 w-4 shrink-0" aria-hidden="true" />
          <span className="hidden truncate min-[420px]:inline">{t('common.quickSearch', 'جستجوی سریع صفحات...')}</span>
          <span className="truncate min-[420px]:hidden">{t('common.search', 'جستجو...')}</span>
          <kbd dir="ltr" className="hidden rounded border border-neutral-300 px-1.5 font-mono text-[10px] sm:inline dark:border-neutral-700">
            Ctrl K
          </kbd>
        </button>
        {sync.offline && (
          <span
            className="flex h-9 items-center gap-1.5 rounded-xl border border-amber-300 bg-amber-50 px-2.5 text-xs font-medium text-amber-800 dark:border-amber-800 dark:bg-amber-950/40 dark:text-amber-300"
            title={t('common.connectionStatus')}
            data-testid="connection-offline"
          >
            <WifiOff className="h-4 w-4" aria-hidden="true" />
            {t('common.offline')}
          </span>
        )}
        {sync.backOnline && (
          <span
            className="flex h-9 min-w-0 items-center gap-2 rounded-xl border border-emerald-300 bg-emerald-50 ps-2.5 pe-1 text-xs font-medium text-emerald-800 dark:border-emerald-800 dark:bg-emerald-950/40 dark:text-emerald-200"
            role="status"
            data-testid="back-online"
          >
            <span className="truncate" title={shellCountText('backOnline', locale, sync.waiting - sync.stuck)}>{shellCountText('backOnline', locale, sync.waiting - sync.stuck)}</span>
            <button
              type="button"
              onClick={() => void sync.syncNow()}
              disabled={sync.syncing}
              className="flex shrink-0 items-center gap-1 rounded-lg bg-emerald-600 px-2 py-1 font-semibold text-white hover:bg-emerald-700 disabled:opacity-60"
              data-testid="back-online-send"
            >
              <UploadCloud className="h-3.5 w-3.5" aria-hidden="true" />
              {shellText('sendWaiting', locale)}
            </button>
          </span>
        )}
        <StuckChanges count={sync.stuck} />
        <SyncButton status={sync} />
        <ThemeMenu />
      </header>
      <CloudAuthModal />
      <CreateOrganizationModal isOpen={createOrgOpen} onClose={() => setCreateOrgOpen(false)} onSuccess={() => void refreshOrganizations()} />
      <QuickSearchPalette
        isOpen={paletteOpen}
        onClose={closePalette}
        onNavigate={onNavigate}
        onSyncNow={syncFromPalette}
        onOpenCreateOrg={openCreateOrg}
        onOpenFeedback={openFeedback}
      />
      <FeedbackModal isOpen={feedbackOpen} onClose={() => setFeedbackOpen(false)} />
    </>
  );
}
