// One purchasing write per press: the member's flag checked where the write is made, the button
// disabled while it runs, and a failure kept as a translated message.
import { useTranslation } from '../../i18n';
import { writeRefusalText } from '../../account/writeAccess';
import { useState } from 'react';
import { useOrganization } from '../../account/OrganizationProvider';
import { useSinglePress } from '../../accounting/useSinglePress';
import { guardedPurchasingWrite, mayPurchasingWrite, PurchasingWriteDenied } from '../purchasing-write-guard';
import { PurchasingError } from '../purchasing-errors';
import { ValueError, valueErrorText } from '../../store/value-checks';
import { usePurchasingTexts, type PurchasingText } from './purchasingTexts';

type Failure = 'saveFailed' | 'deleteFailed' | 'receiveFailed';

export interface PurchasingWriter {
  busy: boolean;
  error: string | null;
  clearError: () => void;
  allowed: boolean;
  /** Runs the write once per press; true when it succeeded. */
  run: (what: string, write: () => Promise<unknown>, failure?: Failure) => Promise<boolean>;
}

export function usePurchasingWrite(tag: string): PurchasingWriter {
  const { permissions } = useOrganization();
  const text = usePurchasingTexts();
  const english = useTranslation().locale === 'en';
  const [busy, once] = useSinglePress();
  const [error, setError] = useState<string | null>(null);
  const run: PurchasingWriter['run'] = async (what, write, failure = 'saveFailed') => {
    const done = await once(async () => {
      try {
        await guardedPurchasingWrite(permissions, write);
        setError(null);
        return true;
      } catch (problem) {
        console.error(`${tag} Error ${what}:`, problem);
        const refused = writeRefusalText(problem, english);
        if (problem instanceof PurchasingWriteDenied) setError(text('notAllowed'));
        else if (refused) setError(refused);
        else if (problem instanceof PurchasingError) setError(text(`refused_${problem.key}` as PurchasingText));
        else if (problem instanceof ValueError) setError(valueErrorText(problem, english ? 'en' : 'fa'));
        else setError(text(failure, { reason: problem instanceof Error ? problem.message : String(problem) }));
        return false;
      }
    });
    return done === true;
  };
  return { busy, error, clearError: () => setError(null), allowed: mayPurchasingWrite(permissions), run };
}
