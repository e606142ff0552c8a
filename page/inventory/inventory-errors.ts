// Refusals of the inventory stores and screens: an English message for logs and callers, and a reason
// the screens turn into a translated text.
export type InventoryRefusal =
  | 'notAllowed'
  | 'negativeCount'
  | 'wrongSign'
  | 'insufficientStock'
  | 'destinationSold'
  | 'warehouseInUse'
  | 'locationInUse'
  | 'stockNotBooked'
  | 'waitForSync'
  | 'organizationRequired';

const MESSAGES: Record<InventoryRefusal, string> = {
  notAllowed: 'Managing inventory is not allowed for this member',
  negativeCount: 'A counted balance cannot be negative',
  wrongSign: 'A movement that brings stock in cannot be negative',
  insufficientStock: 'The source warehouse does not hold that many units',
  destinationSold: 'The destination no longer holds what the transfer brought; deleting it would make stock',
  warehouseInUse: 'The warehouse holds stock or is referred to',
  locationInUse: 'The location is in use',
  stockNotBooked: 'The transfer is saved but its stock is not booked yet',
  waitForSync: 'The transfer is not in the service yet; send it once the changes are synced',
  organizationRequired: 'Active organization ID required',
};

export class InventoryError extends Error {
  override readonly name = 'InventoryError';
  constructor(
    readonly reason: InventoryRefusal,
    /** Details for the message (a SKU, a count); the record the service already holds, when there is one. */
    readonly detail: { what?: string; record?: Record<string, unknown>; values?: Record<string, string | number> } = {},
    override readonly cause?: unknown,
  ) {
    super(detail.what ? `${MESSAGES[reason]}: ${detail.what}` : MESSAGES[reason]);
  }
}

export const refusalOf = (error: unknown): InventoryRefusal | undefined =>
  error instanceof InventoryError ? error.reason : undefined;
