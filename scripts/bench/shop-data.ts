// Realistic data of one clothing shop, generated lazily so that large sets stream into storage.
// Full size: 10,000 products × 10 variants, 100,000 orders with 300,000 lines, 200,000 stock movements.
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
    buy_price: 300_000 + (id % 30) * 5_000,
    sell_price: 520_000 + (id % 30) * 8_000,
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

export const order = (id: number): StoredRecord => ({
  id,
  organization_id: 1,
  order_number: `ORD-${String(100000 + id)}`,
  date_created: day(id),
  status: at(STATUSES, id),
  payment_status: id % 5 === 0 ? 'pending' : 'paid',
  payment_method: id % 3 === 0 ? 'card_to_card' : 'cash',
  subtotal: 1_560_000,
  discount: id % 4 === 0 ? 60_000 : 0,
  tax: 0,
  total: id % 4 === 0 ? 1_500_000 : 1_560_000,
  currency: 'TOMAN',
  customer_name: at(NAMES, id),
  customer_phone: `0912${String(1000000 + (id % 9000000))}`,
  warehouse_id: (id % 2) + 1,
  notes: id % 10 === 0 ? 'ارسال با پیک' : '',
});

export function orderLine(id: number, variants: number): StoredRecord {
  const orderId = Math.ceil(id / LINES_PER_ORDER);
  return {
    id,
    organization_id: 1,
    order_id: orderId,
    variant_id: ((id * 7919) % variants) + 1,
    product_title: `${at(GARMENTS, id)} ${at(STYLES, id)}`,
    quantity: (id % 3) + 1,
    unit_price: 520_000,
    total_price: 520_000 * ((id % 3) + 1),
  };
}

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
  for (let id = 1; id <= size.products; id++) yield ['products', product(id)];
  for (let id = 1; id <= variants; id++) yield ['product_variants', variant(id)];
  for (let id = 1; id <= variants; id++) yield ['inventory_items', stockRecord(id)];
  for (let id = 1; id <= size.orders; id++) yield ['orders', order(id)];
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
