// While the terminal covers the window the page beneath neither scrolls nor hands a wheel or touch on to it;
// only the terminal's own scroll regions and open dialogs scroll. Leaving puts back what the page had.
import { useEffect } from 'react';

export const LOCK_CLASS = 'pos-fullscreen-active';
const SCROLL_REGION = '.overflow-y-auto, .overflow-x-auto, .overflow-auto';
const DIALOG = '.pelmora-modal-backdrop';

function regionOf(target: EventTarget | null): Element | null | 'dialog' {
  if (!(target instanceof Element)) return 'dialog';
  if (target.closest(DIALOG)) return 'dialog';
  return target.closest(SCROLL_REGION);
}

/** A wheel passes only inside a dialog, or inside a scroll region that still has room in its direction. */
export function wheelBlocked(event: Pick<WheelEvent, 'target' | 'deltaY'>): boolean {
  const region = regionOf(event.target);
  if (region === 'dialog') return false;
  if (!region) return true;
  if (event.deltaY > 0) return Math.abs(region.scrollHeight - region.clientHeight - region.scrollTop) <= 1;
  if (event.deltaY < 0) return region.scrollTop <= 0;
  return false;
}

export function usePageLock(active: boolean): void {
  useEffect(() => {
    if (!active) return;
    const body = document.body;
    const root = document.documentElement;
    const kept = [body, root].map((el) => ({ el, overflow: el.style.overflow, chaining: el.style.overscrollBehavior }));
    for (const { el } of kept) {
      el.classList.add(LOCK_CLASS);
      el.style.overflow = 'hidden';
      el.style.overscrollBehavior = 'none';
    }
    const onWheel = (event: WheelEvent) => {
      if (wheelBlocked(event)) event.preventDefault();
    };
    const onTouch = (event: TouchEvent) => {
      if (regionOf(event.target) === null) event.preventDefault();
    };
    window.addEventListener('wheel', onWheel, { passive: false });
    window.addEventListener('touchmove', onTouch, { passive: false });
    // The host may or may not follow the page into full screen; the terminal covers the window either way.
    if (!document.fullscreenElement && typeof root.requestFullscreen === 'function') {
      root.requestFullscreen().catch(() => undefined);
    }
    return () => {
      window.removeEventListener('wheel', onWheel);
      window.removeEventListener('touchmove', onTouch);
      for (const { el, overflow, chaining } of kept) {
        el.classList.remove(LOCK_CLASS);
        el.style.overflow = overflow;
        el.style.overscrollBehavior = chaining;
      }
      if (document.fullscreenElement && typeof document.exitFullscreen === 'function') document.exitFullscreen().catch(() => undefined);
    };
  }, [active]);
}
