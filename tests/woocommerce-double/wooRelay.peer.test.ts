// The WooCommerce relay on the real peer against the double: the secrets are written but never read back (the
// relay alone reads them), the stock goes out, an order comes in once, a forged webhook and a stranger are
// refused.
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { openShop, use, type Device } from '../support/peer';
import type { CloudRecord } from '../../page/store/cloud/directusClient';
import { startWooDouble, type WooDouble } from './server.mjs';

const WEBHOOK_SECRET = 'whsec-peer-private';
let shop: WooDouble;
let owner: Device;
let stranger: Device;
let orgId: number;

async function relay(device: Device, action: string, body: Record<string, unknown> = {}) {
  const response = await fetch(`${inject('peerUrl')}/woocommerce/${action}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${use(device).getToken()}` },
    body: JSON.stringify({ organization_id: orgId, ...body }),
  });
  return { status: response.status, body: (await response.json()) as Record<string, unknown> };
}

beforeAll(async () => {
  shop = await startWooDouble({ secret: 'cs_peer_secret_456' });
  ({ device: owner, orgId } = await openShop('roya'));
  ({ device: stranger } = await openShop('bahar'));
  const client = use(owner);
  const [warehouse] = await client.getItems('warehouses', { filter: { organization_id: { _eq: orgId } } });
  const product = await client.createItem<CloudRecord>('products', { organization_id: orgId, title: 'Shirt' });
  const variant = await client.createItem<CloudRecord>('product_variants', { organization_id: orgId, product_id: product.id, sku: 'PEER-M', price: 380000 });
  await client.createItem('inventory_items', { organization_id: orgId, variant_id: variant.id, warehouse_id: warehouse.id, quantity: 6, reserved_quantity: 1 });
  await client.createItem('woocommerce_settings', {
    organization_id: orgId, site_url: shop.url, consumer_key: shop.key, consumer_secret: shop.secret, webhook_secret: WEBHOOK_SECRET,
  });
  shop.control.addProduct({ name: 'Shirt', variations_data: [{ sku: 'PEER-M', manage_stock: true, stock_quantity: 0 }] });
});

afterAll(async () => {
  await shop?.stop();
});

describe('WooCommerce relay on the peer', () => {
  it('keeps the secrets from every member, the owner too', async () => {
    const [settings] = await use(owner).getItems('woocommerce_settings', { filter: { organization_id: { _eq: orgId } } });
    expect(settings).toMatchObject({ site_url: shop.url, consumer_key: shop.key });
    expect(JSON.stringify(settings)).not.toContain(shop.secret);
    expect(JSON.stringify(settings)).not.toContain(WEBHOOK_SECRET);
    expect(await use(stranger).getItems('woocommerce_settings', { filter: { organization_id: { _eq: orgId } } })).toEqual([]);
  });

  it('pushes the stock and imports an order once, by the action and by the signed webhook', async () => {
    expect((await relay(owner, 'test-connection')).body).toMatchObject({ success: true, wc_version: '8.5.2' });
    expect((await relay(owner, 'sync-stock', { warehouse_id: null })).body).toMatchObject({ success: true, updatedCount: 1 });
    expect(shop.control.bySku('PEER-M')[0].stock_quantity).toBe(5);

    const order = shop.control.addOrder({ status: 'processing', line_items: [{ sku: 'PEER-M', quantity: 2, price: 380000 }] });
    expect((await relay(owner, 'import-orders')).body).toMatchObject({ success: true, importedOrdersCount: 1 });
    expect((await relay(owner, 'import-orders')).body).toMatchObject({ success: true, importedOrdersCount: 0 });
    const url = `${inject('peerUrl')}/woocommerce/webhook?org_id=${orgId}`;
    expect((await shop.control.sendWebhook({ url, order, secret: 'forged' })).status).toBe(401);
    expect((await shop.control.sendWebhook({ url, order, secret: WEBHOOK_SECRET })).status).toBe(200);

    const client = use(owner);
    const orders = await client.getItems('orders', { filter: { organization_id: { _eq: orgId } } });
    expect(orders.map((o) => o.order_number)).toEqual([`WOO-${order.number}`]);
    const movements = await client.getItems('inventory_movements', { filter: { organization_id: { _eq: orgId }, reference_type: { _eq: 'order' } } });
    expect(movements.map((m) => [m.type, Number(m.quantity), m.reference_id])).toEqual([['sale', 2, String(orders[0].id)]]);
    const [stock] = await client.getItems('inventory_items', { filter: { organization_id: { _eq: orgId } } });
    expect(Number(stock.quantity)).toBe(4);
    const logs = await client.getItems('woocommerce_logs', { filter: { organization_id: { _eq: orgId } } });
    expect(logs.length).toBeGreaterThan(0);
    expect(JSON.stringify(logs)).not.toContain(shop.secret);
  });

  it('refuses a member of another organization, by the relay and by writing the settings', async () => {
    const before = shop.control.requests.length;
    expect((await relay(stranger, 'sync-stock')).status).toBe(403);
    expect(shop.control.requests.length).toBe(before);
    await expect(use(stranger).createItem('woocommerce_settings', { organization_id: orgId, site_url: 'https://evil.test' })).rejects.toThrow();
  });
});
