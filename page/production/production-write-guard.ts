// Production writes check the member's flags where they are made, not only by hiding buttons: every
// write needs canManageProduction, a contractor settlement canViewFinancials as well.
import { mayWrite } from '../account/writeAccess';
import type { Permissions } from '../account/roles';

export type ProductionWrite = 'production' | 'settlement';

export class ProductionWriteDenied extends Error {
  constructor(readonly write: ProductionWrite) {
    super(`Production write ${write} not allowed for this member`);
    this.name = 'ProductionWriteDenied';
  }
}

export function mayProductionWrite(permissions: Partial<Permissions>, write: ProductionWrite): boolean {
  return mayWrite(permissions, write === 'settlement' ? 'settleContractor' : 'saveProductionOrder');
}

/** Runs the write when the member holds its flags; otherwise rejects without touching the store. */
export async function guardedProductionWrite<T>(permissions: Partial<Permissions>, write: ProductionWrite, run: () => Promise<T>): Promise<T> {
  if (!mayProductionWrite(permissions, write)) throw new ProductionWriteDenied(write);
  return run();
}
