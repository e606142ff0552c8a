import { describe, expect, it, vi } from 'vitest';
import { filterProducts, findLocalShop, inStock, inquiryBody, loadPublic, sendInquiry, slugFromAddress, TooManyInquiries, whatsappLink } from './storefrontData';

const products = [
  { id: 1, title: 'Linen SHIRT', category_id: 3 },
  { id: 2, title: 'Wool scarf', category_id: '4' },
  { id: 3, title: undefined, category_id: 3 },
];
const variants = [{ id: 9, product_id: 2, sku: 'WS-RED' }];

describe('storefront rules', () => {
  it.each([
    ['', 'all', [1, 2, 3]],
    ['shirt', 'all', [1]],
    ['ws-red', 'all', [2]],
    ['shirt ', 'all', []],
    ['', 4, [2]],
    ['scarf', 3, []],
  ] as const)('search %j in category %j lists %o', (search, category, ids) => {
    expect(filterProducts(products, variants, search, category).map((p) => p.id)).toEqual(ids);
  });

  it.each([
    [[], true],
    [[{ stock_quantity: 0 }, { stock_quantity: 0 }], false],
    [[{ stock_quantity: 0 }, {}], true],
  ])('stock state of variants %o is %s', (own, expected) => {
    expect(inStock(own as never)).toBe(expected);
  });

  it.each([
    ['digits alone of a number with plus, spaces and hyphens', { settings: { whatsapp_number: '+98 912-000-1111' } }, null, '989120001111', false],
    ['the phone without a WhatsApp number, with the size', { phone: '0912 111', settings: '{}' }, { name: 'M' }, '0912111', true],
  ])('WhatsApp link: %s', (_case, organization, size, number, withSize) => {
    const link = whatsappLink(organization as never, { title: 'Linen shirt' } as never, size as never);
    expect(link.startsWith(`https://wa.me/${number}?text=`)).toBe(true);
    const text = decodeURIComponent(link.split('?text=')[1]!);
    expect(text).toContain('«Linen shirt»');
    expect(text.includes(' با سایز M')).toBe(withSize);
  });

  it('finds a local shop by its slug only, open from its first day unless switched off', () => {
    const shops = [
      { id: 7, slug: 'aria', settings: { catalog_enabled: true } },
      { id: 8, slug: 'closed', settings: { catalog_enabled: false } },
      { id: 9, slug: 'new-shop', settings: {} },
      { id: 10, slug: 'no-settings' },
    ];
    expect(findLocalShop(shops, 'ARIA')?.id).toBe(7);
    expect(findLocalShop(shops, '7')).toBeNull();
    expect(findLocalShop(shops, 'closed')).toBeNull();
    expect(findLocalShop(shops, 'new-shop')?.id).toBe(9);
    expect(findLocalShop(shops, 'no-settings')?.id).toBe(10);
    expect(slugFromAddress('%D8%A2%D8%B1%DB%8C%D8%A7')).toBe('آریا');
    expect(slugFromAddress('50%off')).toBe('50%off');
  });

  it.each([
    ['a refusal', async () => new Response(JSON.stringify({ errors: [] }), { status: 404 }), 'not-found'],
    ['a server fault', async () => new Response('oops', { status: 502 }), 'unreachable'],
    ['no network', async () => Promise.reject(new TypeError('fetch failed')), 'unreachable'],
  ])('public catalog answer: %s', async (_case, fetcher, failure) => {
    const data = await loadPublic('aria', fetcher as typeof fetch);
    expect(data).toMatchObject({ organization: null, products: [], failure });
  });

  it('takes an answer without credentials and shows only its published products', async () => {
    const fetcher = vi.fn(async () => new Response(JSON.stringify({
      organization: { id: 7, name: 'Aria' },
      products: [{ id: 1, status: 'published' }, { id: 2, status: 'draft' }],
      variants: [{ id: 9, product_id: 1, in_stock: false }],
    })));
    const data = await loadPublic('Aria', fetcher as unknown as typeof fetch);
    expect(fetcher).toHaveBeenCalledWith('/api/public-catalog/aria', expect.objectContaining({ credentials: 'omit' }));
    expect(data.products.map((p) => p.id)).toEqual([1]);
    expect(inStock(data.variants)).toBe(false);
  });

  it('sends the purchase request without a size member when none is chosen, and rejects a refusal', async () => {
    const body = inquiryBody({ id: 7 }, { id: 1, title: 'Linen shirt' }, null, { name: 'Sara', phone: '0912', note: '' });
    expect(Object.keys(body)).toEqual(['organization_id', 'product_id', 'product_title', 'customer_name', 'customer_phone', 'note']);
    await expect(sendInquiry(body, (async () => new Response('{}', { status: 400 })) as typeof fetch)).rejects.toThrow(/refused/);
    await expect(sendInquiry(body, (async () => new Response('{}', { status: 429 })) as typeof fetch)).rejects.toBeInstanceOf(TooManyInquiries);
    await expect(sendInquiry(body, (async () => new Response('{}', { status: 201 })) as typeof fetch)).resolves.toBeUndefined();
  });
});
