import { describe, expect, it } from 'vitest';
import { EMPTY_PRODUCT_FORM, formFromProduct, productRecord, slugFor } from './productForm';

describe('the slug a save sends', () => {
  it.each([
    ['', 'Men Leather Jacket', 'men-leather-jacket'],
    ['', '  Men   Leather\tJacket ', 'men-leather-jacket'],
    ['  coat-01 ', 'Men Leather Jacket', 'coat-01'],
    ['', 'کت چرم مردانه', 'کت-چرم-مردانه'],
  ])('slug %j and title %j give %j', (slug, title, expected) => {
    expect(slugFor(slug, title)).toBe(expected);
  });
});

describe('the product record', () => {
  it('leaves out references, tags and description that are empty and saves an empty sort as 0', () => {
    const record = productRecord({ ...EMPTY_PRODUCT_FORM, title: ' Coat ', brandId: 4, categoryId: '', tags: '  ', sort: '' }, undefined, 7);
    expect(record).toEqual({ organization_id: 7, title: 'Coat', slug: 'coat', brand_id: 4, main_image: null, sort: 0, status: 'published' });
  });

  it('fills the form from a stored product with expanded references and an image object', () => {
    const form = formFromProduct({ id: 3, title: 'Coat', brand_id: { id: '5', name: 'Zara' }, category_id: '8', main_image: { id: 'abc' }, status: 'draft' });
    expect(form).toMatchObject({ title: 'Coat', slug: '', brandId: 5, categoryId: 8, collectionId: '', mainImage: 'abc', sort: 0, status: 'draft' });
  });
});
