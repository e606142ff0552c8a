import { useEffect, useMemo, useRef, useState, type MouseEvent } from 'react';
import { ChevronDown, ChevronLeft, ChevronRight, MessageSquare, X } from 'lucide-react';
import { useOrganization } from '../account/OrganizationProvider';
import { useTranslation } from '../i18n';
import { isDesktopHost } from '../store/host';
import { NavIcon } from './icons';
import { groupOfRoute, isEntryCurrent, isItemCurrent, sidebarEntries, type NavEntry } from './navigation';
import { SidebarFlyout, type Flyout } from './SidebarFlyout';
import { SidebarFooter } from './SidebarFooter';
import { SignOutQuestion } from './SignOutQuestion';
import type { Navigate, RouteKey } from './screen-contracts';
import { useNarrowWindow } from './useNarrowWindow';
import { lazyDialog } from '../ui/lazyDialog';

const FeedbackModal = lazyDialog(() => import('../account/FeedbackModal').then((m) => m.FeedbackModal));
const UserProfileModal = lazyDialog(() => import('../account/UserProfileModal').then((m) => m.UserProfileModal));

export interface SidebarProps {
  currentRoute: RouteKey;
  onNavigate: Navigate;
  isMobileOpen: boolean;
  onMobileClose: () => void;
  isCollapsed: boolean;
  onToggleCollapse: () => void;
}

const FLYOUT_CLOSE_MS = 150;
const rowClass = (current: boolean) =>
  current ? 'bg-white font-bold text-neutral-900' : 'text-neutral-300 hover:bg-neutral-800 hover:text-white';

