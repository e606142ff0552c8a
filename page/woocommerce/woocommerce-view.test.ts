// What the WooCommerce page decides without drawing: which variants the shop can match (the service's rule
// too), the webhook address, and how the relay's answers read.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { variantCode } from '../../cloud-peer/lib/woocommerce.mjs';
import { isSyncable } from './woocommerce-view';
import { webhookAddress, wooSyncStock, wooTestConnection } from './woocommerce-relay';

describe('matching a variant by code', () => {
  it.each([
    ['a SKU', { sku: 'A-1', barcode: '' }, true],
    ['an empty SKU and a barcode', { sku: '', barcode: '626000' }, true],
    ['an empty SKU and a blank barcode', { sku: '', barcode: '   ' }, false],
    ['a blank SKU, even with a barcode', { sku: '   ', barcode: '626000' }, false],
    ['neither', {}, false],
  ])('%s', (_case, variant, syncable) => {
    expect(isSyncable(variant)).toBe(syncable);
    expect(variantCode(variant) !== '').toBe(syncable);
  });
});

describe('webhook address', () => {
  it('uses the cloud service\'s public origin when the client has one, else the page\'s own', () => {
    expect(webhookAddress(12, 'https://cloud.pelmora.example/api', 'pelmora://app')).toBe('https://cloud.pelmora.example/api/woocommerce/webhook?org_id=12');
    expect(webhookAddress(undefined, '/api', 'https://shop-admin.example')).toBe('https://shop-admin.example/api/woocommerce/webhook?org_id=1');
  });
});

describe('relay answers', () => {
  afterEach(() => vi.unstubAllGlobals());
  const answering = (status: number, body: string) =>
    vi.stubGlobal('fetch', vi.fn(async () => new Response(body, { status, headers: { 'Content-Type': 'text/html' } })));

  it.each([
    ['a JSON failure with its own text', 500, JSON.stringify({ success: false, error: 'shop down' }), { success: false, error: 'shop down' }],
    ['an HTML error page', 500, '<html>Bad gateway</html>', { success: false, error: 'خطای نامشخص در ارتباط با سرور' }],
    ['a refusal of the service', 403, JSON.stringify({ errors: [{ message: 'Forbidden' }] }), { success: false, error: 'Forbidden' }],
  ])('passes on %s', async (_case, status, body, expected) => {
    answering(status, body);
    expect(await wooSyncStock({ organization_id: 3, warehouse_id: null })).toEqual(expected);
  });

  it('sends the organization and never a secret', async () => {
    answering(200, JSON.stringify({ success: true }));
    await wooTestConnection({ organization_id: '3' });
    const [, init] = vi.mocked(fetch).mock.calls[0]!;
    expect(JSON.parse(String(init!.body))).toEqual({ organization_id: 3 });
  });
});
