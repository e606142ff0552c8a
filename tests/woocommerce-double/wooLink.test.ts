// @vitest-environment node
// The cloud service's WooCommerce link (the fake service runs the peer's own code) against the double.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { startFakeCloud, type FakeCloud } from '../fake-cloud/server.mjs';
import { signWebhook, startWooDouble, type WooDouble } from './server.mjs';

let cloud: FakeCloud;
let shop: WooDouble;
let org: number;
let ownerToken: string;
let viewerToken: string;
const WEBHOOK_SECRET = 'whsec-very-private';

async function relay(action: string, body: Record<string, unknown>, token = ownerToken) {
  const response = await fetch(`${cloud.url}/woocommerce/${action}`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    body: JSON.stringify({ organization_id: org, ...body }),
  });
  return { status: response.status, body: (await response.json()) as Record<string, unknown> };
}

beforeAll(async () => {
  [cloud, shop] = await Promise.all([startFakeCloud(), startWooDouble({ secret: 'cs_shop_secret_123' })]);
  const c = cloud.control;
  const owner = c.addUser({ email: 'owner@shop.test', password: 'pass-1234' });
  const viewer = c.addUser({ email: 'viewer@shop.test', password: 'pass-1234' });
  org = c.addOrganization({ name: 'Shop' }, owner.id).id;
  c.addMember(org, viewer.id, 'viewer');
  ownerToken = c.signIn(owner.email).access_token;
  viewerToken = c.signIn(viewer.email).access_token;
  const [warehouse, other] = c.seed('warehouses', [
    { organization_id: org, name: 'Main', is_default: true },
    { organization_id: org, name: 'Second' },
  ]);
  const [account] = c.seed('financial_accounts', [{ organization_id: org, name: 'Bank', type: 'bank', current_balance: 0 }]);
  c.seed('product_variants', [
    { id: 1, organization_id: org, sku: 'SHIRT-M', price: 450000 },
    { id: 2, organization_id: org, sku: '', barcode: '6260000000017', price: 120000 },
    { id: 3, organization_id: org, sku: '   ', barcode: '6260000000024', price: 99000 },
    { id: 4, organization_id: org + 1, sku: 'SHIRT-L', price: 1 },
  ]);
  c.seed('inventory_items', [
    { organization_id: org, variant_id: 1, warehouse_id: warehouse.id, quantity: 10, reserved_quantity: 2, damaged_quantity: 1 },
    { organization_id: org, variant_id: 1, warehouse_id: other.id, quantity: 4 },
    { organization_id: org, variant_id: 2, warehouse_id: warehouse.id, quantity: 3 },
    // Another organization's stock of the same code must not reach this shop.
    { organization_id: org + 1, variant_id: 4, warehouse_id: 99, quantity: 50 },
  ]);
  c.seed('woocommerce_settings', [{
    organization_id: org, site_url: shop.url, consumer_key: shop.key, consumer_secret: shop.secret,
    webhook_secret: WEBHOOK_SECRET, warehouse_id: null, financial_account_id: account.id,
  }]);
  shop.control.addProduct({ name: 'Shirt', variations_data: [
    { sku: 'SHIRT-M', manage_stock: true, stock_quantity: 0, regular_price: '1' },
    { sku: 'SHIRT-L', manage_stock: true, stock_quantity: 0, regular_price: '1' },
  ] });
  shop.control.addProduct({ name: 'Scarf', sku: '6260000000017', manage_stock: false, regular_price: '1' });
});

afterAll(async () => {
  await Promise.all([cloud?.stop(), shop?.stop()]);
});

beforeEach(() => {
  shop.control.clearFaults();
  (cloud.control as unknown as { state: { wooOptions?: unknown } }).state.wooOptions = undefined;
});

