import { describe, expect, it } from 'vitest';
import { resolveCatalogSlug } from './catalogSlug';

function slugOf(address: string): string | null {
  const url = new URL(address, 'http://shop.test');
  return resolveCatalogSlug({ pathname: url.pathname, search: url.search, hash: url.hash });
}

describe('resolveCatalogSlug', () => {
  it.each([
    ['/c/shop-a', 'shop-a'],
    ['/catalog/shop-a/products', 'shop-a'],
    ['/c/', null],
    ['/c/?catalog=shop-b', null],
    ['/?catalog=shop-b&c=shop-c', 'shop-b'],
    ['/?c=shop-c', 'shop-c'],
    ['/?catalog=&c=shop-c', 'shop-c'],
    ['/?catalog=#/c/shop-d', 'shop-d'],
    ['/#/c/shop-d', 'shop-d'],
    ['/#/catalog/', null],
    ['/#/catalog/shop-e/x', 'shop-e'],
    ['/c/a#/c/b', 'a'],
    ['/c/%D9%81%D8%B1', '%D9%81%D8%B1'],
    ['/?c=%D9%81%D8%B1', 'فر'],
    ['/c/Shop%20A', 'Shop%20A'],
    ['/dashboard', null],
    ['/', null],
  ])('%s gives %s', (address, slug) => {
    expect(slugOf(address)).toBe(slug);
  });

  it('gives nothing without an address', () => {
    expect(resolveCatalogSlug(null)).toBeNull();
  });
});
