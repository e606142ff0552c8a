// Items, files, assets, feedback and the summaries of the fake service, scoped by membership and role
// (access.mjs).
import { randomUUID } from 'node:crypto';
import { ServiceError, forbidden, invalidPayload } from './http.mjs';
import { matches, parseFilter, pickFields, runQuery } from './query.mjs';
import { AMOUNT_FIELDS, RECENT_COUNT, SALE_STATUSES, isLowStockRecord, positiveInt } from '../../cloud-peer/lib/dashboard.mjs';
import { checkSecretQuery, checkWrite, mayRead, scopedResolver, withoutSecrets } from './access.mjs';
import { COLLECTIONS, unknownFields, unknownFieldsReason } from '../../cloud-peer/lib/schema.mjs';
import { figureRoute } from './figure-routes.mjs';
import { codeQuery, lookUpCode } from '../../cloud-peer/lib/code-lookup.mjs';
import { UPLOAD_TYPES, limits } from '../../cloud-peer/lib/settings.mjs';
import { addUser, findById, insert, memberOrgIds, refId, resolver, rows } from './state.mjs';
import { bookCause, figureChecked, settleShift } from './figures.mjs';
import { JOURNALS } from '../../cloud-peer/lib/figures.mjs';

/** A member's creation as the items route makes it: checked, stamped, stored, its figure booked. */
export function createAsMember(state, userId, collection, given) {
  const { id: _ignored, ...fields } = given;
  checkWrite(state, userId, collection, 'create', { row: fields, payload: fields });
  checkFields(collection, fields);
  return create(state, collection, stamp(collection, fields, ['date_created', 'created_at']));
}

/** The keys a retry could send twice, which the peer's unique indexes hold once per organization. */
const ORGANIZATION_KEYS = { contractor_transactions: 'entry_key', raw_material_movements: 'movement_key' };

/** As the peer's unique indexes: one stock record per variant and warehouse, one entry or movement per key (`batch` the records sent with it). */
export function checkUnique(state, collection, row, batch = []) {
  const key = ORGANIZATION_KEYS[collection];
  if (key && row[key] !== undefined && row[key] !== null) {
    const same = (r) => r !== row && r[key] === row[key] && refId(r.organization_id) === refId(row.organization_id);
    if (rows(state, collection).some(same) || batch.some(same)) {
      throw new ServiceError(400, `Value for field "${key}" in collection "${collection}" has to be unique.`, 'RECORD_NOT_UNIQUE', { collection, field: key });
    }
  }
  if (collection !== 'inventory_items' || refId(row.variant_id) === null || refId(row.warehouse_id) === null) return;
  const same = (r) => r !== row && refId(r.variant_id) === refId(row.variant_id) && refId(r.warehouse_id) === refId(row.warehouse_id);
  if (rows(state, collection).some(same) || batch.some(same)) {
    throw new ServiceError(400, `Value for field "variant_id" in collection "${collection}" has to be unique.`, 'RECORD_NOT_UNIQUE', { collection, field: 'variant_id' });
  }
}

/** Stores a new record and books the figure it moves. */
function create(state, collection, row) {
  checkUnique(state, collection, row);
  const stored = insert(state, collection, row);
  if (collection === 'pos_shifts') settleShift(state, stored, { made: true });
  bookCause(state, collection, stored, 1);
  return stored;
}

/** Stores the changed record, its former figure taken back and its new one booked. */
function change(state, collection, before, next) {
  // As the peer: a journal's record changed leaves its figure as booked.
  if (JOURNALS.includes(collection)) return insert(state, collection, next);
  bookCause(state, collection, before, -1);
  const stored = insert(state, collection, next);
  if (collection === 'pos_shifts' && stored.status !== before.status) settleShift(state, stored, { made: false });
  bookCause(state, collection, stored, 1);
  return stored;
}

/** As the peer: a write that names a field the collection does not store is refused. */
function checkFields(collection, body) {
  const unknown = unknownFields(collection, body);
  if (unknown.length > 0) throw invalidPayload(`Invalid payload. ${unknownFieldsReason(collection, unknown)}.`, { reason: unknownFieldsReason(collection, unknown) });
}