describe('the relay against the shop', () => {
  it('tests the connection with the stored key and secret', async () => {
    const { body } = await relay('test-connection', {});
    expect(body).toEqual({ success: true, store_name: 'فروشگاه آزمایشی', wc_version: '8.5.2' });
    expect(cloud.control.items('woocommerce_settings')[0].sync_status).toBe('connected');
  });

  it('pushes each variant\'s available stock by SKU (or barcode), from all warehouses or one', async () => {
    const all = await relay('sync-stock', { warehouse_id: null });
    expect(all.body).toMatchObject({ success: true, updatedCount: 2, missingSkuCount: 1 });
    const [shirtM] = shop.control.bySku('SHIRT-M');
    expect(shirtM.stock_quantity).toBe(11); // (10 − 2 − 1) + 4
    expect(shop.control.bySku('SHIRT-L')[0].stock_quantity).toBe(0);
    expect(shop.control.bySku('6260000000017')[0]).toMatchObject({ manage_stock: true, stock_quantity: 3 });

    const main = cloud.control.items('warehouses').find((w) => w.name === 'Main')!;
    await relay('sync-stock', { warehouse_id: main.id });
    expect(shop.control.bySku('SHIRT-M')[0].stock_quantity).toBe(7);
    const mappings = cloud.control.items('woocommerce_mappings').filter((m) => m.entity_type === 'variant');
    expect(mappings.map((m) => [m.pelmora_id, m.external_id])).toEqual([[1, String(shirtM.id)], [2, expect.any(String)]]);
  });

  it('pushes prices as text', async () => {
    const { body } = await relay('sync-prices', {});
    expect(body).toMatchObject({ success: true, updatedCount: 2 });
    expect(shop.control.bySku('SHIRT-M')[0].regular_price).toBe('450000');
  });

  it.each([
    ['an HTML error page', 'html500', 'The shop answered with an error page (HTTP 500)'],
    ['no answer', 'timeout', 'The shop did not answer in time'],
  ] as const)('answers %s as a failure and logs it, without the secret', async (_, kind, error) => {
    (cloud.control as unknown as { state: { wooOptions?: unknown } }).state.wooOptions = { timeoutMs: 300 };
    shop.control.fail({ kind, times: 1 });
    const page = await relay('test-connection', {});
    expect(page.body).toEqual({ success: false, error });
    const logs = cloud.control.items('woocommerce_logs');
    expect(logs.at(-1)).toMatchObject({ organization_id: org, action: 'test_connection', status: 'error', message: error });
    const everything = JSON.stringify([logs, cloud.control.items('woocommerce_mappings'), page.body]);
    expect(everything).not.toContain(shop.secret);
    expect(everything).not.toContain(WEBHOOK_SECRET);
  });
});

