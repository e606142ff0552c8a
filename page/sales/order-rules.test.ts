import { describe, expect, it } from 'vitest';
import { accountForMethod, countsAsSale, orderAmount, orderDeposit, orderLedgerEntries, orderStockCalls, unbookedPaidOrders } from './order-rules';

describe('the amount of an order', () => {
  it.each([
    ['total', { total: 500, subtotal: 900 }, 500],
    ['a zero total passes to final_amount', { total: 0, final_amount: 4_585_000 }, 4_585_000],
    ['text numbers count', { total: '1200' }, 1200],
    ['junk passes on to the subtotal', { total: 'abc', total_amount: null, subtotal: 70 }, 70],
    ['nothing at all', {}, 0],
  ])('%s', (_name, order, amount) => {
    expect(orderAmount(order)).toBe(amount);
  });
});

describe('what counts as a sale', () => {
  it.each([
    ['draft', { status: 'draft' }, false],
    ['confirmed', { status: 'confirmed' }, true],
    ['processing', { status: 'processing' }, true],
    ['completed on credit', { status: 'completed', payment_status: 'pending' }, true],
    ['cancelled', { status: 'cancelled', payment_status: 'paid' }, false],
    ['refunded', { status: 'completed', payment_status: 'refunded' }, false],
    ['no status', {}, false],
  ])('%s', (_name, order, counted) => {
    expect(countsAsSale(order)).toBe(counted);
  });
});

describe('what an order calls for', () => {
  const accounts = [
    { id: 1, type: 'cashbox' },
    { id: 2, type: 'bank' },
    { id: 3, type: 'pos' },
  ];
  const order = { id: 9, organization_id: 4, order_number: 'ORD-123456', status: 'completed', warehouse_id: 2, total: 300, financial_account_id: 1, date_created: '2026-01-01T10:00:00Z' };
  const lines = [{ variant_id: 7, quantity: 2 }, { variant_id: '8', quantity: 1 }];
  const customer = { id: 5, name: 'Sara' };

  it.each([
    ['pos', 3],
    ['card_reader', 3],
    ['cash', 1],
    ['credit', 1],
    ['card_to_card', 2],
    ['bank', 2],
    [undefined, 1],
  ])('the account of method %s is %s', (method, id) => {
    expect(accountForMethod(accounts, method)?.id).toBe(id);
  });

  it('falls back from a missing card reader to the bank, and from a missing cashbox to the first account', () => {
    expect(accountForMethod([{ id: 2, type: 'bank' }], 'pos')?.id).toBe(2);
    expect(accountForMethod([{ id: 6, type: 'bank' }], 'cash')?.id).toBe(6);
  });

  it('takes its lines out of its warehouse only while it is a sale', () => {
    expect(orderStockCalls(order, lines)).toEqual([
      { variant_id: 7, warehouse_id: 2, quantity: -2 },
      { variant_id: 8, warehouse_id: 2, quantity: -1 },
    ]);
    expect(orderStockCalls({ ...order, status: 'cancelled' }, lines)).toEqual([]);
    expect(orderStockCalls({ ...order, status: 'draft' }, lines)).toEqual([]);
  });

  it('deposits a paid sale under its reference, and nothing for credit, cancelled or accountless orders', () => {
    expect(orderDeposit({ ...order, payment_status: 'paid' }, undefined)).toMatchObject({
      type: 'deposit', destination_account_id: 1, amount: 300, tracking_code: 'ORD-ORD-123456', reference_type: 'order', reference_id: '9', order_id: 9,
      description: 'دریافت وجه فاکتور فروش #ORD-123456 (مشتری حضوری)',
    });
    expect(orderDeposit({ ...order, payment_status: 'pending' }, 'Sara')).toBeNull();
    expect(orderDeposit({ ...order, payment_status: 'paid', status: 'cancelled' }, 'Sara')).toBeNull();
    expect(orderDeposit({ ...order, payment_status: 'paid', financial_account_id: undefined }, 'Sara')).toBeNull();
  });

  it('writes the named customer a pending invoice for credit, an invoice and receipt when paid, nothing when walk-in', () => {
    const credit = orderLedgerEntries({ ...order, customer_id: 5, payment_status: 'pending' }, customer);
    expect(credit).toEqual([expect.objectContaining({ type: 'debtor', transaction_type: 'sale_invoice', status: 'pending', debit_amount: 300, reference_number: 'ORD-123456', customer_id: 5 })]);
    const paid = orderLedgerEntries({ ...order, customer_id: '5', payment_status: 'paid' }, customer);
    expect(paid.map((e) => [e.type, e.transaction_type, e.status, e.reference_number, e.financial_account_id])).toEqual([
      ['debtor', 'sale_invoice', 'completed', 'ORD-123456', 1],
      ['creditor', 'receipt', 'completed', 'REC-ORD-123456', 1],
    ]);
    expect(orderLedgerEntries({ ...order, payment_status: 'paid' }, null)).toEqual([]);
    expect(orderLedgerEntries({ ...order, customer_id: 5, status: 'cancelled' }, customer)).toEqual([]);
  });
});

describe('paid sales the treasury does not hold', () => {
  const paid = { status: 'completed', payment_status: 'paid', total: 100 };
  it.each([
    ['a credit sale is not owed a deposit', [{ ...paid, id: 1, payment_status: 'pending' }], [], []],
    ['a draft is not', [{ ...paid, id: 1, status: 'draft' }], [], []],
    ['a cancelled paid order is not', [{ ...paid, id: 1, status: 'cancelled' }], [], []],
    ['an order of amount 0 is not', [{ ...paid, id: 1, total: 0 }], [], []],
    ['a zero total with a final amount is', [{ ...paid, id: 1, total: 0, final_amount: 4_585_000 }], [], [1]],
    ['a deposit under its reference books it', [{ ...paid, id: 1 }], [{ type: 'deposit', reference_type: 'order', reference_id: '1' }], []],
    ['a deposit naming its order_id books it', [{ ...paid, id: 1 }], [{ type: 'deposit', order_id: 1 }], []],
    ['a withdrawal books nothing', [{ ...paid, id: 1 }], [{ type: 'withdrawal', order_id: 1 }], [1]],
    ['"ORD-1234" is not booked by the deposit of "ORD-123456"', [{ ...paid, id: 1, order_number: 'ORD-1234' }, { ...paid, id: 2, order_number: 'ORD-123456' }], [{ type: 'deposit', tracking_code: 'ORD-ORD-123456', description: 'ORD-123456' }], [1]],
    ['a settlement code books it', [{ ...paid, id: 1, order_number: 'ORD-5' }], [{ type: 'deposit', tracking_code: 'SETTLE-ORD-5' }], []],
    ['an order without a number is booked only by reference', [{ ...paid, id: 7 }], [{ type: 'deposit', tracking_code: 'ORD-' }, { type: 'deposit', tracking_code: 'ORD-7' }], [7]],
    ['two orders sharing a number need two deposits', [{ ...paid, id: 1, order_number: 'ORD-9' }, { ...paid, id: 2, order_number: 'ORD-9' }], [{ type: 'deposit', tracking_code: 'ORD-ORD-9' }], [2]],
    ['a deposit under one order does not book its namesake', [{ ...paid, id: 1, order_number: 'ORD-9' }, { ...paid, id: 2, order_number: 'ORD-9' }], [{ type: 'deposit', tracking_code: 'ORD-ORD-9', reference_type: 'order', reference_id: '1' }], [2]],
  ])('%s', (_name, orders, deposits, missing) => {
    expect(unbookedPaidOrders(orders, deposits).map((o) => o.id)).toEqual(missing);
  });
});
