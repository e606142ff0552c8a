// A shop seeded while the demo catalog was stored as "active" is published at the next start; other
// products keep their status.
import { describe, expect, it } from 'vitest';
import { createSqliteBridge } from '../../tests/support/sqlite-bridge';
import { makeSqliteEngine } from '../../tests/support/store-engines';

describe('the demo catalog of an older shop', () => {
  it('is published when the database opens, and nothing else is', async () => {
    const bridge = createSqliteBridge();
    const first = await makeSqliteEngine(bridge);
    await first.store.unitOfWork((unit) => {
      unit.put('products', { id: 1, organization_id: 1, code: 'PRD-1001', title: 'پالتو', status: 'active' });
      unit.put('products', { id: 2, organization_id: 1, code: 'MY-1', title: 'own', status: 'active' });
      unit.put('products', { id: 3, organization_id: 1, code: 'PRD-1002', title: 'draft', status: 'draft' });
      unit.put('product_variants', { id: 1, organization_id: 1, product_id: 1, sku: 'COAT-BLK-M', status: 'active' });
      unit.put('product_variants', { id: 2, organization_id: 1, product_id: 2, sku: 'MY-1-S', status: 'active' });
    });
    first.store.dispose();
    const second = await makeSqliteEngine(bridge);
    const status = async (collection: 'products' | 'product_variants') => (await second.store.getItems(collection)).map((r) => [r.id, r.status]);
    expect(await status('products')).toEqual([[1, 'published'], [2, 'active'], [3, 'draft']]);
    expect(await status('product_variants')).toEqual([[1, 'published'], [2, 'active']]);
    second.dispose();
  });
});
