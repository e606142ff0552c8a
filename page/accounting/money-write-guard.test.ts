import { describe, expect, it } from 'vitest';
import { AccountingError } from './accounting-errors';
import { MoneyWriteDenied, moneyErrorText } from './money-write-guard';
import { moneyText, type MoneyTexts } from './screens/moneyTexts';

const texts = (locale: string): MoneyTexts => (key, params) => moneyText(key, locale, params);

describe('the message of a refused money write', () => {
  it.each([
    [new AccountingError('amountNotPositive'), 'fa', 'مبلغ باید بیشتر از صفر باشد.'],
    [new AccountingError('accountInUse'), 'en', 'This account has transactions or cheques and cannot be deleted.'],
    [new AccountingError('landedCostNotFound', 7), 'en', 'Landed cost #7 was not found; it may have been deleted.'],
    [new AccountingError('allocationNotFound', 12), 'fa', 'سهم تسهیم شماره 12 یافت نشد؛ شاید حذف شده است.'],
    [new MoneyWriteDenied(), 'en', 'You are not allowed to write financial records.'],
    [new Error('disk full'), 'en', 'Could not save: disk full'],
  ])('%s in %s', (error, locale, expected) => {
    expect(moneyErrorText(error, texts(locale), 'saveFailed')).toBe(expected);
  });
});
