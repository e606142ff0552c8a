import { useCallback, useState, type ReactNode } from 'react';
import { Header } from './Header';
import { Sidebar } from './Sidebar';
import type { Navigate, RouteKey } from './screen-contracts';
import { useNarrowWindow } from './useNarrowWindow';

export interface AppLayoutProps {
  currentRoute: RouteKey;
  onNavigate: Navigate;
  children?: ReactNode;
}

export function AppLayout({ currentRoute, onNavigate, children }: AppLayoutProps) {
  const narrow = useNarrowWindow();
  const [isMobileOpen, setMobileOpen] = useState(false);
  const [isCollapsed, setCollapsed] = useState(false);
  const closeDrawer = useCallback(() => setMobileOpen(false), []);
  const toggleCollapse = useCallback(() => setCollapsed((c) => !c), []);
  // The header's menu button: the drawer on a narrow window, the icon rail on a wide one.
  const toggleSidebar = useCallback(() => (narrow ? setMobileOpen((o) => !o) : setCollapsed((c) => !c)), [narrow]);

  return (
    <div className="flex min-h-screen bg-[#fafafa] text-neutral-900 dark:bg-[#0b0c0e] dark:text-neutral-100" data-testid="app-layout">
      <Sidebar
        currentRoute={currentRoute}
        onNavigate={onNavigate}
        isMobileOpen={isMobileOpen}
        onMobileClose={closeDrawer}
        isCollapsed={isCollapsed}
        onToggleCollapse={toggleCollapse}
      />
      <div className="flex h-screen min-w-0 flex-1 flex-col">
        <Header onToggleSidebar={toggleSidebar} onNavigate={onNavigate} />
        <main className="flex-1 overflow-x-hidden overflow-y-auto" data-testid="page-area" data-route={currentRoute}>
          <div className="mx-auto w-full max-w-[1280px] p-3 sm:p-5 lg:p-8">{children}</div>
        </main>
      </div>
    </div>
  );
}
