// The shared money rules on small fixtures.
import { describe, expect, it } from 'vitest';
import { accountBalance, chequeClearing, chequeDue, entrySide, receivablesAndPayables, treasuryDifference, withSides } from './balance-rules';

describe('the side of a ledger entry', () => {
  it.each([
    ['its own side wins', { type: 'creditor', debit_amount: 50 }, 'creditor'],
    ['only a credit amount makes it creditor', { credit_amount: 200, debit_amount: 0 }, 'creditor'],
    ['a debit amount makes it debtor', { debit_amount: 200 }, 'debtor'],
    ['both amounts make it debtor', { debit_amount: 10, credit_amount: 10 }, 'debtor'],
    ['no amounts make it debtor', {}, 'debtor'],
  ])('%s', (_case, entry, side) => {
    expect(entrySide(entry)).toBe(side);
  });

  it('fills the amount on the entry\'s side from its amount or its side', () => {
    expect(withSides({ type: 'creditor', amount: 50000 })).toMatchObject({ amount: 50000, debit_amount: 0, credit_amount: 50000 });
    expect(withSides({ credit_amount: '200' })).toMatchObject({ type: 'creditor', amount: 200, credit_amount: 200, debit_amount: 0 });
  });
});

describe('the balance of an account', () => {
  const account = { id: 1, initial_balance: 1000, current_balance: 900 };
  it('adds deposits in, takes withdrawals and transfers out, and ignores the stored balance', () => {
    const moves = [
      { type: 'deposit', destination_account_id: 1, source_account_id: 2, amount: 500 },
      { type: 'withdrawal', source_account_id: '1', amount: 200 },
      { type: 'transfer', source_account_id: { id: 1 }, destination_account_id: 2, amount: 100 },
      { type: 'transfer', source_account_id: 1, destination_account_id: 1, amount: 70 },
      { type: 'withdrawal', source_account_id: 1, amount: -40 },
      { type: 'refund', destination_account_id: 1, amount: 999 },
    ];
    expect(accountBalance(account, moves)).toBe(1200);
    expect(accountBalance(account, [])).toBe(1000);
  });
});

describe('what an action calls for in the treasury', () => {
  const cheque = { id: 9, organization_id: 3, type: 'received', amount: 3000, target_account_id: 2, cheque_number: 'A1' };
  it.each([
    ['a cleared received cheque is a deposit into its account', { status: 'cleared' }, { type: 'deposit', destination_account_id: 2, amount: 3000 }],
    ['a cleared issued cheque is a withdrawal from its account', { status: 'cleared', type: 'issued' }, { type: 'withdrawal', source_account_id: 2, amount: 3000 }],
    ['a bounced cheque calls for nothing', { status: 'bounced' }, null],
    ['a cleared cheque without account calls for nothing', { status: 'cleared', target_account_id: null }, null],
  ])('%s', (_case, change, expected) => {
    const called = chequeClearing({ ...cheque, ...change });
    if (!expected) return expect(called).toBeNull();
    expect(called).toMatchObject({ ...expected, reference_type: 'cheque', reference_id: '9' });
  });

  it('keeps what is booked when nothing changed, changes it in place, and removes extras and what is no longer called for', () => {
    const called = chequeClearing({ ...cheque, status: 'cleared' })!;
    const booked = { ...called, id: 40, transaction_date: '2026-01-01T00:00:00Z' };
    expect(treasuryDifference([booked], called)).toEqual({ put: null, remove: [] });
    expect(treasuryDifference([booked], { ...called, amount: 2500 })).toEqual({ put: expect.objectContaining({ id: 40, amount: 2500 }), remove: [] });
    expect(treasuryDifference([booked, { ...booked, id: 41 }], called).remove.map((t) => t.id)).toEqual([41]);
    expect(treasuryDifference([booked], null)).toEqual({ put: null, remove: [booked] });
    expect(treasuryDifference([], called)).toEqual({ put: called, remove: [] });
  });
});

describe('cheque due days', () => {
  const today = new Date(2026, 4, 10, 15, 30);
  it.each([
    ['due yesterday and bounced is overdue', { due_date: '2026-05-09', status: 'bounced' }, -1, true],
    ['due yesterday and cleared is not overdue', { due_date: '2026-05-09', status: 'cleared' }, -1, false],
    ['due today is 0 days and not overdue', { due_date: '2026-05-10', status: 'in_bank' }, 0, false],
    ['due in two days', { due_date: '2026-05-12', status: 'registered' }, 2, false],
    ['without a due date', { status: 'registered' }, 0, false],
  ])('%s', (_case, cheque, days, overdue) => {
    expect(chequeDue(cheque, today)).toEqual({ days_until_due: days, is_overdue: overdue });
  });
});

it('counts receivables and payables from positive party balances, cancelled entries left out', () => {
  const entries = [
    { party_type: 'customer', customer_id: 1, type: 'debtor', amount: 500 },
    { party_type: 'customer', customer_id: 1, type: 'creditor', amount: 200 },
    { party_type: 'customer', customer_id: 2, type: 'creditor', amount: 50 },
    { party_type: 'customer', customer_id: 3, type: 'debtor', amount: 900, status: 'cancelled' },
    { party_type: 'supplier', supplier_id: 4, type: 'creditor', amount: 700 },
    { party_type: 'supplier', supplier_id: 4, type: 'debtor', amount: 100 },
  ];
  expect(receivablesAndPayables(entries)).toEqual({ receivables: 300, payables: 600 });
});
