// Money writes check the member's flag where they are made, not only by hiding buttons.
import { failureReason } from '../i18n/failureText';
import { mayWrite, writeRefusalText } from '../account/writeAccess';
import type { Permissions } from '../account/roles';
import { AccountingError } from './accounting-errors';
import { IncompleteSaveError } from '../store/errors';
import type { AccountingRefusal } from './accounting-errors';
import type { MoneyText, MoneyTexts } from './screens/moneyTexts';
import { ValueError, valueErrorText } from '../store/value-checks';
import { isPersianUi } from '../i18n/formatting';

const REFUSAL_TEXTS: Record<AccountingRefusal, MoneyText> = {
  amountNotPositive: 'refusedAmount',
  accountInUse: 'refusedAccountInUse',
  landedCostNotFound: 'refusedLandedCostNotFound',
  allocationNotFound: 'refusedAllocationNotFound',
  needsConnection: 'refusedNeedsConnection',
  shiftHasOrders: 'refusedShiftHasOrders',
  chequeFieldsRequired: 'refusedChequeFields',
  allocationNotOfPurchase: 'refusedAllocationNotOfPurchase',
};

export class MoneyWriteDenied extends Error {
  constructor() {
    super('Financial writes not allowed for this member');
    this.name = 'MoneyWriteDenied';
  }
}

export const mayWriteMoney = (permissions: Partial<Permissions>) => mayWrite(permissions, 'saveTreasuryTransaction');

/** Runs the write when the member may write money records; otherwise rejects without touching the store. */
export async function guardedMoneyWrite<T>(permissions: Partial<Permissions>, run: () => Promise<T>): Promise<T> {
  if (!mayWriteMoney(permissions)) throw new MoneyWriteDenied();
  return run();
}

/** The translated message of a refused or failed money write. */
export function moneyErrorText(error: unknown, text: MoneyTexts, failure: 'saveFailed' | 'deleteFailed'): string {
  if (error instanceof MoneyWriteDenied) return text('notAllowed');
  const refused = writeRefusalText(error, !isPersianUi());
  if (refused) return refused;
  if (error instanceof ValueError) return valueErrorText(error, isPersianUi() ? 'fa' : 'en');
  if (error instanceof AccountingError) return text(REFUSAL_TEXTS[error.key], { id: String(error.id ?? '') });
  if (error instanceof IncompleteSaveError) return text('savedIncomplete');
  return text(failure, { reason: failureReason(error) });
}