// As the peer: creation and change times the caller did not send, on the collections that store them.
function stamp(collection, record, names) {
  const fields = COLLECTIONS[collection];
  const now = new Date().toISOString();
  const stamped = { ...record };
  for (const name of names) if ((!fields || name in fields) && (stamped[name] === undefined || stamped[name] === null)) stamped[name] = now;
  return stamped;
}

// As the peer: a member row with an e-mail and a password names a person to sign in; the account is made
// (or an existing one linked) and the password never reaches the row.
function memberAccount(state, row) {
  const { password, ...rest } = row;
  if (typeof password !== 'string' || password.trim() === '') return row;
  const email = typeof rest.email === 'string' ? rest.email.trim().toLowerCase() : '';
  if (!email) throw invalidPayload('Invalid payload. A member with a password needs an e-mail.');
  const existing = state.users.find((u) => u.email === email);
  return { ...rest, user_id: existing?.id ?? addUser(state, { email, password, first_name: rest.first_name ?? '', last_name: rest.last_name ?? '' }).id };
}

/** The stored item the user may see; with `params`, also one the query's filter finds (a read by id). */
function visibleRow(state, session, collection, id, params) {
  const row = findById(state, collection, id);
  if (!row || !mayRead(state, session.user.id, collection, row)) throw forbidden();
  if (params && !matches(row, parseFilter(params), scopedResolver(state, session.user.id))) throw forbidden();
  return row;
}

/** Directus's `aggregate[sum]=field`: one row, the sum as a number, or null when no item matched. */
function sumOf(rows, params, resolve, field) {
  const found = rows.filter((r) => matches(r, parseFilter(params), resolve));
  if (found.length === 0) return { sum: { [field]: null } };
  return { sum: { [field]: found.reduce((total, r) => total + (Number(r[field]) || 0), 0) } };
}

function listItems(state, session, collection, params) {
  const all = rows(state, collection);
  if (state.options.leakOtherOrganizations) {
    return { data: all.map((r) => pickFields(r, params.get('fields'), resolver(state))) };
  }
  const mine = all.filter((r) => mayRead(state, session.user.id, collection, r));
  const summed = params.get('aggregate[sum]');
  if (summed) return { data: [sumOf(mine, params, scopedResolver(state, session.user.id), summed)] };
  const result = runQuery(mine, params, scopedResolver(state, session.user.id));
  const meta = params.get('meta');
  if (!meta) return { data: result.rows };
  const wanted = meta.split(',');
  const out = {};
  if (wanted.includes('total_count') || meta === '*') out.total_count = result.total;
  if (wanted.includes('filter_count') || meta === '*') out.filter_count = result.filtered;
  return { data: result.rows, meta: out };
}

