// One production write per press: the member's flags checked where the write is made, the button
// disabled while it runs, and a failure kept as a translated message for the dialog to show.
import { failureReason } from '../../i18n/failureText';
import { useTranslation } from '../../i18n';
import { writeRefusalText } from '../../account/writeAccess';
import { useState } from 'react';
import { useOrganization } from '../../account/OrganizationProvider';
import { useSinglePress } from '../../accounting/useSinglePress';
import { guardedProductionWrite, mayProductionWrite, ProductionWriteDenied, type ProductionWrite } from '../production-write-guard';
import { ProductionError } from '../production-errors';
import { ValueError, valueErrorText } from '../../store/value-checks';
import { useProductionTexts, type ProductionText } from './productionTexts';

export interface ProductionWriter {
  busy: boolean;
  error: string | null;
  clearError: () => void;
  /** Whether the member may make this kind of write (its buttons are disabled otherwise). */
  allowed: (kind?: ProductionWrite) => boolean;
  /** Runs the write once per press; true when it succeeded (and `after` ran). */
  run: (what: string, write: () => Promise<unknown>, options?: { kind?: ProductionWrite; failure?: 'saveFailed' | 'deleteFailed' }) => Promise<boolean>;
}

export function useProductionWrite(tag: string): ProductionWriter {
  const { permissions } = useOrganization();
  const text = useProductionTexts();
  const english = useTranslation().locale === 'en';
  const [busy, once] = useSinglePress();
  const [error, setError] = useState<string | null>(null);
  const run: ProductionWriter['run'] = async (what, write, options = {}) => {
    const done = await once(async () => {
      try {
        await guardedProductionWrite(permissions, options.kind ?? 'production', write);
        setError(null);
        return true;
      } catch (failure) {
        console.error(`${tag} Failed to ${what}:`, failure);
        setError(messageOf(failure, text, options.failure ?? 'saveFailed', english));
        return false;
      }
    });
    return done === true;
  };
  return { busy, error, clearError: () => setError(null), allowed: (kind = 'production') => mayProductionWrite(permissions, kind), run };
}

function messageOf(error: unknown, text: ReturnType<typeof useProductionTexts>, failure: 'saveFailed' | 'deleteFailed', english: boolean): string {
  if (error instanceof ProductionWriteDenied) return text(error.write === 'settlement' ? 'notAllowedMoney' : 'notAllowed');
  const refused = writeRefusalText(error, english);
  if (refused) return refused;
  if (error instanceof ProductionError) return text(`refused_${error.key}` as ProductionText);
  if (error instanceof ValueError) return valueErrorText(error, english ? 'en' : 'fa');
  if (error instanceof Error && error.name === 'AccountingError') return text('refused_amountNotPositive');
  return text(failure, { reason: failureReason(error) });
}
