// The figures the peer's dashboard extension sums in its database, summed here over the fake's rows by the
// same rules and answered in the same shape (and refused for the same malformed questions).
import { AMOUNT_FIELDS, SALE_STATUSES } from '../../cloud-peer/lib/dashboard.mjs';
import { DAY_MS, TOP_SOLD_PRODUCTS, dayText, localDayOf, salesQuery } from '../../cloud-peer/lib/sales-figures.mjs';
import { DEAD_STOCK_ROWS, deadStockQuery } from '../../cloud-peer/lib/stock-figures.mjs';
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

/** The local day of a stored date by the caller's clock: a timestamp with its zone by the clock, any other text its written day. */
function localDayText(value, zone) {
  const text = typeof value === 'string' ? value.trim() : '';
  const written = /^(\d{4}-\d{2}-\d{2})/.exec(text)?.[1];
  if (/(Z|[+-]\d{2}:?\d{2})$/.test(text) && Number.isFinite(Date.parse(text))) return dayText(localDayOf(Date.parse(text), zone));
  return written ?? null;
}

/** A movement's signed stock effect (the stock rule from the movement alone). */
function signedEffect(movement) {
  const q = Number(movement.quantity);
  const quantity = Number.isFinite(q) && typeof movement.quantity !== 'boolean' ? q : 0;
  if (['purchase', 'return', 'transfer_in'].includes(movement.type)) return Math.abs(quantity);
  if (['sale', 'transfer_out', 'damage'].includes(movement.type)) return -Math.abs(quantity);
  return movement.type === 'adjustment' && quantity < 0 ? quantity : 0;
}

function stockFlow(state, orgId, query, params) {
  const from = params.get('from');
  const to = params.get('to');
  const days = new Map();
  for (const movement of own(state, 'inventory_movements', orgId)) {
    const effect = signedEffect(movement);
    const created = [movement.created_at, movement.date_created].find((v) => v !== null && v !== undefined && v !== '');
    if (effect === 0 || created === undefined) continue;
    const day = localDayText(String(created), query.zone) ?? String(created).slice(0, 10);
    if ((from && day < from) || (to && day > to)) continue;
    const point = days.get(day) ?? { date: day, inflow: 0, outflow: 0 };
    if (effect > 0) point.inflow += effect;
    else point.outflow -= effect;
    days.set(day, point);
  }
  return [...days.values()].sort((a, b) => a.date.localeCompare(b.date));
}

/** Units on hand per variant id. */
const unitsByVariant = (state, orgId) => {
  const units = new Map();
  for (const item of own(state, 'inventory_items', orgId)) units.set(refId(item.variant_id), (units.get(refId(item.variant_id)) ?? 0) + num(item.quantity));
  return units;
};

/** Each line of a counted sale of the organization with its order. */
function saleLines(state, orgId) {
  const orders = new Map(own(state, 'orders', orgId).filter(isSale).map((o) => [String(o.id), o]));
  return rows(state, 'order_items').flatMap((line) => {
    const order = orders.get(refId(line.order_id));
    return order ? [{ line, order }] : [];
  });
}
const lineVariant = (line) => refId(line.variant_id) ?? refId(line.product_variant_id);
const textOrNull = (value) => (value === null || value === undefined || value === '' ? null : String(value));

