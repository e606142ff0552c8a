// Realistic data of one clothing shop, generated lazily so that large sets stream into storage.
// Full size: 10,000 products × 10 variants, 100,000 orders with 300,000 lines, 200,000 stock movements,
// and what a shop of that size keeps beside them: 40 categories, 12 brands, 4 seasons, 5,000 customers,
// 40 suppliers, 1,000 purchase orders, 300 transfers and 1,500 expenses. Prices are in the fields the
// program reads (`price`, `cost`), and each sale line carries the cost frozen when it was sold.
import type { CollectionName } from '../../page/store/collections';
import type { StoredRecord } from '../../page/store/records';

export interface ShopSize {
  products: number;
  orders: number;
  movements: number;
}

export const FULL_SIZE: ShopSize = { products: 10_000, orders: 100_000, movements: 200_000 };

export const VARIANTS_PER_PRODUCT = 10;
export const LINES_PER_ORDER = 3;

const GARMENTS = ['پیراهن', 'شلوار', 'مانتو', 'کت', 'دامن', 'تی‌شرت', 'هودی', 'ژاکت', 'جین', 'کاپشن'];
const STYLES = ['مردانه', 'زنانه', 'بچگانه', 'اسپرت', 'رسمی', 'کتان', 'نخی', 'لینن'];
const NAMES = ['سارا احمدی', 'علی رضایی', 'مریم کریمی', 'رضا محمدی', 'نگار حسینی', 'حسین موسوی'];
const STATUSES = ['completed', 'completed', 'completed', 'confirmed', 'draft', 'cancelled'];
const MOVEMENTS = ['sale', 'sale', 'purchase', 'return', 'adjustment', 'damage'];

const at = <T>(list: readonly T[], i: number): T => list[i % list.length]!;
// Dates spread over the fifteen months that end today, so "this year" and "this month" hold sales;
// never later than now.
const NOW = Date.now();
const TODAY = new Date(NOW);
const FIRST_DAY = Date.UTC(TODAY.getUTCFullYear(), TODAY.getUTCMonth() - 15, TODAY.getUTCDate() + 1);
const SPAN_DAYS = Math.round((Date.UTC(TODAY.getUTCFullYear(), TODAY.getUTCMonth(), TODAY.getUTCDate()) - FIRST_DAY) / 86_400_000) + 1;
const day = (i: number) => new Date(Math.min(NOW, FIRST_DAY + (i % SPAN_DAYS) * 86_400_000 + (i % 86_400) * 1000)).toISOString();

export const product = (id: number): StoredRecord => ({
  id,
  organization_id: 1,
  title: `${at(GARMENTS, id)} ${at(STYLES, id * 7)} مدل ${id}`,
  sku: `SKU-${100000 + id}`,
  category_id: (id % 40) + 1,
  brand_id: (id % 12) + 1,
  season_id: (id % 4) + 1,
  base_price: 450_000 + (id % 50) * 10_000,
  status: id % 9 === 0 ? 'draft' : 'active',
  description: 'پارچه با کیفیت، دوخت تمیز، مناسب استفاده روزمره',
  main_image: `media_${1700000000000 + id}_abc123.webp`,
  date_created: day(id),
});

/** A variant's sale price and unit cost. */
export const variantPrice = (id: number): number => 520_000 + (id % 30) * 8_000;
export const variantCost = (id: number): number => 300_000 + (id % 30) * 5_000;
const CUSTOMERS_PER_ORDER = 0.05;

export const variant = (id: number): StoredRecord => {
  const productId = Math.ceil(id / VARIANTS_PER_PRODUCT);
  return {
    id,
    organization_id: 1,
    product_id: productId,
    sku: `SKU-${100000 + productId}-${id % VARIANTS_PER_PRODUCT}`,
    barcode: `626${String(100000000 + id).slice(-9)}0`,
    color_id: (id % 2) + 1,
    size_id: (id % 5) + 1,
    cost: variantCost(id),
    price: variantPrice(id),
    status: 'active',
    date_created: day(id),
  };
};

export const stockRecord = (id: number): StoredRecord => ({
  id,
  organization_id: 1,
  variant_id: id,
  warehouse_id: (id % 2) + 1,
  quantity: id % 23,
  reserved_quantity: 0,
  damaged_quantity: id % 17 === 0 ? 1 : 0,
  available_quantity: id % 23,
  reorder_point: 5,
  safety_stock: 2,
  updated_at: day(id),
});

