// Every inventory write checks the member's flag where it is made, not only by hiding buttons.
import { mayWrite } from '../../account/writeAccess';
import type { Permissions } from '../../account/roles';
import { InventoryError } from '../inventory-errors';

export function mayManageInventory(permissions: Partial<Permissions>): boolean {
  return mayWrite(permissions, 'adjustStock');
}

/** Runs the write when the member may manage inventory; otherwise refuses without touching the store. */
export async function guardedInventoryWrite<T>(permissions: Partial<Permissions>, run: () => Promise<T>): Promise<T> {
  if (!mayManageInventory(permissions)) throw new InventoryError('notAllowed');
  return run();
}
