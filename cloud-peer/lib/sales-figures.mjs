// The sales and profit figures of one organization, summed by the database (SQLite or PostgreSQL): the
// sales of a span of the caller's local days with their lines' cost, by day, category and product, and a
// page of the sales themselves. The caller's clock travels as its offset periods, so the days are its own.
import { AMOUNT_FIELDS, SALE_STATUSES } from './dashboard.mjs';
import { COLLECTIONS } from './schema.mjs';

export const DAY_MS = 86_400_000;
export const TOP_SOLD_PRODUCTS = 5;
/** Most offset periods a query may carry (two a year for summer time). */
const MOST_PERIODS = 240;
const MOST_ROWS = 5000;

const num = (value) => Number(value) || 0;
const isDay = (value) => typeof value === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(value) && Number.isFinite(Date.parse(`${value}T00:00:00Z`));
const wholeOrNull = (value) => {
  if (value === undefined || value === null || value === '') return null;
  const n = Number(value);
  return Number.isSafeInteger(n) ? n : undefined;
};

/** The day number (days since 1970-01-01) of a "YYYY-MM-DD" text. */
export const dayNumber = (day) => Math.floor(Date.parse(`${day}T00:00:00Z`) / DAY_MS);
/** The "YYYY-MM-DD" text of a day number. */
export const dayText = (n) => new Date(n * DAY_MS).toISOString().slice(0, 10);

/**
 * The caller's clock as offset periods, written "until:minutes,…,:minutes": up to `until` (epoch ms,
 * exclusive; empty for the last period) the local clock is UTC plus `minutes`. Null when it is malformed.
 */
export function parseZone(text) {
  if (typeof text !== 'string' || text === '') return [{ until: null, shift: 0 }];
  const parts = text.split(',');
  if (parts.length > MOST_PERIODS) return null;
  const periods = [];
  for (const [index, part] of parts.entries()) {
    const match = /^(-?\d*):(-?\d{1,4})$/.exec(part);
    if (!match) return null;
    const until = match[1] === '' ? null : Number(match[1]);
    const shift = Number(match[2]);
    const last = index === parts.length - 1;
    if ((until === null) !== last || Math.abs(shift) > 24 * 60) return null;
    if (until !== null && (!Number.isSafeInteger(until) || (periods.length && until <= periods.at(-1).until))) return null;
    periods.push({ until, shift });
  }
  return periods;
}

/** The local day number of an instant (epoch ms) by the periods. */
export function localDayOf(ms, periods) {
  const period = periods.find((p) => p.until === null || ms < p.until);
  return Math.floor((ms + period.shift * 60_000) / DAY_MS);
}

/**
 * The figures' query from request parameters, or a reason it is refused: `from`/`to` the local days
 * (inclusive) with `start`/`end` their bounds as instants, `today` the caller's local day (where an
 * undated sale lies), `zone` its clock, `status`/`payment` narrowing within the sale rule, `find`
 * narrowing the rows only, `skip`/`rows` the page of rows (`rows=all` for every row). Not `search`, `offset`
 * or `limit`: the service reads those itself.
 */
export function salesQuery(params) {
  const get = (name) => (typeof params[name] === 'string' ? params[name] : undefined);
  const zone = parseZone(get('zone') ?? '');
  if (!zone) return { refused: 'zone is malformed' };
  const start = wholeOrNull(get('start'));
  const end = wholeOrNull(get('end'));
  if (start === undefined || end === undefined) return { refused: 'start and end are instants in milliseconds' };
  for (const name of ['from', 'to', 'today']) if (get(name) !== undefined && !isDay(get(name))) return { refused: `${name} is a day (YYYY-MM-DD)` };
  const today = get('today') ?? new Date().toISOString().slice(0, 10);
  const from = get('from');
  const to = get('to');
  const offset = Math.max(0, Math.trunc(num(get('skip'))));
  const limit = get('rows') === 'all' ? MOST_ROWS : Math.min(MOST_ROWS, Math.max(0, Math.trunc(num(get('rows') ?? '25'))));
  const narrow = (value) => (value && value !== 'all' ? value : null);
  return {
    zone,
    start,
    end,
    today: dayNumber(today),
    // An undated sale lies on today, or (`undated=all`) counts in every span.
    undated: get('undated') === 'all' || ((!from || today >= from) && (!to || today <= to)),
    status: narrow(get('status')),
    payment: narrow(get('payment')),
    search: (get('find') ?? '').trim().toLowerCase(),
    offset,
    limit,
    parts: new Set((get('parts') ?? 'summary,days,groups,rows').split(',')),
  };
}

export function isPostgres(database) {
  const client = String(database.client?.config?.client ?? '');
  return client === 'pg' || client.includes('postgres');
}

