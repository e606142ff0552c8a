import { afterEach, describe, expect, it, vi } from 'vitest';
import { TourManager } from './tours';

const t = (key: string) => key;

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

describe('TourManager', () => {
  it('keeps the seen mark per tour and organization, or "global" without one', () => {
    expect(TourManager.getStorageKey('dashboard', 7)).toBe('pelmora_tour_seen_dashboard_7');
    expect(TourManager.getStorageKey('dashboard')).toBe('pelmora_tour_seen_dashboard_global');
    TourManager.markTourCompleted('dashboard', 7);
    expect(localStorage.getItem('pelmora_tour_seen_dashboard_7')).toBe('true');
    expect(TourManager.isTourCompleted('dashboard', 7)).toBe(true);
    expect(TourManager.isTourCompleted('dashboard', 8)).toBe(false);
    TourManager.resetTour('dashboard', 7);
    expect(TourManager.isTourCompleted('dashboard', 7)).toBe(false);
  });

  it('does not start a seen tour unless forced', () => {
    TourManager.markTourCompleted('dashboard', 3);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(TourManager.startTour('dashboard', t, { orgId: 3 })).toBe(false);
    expect(warn).not.toHaveBeenCalled();
    expect(TourManager.startTour('dashboard', t, { orgId: 3, force: true })).toBe(false);
    expect(warn).toHaveBeenCalledWith("[Onboarding] No matching DOM elements found for tour 'dashboard'.");
  });

  it('names an unknown tour in its warning', () => {
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    expect(TourManager.startTour('stock', t, { orgId: 1 })).toBe(false);
    expect(warn).toHaveBeenCalledWith("[Onboarding] Tour 'stock' not found in registry.");
  });

  it('counts a mark that cannot be read as not seen', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('blocked');
    });
    expect(TourManager.isTourCompleted('dashboard', 1)).toBe(false);
  });
});