function itemsRoute(state, { method, path, body, params, requireSession }) {
  const match = /^\/items\/([a-z0-9_]+)(?:\/([^/]+))?$/.exec(path);
  if (!match) return undefined;
  const [, collection, id] = match;
  const session = requireSession();
  const userId = session.user.id;
  if (method === 'GET' && !id) return listItems(state, session, collection, params);
  if (method === 'GET') {
    const row = visibleRow(state, session, collection, id, params);
    return { data: pickFields(row, params.get('fields'), scopedResolver(state, userId)) };
  }
  // As Directus: an array creates several records, every one checked before any is stored.
  if (method === 'POST' && !id && Array.isArray(body)) {
    if (body.some((row) => !row || typeof row !== 'object' || Array.isArray(row))) throw invalidPayload('Invalid payload.');
    const made = body.map(({ id: _ignored, ...given }) => {
      checkWrite(state, userId, collection, 'create', { row: given, payload: given });
      const fields = collection === 'organization_users' ? memberAccount(state, given) : given;
      checkFields(collection, fields);
      return stamp(collection, fields, COLLECTIONS[collection] ? ['date_created', 'created_at'] : ['date_created']);
    });
    for (const row of made) checkUnique(state, collection, row, made);
    return { data: made.map((row) => create(state, collection, row)) };
  }
  if (method === 'POST' && !id) {
    if (!body || typeof body !== 'object' || Array.isArray(body)) throw invalidPayload('Invalid payload.');
    const { id: _ignored, ...given } = body;
    checkWrite(state, userId, collection, 'create', { row: given, payload: given });
    const fields = collection === 'organization_users' ? memberAccount(state, given) : given;
    checkFields(collection, fields);
    return { data: create(state, collection, stamp(collection, fields, COLLECTIONS[collection] ? ['date_created', 'created_at'] : ['date_created'])) };
  }
  // As Directus: a change or delete of one item ignores the query's filter; the changed item is then
  // read back through it, and an item the filter no longer finds is answered with no content.
  if (method === 'PATCH' && id) {
    const row = visibleRow(state, session, collection, id);
    const given = figureChecked(collection, 'update', body ?? {}, row);
    const changed = COLLECTIONS[collection] ? stamp(collection, given, ['date_updated', 'updated_at']) : { ...given, date_updated: new Date().toISOString() };
    const next = { ...row, ...changed, id: row.id };
    checkWrite(state, userId, collection, 'update', { stored: row, row: next, payload: given });
    checkFields(collection, given);
    const stored = change(state, collection, { ...row }, next);
    if (!matches(stored, parseFilter(params), scopedResolver(state, userId))) return { status: 204 };
    return { data: pickFields(stored, params.get('fields'), scopedResolver(state, userId)) };
  }
  if (method === 'DELETE' && id) {
    const row = visibleRow(state, session, collection, id);
    checkWrite(state, userId, collection, 'delete', { stored: row, row });
    const list = rows(state, collection);
    list.splice(list.findIndex((r) => String(r.id) === String(id)), 1);
    bookCause(state, collection, row, -1);
    return { status: 204 };
  }
  // As Directus: several records at once, every one checked before any changes; one refusal refuses all.
  if (method === 'PATCH' && !id) {
    const keys = Array.isArray(body?.keys) ? body.keys : null;
    if (!keys || !body.data || typeof body.data !== 'object') throw invalidPayload('Invalid payload. "keys" and "data" are required.');
    const changed = keys.map((key) => {
      const row = visibleRow(state, session, collection, key, params);
      const given = figureChecked(collection, 'update', body.data, row);
      const changes = COLLECTIONS[collection] ? stamp(collection, given, ['date_updated', 'updated_at']) : { ...given };
      const next = { ...row, ...changes, id: row.id };
      checkWrite(state, userId, collection, 'update', { stored: row, row: next, payload: given });
      checkFields(collection, given);
      return { before: { ...row }, next };
    });
    return { data: changed.map(({ before, next }) => change(state, collection, before, next)) };
  }
  if (method === 'DELETE' && !id) {
    const keys = Array.isArray(body) ? body : Array.isArray(body?.keys) ? body.keys : null;
    if (!keys) throw invalidPayload('Invalid payload. An array of keys is required.');
    for (const key of keys) {
      const row = visibleRow(state, session, collection, key, params);
      checkWrite(state, userId, collection, 'delete', { stored: row, row });
    }
    const gone = new Set(keys.map(String));
    const list = rows(state, collection);
    for (let i = list.length - 1; i >= 0; i--) {
      if (!gone.has(String(list[i].id))) continue;
      const [removed] = list.splice(i, 1);
      bookCause(state, collection, removed, -1);
    }
    return { status: 204 };
  }
  throw new ServiceError(405, `Method ${method} not allowed.`, 'METHOD_NOT_ALLOWED');
}

function orgRows(state, collection, orgId) {
  return rows(state, collection).filter((r) => refId(r.organization_id) === String(orgId));
}

const sum = (list, field) => list.reduce((total, r) => total + (Number(r[field]) || 0), 0);