/** An instant as the database compares it with a stored timestamp (SQLite keeps epoch milliseconds). */
const instant = (database, ms) => (isPostgres(database) ? new Date(ms) : ms);

/** SQL for the caller's local day number of a stored timestamp (NULL when it is NULL). */
export function localDaySql(database, column, zone, values) {
  const ms = isPostgres(database) ? `(EXTRACT(EPOCH FROM ${column}) * 1000)` : `CAST(${column} AS INTEGER)`;
  // The bound numbers are cast, so PostgreSQL knows their type wherever they stand.
  const steps = zone.map((p, i) => {
    values[`shift${i}`] = p.shift * 60_000;
    if (p.until === null) return `ELSE CAST(:shift${i} AS BIGINT)`;
    values[`until${i}`] = p.until;
    return `WHEN ${ms} < CAST(:until${i} AS BIGINT) THEN CAST(:shift${i} AS BIGINT)`;
  });
  const shifted = zone.length === 1 ? `(${ms} + CAST(:shift0 AS BIGINT))` : `(${ms} + CASE ${steps.join(' ')} END)`;
  return isPostgres(database) ? `CAST(FLOOR(${shifted} / ${DAY_MS}) AS BIGINT)` : `CAST(${shifted} / ${DAY_MS} AS INTEGER)`;
}

export const ORDER_AMOUNT_FIELDS = AMOUNT_FIELDS.filter((field) => field in COLLECTIONS.orders);
const REVENUE = `COALESCE(${ORDER_AMOUNT_FIELDS.map((field) => `NULLIF(${field}, 0)`).join(', ')}, 0) - COALESCE(tax, 0)`;
const positive = (sql) => `(CASE WHEN COALESCE(${sql}, 0) > 0 THEN ${sql} ELSE 0 END)`;
const QTY = positive('li.quantity');
const GROSS = `(${QTY} * ${positive('li.unit_price')})`;
const LINE_DISCOUNT = `(${QTY} * ${positive('li.discount')})`;
/** A line's revenue by the line rule (of order line `li`): units × price less its discount, never below 0. */
export const LINE_REVENUE = `(${GROSS} - CASE WHEN ${LINE_DISCOUNT} < ${GROSS} THEN ${LINE_DISCOUNT} ELSE ${GROSS} END)`;
/** Money of a set of sales, by whether each one's cost is known. */
const SALES_MONEY =
  `COUNT(*) AS n, SUM(revenue) AS net, SUM(CASE WHEN cost IS NOT NULL THEN revenue ELSE 0 END) AS known, ` +
  `SUM(COALESCE(cost, 0)) AS cogs, SUM(CASE WHEN cost IS NULL THEN 1 ELSE 0 END) AS unknown`;
/** Money of a set of lines, by whether each one's unit cost is known. */
const LINES_MONEY =
  `SUM(qty) AS qty, SUM(revenue) AS net, SUM(CASE WHEN unit IS NOT NULL THEN revenue ELSE 0 END) AS known, ` +
  `SUM(COALESCE(qty * unit, 0)) AS cogs, SUM(CASE WHEN unit IS NULL THEN 1 ELSE 0 END) AS unknown`;

/**
 * The WITH part every figure starts from: `sales` (each counted sale of the span: id, local day, revenue,
 * discount), `lines` (each of their lines with its units, revenue by the line rule, unit cost as frozen on
 * it else its variant's, and the product and category) and `sold` (each sale with its units and cost,
 * known only when it has lines and each has a cost).
 */