/** The variants of the full shop, which the lines of an order made alone are drawn from. */
const FULL_VARIANTS = FULL_SIZE.products * VARIANTS_PER_PRODUCT;

/** An order whose amounts are its lines' (drawn from `variants` variants), a customer on every fourth. */
export const order = (id: number, variants = FULL_VARIANTS, orders = FULL_SIZE.orders): StoredRecord => {
  let subtotal = 0;
  for (let line = (id - 1) * LINES_PER_ORDER + 1; line <= id * LINES_PER_ORDER; line++) subtotal += Number(orderLine(line, variants).total);
  const discount = id % 4 === 0 ? 60_000 : 0;
  const customer = id % 4 === 0 ? customerOf(id, orders) : null;
  return {
    id,
    organization_id: 1,
    order_number: `ORD-${String(100000 + id)}`,
    date_created: day(id),
    status: at(STATUSES, id),
    payment_status: id % 5 === 0 ? 'pending' : 'paid',
    payment_method: id % 3 === 0 ? 'card_to_card' : 'cash',
    subtotal,
    discount,
    tax: 0,
    total: subtotal - discount,
    currency: 'TOMAN',
    customer_id: customer,
    customer_name: customer === null ? '' : at(NAMES, customer),
    customer_phone: customer === null ? '' : phoneOf(customer),
    warehouse_id: (id % 2) + 1,
    notes: id % 10 === 0 ? 'ارسال با پیک' : '',
  };
};

export function orderLine(id: number, variants: number): StoredRecord {
  const orderId = Math.ceil(id / LINES_PER_ORDER);
  const variantId = ((id * 7919) % variants) + 1;
  const quantity = (id % 3) + 1;
  return {
    id,
    organization_id: 1,
    order_id: orderId,
    variant_id: variantId,
    product_title: `${at(GARMENTS, id)} ${at(STYLES, id)}`,
    quantity,
    unit_price: variantPrice(variantId),
    unit_cost: variantCost(variantId),
    total: variantPrice(variantId) * quantity,
  };
}

const phoneOf = (customer: number) => `0912${String(1000000 + customer)}`;
/** The customer of an order, among the shop's customers (one for each twenty orders). */
const customerOf = (orderId: number, orders: number) => ((orderId * 131) % Math.max(1, Math.round(orders * CUSTOMERS_PER_ORDER))) + 1;

export function movement(id: number, variants: number, orders: number): StoredRecord {
  const type = at(MOVEMENTS, id);
  return {
    id,
    organization_id: 1,
    variant_id: ((id * 104729) % variants) + 1,
    warehouse_id: (id % 2) + 1,
    location_id: null,
    type,
    quantity: (id % 4) + 1,
    reference_type: type === 'sale' || type === 'return' ? 'order' : 'manual',
    reference_id: type === 'sale' || type === 'return' ? String((id % orders) + 1) : undefined,
    note: '',
    user_id: 1,
    created_at: day(id),
  };
}

