// Refusals of the money stores. The message is English for logs; the key names the translated text.
export type AccountingRefusal = 'amountNotPositive' | 'accountInUse' | 'landedCostNotFound' | 'allocationNotFound' | 'needsConnection' | 'shiftHasOrders';

const MESSAGES: Record<AccountingRefusal, string> = {
  amountNotPositive: 'The amount must be above zero',
  accountInUse: 'The account has transactions or cheques and cannot be deleted',
  landedCostNotFound: 'Landed cost with id {id} not found',
  allocationNotFound: 'Allocation with id {id} not found',
  needsConnection: 'Landed costs are saved while the cloud can be reached',
  shiftHasOrders: 'The shift has sales stamped with it and cannot be deleted',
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
