import { describe, expect, it } from 'vitest';
import { expenseMethodLabel } from './ExpensesPage';

describe('an expense\'s payment method in the list', () => {
  it.each([
    ['card_transfer', 'کارت به کارت / پایا', 'Card / bank transfer'],
    ['bank_account', 'حساب بانکی مستقیم', 'Bank account'],
    // What the cloud stored for both before it kept the method chosen.
    ['bank', 'بانکی', 'Bank'],
    ['cash', 'نقدی / صندوق', 'Cash'],
    ['cheque', 'چک', 'Cheque'],
    ['barter', '', ''],
  ])('%s shows as "%s" / "%s"', (method, fa, en) => {
    expect([expenseMethodLabel(method, 'fa'), expenseMethodLabel(method, 'en')]).toEqual([fa, en]);
  });
});