function salesWith(database, organizationId, query) {
  const values = { org: organizationId };
  const statuses = SALE_STATUSES.map((status, i) => {
    values[`status${i}`] = status;
    return `:status${i}`;
  });
  const base = [`organization_id = :org`, `status IN (${statuses.join(', ')})`, `(payment_status IS NULL OR payment_status <> 'refunded')`];
  if (query.status) {
    values.only_status = query.status;
    base.push('status = :only_status');
  }
  if (query.payment) {
    values.only_payment = query.payment;
    base.push(`COALESCE(payment_status, '') = :only_payment`);
  }
  const dated = ['date_created IS NOT NULL'];
  if (query.start !== null) {
    values.start = instant(database, query.start);
    dated.push('date_created >= :start');
  }
  if (query.end !== null) {
    values.end = instant(database, query.end);
    dated.push('date_created < :end');
  }
  values.today = query.today;
  const day = `COALESCE(${localDaySql(database, 'date_created', query.zone, values)}, :today)`;
  const select = `SELECT id, ${day} AS day, ${REVENUE} AS revenue, COALESCE(discount, 0) AS discount FROM orders WHERE ${base.join(' AND ')}`;
  // Dated and undated sales apart, so the dated ones are found by the index on their date.
  const sales = `${select} AND ${dated.join(' AND ')}${query.undated ? ` UNION ALL ${select} AND date_created IS NULL` : ''}`;
  const lines =
    `SELECT li.order_id AS order_id, ${QTY} AS qty, ${LINE_REVENUE} AS revenue, COALESCE(li.unit_cost, v.cost, v.buy_price) AS unit, ` +
    `v.sku AS sku, p.id AS product, p.title AS title, c.name AS category FROM sales s JOIN order_items li ON li.order_id = s.id ` +
    `LEFT JOIN product_variants v ON v.id = li.variant_id AND v.organization_id = :org ` +
    `LEFT JOIN products p ON p.id = v.product_id AND p.organization_id = :org ` +
    `LEFT JOIN categories c ON c.id = p.category_id AND c.organization_id = :org`;
  // A sale and its lines meet in one grouping (the sale's row, then one row per line) rather than a join
  // of two worked-out lists, which a planner may walk one inside the other.
  const sold =
    `SELECT id, MAX(day) AS day, SUM(revenue) AS revenue, SUM(discount) AS discount, SUM(qty) AS items, ` +
    `CASE WHEN SUM(line) > 0 AND SUM(CASE WHEN line = 1 AND unit IS NULL THEN 1 ELSE 0 END) = 0 THEN SUM(qty * unit) END AS cost FROM (` +
    `SELECT id, day, revenue, discount, 0 AS line, 0 AS qty, NULL AS unit FROM sales UNION ALL SELECT order_id, NULL, 0, 0, 1, qty, unit FROM lines) u GROUP BY id`;
  // Materialized, so each part is worked out once and the lines are found from each sale by their index.
  return { text: `WITH sales AS MATERIALIZED (${sales}), lines AS MATERIALIZED (${lines}), sold AS MATERIALIZED (${sold})`, values };
}

/** Escapes a text for LIKE with the backslash as escape. */
const likeText = (text) => `%${text.replace(/[\\%_]/g, (c) => `\\${c}`)}%`;

/**
 * The sales and profit figures of the query: `summary`, `days` (each local day with sales), `categories`,
 * `products` (the most profitable few), `rows` (the asked page of the sales matching the search, by day
 * then id) and `total` (how many match). Parts not asked for are left out.
 */