/** Every record of a shop of the given size, collection by collection. */
export function* shopRecords(size: ShopSize): Generator<[CollectionName, StoredRecord]> {
  const variants = size.products * VARIANTS_PER_PRODUCT;
  yield ['organizations', { id: 1, name: 'فروشگاه پوشاک نمونه', slug: 'sample', currency: 'TOMAN' }];
  for (let w = 1; w <= 2; w++) yield ['warehouses', { id: w, organization_id: 1, name: `انبار ${w}`, code: `W${w}`, type: 'warehouse', status: 'active' }];
  // The colours and sizes the variants name.
  for (const [id, name, hex] of [[1, 'مشکی', '#000000'], [2, 'سفید', '#ffffff']] as const) yield ['colors', { id, organization_id: 1, name, hex_code: hex }];
  for (const [i, name] of ['S', 'M', 'L', 'XL', 'XXL'].entries()) yield ['sizes', { id: i + 1, organization_id: 1, name, sort_order: i + 1 }];
  // What the products name, and the parties and papers of a shop of this size.
  for (let id = 1; id <= 40; id++) yield ['categories', { id, organization_id: 1, name: `${at(GARMENTS, id)} ${at(STYLES, id * 3)}`, slug: `category-${id}`, status: 'active' }];
  for (let id = 1; id <= 12; id++) yield ['brands', { id, organization_id: 1, name: `برند ${id}`, code: `B${id}`, status: 'active' }];
  for (const [i, name] of ['بهار', 'تابستان', 'پاییز', 'زمستان'].entries()) yield ['seasons', { id: i + 1, organization_id: 1, name, code: `S${i + 1}`, status: 'active' }];
  const customers = Math.max(1, Math.round(size.orders * CUSTOMERS_PER_ORDER));
  for (let id = 1; id <= customers; id++) yield ['customers', { id, organization_id: 1, name: `${at(NAMES, id)} ${id}`, phone: phoneOf(id), status: 'active', date_created: day(id) }];
  const suppliers = Math.max(1, Math.round(size.products / 250));
  for (let id = 1; id <= suppliers; id++) yield ['suppliers', { id, organization_id: 1, name: `تولیدی ${id}`, phone: `0213${String(1000000 + id)}`, status: 'active', date_created: day(id) }];
  for (let id = 1; id <= size.products; id++) yield ['products', product(id)];
  for (let id = 1; id <= variants; id++) yield ['product_variants', variant(id)];
  for (let id = 1; id <= variants; id++) yield ['inventory_items', stockRecord(id)];
  // A purchase order for each ten products, five lines each; a transfer for each hundred orders, four lines each.
  const purchases = Math.floor(size.products / 10);
  for (let id = 1; id <= purchases; id++) {
    let total = 0;
    for (let l = 1; l <= 5; l++) total += variantCost(((id * 5 + l) % variants) + 1) * 20;
    yield ['purchase_orders', { id, organization_id: 1, supplier_id: (id % suppliers) + 1, warehouse_id: 1, purchase_number: `PO-${10000 + id}`, purchase_type: 'goods', status: id % 6 === 0 ? 'ordered' : 'received', currency: 'TOMAN', subtotal: total, discount: 0, tax: 0, total, date_created: day(id * 97) }];
  }
  for (let id = 1; id <= purchases * 5; id++) {
    const v = ((Math.ceil(id / 5) * 5 + (((id - 1) % 5) + 1)) % variants) + 1;
    const received = Math.ceil(id / 5) % 6 === 0 ? 0 : 20;
    yield ['purchase_order_items', { id, organization_id: 1, purchase_order_id: Math.ceil(id / 5), variant_id: v, quantity_ordered: 20, quantity_received: received, unit_cost: variantCost(v), total: variantCost(v) * 20 }];
  }
  const transfers = Math.floor(size.orders / 330);
  for (let id = 1; id <= transfers; id++) yield ['stock_transfers', { id, organization_id: 1, from_warehouse_id: 1, to_warehouse_id: 2, transfer_number: `TR-${10000 + id}`, status: id % 5 === 0 ? 'pending' : 'completed', notes: '', date_created: day(id * 311) }];
  for (let id = 1; id <= transfers * 4; id++) yield ['stock_transfer_items', { id, organization_id: 1, transfer_id: Math.ceil(id / 4), variant_id: ((id * 613) % variants) + 1, quantity: (id % 5) + 1 }];
  const EXPENSE_TITLES = ['اجاره', 'حقوق', 'برق', 'آب', 'اینترنت', 'حمل', 'تبلیغات', 'بسته‌بندی'];
  for (const [i, title] of EXPENSE_TITLES.entries()) yield ['expense_categories', { id: i + 1, organization_id: 1, title, code: `E${i + 1}`, status: 'active' }];
  const expenses = Math.floor(size.orders * 0.015);
  for (let id = 1; id <= expenses; id++) yield ['expenses', { id, organization_id: 1, category_id: (id % EXPENSE_TITLES.length) + 1, title: at(EXPENSE_TITLES, id), amount: 500_000 + (id % 40) * 250_000, expense_date: day(id * 53).slice(0, 10), payment_method: 'cash', date_created: day(id * 53) }];
  for (let id = 1; id <= size.orders; id++) yield ['orders', order(id, variants, size.orders)];
  for (let id = 1; id <= size.orders * LINES_PER_ORDER; id++) yield ['order_items', orderLine(id, variants)];
  for (let id = 1; id <= size.movements; id++) yield ['inventory_movements', movement(id, variants, Math.max(size.orders, 1))];
}

export function scaled(size: ShopSize, factor: number): ShopSize {
  return {
    products: Math.max(1, Math.floor(size.products * factor)),
    orders: Math.floor(size.orders * factor),
    movements: Math.floor(size.movements * factor),
  };
}
