// A local stand-in for a WooCommerce shop's REST API (wc/v3) on 127.0.0.1, for tests and for trying the
// link by hand: Basic auth by consumer key and secret, products and variations, orders, batch updates,
// paging with WooCommerce's headers, a webhook sender and injected faults.
import { createHmac } from 'node:crypto';
import http from 'node:http';

const API = '/wp-json/wc/v3';
const MAX_PER_PAGE = 100;
const MAX_BATCH = 100;

class WooError extends Error {
  constructor(status, code, message) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

const wooError = (status, code, message) => new WooError(status, code, message);

function createState({ key, secret, name, version }) {
  return {
    key,
    secret,
    name,
    version,
    nextId: 100,
    products: [],
    variations: new Map(),
    orders: [],
    faults: [],
    requests: [],
  };
}

function productView(product) {
  return { ...product, price: product.regular_price, stock_status: stockStatus(product) };
}

function stockStatus(item) {
  if (!item.manage_stock) return item.stock_status ?? 'instock';
  return Number(item.stock_quantity ?? 0) > 0 ? 'instock' : 'outofstock';
}

function newProduct(state, fields) {
  const product = {
    id: state.nextId++,
    name: fields.name ?? 'Product',
    type: fields.type ?? 'simple',
    status: 'publish',
    sku: fields.sku ?? '',
    regular_price: fields.regular_price === undefined ? '' : String(fields.regular_price),
    manage_stock: fields.manage_stock ?? false,
    stock_quantity: fields.manage_stock ? Number(fields.stock_quantity ?? 0) : null,
    variations: [],
    date_modified_gmt: new Date().toISOString().slice(0, 19),
  };
  state.products.push(product);
  state.variations.set(product.id, []);
  for (const variation of fields.variations_data ?? []) newVariation(state, product, variation);
  return product;
}

function newVariation(state, product, fields) {
  const variation = {
    id: state.nextId++,
    parent_id: product.id,
    sku: fields.sku ?? '',
    regular_price: fields.regular_price === undefined ? '' : String(fields.regular_price),
    manage_stock: fields.manage_stock ?? false,
    stock_quantity: fields.manage_stock ? Number(fields.stock_quantity ?? 0) : null,
    attributes: fields.attributes ?? [],
  };
  state.variations.get(product.id).push(variation);
  product.variations.push(variation.id);
  product.type = 'variable';
  return variation;
}

/** Applies an update as WooCommerce does: prices stay text, stock counts only when managed. */
function applyUpdate(item, fields) {
  for (const field of ['name', 'sku', 'status']) if (fields[field] !== undefined) item[field] = fields[field];
  if (fields.regular_price !== undefined) {
    if (typeof fields.regular_price !== 'string') {
      throw wooError(400, 'rest_invalid_param', 'Invalid parameter(s): regular_price');
    }
    item.regular_price = fields.regular_price;
  }
  if (fields.manage_stock !== undefined) item.manage_stock = Boolean(fields.manage_stock);
  if (fields.stock_quantity !== undefined) {
    const quantity = Number(fields.stock_quantity);
    if (!Number.isInteger(quantity)) throw wooError(400, 'rest_invalid_param', 'Invalid parameter(s): stock_quantity');
    if (item.manage_stock) item.stock_quantity = quantity;
  }
  return item;
}

function page(res, list, params) {
  const perPage = Number(params.get('per_page') ?? 10);
  const pageNo = Number(params.get('page') ?? 1);
  if (!Number.isInteger(perPage) || perPage < 1 || perPage > MAX_PER_PAGE) {
    throw wooError(400, 'rest_invalid_param', 'Invalid parameter(s): per_page');
  }
  if (!Number.isInteger(pageNo) || pageNo < 1) throw wooError(400, 'rest_invalid_param', 'Invalid parameter(s): page');
  res.setHeader('X-WP-Total', String(list.length));
  res.setHeader('X-WP-TotalPages', String(Math.ceil(list.length / perPage)));
  return list.slice((pageNo - 1) * perPage, pageNo * perPage);
}

function authenticate(state, req, params) {
  const header = req.headers.authorization ?? '';
  let key = params.get('consumer_key');
  let secret = params.get('consumer_secret');
  if (header.startsWith('Basic ')) {
    const text = Buffer.from(header.slice(6), 'base64').toString('utf8');
    const colon = text.indexOf(':');
    key = text.slice(0, colon);
    secret = text.slice(colon + 1);
  }
  if (!key) throw wooError(401, 'woocommerce_rest_cannot_view', 'Sorry, you cannot list resources.');
  if (key !== state.key) throw wooError(401, 'woocommerce_rest_authentication_error', 'Consumer key is invalid.');
  if (secret !== state.secret) {
    throw wooError(401, 'woocommerce_rest_authentication_error', 'Invalid signature - provided signature does not match.');
  }
}

function batch(state, body, find) {
  const updates = body.update ?? [];
  const creates = body.create ?? [];
  if (updates.length + creates.length + (body.delete ?? []).length > MAX_BATCH) {
    throw wooError(413, 'woocommerce_rest_request_entity_too_large', `Unable to accept more than ${MAX_BATCH} items for this request.`);
  }
  return {
    update: updates.map((fields) => {
      const item = find(Number(fields.id));
      if (!item) return { id: fields.id, error: { code: 'woocommerce_rest_product_invalid_id', message: 'Invalid ID.', data: { status: 400 } } };
      try {
        return productView(applyUpdate(item, fields));
      } catch (error) {
        return { id: fields.id, error: { code: error.code, message: error.message, data: { status: error.status } } };
      }
    }),
    create: creates.map((fields) => productView(newProduct(state, fields))),
  };
}

function route(state, method, path, params, body, res) {
  if (method === 'GET' && path === '/wp-json') return { name: state.name, description: '', url: state.url, home: state.url };
  if (!path.startsWith(`${API}/`)) throw wooError(404, 'rest_no_route', 'No route was found matching the URL and request method.');
  const rest = path.slice(API.length);
  if (method === 'GET' && rest === '/system_status') {
    return { environment: { home_url: state.url, site_url: state.url, version: state.version, wp_version: '6.4.2' }, settings: { currency: 'IRT' } };
  }
  if (rest === '/products' && method === 'GET') {
    const sku = params.get('sku');
    const list = state.products.filter((p) => sku === null || p.sku === sku);
    return page(res, list, params).map(productView);
  }
  if (rest === '/products/batch' && method === 'POST') return batch(state, body, (id) => state.products.find((p) => p.id === id));
  let match = /^\/products\/(\d+)$/.exec(rest);
  if (match) {
    const product = state.products.find((p) => p.id === Number(match[1]));
    if (!product) throw wooError(404, 'woocommerce_rest_product_invalid_id', 'Invalid ID.');
    if (method === 'GET') return productView(product);
    if (method === 'PUT' || method === 'POST') return productView(applyUpdate(product, body));
  }
  match = /^\/products\/(\d+)\/variations(\/batch)?$/.exec(rest);
  if (match) {
    const product = state.products.find((p) => p.id === Number(match[1]));
    if (!product) throw wooError(404, 'woocommerce_rest_product_invalid_id', 'Invalid ID.');
    const variations = state.variations.get(product.id);
    if (match[2] && method === 'POST') return batch(state, body, (id) => variations.find((v) => v.id === id));
    if (!match[2] && method === 'GET') {
      const sku = params.get('sku');
      return page(res, variations.filter((v) => sku === null || v.sku === sku), params).map(productView);
    }
  }
  if (rest === '/orders' && method === 'GET') {
    const statuses = (params.get('status') ?? 'any').split(',');
    const after = params.get('after');
    const list = state.orders
      .filter((o) => statuses.includes('any') || statuses.includes(o.status))
      .filter((o) => !after || o.date_created_gmt > after.replace(/Z$/, '').slice(0, 19))
      .sort((a, b) => (params.get('order') === 'asc' ? a.id - b.id : b.id - a.id));
    return page(res, list, params);
  }
  match = /^\/orders\/(\d+)$/.exec(rest);
  if (match && method === 'GET') {
    const order = state.orders.find((o) => o.id === Number(match[1]));
    if (!order) throw wooError(404, 'woocommerce_rest_shop_order_invalid_id', 'Invalid ID.');
    return order;
  }
  throw wooError(404, 'rest_no_route', 'No route was found matching the URL and request method.');
}

const HTML_500 = '<!DOCTYPE html><html><head><title>WordPress &rsaquo; Error</title></head><body id="error-page"><p>There has been a critical error on this website.</p></body></html>';

async function handle(state, req, res) {
  const url = new URL(req.url ?? '/', 'http://double');
  const path = url.pathname.replace(/\/+$/, '');
  const method = req.method ?? 'GET';
  const chunks = [];
  for await (const chunk of req) chunks.push(chunk);
  const text = Buffer.concat(chunks).toString('utf8');
  state.requests.push({ method, path, query: url.search });
  const fault = state.faults.find((f) => path.startsWith(f.path) && f.times > 0);
  if (fault) {
    fault.times -= 1;
    // A time-out: the request is held open and never answered.
    if (fault.kind === 'timeout') return;
    res.writeHead(500, { 'Content-Type': 'text/html; charset=UTF-8' });
    return res.end(HTML_500);
  }
  res.setHeader('Content-Type', 'application/json; charset=UTF-8');
  try {
    if (path !== '/wp-json') authenticate(state, req, url.searchParams);
    let body = {};
    if (text) {
      try {
        body = JSON.parse(text);
      } catch {
        throw wooError(400, 'rest_invalid_json', 'Invalid JSON body passed.');
      }
    }
    const answer = route(state, method, path, url.searchParams, body, res);
    res.writeHead(200);
    res.end(JSON.stringify(answer));
  } catch (error) {
    if (!(error instanceof WooError)) throw error;
    res.writeHead(error.status);
    res.end(JSON.stringify({ code: error.code, message: error.message, data: { status: error.status } }));
  }
}

function orderRecord(state, fields) {
  const created = fields.date_created_gmt ?? new Date().toISOString().slice(0, 19);
  const lines = (fields.line_items ?? []).map((line, index) => {
    const quantity = Number(line.quantity ?? 1);
    const price = Number(line.price ?? 0);
    return {
      id: index + 1,
      name: line.name ?? line.sku ?? 'Item',
      product_id: line.product_id ?? 0,
      variation_id: line.variation_id ?? 0,
      quantity,
      sku: line.sku ?? '',
      price,
      subtotal: String(price * quantity),
      total: String(price * quantity),
    };
  });
  const total = lines.reduce((sum, line) => sum + Number(line.total), 0);
  const status = fields.status ?? 'processing';
  const paid = fields.set_paid ?? status !== 'pending';
  return {
    id: state.nextId++,
    number: String(fields.number ?? state.nextId - 1),
    status,
    currency: 'IRT',
    date_created: created,
    date_created_gmt: created,
    date_paid_gmt: paid ? created : null,
    total: String(total),
    total_tax: '0',
    discount_total: '0',
    shipping_total: '0',
    payment_method: fields.payment_method ?? (paid ? 'bacs' : 'cod'),
    billing: { first_name: 'Sara', last_name: 'Ahmadi', phone: '09120000000', email: 'sara@example.test', ...(fields.billing ?? {}) },
    line_items: lines,
  };
}

/** Signs a body as WooCommerce does: base64 of HMAC-SHA256 with the webhook's secret. */
export function signWebhook(body, secret) {
  return createHmac('sha256', secret).update(body).digest('base64');
}

function createControl(state) {
  return {
    state,
    addProduct: (fields) => productView(newProduct(state, fields)),
    product: (id) => state.products.find((p) => p.id === id),
    variations: (productId) => state.variations.get(productId) ?? [],
    /** Every product and variation carrying this SKU. */
    bySku: (sku) => [...state.products, ...[...state.variations.values()].flat()].filter((item) => item.sku === sku),
    addOrder(fields) {
      const order = orderRecord(state, fields);
      state.orders.push(order);
      return order;
    },
    /** Moves an order on as the shop would; processing and completed orders count as paid. */
    setOrderStatus(id, status) {
      const order = state.orders.find((o) => o.id === id);
      order.status = status;
      if ((status === 'processing' || status === 'completed') && !order.date_paid_gmt) order.date_paid_gmt = new Date().toISOString().slice(0, 19);
      return order;
    },
    /** Fails requests whose path starts with `path`: kind 'html500' (WordPress's error page) or 'timeout'. */
    fail({ path = API, kind = 'html500', times = Infinity }) {
      state.faults.push({ path, kind, times });
    },
    clearFaults() {
      state.faults = [];
    },
    get requests() {
      return state.requests;
    },
    /**
     * Delivers an order webhook as WooCommerce does. `secret` signs the body (the webhook's secret);
     * `signature` overrides the header to send a forged one. Answers the receiver's status and body.
     */
    async sendWebhook({ url, order, secret, topic = 'order.created', signature, deliveryId = String(state.nextId++), webhookId = '1' }) {
      const body = JSON.stringify(order);
      const [resource, event] = topic.split('.');
      const response = await fetch(url, {
        method: 'POST',
        headers: {
          'Content-Type': 'application/json',
          'User-Agent': `WooCommerce/${state.version} Hookshot (WordPress/6.4.2)`,
          'X-WC-Webhook-Source': `${state.url}/`,
          'X-WC-Webhook-Topic': topic,
          'X-WC-Webhook-Resource': resource,
          'X-WC-Webhook-Event': event,
          'X-WC-Webhook-Signature': signature ?? signWebhook(body, secret ?? ''),
          'X-WC-Webhook-ID': webhookId,
          'X-WC-Webhook-Delivery-ID': deliveryId,
        },
        body,
      });
      return { status: response.status, body: await response.text() };
    },
  };
}

/** Starts the double on 127.0.0.1 (port 0: any free port). */
export async function startWooDouble({ port = 0, host = '127.0.0.1', key = 'ck_test_key', secret = 'cs_test_secret', name = 'فروشگاه آزمایشی', version = '8.5.2' } = {}) {
  const state = createState({ key, secret, name, version });
  const sockets = new Set();
  const server = http.createServer((req, res) => {
    handle(state, req, res).catch((error) => {
      res.writeHead(500, { 'Content-Type': 'text/plain' });
      res.end(String(error));
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, resolve);
  });
  const url = `http://${host}:${server.address().port}`;
  state.url = url;
  const stop = () =>
    new Promise((resolve) => {
      for (const socket of sockets) socket.destroy();
      server.close(() => resolve());
    });
  return { url, key, secret, control: createControl(state), stop };
}
