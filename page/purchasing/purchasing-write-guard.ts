// Purchasing writes check the member's flag where they are made, not only by hiding buttons.
import { mayWrite } from '../account/writeAccess';
import type { Permissions } from '../account/roles';

export class PurchasingWriteDenied extends Error {
  constructor() {
    super('Purchasing write not allowed for this member');
    this.name = 'PurchasingWriteDenied';
  }
}

export const mayPurchasingWrite = (permissions: Partial<Permissions>): boolean => mayWrite(permissions, 'savePurchaseOrder');

/** Runs the write when the member may manage purchasing; otherwise rejects without touching the store. */
export async function guardedPurchasingWrite<T>(permissions: Partial<Permissions>, run: () => Promise<T>): Promise<T> {
  if (!mayPurchasingWrite(permissions)) throw new PurchasingWriteDenied();
  return run();
}