function stockPicture(state, orgId) {
  const products = own(state, 'products', orgId);
  const variants = own(state, 'product_variants', orgId).sort((a, b) => num(a.id) - num(b.id));
  const categories = own(state, 'categories', orgId).sort((a, b) => num(a.id) - num(b.id));
  const warehouses = own(state, 'warehouses', orgId).sort((a, b) => num(a.id) - num(b.id));
  const stock = unitsByVariant(state, orgId);
  const unitsOf = (v) => stock.get(String(v.id)) ?? 0;
  const productById = byId(products);
  const categoryById = byId(categories);
  const perCategory = new Map();
  for (const v of variants) {
    const product = refId(v.product_id);
    const category = refId(productById.get(product)?.category_id);
    const key = category !== null && categoryById.has(category) ? category : null;
    const entry = perCategory.get(key) ?? { units: 0, products: new Set() };
    entry.units += unitsOf(v);
    if (product !== null) entry.products.add(product);
    perCategory.set(key, entry);
  }
  const categoryRows = categories.map((c) => ({ id: num(c.id), name: textOrNull(c.name), units: perCategory.get(String(c.id))?.units ?? 0, productCount: perCategory.get(String(c.id))?.products.size ?? 0 }));
  const rest = perCategory.get(null);
  if (rest) categoryRows.push({ id: null, name: null, units: rest.units, productCount: rest.products.size });
  const health = { adequate: 0, moderate: 0, low: 0, out_of_stock: 0 };
  for (const v of variants) {
    const units = unitsOf(v);
    if (units > 10) health.adequate += 1;
    else if (units > 5) health.moderate += 1;
    else if (units > 0) health.low += 1;
    else health.out_of_stock += 1;
  }
  const variantById = byId(variants);
  const listed = new Set(warehouses.map((w) => String(w.id)));
  const perWarehouse = new Map();
  for (const item of own(state, 'inventory_items', orgId)) {
    const warehouse = refId(item.warehouse_id);
    const key = warehouse !== null && listed.has(warehouse) ? warehouse : null;
    const entry = perWarehouse.get(key) ?? { units: 0, variants: new Set(), value: 0 };
    const qty = num(item.quantity);
    entry.units += qty;
    if (qty > 0) entry.variants.add(refId(item.variant_id));
    entry.value += qty * num(variantById.get(refId(item.variant_id))?.price);
    perWarehouse.set(key, entry);
  }
  const warehouseRows = warehouses.map((w) => {
    const entry = perWarehouse.get(String(w.id));
    return { id: num(w.id), name: textOrNull(w.name), units: entry?.units ?? 0, variantsCount: entry?.variants.size ?? 0, value: entry?.value ?? 0 };
  });
  const stray = perWarehouse.get(null);
  if (stray && stray.units !== 0) warehouseRows.push({ id: null, name: null, units: stray.units, variantsCount: stray.variants.size, value: stray.value });
  const sold = new Map();
  for (const { line } of saleLines(state, orgId)) sold.set(lineVariant(line), (sold.get(lineVariant(line)) ?? 0) + positive(line.quantity));
  const perProduct = new Map();
  for (const v of variants) {
    const key = refId(v.product_id);
    const entry = perProduct.get(key) ?? { units: 0, variants: 0, sold: 0, image: null };
    entry.units += unitsOf(v);
    entry.variants += 1;
    entry.sold += sold.get(String(v.id)) ?? 0;
    entry.image ??= textOrNull(v.image);
    perProduct.set(key, entry);
  }
  const topProducts = products
    .map((p) => {
      const entry = perProduct.get(String(p.id));
      return {
        id: num(p.id),
        title: textOrNull(p.title),
        categoryName: textOrNull(categoryById.get(refId(p.category_id))?.name),
        totalStock: entry?.units ?? 0,
        variantsCount: entry?.variants ?? 0,
        soldCount: entry?.sold ?? 0,
        image: textOrNull(p.main_image) ?? entry?.image ?? null,
      };
    })
    .sort((a, b) => b.soldCount - a.soldCount || b.totalStock - a.totalStock || a.id - b.id)
    .slice(0, 5);
  return { categories: categoryRows, warehouses: warehouseRows, health, topProducts };
}

function deadStock(state, orgId, { thresholdDays, nowMs, limit }) {
  const productById = byId(own(state, 'products', orgId));
  const colorById = byId(own(state, 'colors', orgId));
  const sizeById = byId(own(state, 'sizes', orgId));
  const stock = unitsByVariant(state, orgId);
  const sold = new Map();
  for (const { line, order } of saleLines(state, orgId)) {
    const date = textOrNull(order.order_date) ?? textOrNull(order.date_created);
    const ms = date === null ? NaN : Date.parse(date.length === 10 ? `${date}T00:00:00Z` : date);
    const entry = sold.get(lineVariant(line)) ?? { qty: 0, last: '', lastMs: -Infinity };
    entry.qty += positive(line.quantity);
    if (Number.isFinite(ms) && ms > entry.lastMs) Object.assign(entry, { last: date, lastMs: ms });
    sold.set(lineVariant(line), entry);
  }
  const listed = [];
  for (const v of own(state, 'product_variants', orgId)) {
    const units = stock.get(String(v.id)) ?? 0;
    if (units <= 0) continue;
    const sale = sold.get(String(v.id));
    const since = sale?.last || (textOrNull(v.date_created) ?? textOrNull(v.created_at) ?? '2024-01-01');
    const ms = Date.parse(since.length === 10 ? `${since}T00:00:00Z` : since);
    if (!Number.isFinite(ms)) continue;
    const days = Math.floor((nowMs - ms) / DAY_MS);
    if (days < thresholdDays) continue;
    const cost = storedNumber(v.cost) ?? storedNumber(v.buy_price) ?? null;
    listed.push({
      variantId: num(v.id),
      sku: textOrNull(v.sku) ?? '',
      productTitle: textOrNull(productById.get(refId(v.product_id))?.title) ?? textOrNull(v.product_title),
      colorName: textOrNull(colorById.get(refId(v.color_id))?.name) ?? textOrNull(v.color_name),
      sizeName: textOrNull(sizeById.get(refId(v.size_id))?.name) ?? textOrNull(v.size_name),
      stockQty: units,
      unitCost: cost,
      tiedCapital: cost === null ? null : cost * units,
      daysInactive: days,
      soldQty: sale?.qty ?? 0,
      lastSaleDate: sale?.last ? sale.last.slice(0, 10) : null,
    });
  }
  listed.sort((a, b) => Number(a.tiedCapital === null) - Number(b.tiedCapital === null) || (b.tiedCapital ?? 0) - (a.tiedCapital ?? 0) || a.variantId - b.variantId);
  return {
    rows: listed.slice(0, Math.min(DEAD_STOCK_ROWS, Math.max(1, Math.trunc(num(limit) || DEAD_STOCK_ROWS)))),
    count: listed.length,
    totalDeadUnits: listed.reduce((s, r) => s + r.stockQty, 0),
    totalTiedCapital: listed.reduce((s, r) => s + (r.tiedCapital ?? 0), 0),
    unknownCostCount: listed.filter((r) => r.tiedCapital === null).length,
  };
}