function inventorySummary(state, orgId, warehouseId) {
  let items = orgRows(state, 'inventory_items', orgId);
  if (warehouseId) items = items.filter((r) => refId(r.warehouse_id) === String(warehouseId));
  return {
    totalItems: items.length,
    totalQuantity: sum(items, 'quantity'),
    totalAvailable: items.reduce((t, r) => t + Number(r.available_quantity ?? r.quantity ?? 0), 0),
    totalReserved: sum(items, 'reserved_quantity'),
    totalDamaged: sum(items, 'damaged_quantity'),
    lowStockCount: items.filter(
      (r) => Number(r.quantity) <= (Number(r.reorder_point) || 5) || Number(r.quantity) <= (Number(r.safety_stock) || 2),
    ).length,
  };
}

const isSale = (order) => SALE_STATUSES.includes(order.status) && order.payment_status !== 'refunded';
const revenueOf = (order) => (AMOUNT_FIELDS.map((f) => Number(order[f]) || 0).find((v) => v !== 0) ?? 0) - (Number(order.tax) || 0);
const newestFirst = (field) => (a, b) => String(b[field] ?? '').localeCompare(String(a[field] ?? '')) || Number(b.id) - Number(a.id);

/** Each variant of the organization with its units on hand, as the service's database sums them. */
function variantStock(state, orgId) {
  const units = new Map();
  for (const item of orgRows(state, 'inventory_items', orgId)) {
    const variant = refId(item.variant_id);
    units.set(variant, (units.get(variant) ?? 0) + (Number(item.quantity) || 0));
  }
  return orgRows(state, 'product_variants', orgId).map((variant) => ({ variant, units: units.get(String(variant.id)) ?? 0 }));
}

function dashboardSummary(state, orgId) {
  const items = orgRows(state, 'inventory_items', orgId);
  const orders = orgRows(state, 'orders', orgId);
  const sales = orders.filter(isSale);
  const revenue = sales.reduce((total, o) => total + revenueOf(o), 0);
  const stock = variantStock(state, orgId);
  return {
    totalProducts: orgRows(state, 'products', orgId).length,
    totalVariants: stock.length,
    totalStockCount: sum(items, 'quantity'),
    totalAvailableStock: items.reduce((t, r) => t + (Number(r.available_quantity) || Number(r.quantity) || 0), 0),
    totalReservedStock: sum(items, 'reserved_quantity'),
    totalDamagedStock: sum(items, 'damaged_quantity'),
    lowStockCount: items.filter(isLowStockRecord).length,
    outOfStockCount: stock.filter((s) => s.units <= 0).length,
    totalOrdersCount: sales.length,
    totalSalesRevenue: revenue,
    averageOrderValue: sales.length ? Math.round(revenue / sales.length) : 0,
    recentOrders: [...orders].sort(newestFirst('date_created')).slice(0, RECENT_COUNT),
    recentMovements: [...orgRows(state, 'inventory_movements', orgId)].sort(newestFirst('created_at')).slice(0, RECENT_COUNT),
    categories: orgRows(state, 'categories', orgId),
    warehouses: orgRows(state, 'warehouses', orgId),
  };
}

function lowStock(state, orgId, limit) {
  const titles = new Map(orgRows(state, 'products', orgId).map((p) => [String(p.id), p.title]));
  const variants = new Map(orgRows(state, 'product_variants', orgId).map((v) => [String(v.id), v]));
  return orgRows(state, 'inventory_items', orgId)
    .filter((item) => variants.has(refId(item.variant_id)) && isLowStockRecord(item))
    .sort((a, b) => Number(a.quantity) - Number(b.quantity) || Number(refId(a.variant_id)) - Number(refId(b.variant_id)) || Number(a.id) - Number(b.id))
    .slice(0, Math.min(positiveInt(limit) ?? 50, 200))
    .map((item) => {
      const variant = variants.get(refId(item.variant_id));
      const title = titles.get(refId(variant.product_id));
      const warehouse = refId(item.warehouse_id);
      return { ...variant, stock_quantity: Number(item.quantity) || 0, warehouse_id: warehouse == null ? null : Number(warehouse), ...(title != null ? { product_title: title } : {}) };
    });
}

