import { useCallback, useEffect } from 'react';
import { useOrganization } from '../account/OrganizationProvider';
import { useTranslation } from '../i18n';
import { TourManager } from './tours';

/** Tours need room for the sidebar and the cards; narrower windows never show one. */
export const TOUR_MIN_WIDTH = 1024;
const wideEnough = () => window.innerWidth >= TOUR_MIN_WIDTH;

export interface UseTourOptions {
  autoStartTour?: string;
  autoStartDelayMs?: number;
  autoStartCondition?: boolean;
}

export function useTour({ autoStartTour, autoStartDelayMs = 800, autoStartCondition }: UseTourOptions = {}) {
  const { t, isRtl } = useTranslation();
  const { activeOrganization } = useOrganization();
  const orgId = (activeOrganization?.id as string | number | undefined) ?? null;

  const startTour = useCallback(
    (tourId: string, options: { force?: boolean } = {}) => {
      if (!wideEnough()) return false;
      return TourManager.startTour(tourId, t, { orgId, isRtl, force: options.force ?? false });
    },
    [t, orgId, isRtl],
  );

  useEffect(() => {
    if (!autoStartTour || autoStartCondition === false || orgId === null || !wideEnough()) return;
    if (TourManager.isTourCompleted(autoStartTour, orgId)) return;
    const timer = window.setTimeout(() => startTour(autoStartTour), autoStartDelayMs);
    return () => window.clearTimeout(timer);
  }, [autoStartTour, autoStartDelayMs, autoStartCondition, orgId, startTour]);

  return {
    startTour,
    resetTour: (tourId: string) => TourManager.resetTour(tourId, orgId),
    isTourCompleted: (tourId: string) => TourManager.isTourCompleted(tourId, orgId),
    stopTour: () => TourManager.stopActiveTour(),
  };
}
