// The WooCommerce link as the cloud service runs it: a client of the shop's REST API (wc/v3), the stock and
// price pushes, the order import and the webhook check. Records are reached through a small port
// ({ read, insert, update, remove, transaction } and the figures' changeStock, addToFigure) so that the peer
// (its database) and the fake service (its memory) run the same code. The shop's secrets are read here and never leave the service.
import { createHmac, timingSafeEqual } from 'node:crypto';
import { ROLE_NAMES, roleKey, roleMay } from './roles.mjs';
import { storedUnitCost } from './unit-cost.mjs';
import { bookMovementStock } from './figures.mjs';

/** The roles that run the link: those that manage the organization's settings. */
export const WOO_ROLES = ROLE_NAMES.filter((role) => roleMay(role, ['canManageOrgSettings']));
export const WOO_LOG_CAP = 500;
const PER_PAGE = 100;
const BATCH = 100;
// Cancelled and refunded orders are fetched only to follow orders recorded earlier.
const ORDER_STATUSES_TO_IMPORT = 'pending,processing,on-hold,completed,cancelled,refunded';

export class WooLinkError extends Error {
  constructor(status, message, code) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

const numberOf = (value) => {
  const n = Number(value);
  return Number.isFinite(n) ? n : 0;
};
const sameId = (a, b) => a !== null && a !== undefined && String(a) === String(b);

/** The code a variant is matched by in the shop: its SKU, else its barcode; blank counts as none. */
export function variantCode(variant) {
  const sku = String(variant.sku ?? '').trim();
  if (sku) return sku;
  if (variant.sku !== null && variant.sku !== undefined && String(variant.sku) !== '') return '';
  return String(variant.barcode ?? '').trim();
}

/** A client of the shop's REST API: Basic auth, a time limit per request, WooCommerce's error texts. */
export function wooClient({ site_url, consumer_key, consumer_secret }, { fetch: doFetch = fetch, timeoutMs = 20000 } = {}) {
  let base;
  try {
    base = new URL(String(site_url ?? ''));
  } catch {
    throw new WooLinkError(400, 'The shop address is not a valid address', 'INVALID_PAYLOAD');
  }
  if (base.protocol !== 'https:' && base.protocol !== 'http:') {
    throw new WooLinkError(400, 'The shop address must start with https://', 'INVALID_PAYLOAD');
  }
  const root = base.href.replace(/\/+$/, '');
  const auth = `Basic ${Buffer.from(`${consumer_key}:${consumer_secret}`).toString('base64')}`;

  async function call(method, path, { params, body } = {}) {
    const url = new URL(`${root}/wp-json${path}`);
    for (const [key, value] of Object.entries(params ?? {})) url.searchParams.set(key, String(value));
    let response;
    try {
      response = await doFetch(url, {
        method,
        headers: { Authorization: auth, Accept: 'application/json', ...(body ? { 'Content-Type': 'application/json' } : {}) },
        body: body ? JSON.stringify(body) : undefined,
        signal: AbortSignal.timeout(timeoutMs),
        redirect: 'error',
      });
    } catch (error) {
      const timedOut = error?.name === 'TimeoutError' || error?.name === 'AbortError';
      throw new WooLinkError(504, timedOut ? 'The shop did not answer in time' : 'The shop could not be reached', 'SHOP_UNREACHABLE');
    }
    const text = await response.text();
    let data;
    try {
      data = JSON.parse(text);
    } catch {
      throw new WooLinkError(502, `The shop answered with an error page (HTTP ${response.status})`, 'SHOP_ERROR');
    }
    if (!response.ok) {
      const message = typeof data?.message === 'string' ? data.message : `HTTP ${response.status}`;
      throw new WooLinkError(response.status === 401 ? 401 : 502, `The shop refused the request: ${message}`, 'SHOP_REFUSED');
    }
    return { data, totalPages: numberOf(response.headers.get('X-WP-TotalPages')) };
  }

  return {
    get: (path, params) => call('GET', path, { params }),
    post: (path, body) => call('POST', path, { body }),
    /** Every item of a paged list, 100 at a time. */
    async all(path, params = {}) {
      const items = [];
      for (let page = 1; ; page++) {
        const { data, totalPages } = await call('GET', path, { params: { ...params, per_page: PER_PAGE, page } });
        items.push(...data);
        if (page >= totalPages || data.length < PER_PAGE) return items;
      }
    },
  };
}

export async function testConnection(client) {
  const [{ data: status }, { data: index }] = await Promise.all([client.get('/wc/v3/system_status'), client.get('')]);
  return { success: true, store_name: String(index?.name ?? ''), wc_version: String(status?.environment?.version ?? '') };
}

/** The shop's products and variations by SKU: { id, parent_id } (parent_id 0 for a product). */
async function shopItemsBySku(client) {
  const bySku = new Map();
  for (const product of await client.all('/wc/v3/products')) {
    if (product.sku) bySku.set(product.sku, { id: product.id, parent_id: 0 });
    if (product.type !== 'variable') continue;
    for (const variation of await client.all(`/wc/v3/products/${product.id}/variations`)) {
      if (variation.sku) bySku.set(variation.sku, { id: variation.id, parent_id: product.id });
    }
  }
  return bySku;
}

/** Sends the updates, grouped by parent product and cut into batches; answers how many the shop took. */
async function sendUpdates(client, updates) {
  const groups = new Map();
  for (const { item, fields } of updates) {
    const list = groups.get(item.parent_id) ?? [];
    list.push({ id: item.id, ...fields });
    groups.set(item.parent_id, list);
  }
  let updated = 0;
  for (const [parent, list] of groups) {
    const path = parent ? `/wc/v3/products/${parent}/variations/batch` : '/wc/v3/products/batch';
    for (let i = 0; i < list.length; i += BATCH) {
      const { data } = await client.post(path, { update: list.slice(i, i + BATCH) });
      updated += (data.update ?? []).filter((item) => !item.error).length;
    }
  }
  return updated;
}

async function saveVariantMappings(port, orgId, matched, now) {
  const stored = await port.read('woocommerce_mappings', { organization_id: orgId, entity_type: 'variant' });
  for (const { variant, item, code } of matched) {
    const fields = { external_id: String(item.id), sku: code, last_synced_at: now, sync_status: 'synced' };
    const mapping = stored.find((m) => sameId(m.pelmora_id, variant.id));
    if (mapping) await port.update('woocommerce_mappings', mapping.id, fields);
    else await port.insert('woocommerce_mappings', { organization_id: orgId, entity_type: 'variant', pelmora_id: variant.id, ...fields });
  }
}

async function matchVariants(port, client, orgId) {
  const variants = (await port.read('product_variants', { organization_id: orgId })).filter((v) => v.status !== 'archived');
  const shop = await shopItemsBySku(client);
  const matched = [];
  let missingSkuCount = 0;
  for (const variant of variants) {
    const code = variantCode(variant);
    if (!code) missingSkuCount++;
    else if (shop.has(code)) matched.push({ variant, code, item: shop.get(code) });
  }
  return { matched, missingSkuCount };
}

/** Each variant's available stock (on hand less reserved and damaged), in one warehouse or all. */
async function availableByVariant(port, orgId, warehouseId) {
  const where = { organization_id: orgId, ...(warehouseId ? { warehouse_id: warehouseId } : {}) };
  const available = new Map();
  for (const item of await port.read('inventory_items', where)) {
    const free = Math.max(0, numberOf(item.quantity) - numberOf(item.reserved_quantity) - numberOf(item.damaged_quantity));
    const key = String(item.variant_id);
    available.set(key, (available.get(key) ?? 0) + free);
  }
  return available;
}

export async function pushStock(port, client, orgId, warehouseId) {
  const { matched, missingSkuCount } = await matchVariants(port, client, orgId);
  const available = await availableByVariant(port, orgId, warehouseId);
  const updates = matched.map(({ variant, item }) => ({
    item,
    fields: { manage_stock: true, stock_quantity: Math.floor(available.get(String(variant.id)) ?? 0) },
  }));
  const updatedCount = await sendUpdates(client, updates);
  const now = new Date().toISOString();
  await saveVariantMappings(port, orgId, matched, now);
  return { success: true, updatedCount, missingSkuCount };
}

export async function pushPrices(port, client, orgId) {
  const { matched, missingSkuCount } = await matchVariants(port, client, orgId);
  const updates = matched
    .filter(({ variant }) => numberOf(variant.price) > 0)
    .map(({ variant, item }) => ({ item, fields: { regular_price: String(numberOf(variant.price)) } }));
  const updatedCount = await sendUpdates(client, updates);
  await saveVariantMappings(port, orgId, matched, new Date().toISOString());
  return { success: true, updatedCount, missingSkuCount };
}

// WooCommerce's order states as sales: pending awaits payment and takes no stock (as in the shop).
const STATUS_OF = { pending: 'draft', 'on-hold': 'confirmed', processing: 'processing', completed: 'completed' };
const SALE_STATES = new Set(['confirmed', 'processing', 'completed']);

async function customerFor(port, orgId, settings, billing) {
  if (settings.default_customer_id) return settings.default_customer_id;
  const phone = String(billing?.phone ?? '').trim();
  const name = `${billing?.first_name ?? ''} ${billing?.last_name ?? ''}`.trim();
  if (!phone && !name) return null;
  if (phone) {
    const [known] = await port.read('customers', { organization_id: orgId, phone });
    if (known) return known.id;
  }
  return port.insert('customers', { organization_id: orgId, name: name || phone, phone, email: billing?.email ?? '', status: 'active', balance: 0 });
}

/**
 * Records one shop order as a sale, once: the order mapping (and the order's number) stop a second import.
 * The sale's stock is booked by difference against what is already booked under the order's reference, and
 * its money is deposited only when the shop says it is paid and an account is chosen.
 */
export async function importOrder(port, orgId, settings, wooOrder) {
  return port.transaction(async (tx) => {
    const externalId = String(wooOrder.id);
    const orderNumber = `WOO-${wooOrder.number ?? wooOrder.id}`;
    const [mapped] = await tx.read('woocommerce_mappings', { organization_id: orgId, entity_type: 'order', external_id: externalId });
    const [numbered] = await tx.read('orders', { organization_id: orgId, order_number: orderNumber });
    const status = STATUS_OF[wooOrder.status];
    const paid = Boolean(wooOrder.date_paid_gmt ?? wooOrder.date_paid) && status !== 'draft' && status !== undefined;
    const total = numberOf(wooOrder.total);
    const created = wooOrder.date_created_gmt ? `${String(wooOrder.date_created_gmt).slice(0, 19)}Z` : new Date().toISOString();
    if (mapped || numbered) {
      const [order] = numbered ? [numbered] : await tx.read('orders', { organization_id: orgId, id: mapped.pelmora_id });
      return { imported: false, updated: order ? await followStatus(tx, orgId, settings, order, wooOrder, paid, created) : false };
    }
    if (!status) return { imported: false, ignored: true };
    const variants = await tx.read('product_variants', { organization_id: orgId });
    const warehouseId = settings.warehouse_id ?? (await tx.read('warehouses', { organization_id: orgId })).find((w) => w.is_default)?.id ?? null;
    const customerId = await customerFor(tx, orgId, settings, wooOrder.billing);
    const orderId = await tx.insert('orders', {
      organization_id: orgId,
      order_number: orderNumber,
      customer_id: customerId,
      warehouse_id: warehouseId,
      status,
      payment_status: paid ? 'paid' : 'pending',
      payment_method: 'online',
      currency: wooOrder.currency === 'IRR' ? 'IRR' : 'TOMAN',
      subtotal: total - numberOf(wooOrder.total_tax) + numberOf(wooOrder.discount_total),
      discount: numberOf(wooOrder.discount_total),
      tax: numberOf(wooOrder.total_tax),
      total,
      notes: `WooCommerce #${wooOrder.number ?? wooOrder.id}`,
      financial_account_id: paid ? settings.financial_account_id ?? null : null,
      date_created: created,
      date_updated: created,
    });
    const unmatched = [];
    const lines = [];
    for (const line of wooOrder.line_items ?? []) {
      const variant = variants.find((v) => line.sku && variantCode(v) === String(line.sku).trim());
      if (!variant) unmatched.push(String(line.sku || line.name || ''));
      const quantity = numberOf(line.quantity);
      lines.push({ variant_id: variant?.id ?? null, quantity });
      await tx.insert('order_items', {
        organization_id: orgId,
        order_id: orderId,
        variant_id: variant?.id ?? null,
        quantity,
        unit_price: numberOf(line.price),
        // Frozen at the sale; a cost the catalog does not hold stays unknown.
        unit_cost: storedUnitCost(variant) ?? null,
        discount: 0,
        total: numberOf(line.total),
        created_at: created,
      });
    }
    if (SALE_STATES.has(status) && warehouseId) await bookOrderStock(tx, orgId, orderId, warehouseId, lines, created);
    if (paid && settings.financial_account_id && total > 0) {
      await bookDeposit(tx, orgId, orderId, orderNumber, settings.financial_account_id, total, created);
    }
    await tx.insert('woocommerce_mappings', {
      organization_id: orgId, entity_type: 'order', pelmora_id: orderId, external_id: externalId,
      sku: null, last_synced_at: new Date().toISOString(), sync_status: 'synced',
    });
    return { imported: true, orderId, unmatched };
  });
}

/**
 * Brings the order's stock to what its lines call for now, by the stock rule: a sale takes what the
 * warehouse holds (never below 0) and its movement records what it took; a return gives back what the
 * order's movements took beyond what it calls for, so no stock is made. A variant without a stock record
 * in the warehouse gets one.
 */
async function bookOrderStock(tx, orgId, orderId, warehouseId, lines, created) {
  const booked = await tx.read('inventory_movements', { organization_id: orgId, reference_type: 'order', reference_id: String(orderId) });
  const taken = new Map();
  for (const m of booked) {
    const sign = m.type === 'sale' ? 1 : m.type === 'return' ? -1 : 0;
    taken.set(String(m.variant_id), (taken.get(String(m.variant_id)) ?? 0) + sign * Math.abs(numberOf(m.quantity)));
  }
  const wanted = new Map([...taken.keys()].map((k) => [k, 0]));
  for (const line of lines) {
    if (line.variant_id === null || line.variant_id === undefined || !(numberOf(line.quantity) > 0)) continue;
    wanted.set(String(line.variant_id), (wanted.get(String(line.variant_id)) ?? 0) + numberOf(line.quantity));
  }
  for (const [variantId, quantity] of wanted) {
    const change = quantity - (taken.get(variantId) ?? 0);
    if (change === 0) continue;
    const records = await tx.read('inventory_items', { organization_id: orgId, variant_id: Number(variantId), warehouse_id: warehouseId });
    const item = records.reduce((first, r) => (first === undefined || Number(r.id) < Number(first.id) ? r : first), undefined);
    const before = Math.max(0, numberOf(item?.quantity));
    const onHand = change > 0 ? Math.max(0, before - change) : before - change;
    const moved = Math.abs(onHand - before);
    const movement = {
      organization_id: orgId, variant_id: Number(variantId), warehouse_id: warehouseId, type: change > 0 ? 'sale' : 'return', quantity: moved,
      reference_type: 'order', reference_id: String(orderId), note: 'WooCommerce', created_at: created,
    };
    // The stock moves by the movement's own difference, so a till's sale of the variant at the same moment
    // counts too; a variant without a stock record in the warehouse gets one even when nothing moves.
    if (moved === 0) await tx.changeStock({ ...movement, location_id: null }, { add: 0, damaged: 0 });
    else await bookMovementStock(tx, movement);
    if (moved === 0) continue;
    await tx.insert('inventory_movements', movement);
  }
}

/**
 * A recorded order follows the shop's later state: its status and payment, its stock by difference (a
 * cancelled or refunded order gives its stock back) and its deposit once it is paid.
 */
async function followStatus(tx, orgId, settings, order, wooOrder, paid, created) {
  const status = STATUS_OF[wooOrder.status] ?? (['cancelled', 'refunded', 'failed'].includes(wooOrder.status) ? 'cancelled' : null);
  const paymentStatus = wooOrder.status === 'refunded' ? 'refunded' : paid || order.payment_status === 'paid' ? 'paid' : 'pending';
  if (!status || (status === order.status && paymentStatus === order.payment_status)) return false;
  const accountId = order.financial_account_id ?? (paymentStatus === 'paid' ? settings.financial_account_id ?? null : null);
  await tx.update('orders', order.id, { status, payment_status: paymentStatus, financial_account_id: accountId, date_updated: new Date().toISOString() });
  const lines = SALE_STATES.has(status) ? await tx.read('order_items', { organization_id: orgId, order_id: order.id }) : [];
  if (order.warehouse_id) await bookOrderStock(tx, orgId, order.id, order.warehouse_id, lines, created);
  if (paymentStatus === 'paid' && SALE_STATES.has(status) && accountId && numberOf(order.total) > 0) {
    await bookDeposit(tx, orgId, order.id, order.order_number, accountId, numberOf(order.total), created);
  }
  return true;
}

async function bookDeposit(tx, orgId, orderId, orderNumber, accountId, amount, created) {
  const booked = await tx.read('treasury_transactions', { organization_id: orgId, reference_type: 'order', reference_id: String(orderId) });
  if (booked.some((t) => t.type === 'deposit')) return;
  await tx.insert('treasury_transactions', {
    organization_id: orgId, type: 'deposit', source_account_id: null, destination_account_id: accountId, amount,
    tracking_code: `ORD-${orderNumber}`, description: `دریافت وجه سفارش آنلاین ${orderNumber}`, order_id: orderId,
    transaction_date: created, reference_type: 'order', reference_id: String(orderId), date_created: new Date().toISOString(),
  });
  await tx.addToFigure('financial_accounts', accountId, 'current_balance', amount, orgId);
}

export async function importOrders(port, client, orgId, settings) {
  const since = settings.last_order_import_at ? { after: new Date(new Date(settings.last_order_import_at).getTime() - 86400000).toISOString() } : {};
  const startedAt = new Date().toISOString();
  const orders = await client.all('/wc/v3/orders', { status: ORDER_STATUSES_TO_IMPORT, orderby: 'id', order: 'asc', ...since });
  let importedOrdersCount = 0;
  let skippedCount = 0;
  const unmatched = [];
  for (const order of orders) {
    const result = await importOrder(port, orgId, settings, order);
    if (result.imported) {
      importedOrdersCount++;
      unmatched.push(...result.unmatched);
    } else if (!result.ignored) skippedCount++;
  }
  await port.update('woocommerce_settings', settings.id, { last_order_import_at: startedAt });
  return { success: true, importedOrdersCount, skippedCount, unmatchedSkus: unmatched };
}

/** Whether the signature header is the base64 HMAC-SHA256 of the raw body under the webhook secret. */
export function validSignature(rawBody, header, secret) {
  if (!secret || typeof header !== 'string' || !header) return false;
  const expected = createHmac('sha256', secret).update(rawBody).digest();
  const given = Buffer.from(header, 'base64');
  return given.length === expected.length && timingSafeEqual(given, expected);
}

/** Adds a log line (never a secret) and keeps only the organization's newest lines. */
export async function addLog(port, orgId, { action, direction = 'outbound', status, message, details = null }) {
  await port.insert('woocommerce_logs', { organization_id: orgId, action, direction, status, message, details, date_created: new Date().toISOString() });
  const logs = await port.read('woocommerce_logs', { organization_id: orgId });
  if (logs.length <= WOO_LOG_CAP) return;
  const old = logs.sort((a, b) => b.id - a.id).slice(WOO_LOG_CAP).map((l) => l.id);
  await port.remove('woocommerce_logs', old);
}

const ACTIONS = {
  'test-connection': { log: 'test_connection', run: (port, client) => testConnection(client) },
  'sync-stock': { log: 'sync_stock', run: (port, client, orgId, settings, body) => pushStock(port, client, orgId, body.warehouse_id ?? settings.warehouse_id ?? null) },
  'sync-prices': { log: 'sync_prices', run: (port, client, orgId) => pushPrices(port, client, orgId) },
  'import-orders': { log: 'import_orders', run: (port, client, orgId, settings) => importOrders(port, client, orgId, settings) },
};

export const RELAY_ACTIONS = Object.keys(ACTIONS);

/**
 * Runs one relay action for a signed-in member. `role` is the member's role in the organization (or null);
 * the connection (address, key, secret) is the stored one. Answers the page's answer object; a refusal of
 * the caller throws WooLinkError, a failure of the shop answers { success: false, error } and is logged.
 */
export async function runRelayAction(port, action, body, role, options = {}) {
  const entry = ACTIONS[action];
  if (!entry) throw new WooLinkError(404, `Route /woocommerce/${action} doesn't exist.`, 'ROUTE_NOT_FOUND');
  const orgId = Number(body?.organization_id);
  if (!Number.isInteger(orgId) || orgId <= 0) throw new WooLinkError(400, 'organization_id is required', 'INVALID_PAYLOAD');
  if (role === null || role === undefined || !WOO_ROLES.includes(roleKey(role))) throw new WooLinkError(403, "You don't have permission to access this.", 'FORBIDDEN');
  const [settings] = await port.read('woocommerce_settings', { organization_id: orgId });
  if (!settings?.site_url || !settings.consumer_key || !settings.consumer_secret) {
    return { success: false, error: 'تنظیمات ووکامرس کامل نیست. لطفاً ابتدا در تب تنظیمات آنها را تکمیل کنید.' };
  }
  try {
    const client = wooClient(settings, options);
    const answer = await entry.run(port, client, orgId, settings, body ?? {});
    const now = new Date().toISOString();
    await port.update('woocommerce_settings', settings.id, action === 'test-connection' ? { sync_status: 'connected' } : { last_sync_at: now });
    const { success: _ok, ...figures } = answer;
    await addLog(port, orgId, { action: entry.log, status: 'success', message: summary(entry.log, answer), details: figures });
    return answer;
  } catch (error) {
    if (!(error instanceof WooLinkError)) throw error;
    await addLog(port, orgId, { action: entry.log, status: 'error', message: error.message });
    return { success: false, error: error.message };
  }
}

function summary(action, answer) {
  if (action === 'test_connection') return `Connected to ${answer.store_name} (WooCommerce ${answer.wc_version})`;
  if (action === 'import_orders') return `${answer.importedOrdersCount} orders imported, ${answer.skippedCount} already recorded`;
  return `${answer.updatedCount} shop items updated, ${answer.missingSkuCount} variants without a code`;
}

/**
 * A delivery from the shop: refused unless signed with the organization's webhook secret. A creation or
 * update of an order imports it (once); the shop's ping when the webhook is saved is answered and ignored.
 */
export async function receiveWebhook(port, orgIdText, rawBody, headers) {
  const orgId = Number(orgIdText);
  if (!Number.isInteger(orgId) || orgId <= 0) throw new WooLinkError(400, 'org_id is required', 'INVALID_PAYLOAD');
  const text = Buffer.from(rawBody).toString('utf8');
  if (/^webhook_id=\d+$/.test(text)) return { received: true };
  const [settings] = await port.read('woocommerce_settings', { organization_id: orgId });
  if (!settings || !validSignature(rawBody, headers['x-wc-webhook-signature'], settings.webhook_secret)) {
    throw new WooLinkError(401, 'Invalid webhook signature', 'INVALID_SIGNATURE');
  }
  const topic = String(headers['x-wc-webhook-topic'] ?? '');
  if (topic !== 'order.created' && topic !== 'order.updated') return { received: true };
  let order;
  try {
    order = JSON.parse(text);
  } catch {
    throw new WooLinkError(400, 'Body is not valid JSON', 'INVALID_PAYLOAD');
  }
  const result = await importOrder(port, orgId, settings, order);
  if (result.imported || result.updated) {
    await addLog(port, orgId, {
      action: 'webhook_order', direction: 'inbound', status: 'success',
      message: `Order #${order.number ?? order.id} ${result.imported ? 'received' : `now ${String(order.status)}`}`,
      details: { delivery_id: headers['x-wc-webhook-delivery-id'] ?? null },
    });
  }
  return { received: true, imported: result.imported };
}
