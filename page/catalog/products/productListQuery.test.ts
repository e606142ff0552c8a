import { describe, expect, it, vi } from 'vitest';
import { LocalStorageAdapter } from '../../store/adapter/local-storage-adapter';
import { allMatchingProducts, brandNameOf, filterProducts, loadProductPage, NO_FILTERS, pageCount, type ProductQuery } from './productListQuery';

const brands = [{ id: 3, name: 'Pelmora' }, { id: 4, name: 'Other' }];

describe('product filters', () => {
  it.each([
    [{ brand: 'Zara' }, 'Zara'],
    [{ brand: { id: 4, name: 'Other' } }, 'Other'],
    [{ brand_id: { id: 9, name: 'Expanded' } }, 'Expanded'],
    [{ brand_id: '3' }, 'Pelmora'],
    [{ brand_id: 99 }, ''],
  ])('reads the brand name of %j', (product, expected) => {
    expect(brandNameOf(product, brands)).toBe(expected);
  });

  it('applies every set filter, references folded', () => {
    const products = [
      { id: 1, category_id: 5, brand_id: 3, collection_id: { id: 8 }, season_id: '2' },
      { id: 2, category_id: '5', brand: 'Other', collection_id: 8, season_id: 2 },
      { id: 3, category_id: 6, brand_id: 3 },
    ];
    const variants = [{ product_id: '2', color_id: 11 }, { product_id: 3, color_id: { id: 11 } }];
    const ids = (filters: Partial<typeof NO_FILTERS>) => filterProducts(products, { ...NO_FILTERS, ...filters }, { brands, variants }).map((p) => p.id);
    expect(ids({ categoryId: '5' })).toEqual([1, 2]);
    expect(ids({ brandName: 'Pelmora' })).toEqual([1, 3]);
    expect(ids({ collectionId: '8', seasonId: '2' })).toEqual([1, 2]);
    expect(ids({ colorId: '11' })).toEqual([2, 3]);
    expect(ids({ colorId: '11', categoryId: '5' })).toEqual([2]);
  });
});

describe('loading the list from the store', () => {
  async function storeWith(count: number) {
    localStorage.clear();
    const adapter = new LocalStorageAdapter();
    for (let i = 1; i <= count; i++) {
      await adapter.saveProduct({ organization_id: 1, title: `Coat ${i}`, brand_id: i % 2 === 0 ? 3 : 4, category_id: 5 });
    }
    return adapter;
  }
  const query = (over: Partial<ProductQuery>): ProductQuery => ({ organizationId: 1, search: '', filters: NO_FILTERS, page: 1, pageSize: 25, ...over });

  it('pages in the store without a client filter, and in the page with one', async () => {
    const adapter = await storeWith(60);
    const paged = vi.spyOn(adapter, 'getPaginatedProducts');
    const third = await loadProductPage(adapter, query({ page: 3 }), brands);
    expect([third.items.length, third.total, pageCount(third.total, 25)]).toEqual([10, 60, 3]);
    expect(paged).toHaveBeenCalledTimes(1);
    const byBrand = await loadProductPage(adapter, query({ page: 2, filters: { ...NO_FILTERS, brandName: 'Pelmora' } }), brands);
    expect([byBrand.items.length, byBrand.total, pageCount(byBrand.total, 25)]).toEqual([5, 30, 2]);
  });

  it('exports every product of the search and filters, not only the page', async () => {
    const adapter = await storeWith(60);
    const all = await allMatchingProducts(adapter, query({ page: 2, filters: { ...NO_FILTERS, categoryId: '5' } }), brands);
    expect(all).toHaveLength(60);
    const searched = await allMatchingProducts(adapter, query({ search: ' Coat 1', filters: { ...NO_FILTERS, brandName: 'Other' } }), brands);
    // Each word of the search is looked for on its own: the odd coats whose title holds a 1.
    expect(searched.map((p) => Number(String(p.title).slice(5))).sort((a, b) => a - b)).toEqual([1, 11, 13, 15, 17, 19, 21, 31, 41, 51]);
  });
});
