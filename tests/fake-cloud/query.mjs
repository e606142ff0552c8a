// Directus-style item queries over plain arrays: filter, search, sort, paging and field lists.
import { ServiceError } from './http.mjs';

const RELATIONS = {
  organization_id: 'organizations',
  user_id: 'users',
  product_id: 'products',
  variant_id: 'product_variants',
  warehouse_id: 'warehouses',
  location_id: 'warehouse_locations',
  category_id: 'categories',
  customer_id: 'customers',
  supplier_id: 'suppliers',
  order_id: 'orders',
  color_id: 'colors',
  size_id: 'sizes',
  transfer_id: 'stock_transfers',
  from_warehouse_id: 'warehouses',
  to_warehouse_id: 'warehouses',
  // The parents of the collections that belong to an organization through them, as the peer's schema has them.
  template_id: 'size_guide_templates',
  measurement_id: 'size_guide_measurements',
  landed_cost_id: 'landed_costs',
  bom_id: 'bill_of_materials',
  production_order_id: 'production_orders',
  purchase_order_id: 'purchase_orders',
  contractor_id: 'contractors',
};

/** Collection a reference field points at; later endpoints may add their own. */
export function relatedCollection(field) {
  return RELATIONS[field];
}

export function addRelation(field, collection) {
  RELATIONS[field] = collection;
}

function refValue(value) {
  if (value && typeof value === 'object' && 'id' in value) return value.id;
  return value;
}

function same(a, b) {
  const left = refValue(a);
  if (left === null || left === undefined || b === null || b === undefined) return left === b;
  return String(left) === String(b);
}

function compare(a, b) {
  const x = Number(a);
  const y = Number(b);
  if (!Number.isNaN(x) && !Number.isNaN(y) && a !== '' && b !== '') return x - y;
  return String(a ?? '').localeCompare(String(b ?? ''));
}

const OPERATORS = {
  _eq: (v, x) => same(v, x),
  _neq: (v, x) => !same(v, x),
  _in: (v, x) => [].concat(x).some((e) => same(v, e)),
  _nin: (v, x) => ![].concat(x).some((e) => same(v, e)),
  _gt: (v, x) => v !== undefined && v !== null && compare(refValue(v), x) > 0,
  _gte: (v, x) => v !== undefined && v !== null && compare(refValue(v), x) >= 0,
  _lt: (v, x) => v !== undefined && v !== null && compare(refValue(v), x) < 0,
  _lte: (v, x) => v !== undefined && v !== null && compare(refValue(v), x) <= 0,
  _null: (v, x) => (v === null || v === undefined) === (x === true || x === 'true'),
  _nnull: (v, x) => (v !== null && v !== undefined) === (x === true || x === 'true'),
  _contains: (v, x) => String(v ?? '').includes(String(x)),
  _icontains: (v, x) => String(v ?? '').toLowerCase().includes(String(x).toLowerCase()),
  _starts_with: (v, x) => String(v ?? '').startsWith(String(x)),
  _empty: (v, x) => (v === null || v === undefined || v === '') === (x === true || x === 'true'),
  _nempty: (v, x) => (v !== null && v !== undefined && v !== '') === (x === true || x === 'true'),
};

/** Operators that compare with one value, which the service refuses to be empty text. */
const ONE_VALUE = ['_eq', '_neq', '_gt', '_gte', '_lt', '_lte', '_contains', '_icontains', '_starts_with'];

export function matches(record, filter, resolve) {
  if (!filter || typeof filter !== 'object') return true;
  return Object.entries(filter).every(([key, condition]) => {
    if (key === '_and') return condition.every((part) => matches(record, part, resolve));
    if (key === '_or') return condition.some((part) => matches(record, part, resolve));
    const value = record?.[key];
    if (!condition || typeof condition !== 'object' || Array.isArray(condition)) return same(value, condition);
    return Object.entries(condition).every(([op, operand]) => {
      if (OPERATORS[op]) return OPERATORS[op](value, operand);
      // A nested key filters on the related record ("user_id": {"email": {"_eq": …}}).
      const related = resolve(key, value);
      return related ? matches(related, { [op]: operand }, resolve) : false;
    });
  });
}

const invalidQuery = (message) => new ServiceError(400, `Invalid query. ${message}`, 'INVALID_QUERY');

