// Refusals of the money stores. The message is English for logs; the key names the translated text.
export type AccountingRefusal = 'amountNotPositive' | 'accountInUse' | 'landedCostNotFound' | 'allocationNotFound' | 'needsConnection' | 'shiftHasOrders' | 'chequeFieldsRequired' | 'allocationNotOfPurchase';

const MESSAGES: Record<AccountingRefusal, string> = {
  amountNotPositive: 'The amount must be above zero',
  accountInUse: 'The account has transactions or cheques and cannot be deleted',
  landedCostNotFound: 'Landed cost with id {id} not found',
  allocationNotFound: 'Allocation with id {id} not found',
  needsConnection: 'Landed costs are saved while the cloud can be reached',
  shiftHasOrders: 'The shift has sales stamped with it and cannot be deleted',
  chequeFieldsRequired: 'A cheque needs its Sayad id, serial number, drawer and bank',
  allocationNotOfPurchase: 'An allocation names a line that is not a line of the landed cost\'s purchase',
};

export class AccountingError extends Error {
  override readonly name = 'AccountingError';
  constructor(
    readonly key: AccountingRefusal,
    readonly id?: unknown,
  ) {
    super(MESSAGES[key].replace('{id}', String(id)));
  }
}

/** The fields a cheque is known by: a new cheque needs them all, an edit may not empty one. */
export const CHEQUE_REQUIRED_FIELDS = ['sayad_id', 'cheque_number', 'drawer_name', 'bank_name'] as const;

/** Refuses a cheque without one of its required fields (an edit is checked on the fields it sends). */
export function checkChequeFields(cheque: Record<string, unknown>, isNew: boolean): void {
  const missing = CHEQUE_REQUIRED_FIELDS.some((field) => (isNew || field in cheque) && String(cheque[field] ?? '').trim() === '');
  if (missing) throw new AccountingError('chequeFieldsRequired');
}
