// The shift rule: the user matched exactly, totals only from orders stamped with the shift.
import { describe, expect, it } from 'vitest';
import { activeShiftOf, isShiftOfUser, openShiftOf, shiftStamp, shiftTotals } from './shift-rule';
import { countsAsSale } from '../sales/order-rules';
// @ts-expect-error: the service's rule is plain JavaScript without declarations
import { shiftTotalsOf } from '../../cloud-peer/lib/figures.mjs';

describe('whose shift it is', () => {
  it.each([
    ['the same id', 'u-12', 'u-12', true],
    ['an id that only contains the other', 'u-12', 'u-1', false],
    ['an e-mail of a user without id', 'sara@shop.ir', 'sara@shop.ir', true],
    ['a shift without user', undefined, 'u-1', false],
  ])('%s', (_case, shiftUser, user, expected) => {
    expect(isShiftOfUser({ id: 1, user_id: shiftUser }, user)).toBe(expected);
  });

  it('finds the open shift of the user in the warehouse', () => {
    const shifts = [
      { id: 1, user_id: 'u-1', warehouse_id: 2, status: 'closed' },
      { id: 2, user_id: 'u-10', warehouse_id: 2, status: 'open' },
      { id: 3, user_id: 'u-1', warehouse_id: 2, status: 'open' },
    ];
    expect(openShiftOf(shifts, 'u-1', 2)?.id).toBe(3);
    expect(openShiftOf(shifts, 'u-1', 5)).toBeNull();
  });

  describe('the active shift of a till', () => {
    const open = [
      { id: 1, user_id: 'u-2', warehouse_id: 1, status: 'open' },
      { id: 2, user_id: 'u-1', warehouse_id: 2, status: 'open' },
      { id: 3, user_id: 'u-3', user_email: 'sara@shop.ir', warehouse_id: 3, status: 'open' },
    ];
    it.each([
      ['the user\'s in the warehouse', 'u-1', 2, 2],
      ['none when the user has none in the warehouse', 'u-1', 1, null],
      ['the warehouse\'s without a user', '', 1, 1],
      ['the user\'s without a warehouse', 'u-1', undefined, 2],
      ['the user\'s by e-mail', 'sara@shop.ir', 3, 3],
      ['the first without either', null, undefined, 1],
    ])('%s', (_case, user, warehouse, expected) => {
      expect(activeShiftOf(open, user, warehouse)?.id ?? null).toBe(expected);
    });
  });
});

describe('the totals of a shift', () => {
  const shift = { id: 7, user_id: 'u-1', opened_at: '2026-05-01T08:00:00Z' };
  const orders = [
    { pos_shift_id: 7, total: 100000, payment_method: 'card_to_card', status: 'completed' },
    { pos_shift_id: '7', total: 50000, payment_method: 'cash', status: 'completed' },
    { pos_shift_id: 7, total: 30000, payment_method: 'pos', status: 'completed' },
    { pos_shift_id: 7, total: 20000, payment_type: 'نسیه', status: 'confirmed' },
    { pos_shift_id: 7, total: 99999, payment_method: 'cash', status: 'cancelled' },
    // Not stamped with the shift: a note naming it, the same user, the same time — none counts.
    { total: 70000, notes: '[Shift #7]', user_created: 'u-1', date_created: '2026-05-01T09:00:00Z', status: 'completed' },
    { pos_shift_id: 12, total: 40000, payment_method: 'cash', status: 'completed' },
  ];
  it('counts each stamped sale in its bucket, card payments also as card-reader money', () => {
    expect(shiftTotals(shift, orders)).toEqual({
      total_sales_amount: 200000,
      total_cash_amount: 50000,
      total_pos_amount: 130000,
      total_card_amount: 100000,
      total_credit_amount: 20000,
      total_orders_count: 4,
    });
  });

  it('are counted by the service as the till counts them', () => {
    const more = [
      ...orders,
      { pos_shift_id: 7, total: 15000, payment_method: 'cash', status: 'completed', payment_status: 'refunded' },
      { pos_shift_id: 7, total: 5000, payment_method: 'pos', status: 'draft' },
      { pos_shift_id: 7, total: 8000, payment_method: 'bank', status: 'processing' },
      { pos_shift_id: 7, total: 9000, notes: '[روش پرداخت: کارتبهکارت]', status: 'completed' },
    ];
    expect(shiftTotalsOf(7, more)).toEqual(shiftTotals(shift, more, countsAsSale));
  });
});

describe('the shift tag of a new sale', () => {
  const open = [{ id: 41, status: 'open', user_id: 'u-1', warehouse_id: 2 }];
  it.each([
    // [notes the till wrote, seller, stamped notes]
    ['[روش پرداخت: وجه نقد] [شیفت #۴۰]', 'u-1', '[روش پرداخت: وجه نقد] [شیفت #۴۱]'],
    ['[روش پرداخت: وجه نقد] [شیفت #40]', 'u-1', '[روش پرداخت: وجه نقد] [شیفت #۴۱]'],
    ['[Payment: Cash] [Shift #40]', 'u-1', '[Payment: Cash] [Shift #41]'],
    ['[روش پرداخت: وجه نقد] [شیفت #۴۰] تحویل فوری', 'u-7', '[روش پرداخت: وجه نقد] تحویل فوری'],
  ])('%j by %s becomes %j', (notes, seller, stamped) => {
    expect(shiftStamp({ user_created: seller, notes }, open, 2).notes).toBe(stamped);
  });
});
