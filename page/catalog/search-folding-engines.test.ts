// One folding for every engine: each case's product and variant are found by the query, typed in another
// form than stored, in the SQLite, localStorage and cloud engines alike (the peer runs the same table).
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useInventoryEngines, type InventoryEngine } from '../../tests/support/inventory-engines';
import { FOLDING_CASES, NOT_FOUND } from '../../tests/fixtures/search/folding-cases';
import { normalizeId } from '../store/records';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

const { shop, engines: ENGINES } = useInventoryEngines();
let nextId = 5000;

describe.each(ENGINES)('a search in the %s engine', (_name, make) => {
  let engine: InventoryEngine;
  const ids = new Map<string, { product: number; variant: number }>();
  beforeEach(async () => {
    engine = await make();
    for (const [name, title, sku] of FOLDING_CASES) {
      const product = nextId++;
      const variant = nextId++;
      ids.set(name, { product, variant });
      await engine.seed('products', [{ id: product, organization_id: shop.orgId, title, status: 'published' }]);
      await engine.seed('product_variants', [{ id: variant, organization_id: shop.orgId, product_id: product, sku }]);
    }
  });
  afterEach(() => engine.dispose());

  const mine = (records: Array<{ id?: unknown }>) => {
    const known = new Set([...ids.values()].flatMap((i) => [i.product, i.variant]));
    return records.map((r) => normalizeId(r.id)).filter((id): id is number => id !== undefined && known.has(id));
  };

  it.each(FOLDING_CASES)('%s: finds the product and its variant', async (name, _title, _sku, query) => {
    const { product, variant } = ids.get(name)!;
    const products = await engine.adapter.getPaginatedProducts({ organization_id: shop.orgId, search: query, limit: 100 });
    expect(mine(products.items)).toContain(product);
    const variants = await engine.adapter.getPaginatedVariants({ organization_id: shop.orgId, search: query, limit: 100 });
    expect(mine(variants.items)).toContain(variant);
  });

  it('finds nothing for a word no product holds', async () => {
    expect(mine((await engine.adapter.getPaginatedProducts({ organization_id: shop.orgId, search: NOT_FOUND, limit: 100 })).items)).toEqual([]);
  });
});