describe('order import', () => {
  it('imports an order once: lines, stock by difference under its reference, a deposit only when paid', async () => {
    const paid = shop.control.addOrder({ status: 'processing', line_items: [{ sku: 'SHIRT-M', quantity: 2, price: 450000 }, { sku: 'NOT-HERE', quantity: 1, price: 5 }] });
    const unpaid = shop.control.addOrder({ status: 'on-hold', set_paid: false, line_items: [{ sku: 'SHIRT-M', quantity: 1, price: 450000 }] });
    const first = await relay('import-orders', {});
    expect(first.body).toMatchObject({ success: true, importedOrdersCount: 2, skippedCount: 0 });
    const second = await relay('import-orders', {});
    expect(second.body).toMatchObject({ success: true, importedOrdersCount: 0 });

    const c = cloud.control;
    const orders = c.items('orders').filter((o) => String(o.order_number).startsWith('WOO-'));
    expect(orders.map((o) => [o.order_number, o.status, o.payment_status])).toEqual([
      [`WOO-${paid.number}`, 'processing', 'paid'],
      [`WOO-${unpaid.number}`, 'confirmed', 'pending'],
    ]);
    expect(c.items('order_items').filter((l) => l.order_id === orders[0].id)).toHaveLength(2);
    const movements = c.items('inventory_movements');
    expect(movements.map((m) => [m.reference_id, m.type, m.quantity])).toEqual([
      [String(orders[0].id), 'sale', 2],
      [String(orders[1].id), 'sale', 1],
    ]);
    const deposits = c.items('treasury_transactions');
    expect(deposits).toHaveLength(1);
    expect(deposits[0]).toMatchObject({ type: 'deposit', amount: 900005, reference_type: 'order', reference_id: String(orders[0].id) });
    expect(c.items('woocommerce_mappings').filter((m) => m.entity_type === 'order')).toHaveLength(2);

    // Later the unpaid order is paid and the paid one cancelled: each follows, booked by difference.
    shop.control.setOrderStatus(unpaid.id, 'processing');
    shop.control.setOrderStatus(paid.id, 'cancelled');
    expect((await relay('import-orders', {})).body).toMatchObject({ success: true, importedOrdersCount: 0, skippedCount: 2 });
    expect(c.items('orders').filter((o) => String(o.order_number).startsWith('WOO-')).map((o) => [o.status, o.payment_status])).toEqual([
      ['cancelled', 'paid'],
      ['processing', 'paid'],
    ]);
    expect(c.items('inventory_movements').map((m) => [m.reference_id, m.type, m.quantity])).toEqual([
      [String(orders[0].id), 'sale', 2],
      [String(orders[1].id), 'sale', 1],
      [String(orders[0].id), 'return', 2],
    ]);
    expect(c.items('treasury_transactions').map((t) => [t.reference_id, t.amount])).toEqual([
      [String(orders[0].id), 900005],
      [String(orders[1].id), 450000],
    ]);
    expect((await relay('import-orders', {})).body).toMatchObject({ importedOrdersCount: 0 });
    expect(c.items('inventory_movements')).toHaveLength(3);
  });

  // Each sequence: the stock after the import and after the shop cancels the order, and what the
  // order's movements add up to (they must equal what its stock changed); the line's frozen cost.
  it.each([
    ['an order over the stock', { sku: 'TIGHT', stock: 1, cost: {} as Record<string, number>, buy: 2 }, 0, 1, [['sale', 1], ['return', 1]], null],
    ['a variant without a stock record', { sku: 'NO-RECORD', stock: null, cost: { cost: 700, buy_price: 650 } as Record<string, number>, buy: 2 }, 0, 0, [], 700],
    ['a variant priced by its buy price', { sku: 'BUY-ONLY', stock: 5, cost: { buy_price: 300 } as Record<string, number>, buy: 2 }, 3, 5, [['sale', 2], ['return', 2]], 300],
  ] as const)('%s: the stock rule takes what is there and a cancellation gives back what was taken', async (_name, given, afterSale, afterCancel, moved, frozen) => {
    const c = cloud.control;
    const warehouse = c.items('warehouses').find((w) => w.organization_id === org && w.is_default)!;
    const [variant] = c.seed('product_variants', [{ organization_id: org, sku: given.sku, price: 1000, ...given.cost }]);
    if (given.stock !== null) c.seed('inventory_items', [{ organization_id: org, variant_id: variant.id, warehouse_id: warehouse.id, quantity: given.stock }]);
    shop.control.addProduct({ name: given.sku, sku: given.sku, manage_stock: false, regular_price: '1' });
    const wooOrder = shop.control.addOrder({ status: 'processing', line_items: [{ sku: given.sku, quantity: given.buy, price: 1000 }] });
    await relay('import-orders', {});
    const order = c.items('orders').find((o) => o.order_number === `WOO-${wooOrder.number}`)!;
    const stockOf = () => c.items('inventory_items').filter((i) => i.variant_id === variant.id && i.warehouse_id === warehouse.id).map((i) => i.quantity);
    expect(stockOf()).toEqual([afterSale]);
    expect(c.items('order_items').find((l) => l.order_id === order.id)!.unit_cost ?? null).toBe(frozen);

    shop.control.setOrderStatus(wooOrder.id, 'cancelled');
    await relay('import-orders', {});
    await relay('import-orders', {});
    expect(stockOf()).toEqual([afterCancel]);
    const movements = c.items('inventory_movements').filter((m) => m.reference_id === String(order.id));
    expect(movements.map((m) => [m.type, m.quantity])).toEqual(moved);
    const net = movements.reduce((sum, m) => sum + (m.type === 'return' ? 1 : -1) * Number(m.quantity), 0);
    expect(net).toBe(afterCancel - (given.stock ?? 0));
  });

  it('takes a signed webhook once and refuses a forged or unsigned one', async () => {
    const order = shop.control.addOrder({ status: 'processing', line_items: [{ sku: 'SHIRT-M', quantity: 1, price: 450000 }] });
    const url = `${cloud.url}/woocommerce/webhook?org_id=${org}`;
    const before = cloud.control.items('orders').length;
    const forged = await shop.control.sendWebhook({ url, order, secret: 'guessed' });
    const unsigned = await shop.control.sendWebhook({ url, order, signature: '' });
    expect([forged.status, unsigned.status]).toEqual([401, 401]);
    expect(cloud.control.items('orders')).toHaveLength(before);

    const good = await shop.control.sendWebhook({ url, order, secret: WEBHOOK_SECRET });
    const again = await shop.control.sendWebhook({ url, order, secret: WEBHOOK_SECRET, topic: 'order.updated' });
    expect([good.status, again.status]).toEqual([200, 200]);
    expect(cloud.control.items('orders')).toHaveLength(before + 1);
    expect(signWebhook(JSON.stringify(order), WEBHOOK_SECRET)).not.toBe(signWebhook(JSON.stringify(order), 'guessed'));
  });
});

