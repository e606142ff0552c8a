import { describe, expect, it } from 'vitest';
import { buildJournal, exportFile, journalSources, journalTotals, type JournalLine } from './journal';

const sale = { id: 3, order_number: 'ORD-000123', status: 'completed', total: 1_100_000, tax: 100_000, customer_id: 9, date_created: '2026-01-05T10:00:00Z' };

describe('the journal', () => {
  it('posts a sale with its stored tax, an expense and a purchase, and leaves drafts, cancelled sales and draft purchases out', () => {
    const sources = journalSources(
      {
        orders: [sale, { ...sale, id: 4, status: 'cancelled' }, { ...sale, id: 5, status: 'draft' }, { ...sale, id: 6, tax: 0, total: 1000 }],
        expenses: [{ id: 1, title: 'اجاره', amount: 500, expense_date: '2026-01-06' }],
        purchases: [{ id: 2, po_number: 'PO-2', status: 'received', total: 1060, tax: 60 }, { id: 7, status: 'draft', total: 1 }],
      },
      null,
    );
    const posted = buildJournal(sources, '2026-01-07').map((l) => [l.id, l.account_code, l.debit, l.credit, l.entry_date]);
    expect(posted).toEqual([
      ['sales-dr-3', '110301', 1_100_000, 0, '2026-01-05'],
      ['sales-cr-rev-3', '410101', 0, 1_000_000, '2026-01-05'],
      ['sales-cr-tax-3', '210501', 0, 100_000, '2026-01-05'],
      // Tax 0 stays 0: no rate is assumed.
      ['sales-dr-6', '110301', 1000, 0, '2026-01-05'],
      ['sales-cr-rev-6', '410101', 0, 1000, '2026-01-05'],
      ['exp-dr-1', '610201', 500, 0, '2026-01-06'],
      ['exp-cr-1', '110101', 0, 500, '2026-01-06'],
      ['po-dr-inv-2', '110501', 1000, 0, '2026-01-07'],
      ['po-dr-tax-2', '110701', 60, 0, '2026-01-07'],
      ['po-cr-pay-2', '210101', 0, 1060, '2026-01-07'],
    ]);
  });

  it.each([
    [0.5, true],
    [1, false],
  ])('a difference of %s between the sides is balanced: %s', (difference, balanced) => {
    const line = (debit: number, credit: number) => ({ debit, credit }) as JournalLine;
    expect(journalTotals([line(100 + difference, 0), line(0, 100)]).balanced).toBe(balanced);
  });

  it.each([
    ['a stored national id', [{ id: 9, name: 'مریم', national_id: '0012345678' }], ['0012345678', 'مریم']],
    ['no stored id', [{ id: 9, name: 'مریم', phone: '0912' }], ['', 'مریم']],
    ['no customer', [], ['', 'مصرف‌کننده نهایی']],
  ])('the taxpayers report names the buyer with %s, one tax figure per sale', (_case, customers, buyer) => {
    const sources = journalSources({ orders: [sale], expenses: [], purchases: [] }, null);
    const file = exportFile('moadian', sources, buildJournal(sources), customers, false);
    expect(file.rows).toEqual([['ORD-000123', 'Jan 5, 2026', ...buyer, 1_000_000, '10%', 100_000, 1_100_000]]);
  });
});
