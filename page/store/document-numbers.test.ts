import { describe, expect, it } from 'vitest';
import { ENGINES } from '../../tests/support/store-engines';
import { uniqueDocumentNumber } from './document-numbers';

describe.each(ENGINES)('document numbers in the %s', (_name, makeEngine) => {
  it('draws again when the number is taken in the organization, not when another organization has it', async () => {
    const { store, dispose } = await makeEngine();
    await store.unitOfWork((u) => {
      u.put('orders', { id: 1, organization_id: 1, order_number: 'ORD-111111' });
      u.put('orders', { id: 2, organization_id: 2, order_number: 'ORD-333333' });
    });
    const draws = [111111, 111111, 333333];
    const number = await uniqueDocumentNumber(store, 'orders', 'order_number', 'ORD-', 1, () => draws.shift()!);
    expect(number).toBe('ORD-333333');
    dispose();
  });
});