export function Sidebar({ currentRoute, onNavigate, isMobileOpen, onMobileClose, isCollapsed, onToggleCollapse }: SidebarProps) {
  const { t, isRtl, locale } = useTranslation();
  const { permissions, isOwner } = useOrganization();
  const narrow = useNarrowWindow();
  const entries = useMemo(() => sidebarEntries({ t, permissions, isOwner, desktop: isDesktopHost(), locale }), [t, permissions, isOwner, locale]);
  const [openGroups, setOpenGroups] = useState<Record<string, boolean>>({});
  const [flyout, setFlyout] = useState<Flyout | null>(null);
  const closeTimer = useRef<number | undefined>(undefined);
  const [profileOpen, setProfileOpen] = useState(false);
  const [feedbackOpen, setFeedbackOpen] = useState(false);
  const [signOutOpen, setSignOutOpen] = useState(false);
  const rail = isCollapsed;

  // The group of the current route opens alone whenever the route changes.
  useEffect(() => {
    const group = groupOfRoute(entries, currentRoute);
    if (group) setOpenGroups({ [group]: true });
    // Only a change of route reopens; a change of language or flags keeps the user's choice.
  }, [currentRoute]);

  useBodyScrollLock(isMobileOpen);

  useEffect(() => {
    if (!flyout) return;
    const drop = () => setFlyout(null);
    window.addEventListener('scroll', drop, true);
    window.addEventListener('resize', drop);
    return () => {
      window.removeEventListener('scroll', drop, true);
      window.removeEventListener('resize', drop);
    };
  }, [flyout]);

  useEffect(() => () => window.clearTimeout(closeTimer.current), []);

  const cancelClose = () => window.clearTimeout(closeTimer.current);
  const scheduleClose = () => {
    cancelClose();
    closeTimer.current = window.setTimeout(() => setFlyout(null), FLYOUT_CLOSE_MS);
  };
  const showFlyout = (event: MouseEvent<HTMLElement>, key: string, title: string, entry?: NavEntry) => {
    if (!rail) return;
    cancelClose();
    setFlyout({
      key,
      title,
      items: entry && !entry.isSingle ? (entry.items ?? []) : null,
      rect: event.currentTarget.getBoundingClientRect(),
      isSingle: !!entry?.isSingle,
      route: entry?.route,
    });
  };

  const choose = (route: RouteKey) => {
    onNavigate(route);
    setFlyout(null);
    onMobileClose();
  };
  const toggleGroup = (key: string) => setOpenGroups((open) => (open[key] ? {} : { [key]: true }));
  const openFeedback = () => {
    setFeedbackOpen(true);
    onMobileClose();
  };

  const slideClass = narrow
    ? `fixed inset-y-0 start-0 z-50 transition-transform duration-300 ${isMobileOpen ? 'translate-x-0' : 'ltr:-translate-x-full rtl:translate-x-full'}`
    : 'sticky top-0 shrink-0';
  const width = rail ? 'w-[72px]' : narrow ? 'w-64' : 'w-[260px]';
  const towardsEdge = isRtl ? <ChevronRight className="h-4 w-4" /> : <ChevronLeft className="h-4 w-4" />;
  const towardsPage = isRtl ? <ChevronLeft className="h-4 w-4" /> : <ChevronRight className="h-4 w-4" />;

  return (
    <>
      {narrow && isMobileOpen && (
        <div className="fixed inset-0 z-40 bg-black/70" onClick={onMobileClose} data-testid="drawer-dimmer" aria-hidden="true" />
      )}
      <aside
        className={`${slideClass} ${width} flex h-screen flex-col bg-neutral-950 text-neutral-100`}
        data-testid="sidebar"
        data-collapsed={rail || undefined}
        data-open={narrow ? String(isMobileOpen) : undefined}
      >
        <div className={`flex h-16 shrink-0 items-center border-b border-neutral-800 ${rail ? 'justify-center' : 'justify-between gap-2 px-4'}`}>
          {rail ? (
            <button type="button" onClick={onToggleCollapse} title={t('common.expandSidebar')} aria-label={t('common.expandSidebar')}>
              <img src="/logo-light.png" alt="" className="h-9 w-9 rounded-lg bg-white object-contain p-0.5" />
            </button>
          ) : (
            <>
              <div className="flex min-w-0 items-center gap-2">
                <img
                  src="/logo-light.png"
                  alt=""
                  className="h-9 w-9 shrink-0 rounded-lg bg-white object-contain p-0.5"
                  onError={(event) => (event.currentTarget.style.display = 'none')}
                />
                <div className="min-w-0">
                  <p className="truncate text-sm font-bold">{t('common.appName')}</p>
                  <p className="truncate text-[11px] text-neutral-400">{t('common.appSubtitle')}</p>
                </div>
              </div>
              {narrow ? (
                <button type="button" onClick={onMobileClose} className="rounded-lg p-1.5 hover:bg-neutral-800" aria-label={t('common.close')}>
                  <X className="h-4 w-4" />
                </button>
              ) : (
                <button
                  type="button"
                  onClick={onToggleCollapse}
                  title={t('common.collapseSidebar')}
                  aria-label={t('common.collapseSidebar')}
                  className="rounded-lg p-1.5 text-neutral-400 hover:bg-neutral-800 hover:text-white"
                  data-testid="collapse-sidebar"
                >
                  {towardsEdge}
                </button>
              )}
            </>
          )}
        </div>
        {rail && (
          <button
            type="button"
            onClick={onToggleCollapse}
            title={t('common.expandSidebar')}
            aria-label={t('common.expandSidebar')}
            className="mx-auto mt-2 rounded-md p-1 text-neutral-400 hover:bg-neutral-800 hover:text-white"
          >
            {towardsPage}
          </button>
        )}

        <nav className={`pelmora-sidebar-scroll flex-1 overflow-y-auto py-3 ${rail ? 'px-2' : 'px-3'}`} aria-label={t('common.toggleSidebar')}>
          <ul className="space-y-1">
            {entries.map((entry) => {
              const current = isEntryCurrent(entry, currentRoute);
              const anchor = { id: `tour-nav-${entry.key}`, 'data-tour': `nav-${entry.key}`, 'data-nav': entry.key };
              if (rail) {
                const target = entry.isSingle ? entry.route : entry.items?.[0]?.route;
                return (
                  <li key={entry.key}>
                    <button
                      type="button"
                      {...anchor}
                      title={entry.label}
                      aria-label={entry.label}
                      onClick={() => target && choose(target)}
                      onMouseEnter={(event) => showFlyout(event, entry.key, entry.label, entry)}
                      onMouseLeave={scheduleClose}
                      className={`mx-auto flex h-11 w-11 items-center justify-center rounded-xl ${rowClass(current)}`}
                    >
                      <NavIcon name={entry.icon} />
                    </button>
                  </li>
                );
              }
              if (entry.isSingle) {
                return (
                  <li key={entry.key}>
                    <button
                      type="button"
                      {...anchor}
                      aria-current={current ? 'page' : undefined}
                      onClick={() => entry.route && choose(entry.route)}
                      className={`flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-sm ${rowClass(current)}`}
                    >
                      <NavIcon name={entry.icon} />
                      <span className="truncate">{entry.label}</span>
                    </button>
                  </li>
                );
              }
              const open = !!openGroups[entry.key];
              return (
                <li key={entry.key}>
                  <button
                    type="button"
                    {...anchor}
                    aria-expanded={open}
                    onClick={() => toggleGroup(entry.key)}
                    className={`flex w-full items-center gap-3 rounded-xl px-3 py-2.5 text-sm ${
                      current ? 'font-bold text-white' : 'text-neutral-300 hover:bg-neutral-800 hover:text-white'
                    }`}
                  >
                    <NavIcon name={entry.icon} />
                    <span className="flex-1 truncate text-start">{entry.label}</span>
                    <ChevronDown className={`h-4 w-4 transition-transform ${open ? 'rotate-180' : ''}`} aria-hidden="true" />
                  </button>
                  {open && (
                    <ul className="ms-5 mt-1 space-y-0.5 border-s border-neutral-800 ps-2" data-group-items={entry.key}>
                      {entry.items?.map((item) => {
                        const itemCurrent = isItemCurrent(item.route, currentRoute);
                        return (
                          <li key={item.route}>
                            <button
                              type="button"
                              data-route={item.route}
                              aria-current={itemCurrent ? 'page' : undefined}
                              onClick={() => choose(item.route)}
                              className={`flex w-full items-center gap-2 rounded-lg px-2.5 py-2 text-[13px] ${rowClass(itemCurrent)}`}
                            >
                              <NavIcon name={item.icon} className="h-4 w-4 shrink-0" />
                              <span className="truncate text-start">{item.label}</span>
                            </button>
                          </li>
                        );
                      })}
                    </ul>
                  )}
                </li>
              );
            })}
          </ul>
        </nav>

        <div className={`shrink-0 border-t border-neutral-800 py-2 ${rail ? 'px-2' : 'px-3'}`}>
          <button
            type="button"
            onClick={openFeedback}
            onMouseEnter={(event) => showFlyout(event, 'feedback', t('common.feedback', 'ارسال بازخورد'))}
            onMouseLeave={scheduleClose}
            title={rail ? t('common.feedback', 'ارسال بازخورد') : undefined}
            className={`flex items-center gap-3 rounded-xl text-sm text-neutral-300 hover:bg-neutral-800 hover:text-white ${
              rail ? 'mx-auto h-11 w-11 justify-center' : 'w-full px-3 py-2.5'
            }`}
          >
            <MessageSquare className="h-5 w-5" aria-hidden="true" />
            {!rail && <span>{t('common.feedback', 'ارسال بازخورد')}</span>}
          </button>
        </div>

        <SidebarFooter
          rail={rail}
          onOpenProfile={() => setProfileOpen(true)}
          onSignOut={() => setSignOutOpen(true)}
          onSignOutHover={(event) => showFlyout(event, 'logout', t('auth.logout', 'خروج از حساب کاربری'))}
          onHoverEnd={scheduleClose}
        />
      </aside>

      {rail && flyout && (
        <SidebarFlyout flyout={flyout} currentRoute={currentRoute} onChoose={choose} onEnter={cancelClose} onLeave={scheduleClose} />
      )}
      <UserProfileModal isOpen={profileOpen} onClose={() => setProfileOpen(false)} />
      <FeedbackModal isOpen={feedbackOpen} onClose={() => setFeedbackOpen(false)} />
      <SignOutQuestion isOpen={signOutOpen} onClose={() => setSignOutOpen(false)} onSignedOut={onMobileClose} />
    </>
  );
}

/** Switches the body's scrolling off while the drawer is open and gives back its former setting after. */
function useBodyScrollLock(locked: boolean): void {
  useEffect(() => {
    if (!locked) return;
    const former = document.body.style.overflow;
    document.body.style.overflow = 'hidden';
    return () => {
      document.body.style.overflow = former;
    };
  }, [locked]);
}
