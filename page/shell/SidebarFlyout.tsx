import { createPortal } from 'react-dom';
import { useTranslation } from '../i18n';
import { NavIcon } from './icons';
import { isItemCurrent, type NavItem } from './navigation';
import type { RouteKey } from './screen-contracts';

export interface Flyout {
  key: string;
  title: string;
  items: NavItem[] | null;
  rect: DOMRect;
  isSingle: boolean;
  route?: RouteKey;
}

export interface SidebarFlyoutProps {
  flyout: Flyout;
  currentRoute: RouteKey;
  onChoose: (route: RouteKey) => void;
  onEnter: () => void;
  onLeave: () => void;
}

/** Where the flyout stands: beside the button on the page's side, kept inside the window's height. */
export function flyoutPlacement(rect: Pick<DOMRect, 'top' | 'left' | 'right'>, isRtl: boolean, viewport = { width: window.innerWidth, height: window.innerHeight }) {
  const top = Math.max(12, Math.min(rect.top, viewport.height - 380));
  return isRtl ? { top, right: viewport.width - rect.left + 10 } : { top, left: rect.right + 10 };
}

export function SidebarFlyout({ flyout, currentRoute, onChoose, onEnter, onLeave }: SidebarFlyoutProps) {
  const { t, isRtl } = useTranslation();
  const place = flyoutPlacement(flyout.rect, isRtl);
  return createPortal(
    <div
      role="menu"
      data-testid="sidebar-flyout"
      onMouseEnter={onEnter}
      onMouseLeave={onLeave}
      style={{ ...place, position: 'fixed' }}
      className="z-[100001] min-w-[210px] max-w-[270px] rounded-xl border border-neutral-800 bg-neutral-900 p-2 text-neutral-100 shadow-2xl"
    >
      <div className="flex items-center justify-between gap-2 px-2 py-1.5 text-sm font-bold">
        <span>{flyout.title}</span>
        {flyout.items && <span className="rounded-full bg-neutral-800 px-2 text-xs text-neutral-400">{flyout.items.length}</span>}
      </div>
      {flyout.items && (
        <div className="max-h-[70vh] overflow-y-auto">
          {flyout.items.map((item) => (
            <button
              key={item.route}
              type="button"
              role="menuitem"
              onClick={() => onChoose(item.route)}
              className={`flex w-full items-center gap-2 rounded-lg px-2 py-2 text-start text-sm ${
                isItemCurrent(item.route, currentRoute) ? 'bg-white font-bold text-neutral-900' : 'text-neutral-300 hover:bg-neutral-800'
              }`}
            >
              <NavIcon name={item.icon} className="h-4 w-4 shrink-0" />
              <span className="truncate">{item.label}</span>
            </button>
          ))}
        </div>
      )}
      {flyout.isSingle && flyout.route && (
        <button
          type="button"
          role="menuitem"
          onClick={() => onChoose(flyout.route!)}
          className="mt-1 w-full rounded-lg bg-neutral-800 px-2 py-2 text-sm text-neutral-100 hover:bg-neutral-700"
        >
          {t('common.clickToOpen', 'مشاهده صفحه')}
        </button>
      )}
    </div>,
    document.body,
  );
}
