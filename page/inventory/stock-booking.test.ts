// What a document's booking adds to its journal, as the sales, purchasing and transfer flows use it.
import { describe, expect, it } from 'vitest';
import { missingMovements, PURCHASE_TYPES, type StockBooking } from './stock-booking';

const receipt = (calls: StockBooking['calls']): StockBooking => ({
  reference_type: 'purchase_order',
  reference_id: 12,
  calls,
  types: PURCHASE_TYPES,
  note: (type) => (type === 'purchase' ? 'ورود کالا #PO-12' : 'کسر ورود کالا بابت حذف سفارش خرید #PO-12'),
});

describe('missing movements of a document', () => {
  it('takes a received purchase order back out as a negative adjustment when it is deleted', () => {
    const journal = [{ id: 1, reference_type: 'purchase_order', reference_id: '12', variant_id: 7, warehouse_id: 1, type: 'purchase', quantity: 5 }];
    expect(missingMovements(receipt([]), journal)).toEqual([
      expect.objectContaining({ type: 'adjustment', quantity: -5, variant_id: 7, warehouse_id: 1, reference_id: '12', note: 'کسر ورود کالا بابت حذف سفارش خرید #PO-12' }),
    ]);
  });

  it('books only the change of a line whose quantity was edited', () => {
    const journal = [{ id: 1, reference_type: 'purchase_order', reference_id: '12', variant_id: 7, warehouse_id: 1, type: 'purchase', quantity: 5 }];
    expect(missingMovements(receipt([{ variant_id: 7, warehouse_id: 1, quantity: 8 }]), journal)).toEqual([
      expect.objectContaining({ type: 'purchase', quantity: 3, note: 'ورود کالا #PO-12' }),
    ]);
  });

  it('adds up lines of the same variant and ignores movements of other documents', () => {
    const journal = [{ id: 1, reference_type: 'purchase_order', reference_id: '13', variant_id: 7, warehouse_id: 1, type: 'purchase', quantity: 5 }];
    const calls = [
      { variant_id: 7, warehouse_id: 1, quantity: 2 },
      { variant_id: '7', warehouse_id: 1, quantity: 3 },
    ];
    expect(missingMovements(receipt(calls), journal)).toEqual([expect.objectContaining({ type: 'purchase', quantity: 5, variant_id: 7 })]);
  });
});
