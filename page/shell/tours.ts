// Guided tours: which elements a tour walks through, whether a tour has been seen on this device for an
// organization, and the one running tour. The overlay itself is driver.js.
import { driver, type Driver, type DriveStep, type Side, type Alignment } from 'driver.js';
import 'driver.js/dist/driver.css';
import type { TranslateFn } from '../i18n';
import { toPersianDigits } from '../i18n';
import { escapeHtml } from '../shared/markup';

export interface TourStep {
  anchor?: string;
  title: string;
  description: string;
  side: Side;
  align: Alignment;
}

export interface TourDefinition {
  id: string;
  steps: (t: TranslateFn, isRtl: boolean) => TourStep[];
}

const dashboardStep = (t: TranslateFn, anchor: string, key: string, side: Side, align: Alignment): TourStep => ({
  anchor,
  title: t(`onboarding.dashboard.${key}.title`),
  description: t(`onboarding.dashboard.${key}.description`),
  side,
  align,
});

export const TOURS: Readonly<Record<string, TourDefinition>> = {
  dashboard: {
    id: 'dashboard',
    steps: (t, isRtl) => {
      const towardsPage: Side = isRtl ? 'left' : 'right';
      return [
        dashboardStep(t, '#tour-dashboard-ribbon', 'welcome', 'bottom', 'center'),
        dashboardStep(t, '#tour-quick-actions', 'quickActions', 'bottom', 'center'),
        dashboardStep(t, '#tour-nav-products', 'products', towardsPage, 'start'),
        dashboardStep(t, '#tour-nav-inventory', 'inventory', towardsPage, 'start'),
        dashboardStep(t, '#tour-nav-orders', 'orders', towardsPage, 'start'),
        dashboardStep(t, '#tour-analytics-charts', 'analytics', 'top', 'center'),
        dashboardStep(t, '#tour-header-org', 'settings', 'bottom', isRtl ? 'start' : 'end'),
      ];
    },
  },
};

export interface StartOptions {
  orgId?: string | number | null;
  isRtl?: boolean;
  force?: boolean;
}

let running: Driver | null = null;

function isElementVisible(element: Element | null): boolean {
  if (!(element instanceof HTMLElement) || !element.isConnected) return false;
  const style = window.getComputedStyle(element);
  if (!element.offsetParent && style.position !== 'fixed') return false;
  const box = element.getBoundingClientRect();
  if (box.width <= 0 || box.height <= 0) return false;
  if (box.right <= 0 || box.left >= window.innerWidth || box.bottom <= 0 || box.top >= window.innerHeight) return false;
  return style.display !== 'none' && style.visibility !== 'hidden' && style.opacity !== '0';
}

const stepLine = (n: number, total: number, isRtl: boolean) =>
  isRtl ? `مرحله ${toPersianDigits(n)} از ${toPersianDigits(total)}` : `Step ${n} of ${total}`;

export const TourManager = {
  getStorageKey(tourId: string, orgId?: string | number | null): string {
    const scope = orgId === undefined || orgId === null || orgId === '' ? 'global' : String(orgId);
    return `pelmora_tour_seen_${tourId}_${scope}`;
  },

  isTourCompleted(tourId: string, orgId?: string | number | null): boolean {
    try {
      return localStorage.getItem(TourManager.getStorageKey(tourId, orgId)) === 'true';
    } catch {
      return false;
    }
  },

  markTourCompleted(tourId: string, orgId?: string | number | null): void {
    try {
      localStorage.setItem(TourManager.getStorageKey(tourId, orgId), 'true');
    } catch (error) {
      console.error('[Onboarding] Error saving tour state:', error);
    }
  },

  resetTour(tourId: string, orgId?: string | number | null): void {
    try {
      localStorage.removeItem(TourManager.getStorageKey(tourId, orgId));
    } catch (error) {
      console.error('[Onboarding] Error resetting tour state:', error);
    }
  },

  isElementVisible,

  startTour(tourId: string, t: TranslateFn, { orgId, isRtl = true, force = false }: StartOptions = {}): boolean {
    if (!force && TourManager.isTourCompleted(tourId, orgId)) return false;
    const tour = TOURS[tourId];
    if (!tour) {
      console.warn(`[Onboarding] Tour '${tourId}' not found in registry.`);
      return false;
    }
    TourManager.stopActiveTour();
    const kept = tour.steps(t, isRtl).filter((s) => !s.anchor || isElementVisible(document.querySelector(s.anchor)));
    if (kept.length === 0) {
      console.warn(`[Onboarding] No matching DOM elements found for tour '${tourId}'.`);
      return false;
    }
    const steps: DriveStep[] = kept.map((s, i) => ({
      element: s.anchor,
      popover: {
        title: escapeHtml(s.title),
        description: `${escapeHtml(s.description)}<span class="pelmora-tour-step">${stepLine(i + 1, kept.length, isRtl)}</span>`,
        side: s.side,
        align: s.align,
      },
    }));
    const tourDriver = driver({
      steps,
      animate: true,
      overlayColor: 'rgba(5, 7, 12, 0.72)',
      overlayOpacity: 1,
      stagePadding: 6,
      stageRadius: 10,
      allowClose: true,
      allowKeyboardControl: true,
      overlayClickBehavior: 'close',
      showProgress: false,
      showButtons: ['next', 'previous', 'close'],
      nextBtnText: t('onboarding.next'),
      prevBtnText: t('onboarding.prev'),
      doneBtnText: t('onboarding.done'),
      popoverClass: 'pelmora-tour',
      onPopoverRender: (popover) => popover.wrapper.setAttribute('dir', isRtl ? 'rtl' : 'ltr'),
      // Every way the user ends the tour (done, close, Escape, the dimmed area) passes here.
      onDestroyStarted: () => {
        TourManager.markTourCompleted(tourId, orgId);
        if (running === tourDriver) running = null;
        tourDriver.destroy();
      },
    });
    running = tourDriver;
    tourDriver.drive(0);
    return true;
  },

  /** Ends the running tour without marking it seen. */
  stopActiveTour(): void {
    const current = running;
    running = null;
    if (!current) return;
    current.destroy(); // destroy() skips onDestroyStarted, so nothing is marked

  },
};
