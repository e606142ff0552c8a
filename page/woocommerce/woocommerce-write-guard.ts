// The link's settings and actions need canManageOrgSettings, checked where the write is made (the service
// checks the member's role again on every relay request).
import { mayWrite } from '../account/writeAccess';
import type { Permissions } from '../account/roles';

export class WooWriteDenied extends Error {
  constructor() {
    super('WooCommerce settings and actions are not allowed for this member');
    this.name = 'WooWriteDenied';
  }
}

export const mayManageWooCommerce = (permissions: Partial<Permissions>) => mayWrite(permissions, 'saveWooCommerceSettings');

/** Runs the write or action when the member may manage the link; otherwise rejects before anything is sent. */
export async function guardedWooWrite<T>(permissions: Partial<Permissions>, run: () => Promise<T>): Promise<T> {
  if (!mayManageWooCommerce(permissions)) throw new WooWriteDenied();
  return run();
}
