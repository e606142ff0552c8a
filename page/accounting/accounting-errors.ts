// Refusals of the money stores. The message is English for logs; the key names the translated text.
export type AccountingRefusal = 'amountNotPositive' | 'accountInUse';

const MESSAGES: Record<AccountingRefusal, string> = {
  amountNotPositive: 'The amount must be above zero',
  accountInUse: 'The account has transactions or cheques and cannot be deleted',
};

export class AccountingError extends Error {
  override readonly name = 'AccountingError';
  constructor(readonly key: AccountingRefusal) {
    super(MESSAGES[key]);
  }
}