/** A scanned code's variants with their names and stock, as the peer answers it (rows picked as the member may read them). */
async function codeRoute(state, orgId, params) {
  const query = codeQuery({ code: params.getAll('code') });
  if (query.refused) throw invalidPayload(`Invalid payload. ${query.refused}.`, { reason: query.refused });
  const read = async (collection, filter, fields) => orgRows(state, collection, orgId).filter((r) => matches(r, filter)).map((r) => pickFields(r, fields.join(',')));
  return { data: await lookUpCode(read, Number(orgId), query) };
}

function summaryRoute(state, { method, path, params, requireSession }) {
  if (method !== 'GET' || !(['/dashboard/summary', '/dashboard/low-stock', '/inventory/summary'].includes(path) || path.startsWith('/dashboard/'))) return undefined;
  const session = requireSession();
  const orgId = params.get('organization_id');
  if (!orgId || !memberOrgIds(state, session.user.id).has(orgId)) throw forbidden();
  if (path === '/dashboard/summary') return { data: dashboardSummary(state, orgId) };
  if (path === '/dashboard/low-stock') return { data: lowStock(state, orgId, params.get('limit')) };
  if (path === '/dashboard/code') return codeRoute(state, orgId, params);
  if (path.startsWith('/dashboard/')) return figureRoute(state, path, orgId, params);
  return { data: inventorySummary(state, orgId, params.get('warehouse_id')) };
}

// As the peer: the export and import utilities are the administrator's; an upload is a member's, a picture or
// the program's own file, within the size.
const ADMIN_ONLY = /^\/(utils\/export|utils\/import|files\/import)(\/|$)/;

async function fileRoute(state, { method, path, body, form, requireSession }) {
  if (method === 'POST' && ADMIN_ONLY.test(path)) {
    requireSession();
    throw forbidden();
  }
  if (method === 'POST' && path === '/files') {
    const session = requireSession();
    if (memberOrgIds(state, session.user.id).size === 0) throw forbidden();
    const file = (await form())?.get('file');
    if (!file || typeof file === 'string') throw invalidPayload('No file was included in the body.');
    if (!UPLOAD_TYPES.includes(file.type)) throw invalidPayload('File is of invalid content type');
    if (file.size > limits().uploadMaxMb * 1024 * 1024) throw new ServiceError(413, 'Uploaded content is too large.', 'CONTENT_TOO_LARGE');
    const id = randomUUID();
    const bytes = Buffer.from(await file.arrayBuffer());
    state.files.set(id, { bytes, type: file.type || 'application/octet-stream', filename: file.name });
    return { data: { id, filename_download: file.name, type: file.type, filesize: bytes.length, storage: 'local' } };
  }
  const asset = /^\/assets\/([^/]+)$/.exec(path);
  if (method === 'GET' && asset) {
    const stored = state.files.get(asset[1]);
    if (!stored) throw new ServiceError(404, 'Route /assets/' + asset[1] + " doesn't exist.", 'ROUTE_NOT_FOUND');
    return { raw: stored.bytes, type: stored.type };
  }
  if (method === 'POST' && path === '/feedback') {
    const session = requireSession();
    const record = insert(state, 'feedbacks', {
      subject: body.subject,
      message: body.message,
      user_id: body.user_id ?? session.user.id,
      organization_id: body.organization_id ?? null,
      status: 'unread',
      date_created: new Date().toISOString(),
    });
    return { data: record };
  }
  return undefined;
}

export async function dataRoute(state, call) {
  const collection = /^\/items\/([a-z0-9_]+)/.exec(call.path)?.[1];
  if (collection && call.method === 'GET') checkSecretQuery(collection, call.params);
  const items = itemsRoute(state, call);
  if (items) return withoutSecrets(collection, items);
  return summaryRoute(state, call) ?? (await fileRoute(state, call));
}