/** A line's value by the line rule. */
const lineValue = (line) => {
  const qty = positive(line.quantity);
  const gross = qty * positive(line.unit_price);
  return gross - Math.min(gross, qty * positive(line.discount));
};
const orderAmount = (o) => AMOUNT_FIELDS.map((f) => num(o[f])).find((v) => v !== 0) ?? 0;

function apparelFigures(state, orgId) {
  const sales = saleLines(state, orgId).sort((a, b) => num(a.order.id) - num(b.order.id) || num(a.line.id) - num(b.line.id));
  const variants = byId(own(state, 'product_variants', orgId));
  const products = byId(own(state, 'products', orgId));
  const colors = byId(own(state, 'colors', orgId));
  const sizes = byId(own(state, 'sizes', orgId));
  const wholes = new Map();
  for (const { line, order } of sales) wholes.set(String(order.id), (wholes.get(String(order.id)) ?? 0) + lineValue(line));
  const named = (line, variant, kind, records) => {
    const id = variant ? refId(variant[`${kind}_id`]) : refId(line[`${kind}_id`]);
    const given = line[kind];
    const record = id !== null ? records.get(id) : given && typeof given === 'object' ? given : undefined;
    return { name: textOrNull(record?.name) ?? textOrNull(variant?.[`${kind}_name`]) ?? (typeof given === 'string' ? textOrNull(given) : null), hex: textOrNull(record?.hex_code) ?? textOrNull(record?.hex) };
  };
  const colorRows = new Map();
  const sizeRows = new Map();
  const skuRows = new Map();
  let seq = 0;
  const add = (rows, name, hex, qty, revenue) => {
    const row = rows.get(name) ?? { name, hex: null, qty: 0, revenue: 0, first: seq };
    row.hex = row.hex ?? hex;
    row.qty += qty;
    row.revenue += revenue;
    rows.set(name, row);
  };
  for (const { line, order } of sales) {
    seq += 1;
    const qty = positive(line.quantity);
    const whole = wholes.get(String(order.id)) ?? 0;
    const revenue = orderAmount(order) > 0 && whole > 0 ? (lineValue(line) * revenueOf(order)) / whole : lineValue(line);
    const variantId = lineVariant(line);
    const variant = variantId === null ? undefined : variants.get(variantId);
    const color = named(line, variant, 'color', colors);
    const size = named(line, variant, 'size', sizes);
    add(colorRows, color.name, color.hex, qty, revenue);
    add(sizeRows, size.name, null, qty, revenue);
    if (variantId === null) continue;
    const row = skuRows.get(variantId) ?? {
      variantId: num(variantId),
      sku: textOrNull(variant?.sku) ?? textOrNull(line.sku) ?? `VAR-${variantId}`,
      title: textOrNull(products.get(refId(variant?.product_id))?.title) ?? textOrNull(variant?.product_title) ?? textOrNull(line.product_title),
      color: color.name,
      size: size.name,
      qty: 0,
      revenue: 0,
    };
    row.qty += qty;
    row.revenue += revenue;
    skuRows.set(variantId, row);
  }
  const stock = unitsByVariant(state, orgId);
  const sold = new Set(sales.map(({ line }) => lineVariant(line)));
  const stocked = [...variants.values()].filter((v) => (stock.get(String(v.id)) ?? 0) > 0);
  return {
    sizes: [...sizeRows.values()],
    colors: [...colorRows.values()],
    skus: [...skuRows.values()].sort((a, b) => b.qty - a.qty || a.variantId - b.variantId).slice(0, 10),
    stockedVariants: stocked.length,
    soldVariants: stocked.filter((v) => sold.has(String(v.id))).length,
    unitsOnHand: stocked.reduce((n, v) => n + (stock.get(String(v.id)) ?? 0), 0),
  };
}

const refusedOr = (query) => {
  if (query.refused) throw invalidPayload(`Invalid payload. ${query.refused}.`, { reason: query.refused });
  return query;
};

/** The figures routes for a member's organization (`orgId`, already checked), or undefined for another path. */
export function figureRoute(state, path, orgId, params) {
  const given = Object.fromEntries(params);
  if (path === '/dashboard/sales') return { data: salesFigures(state, orgId, refusedOr(salesQuery(given))) };
  if (path === '/dashboard/stock-flow') return { data: stockFlow(state, orgId, refusedOr(salesQuery(given)), params) };
  if (path === '/dashboard/stock-picture') return { data: stockPicture(state, orgId) };
  if (path === '/dashboard/apparel') return { data: apparelFigures(state, orgId) };
  if (path === '/dashboard/dead-stock') return { data: deadStock(state, orgId, refusedOr(deadStockQuery(given))) };
  return undefined;
}