export async function salesFigures(database, organizationId, query) {
  const { text: withText, values } = salesWith(database, organizationId, query);
  const rowsOf = (answer) => (Array.isArray(answer) ? answer : (answer?.rows ?? []));
  const moneyOf = (r) => ({ netSales: num(r.net), knownSales: num(r.known), cogs: num(r.cogs), unknown: num(r.unknown) });
  const found = query.search
    ? `JOIN orders o ON o.id = sold.id LEFT JOIN customers cu ON cu.id = o.customer_id AND cu.organization_id = :org ` +
      `WHERE LOWER(COALESCE(o.order_number, '')) LIKE :needle ESCAPE '\\' OR LOWER(COALESCE(cu.name, '')) LIKE :needle ESCAPE '\\'`
    : '';
  const needle = query.search ? { needle: likeText(query.search) } : {};
  const wants = (part) => query.parts.has(part);
  // The summary is the sum of the days, and without a search the count of rows is the count of sales.
  const perDay = wants('summary') || wants('days') || (wants('rows') && !query.search);
  // Every part asked for in one statement, so the sales and their lines are worked out once: each part's
  // rows carry its kind and their place in its order.
  // A part's missing columns are typed empties, so PostgreSQL can match the parts' columns.
  const money = 'DOUBLE PRECISION';
  const columns = {
    k: 'BIGINT', day: 'BIGINT', name: 'TEXT', category: 'TEXT', sku: 'TEXT', n: 'BIGINT', qty: money, net: money, known: money, cogs: money,
    unknown: money, discounts: money, items: money, cost: money, payment: 'TEXT', customer: 'TEXT', pos: 'BIGINT',
  };
  const part = (kind, given) => `SELECT '${kind}' AS kind, ${Object.entries(columns).map(([c, type]) => `${given[c] ?? `CAST(NULL AS ${type})`} AS ${c}`).join(', ')}`;
  const salesMoney = { n: 'COUNT(*)', net: 'SUM(revenue)', known: 'SUM(CASE WHEN cost IS NOT NULL THEN revenue ELSE 0 END)', cogs: 'SUM(COALESCE(cost, 0))', unknown: 'SUM(CASE WHEN cost IS NULL THEN 1 ELSE 0 END)' };
  const linesMoney = { qty: 'SUM(qty)', net: 'SUM(revenue)', known: 'SUM(CASE WHEN unit IS NOT NULL THEN revenue ELSE 0 END)', cogs: 'SUM(COALESCE(qty * unit, 0))', unknown: 'SUM(CASE WHEN unit IS NULL THEN 1 ELSE 0 END)' };
  const profit = 'SUM(CASE WHEN unit IS NOT NULL THEN revenue ELSE 0 END) - SUM(COALESCE(qty * unit, 0))';
  const parts = [];
  if (perDay) parts.push(`${part('d', { day: 'day', ...salesMoney, discounts: 'SUM(discount)', pos: 'ROW_NUMBER() OVER (ORDER BY day)' })} FROM sold GROUP BY day`);
  if (wants('groups')) {
    parts.push(`${part('c', { name: "COALESCE(category, '')", ...linesMoney, pos: "ROW_NUMBER() OVER (ORDER BY COALESCE(category, ''))" })} FROM lines GROUP BY COALESCE(category, '')`);
    parts.push(
      `SELECT * FROM (${part('p', {
        k: 'product', name: 'MIN(title)', category: 'MIN(category)', sku: "MIN(CASE WHEN sku <> '' THEN sku END)", ...linesMoney, pos: `ROW_NUMBER() OVER (ORDER BY ${profit} DESC, product)`,
      })} FROM lines WHERE product IS NOT NULL GROUP BY product) ranked WHERE ranked.pos <= ${TOP_SOLD_PRODUCTS}`,
    );
  }
  if (wants('rows') && query.limit > 0) {
    parts.push(
      `${part('r', {
        k: 'page.id', day: 'page.day', net: 'page.revenue', items: 'page.items', cost: 'page.cost', name: 'r.order_number', payment: 'r.payment_status', customer: 'rc.name', pos: 'ROW_NUMBER() OVER (ORDER BY page.day, page.id)',
      })} FROM (SELECT sold.* FROM sold ${found} ORDER BY sold.day, sold.id LIMIT :limit OFFSET :offset) page JOIN orders r ON r.id = page.id ` +
        `LEFT JOIN customers rc ON rc.id = r.customer_id AND rc.organization_id = :org`,
    );
  }
  if (wants('rows') && query.search) parts.push(`${part('t', { n: 'COUNT(*)' })} FROM sold ${found}`);
  const answered = parts.length ? rowsOf(await database.raw(`${withText} ${parts.join(' UNION ALL ')}`, { ...values, ...needle, limit: query.limit, offset: query.offset })) : [];
  const of = (kind) => answered.filter((r) => r.kind === kind).sort((a, b) => num(a.pos) - num(b.pos));
  const days = perDay ? of('d') : null;
  const categories = wants('groups') ? of('c') : null;
  const products = wants('groups') ? of('p').map((p) => ({ ...p, product: p.k, title: p.name })) : null;
  const rows = wants('rows') && query.limit > 0 ? of('r').map((r) => ({ ...r, id: r.k, revenue: r.net, number: r.name })) : null;
  const count = wants('rows') && query.search ? of('t') : null;
  const text = (value) => (value == null ? '' : String(value));
  const answer = {};
  if (wants('summary')) {
    const summary = { netSales: 0, knownSales: 0, cogs: 0, unknown: 0, grossSales: 0, discounts: 0, ordersCount: 0 };
    for (const d of days ?? []) {
      for (const [field, value] of Object.entries(moneyOf(d))) summary[field] += value;
      summary.discounts += num(d.discounts);
      summary.ordersCount += num(d.n);
    }
    summary.grossSales = summary.netSales + summary.discounts;
    answer.summary = summary;
  }
  if (days && wants('days')) answer.days = days.map((d) => ({ date: dayText(num(d.day)), ordersCount: num(d.n), ...moneyOf(d) }));
  if (categories) answer.categories = categories.map((c) => ({ key: text(c.name), name: text(c.name), qty: num(c.qty), ...moneyOf(c) }));
  if (products) {
    answer.products = products.map((p) => ({
      key: String(num(p.product)).padStart(12, '0'),
      name: text(p.title) || text(p.sku),
      sku: text(p.sku),
      categoryName: text(p.category),
      qty: num(p.qty),
      ...moneyOf(p),
    }));
  }
  if (rows) {
    answer.rows = (rows ?? []).map((r) => ({
      id: num(r.id),
      order_number: text(r.number),
      day: dayText(num(r.day)),
      customer_name: text(r.customer),
      payment_status: text(r.payment),
      items: num(r.items),
      netSales: num(r.revenue),
      cost: r.cost == null ? null : num(r.cost),
    }));
  }
  if (wants('rows')) {
    answer.rows ??= [];
    answer.total = count ? num(count[0]?.n) : (days ?? []).reduce((n, d) => n + num(d.n), 0);
  }
  return answer;
}