describe('who may use the relay', () => {
  it.each([
    ['a viewer', () => viewerToken, () => org],
    ['no sign-in', () => '', () => org],
    ['an organization the owner is no member of', () => ownerToken, () => org + 1],
  ])('refuses %s', async (_, token, organization) => {
    const requestsBefore = shop.control.requests.length;
    const response = await fetch(`${cloud.url}/woocommerce/sync-stock`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', ...(token() ? { Authorization: `Bearer ${token()}` } : {}) },
      body: JSON.stringify({ organization_id: organization() }),
    });
    expect(response.status).toBe(403);
    expect(shop.control.requests.length).toBe(requestsBefore);
  });

  it('shows the secrets to no member, the owner too, and lets only the owner write the settings', async () => {
    const read = async (token: string) => {
      const response = await fetch(`${cloud.url}/items/woocommerce_settings`, { headers: { Authorization: `Bearer ${token}` } });
      return JSON.stringify(await response.json());
    };
    const [byOwner, byViewer] = [await read(ownerToken), await read(viewerToken)];
    expect(byOwner).toContain(shop.key);
    expect(byOwner).not.toContain(shop.secret);
    expect(byViewer).toContain(shop.key);
    expect(byViewer).not.toContain(shop.secret);
    expect(byViewer).not.toContain(WEBHOOK_SECRET);
    const [row] = cloud.control.items('woocommerce_settings');
    const write = await fetch(`${cloud.url}/items/woocommerce_settings/${row!.id}`, {
      method: 'PATCH',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${viewerToken}` },
      body: JSON.stringify({ consumer_secret: 'taken-over' }),
    });
    expect(write.status).toBe(403);
    expect(cloud.control.items('woocommerce_settings')[0]!.consumer_secret).toBe(shop.secret);
    const probe = await fetch(`${cloud.url}/items/woocommerce_settings?filter=${encodeURIComponent(JSON.stringify({ consumer_secret: { _starts_with: 'cs_' } }))}`, {
      headers: { Authorization: `Bearer ${ownerToken}` },
    });
    expect(probe.status).toBe(403);
  });
});
