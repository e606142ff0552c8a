// The figures the peer's dashboard extension sums in its database, summed here over the fake's rows by the
// same rules and answered in the same shape (and refused for the same malformed questions).
import { AMOUNT_FIELDS, SALE_STATUSES } from '../../cloud-peer/lib/dashboard.mjs';
import { TOP_SOLD_PRODUCTS, dayText, localDayOf, salesQuery } from '../../cloud-peer/lib/sales-figures.mjs';
import { storedNumber } from '../../cloud-peer/lib/unit-cost.mjs';
import { invalidPayload } from './http.mjs';
import { refId, rows } from './state.mjs';

const num = (value) => Number(value) || 0;
const text = (value) => (value == null ? '' : String(value));
const positive = (value) => Math.max(0, num(value));
const own = (state, collection, orgId) => rows(state, collection).filter((r) => refId(r.organization_id) === String(orgId));
const byId = (list) => new Map(list.map((r) => [String(r.id), r]));
const isSale = (o) => SALE_STATUSES.includes(o.status) && o.payment_status !== 'refunded';
const revenueOf = (o) => (AMOUNT_FIELDS.map((f) => num(o[f])).find((v) => v !== 0) ?? 0) - num(o.tax);
const money = () => ({ netSales: 0, knownSales: 0, cogs: 0, unknown: 0 });

function salesFigures(state, orgId, query) {
  const inSpan = (o) => {
    if (o.date_created == null || o.date_created === '') return query.undated;
    const ms = Date.parse(o.date_created);
    return (query.start === null || ms >= query.start) && (query.end === null || ms < query.end);
  };
  const sales = own(state, 'orders', orgId)
    .filter((o) => isSale(o) && (!query.status || o.status === query.status) && (!query.payment || text(o.payment_status) === query.payment) && inSpan(o))
    .map((o) => ({ order: o, day: o.date_created ? localDayOf(Date.parse(o.date_created), query.zone) : query.today }));
  const variants = byId(own(state, 'product_variants', orgId));
  const products = byId(own(state, 'products', orgId));
  const categories = byId(own(state, 'categories', orgId));
  const customers = byId(own(state, 'customers', orgId));
  const perOrder = new Map();
  const lines = [];
  const saleIds = new Set(sales.map((s) => String(s.order.id)));
  for (const line of rows(state, 'order_items')) {
    if (!saleIds.has(refId(line.order_id))) continue;
    const variant = variants.get(refId(line.variant_id));
    const product = variant ? products.get(refId(variant.product_id)) : undefined;
    const qty = positive(line.quantity);
    const gross = qty * positive(line.unit_price);
    const unit = storedNumber(line.unit_cost) ?? storedNumber(variant?.cost) ?? storedNumber(variant?.buy_price);
    const entry = { qty, revenue: gross - Math.min(gross, qty * positive(line.discount)), unit, sku: text(variant?.sku), product, category: product ? text(categories.get(refId(product.category_id))?.name) : '' };
    lines.push(entry);
    const order = perOrder.get(refId(line.order_id)) ?? [];
    order.push(entry);
    perOrder.set(refId(line.order_id), order);
  }
  const sold = sales.map(({ order, day }) => {
    const own = perOrder.get(String(order.id)) ?? [];
    const known = own.length > 0 && own.every((l) => l.unit !== undefined);
    return { order, day, revenue: revenueOf(order), discount: num(order.discount), items: own.reduce((s, l) => s + l.qty, 0), cost: known ? own.reduce((s, l) => s + l.qty * l.unit, 0) : null };
  });
  const addSale = (target, s) => {
    target.netSales += s.revenue;
    if (s.cost === null) target.unknown += 1;
    else {
      target.knownSales += s.revenue;
      target.cogs += s.cost;
    }
  };
  const addLine = (target, l) => {
    target.qty += l.qty;
    target.netSales += l.revenue;
    if (l.unit === undefined) target.unknown += 1;
    else {
      target.knownSales += l.revenue;
      target.cogs += l.qty * l.unit;
    }
  };
  const answer = {};
  if (query.parts.has('summary')) {
    const summary = { ...money(), grossSales: 0, discounts: 0, ordersCount: sold.length };
    for (const s of sold) {
      addSale(summary, s);
      summary.grossSales += s.revenue + s.discount;
      summary.discounts += s.discount;
    }
    answer.summary = summary;
  }
  if (query.parts.has('days')) {
    const days = new Map();
    for (const s of sold) {
      const day = days.get(s.day) ?? { date: dayText(s.day), ordersCount: 0, ...money() };
      day.ordersCount += 1;
      addSale(day, s);
      days.set(s.day, day);
    }
    answer.days = [...days.entries()].sort(([a], [b]) => a - b).map(([, d]) => d);
  }
  if (query.parts.has('groups')) {
    const perCategory = new Map();
    const perProduct = new Map();
    for (const l of lines) {
      const category = perCategory.get(l.category) ?? { key: l.category, name: l.category, qty: 0, ...money() };
      addLine(category, l);
      perCategory.set(l.category, category);
      if (!l.product) continue;
      const key = String(num(l.product.id)).padStart(12, '0');
      const product = perProduct.get(key) ?? { key, name: text(l.product.title), sku: '', categoryName: l.category, qty: 0, ...money() };
      if (l.sku && (!product.sku || l.sku < product.sku)) product.sku = l.sku;
      addLine(product, l);
      perProduct.set(key, product);
    }
    answer.categories = [...perCategory.values()];
    const profit = (g) => g.knownSales - g.cogs;
    answer.products = [...perProduct.values()]
      .sort((a, b) => profit(b) - profit(a) || (a.key < b.key ? -1 : 1))
      .slice(0, TOP_SOLD_PRODUCTS)
      .map((p) => ({ ...p, name: p.name || p.sku }));
  }
  if (query.parts.has('rows')) {
    const customerOf = (o) => text(customers.get(refId(o.customer_id))?.name);
    const found = sold
      .filter(({ order }) => !query.search || text(order.order_number).toLowerCase().includes(query.search) || customerOf(order).toLowerCase().includes(query.search))
      .sort((a, b) => a.day - b.day || num(a.order.id) - num(b.order.id));
    answer.rows = found.slice(query.offset, query.offset + query.limit).map((s) => ({
      id: num(s.order.id),
      order_number: text(s.order.order_number),
      day: dayText(s.day),
      customer_name: customerOf(s.order),
      payment_status: text(s.order.payment_status),
      items: s.items,
      netSales: s.revenue,
      cost: s.cost,
    }));
    answer.total = found.length;
  }
  return answer;
}

/** The figures routes for a member's organization (`orgId`, already checked), or undefined for another path. */
export function figureRoute(state, path, orgId, params) {
  if (path === '/dashboard/sales') {
    const query = salesQuery(Object.fromEntries(params));
    if (query.refused) throw invalidPayload(`Invalid payload. ${query.refused}.`, { reason: query.refused });
    return { data: salesFigures(state, orgId, query) };
  }
  return undefined;
}