/** Refuses what the service refuses in a filter: a list operator with an empty list. */
export function checkFilter(filter) {
  if (!filter || typeof filter !== 'object') return filter;
  for (const [key, condition] of Object.entries(filter)) {
    if ((key === '_in' || key === '_nin') && Array.isArray(condition) && condition.length === 0) throw invalidQuery(`"${key}" has to be an array of values.`);
    if (ONE_VALUE.includes(key) && condition === '') throw invalidQuery(`You can't filter for an empty string in "${key}". Use "_empty" or "_nempty" instead.`);
    if (Array.isArray(condition)) condition.forEach(checkFilter);
    else checkFilter(condition);
  }
  return filter;
}

/** Reads filter[a][b]=x style parameters into an object; a JSON "filter" parameter wins. */
export function parseFilter(params) {
  const json = params.get('filter');
  if (json) {
    let parsed;
    try {
      parsed = JSON.parse(json);
    } catch {
      throw invalidQuery('"filter" is not valid JSON.');
    }
    return checkFilter(parsed);
  }
  let filter = null;
  for (const [name, value] of params) {
    if (!name.startsWith('filter[')) continue;
    const path = [...name.matchAll(/\[([^\]]*)\]/g)].map((m) => m[1]);
    filter ??= {};
    let node = filter;
    path.forEach((part, i) => {
      if (i === path.length - 1) node[part] = value;
      else node = node[part] ??= {};
    });
  }
  return filter;
}

function searchHit(record, term) {
  const needle = term.toLowerCase();
  return Object.values(record).some(
    (v) => (typeof v === 'string' || typeof v === 'number') && String(v).toLowerCase().includes(needle),
  );
}

function sortRows(rows, sort) {
  const keys = sort.split(',').map((s) => s.trim()).filter(Boolean);
  return [...rows].sort((a, b) => {
    for (const key of keys) {
      const desc = key.startsWith('-');
      const field = desc ? key.slice(1) : key;
      const order = compare(refValue(a[field]), refValue(b[field]));
      if (order !== 0) return desc ? -order : order;
    }
    return 0;
  });
}

/** Applies a field list: "*" keeps everything, "x.*" expands a reference, named fields pick. */
export function pickFields(record, fields, resolve) {
  if (!fields) return { ...record };
  const list = fields.split(',').map((f) => f.trim()).filter(Boolean);
  const out = list.includes('*') ? { ...record } : {};
  for (const field of list) {
    if (field === '*') continue;
    const dot = field.indexOf('.');
    if (dot < 0) {
      if (field in record && !(field in out && typeof out[field] === 'object')) out[field] = record[field];
      continue;
    }
    const base = field.slice(0, dot);
    const related = resolve(base, record[base]);
    // "user_id.*" and "user_id.email" together give one record with the fields of both.
    const picked = out[base] && typeof out[base] === 'object' ? out[base] : {};
    out[base] = related ? mergePicked(picked, pickFields(related, field.slice(dot + 1), resolve)) : (record[base] ?? null);
  }
  return out;
}

/** Fields picked of one related record, merged at every depth ("a.b.id" and "a.b.title" give one "b"). */
function mergePicked(left, right) {
  const out = { ...left };
  for (const [key, value] of Object.entries(right)) {
    const mine = out[key];
    out[key] = mine && value && typeof mine === 'object' && typeof value === 'object' ? mergePicked(mine, value) : value;
  }
  return out;
}

/** One Directus item read: returns { rows, total, filtered }. */
export function runQuery(all, params, resolve) {
  const filter = parseFilter(params);
  let rows = all.filter((r) => matches(r, filter, resolve));
  const search = params.get('search');
  if (search) rows = rows.filter((r) => searchHit(r, search));
  const filtered = rows.length;
  const sort = params.get('sort');
  if (sort) rows = sortRows(rows, sort);
  const limit = params.has('limit') ? Number(params.get('limit')) : 100;
  const page = Number(params.get('page') ?? 0);
  let offset = Number(params.get('offset') ?? 0);
  if (page > 0 && limit > 0) offset = (page - 1) * limit;
  rows = limit < 0 ? rows.slice(offset) : rows.slice(offset, offset + limit);
  return { rows: rows.map((r) => pickFields(r, params.get('fields'), resolve)), total: all.length, filtered };
}
