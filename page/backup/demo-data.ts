// A small apparel shop for trying the program: catalog, stock, customers, two orders, a size guide and
// the stock movements of those orders. Every record gets a fresh id from the store (so nothing that is
// already stored is replaced), the references among them follow, and the fields are the ones the
// screens read.
import type { CollectionName } from '../store/collections';
import type { UnitOfWork } from '../store/record-store';
import type { StoredRecord } from '../store/records';
import { DEMO_PRODUCT_CODES, DEMO_VARIANT_SKUS } from './demo-catalog';

export { DEMO_PRODUCT_CODES, DEMO_VARIANT_SKUS };

type Draft = [CollectionName, string, StoredRecord];

const hoursBack = (now: Date, hours: number) => new Date(now.getTime() - hours * 3_600_000).toISOString();

/** The demo records, each with a local key; fields ending in "_id" given as "@key" name another record. */
function drafts(now: Date): Draft[] {
  const list: Draft[] = [];
  const add = (collection: CollectionName, key: string, record: StoredRecord) => list.push([collection, key, record]);
  const active = { status: 'active' };
  // Products and variants are on sale: the catalog and the storefront know them as published.
  const published = { status: 'published' };
  [
    ['c1', 'مانتو و پالتو', 'manto-coat', 'apparel'],
    ['c2', 'هودی و سویشرت', 'hoodies', 'apparel'],
    ['c3', 'شلوار و ساپورت', 'pants', 'apparel'],
    ['c4', 'کیف و کوله', 'bags', 'bags'],
    ['c5', 'کفش و کتانی', 'shoes', 'shoes'],
  ].forEach(([key, name, slug, type]) => add('categories', key!, { name, slug, type, ...active }));
  [
    ['b1', 'نیلا', 'nila'],
    ['b2', 'آرتین جین', 'artin-jeans'],
    ['b3', 'گام نو', 'gam-no'],
    ['b4', 'اوربان', 'urban'],
  ].forEach(([key, name, slug]) => add('brands', key!, { name, slug, ...active }));
  add('seasons', 's1', { name: 'پاییز و زمستان ۱۴۰۳', code: 'FW2024', ...active });
  add('seasons', 's2', { name: 'بهار و تابستان ۱۴۰۴', code: 'SS2025', ...active });
  add('collections', 'k1', { name: 'کالکشن مینیمال روزمره', slug: 'minimal-casual', season_id: '@s1', ...active });
  add('collections', 'k2', { name: 'کالکشن رسمی و مجلسی', slug: 'formal-night', season_id: '@s1', ...active });
  [
    ['r1', 'مشکی مات', '#18181b'],
    ['r2', 'کرم', '#d4b996'],
    ['r3', 'طوسی ملانژ', '#9ca3af'],
    ['r4', 'سبز سدری', '#5b7065'],
    ['r5', 'سرمه‌ای تیره', '#1e293b'],
  ].forEach(([key, name, hex]) => add('colors', key!, { name, hex, ...active }));
  add('size_groups', 'g1', { name: 'سایزبندی استاندارد S تا XL', type: 'apparel', ...active });
  add('size_groups', 'g2', { name: 'سایزبندی عددی شلوار', type: 'apparel', ...active });
  add('size_groups', 'g3', { name: 'سایزبندی کفش', type: 'shoes', ...active });
  const sizes: Array<[string, string, string, number]> = [
    ['z1', 'g1', 'S', 1], ['z2', 'g1', 'M', 2], ['z3', 'g1', 'L', 3], ['z4', 'g1', 'XL', 4],
    ['z5', 'g2', '38', 1], ['z6', 'g2', '40', 2], ['z7', 'g2', '42', 3],
    ['z8', 'g3', '38', 1], ['z9', 'g3', '39', 2], ['z10', 'g3', '40', 3],
  ];
  const lettered: Record<string, string> = { S: 'Small (S)', M: 'Medium (M)', L: 'Large (L)', XL: 'X-Large (XL)' };
  for (const [key, group, code, sort] of sizes) add('sizes', key, { size_group_id: `@${group}`, name: lettered[code] ?? `سایز ${code}`, code, sort, ...active });
  add('warehouses', 'w1', { name: 'انبار مرکزی', code: 'WH-MAIN', is_default: true, ...active });
  add('warehouses', 'w2', { name: 'فروشگاه شعبه پاسداران', code: 'WH-PLD', is_default: false, ...active });
  add('warehouse_locations', 'l1', { warehouse_id: '@w1', name: 'قفسه A01', code: 'LOC-A01', ...active });
  add('warehouse_locations', 'l2', { warehouse_id: '@w1', name: 'قفسه B03', code: 'LOC-B03', ...active });
  add('warehouse_locations', 'l3', { warehouse_id: '@w2', name: 'رگال ورودی فروشگاه', code: 'LOC-FRONT', ...active });
  const products: Array<[string, string, string, string, string, string, string, string, string]> = [
    ['p1', 'پالتو بلند پشمی زنانه', 'PRD-1001', 'c1', 'b1', 'k1', 's1', 'women', 'پشم و کشمیر'],
    ['p2', 'هودی اورسایز دورس', 'PRD-1002', 'c2', 'b4', 'k1', 's1', 'unisex', 'دورس پنبه‌ای'],
    ['p3', 'شلوار جین زنانه راسته', 'PRD-1003', 'c3', 'b2', 'k1', 's1', 'women', 'جین کشی'],
    ['p4', 'کتانی چرم سفید', 'PRD-1004', 'c5', 'b3', 'k2', 's2', 'unisex', 'چرم طبیعی'],
  ];
  for (const [key, title, code, category, brand, collection, season, gender, material] of products) {
    if (!DEMO_PRODUCT_CODES.includes(code)) throw new Error(`Demo product code ${code} is not listed`);
    add('products', key, {
      title, name: title, code, category_id: `@${category}`, brand_id: `@${brand}`, collection_id: `@${collection}`,
      season_id: `@${season}`, gender, material, ...published, date_created: now.toISOString(),
    });
  }
  const variants: Array<[string, string, string, string, string, string, number, number, number]> = [
    ['v1', 'p1', 'COAT-BLK-M', '626100101', 'r1', 'z2', 3_850_000, 3_450_000, 1_950_000],
    ['v2', 'p1', 'COAT-BLK-L', '626100102', 'r1', 'z3', 3_850_000, 3_450_000, 1_950_000],
    ['v3', 'p1', 'COAT-CRM-M', '626100103', 'r2', 'z2', 3_850_000, 3_850_000, 1_950_000],
    ['v4', 'p2', 'HD-GRY-L', '626100201', 'r3', 'z3', 1_450_000, 1_250_000, 680_000],
    ['v5', 'p2', 'HD-GRY-XL', '626100202', 'r3', 'z4', 1_450_000, 1_250_000, 680_000],
    ['v6', 'p2', 'HD-GRN-L', '626100203', 'r4', 'z3', 1_450_000, 1_450_000, 680_000],
    ['v7', 'p3', 'JEAN-BLU-38', '626100301', 'r5', 'z5', 1_890_000, 1_890_000, 920_000],
    ['v8', 'p3', 'JEAN-BLU-40', '626100302', 'r5', 'z6', 1_890_000, 1_890_000, 920_000],
    ['v9', 'p4', 'SHOE-WHT-38', '626100401', 'r2', 'z8', 2_950_000, 2_950_000, 1_450_000],
    ['v10', 'p4', 'SHOE-WHT-39', '626100402', 'r2', 'z9', 2_950_000, 2_950_000, 1_450_000],
  ];
  for (const [key, product, sku, barcode, color, size, regular, sale, cost] of variants) {
    if (!DEMO_VARIANT_SKUS.includes(sku)) throw new Error(`Demo variant ${sku} is not listed`);
    add('product_variants', key, {
      product_id: `@${product}`, sku, barcode, color_id: `@${color}`, size_id: `@${size}`,
      price: sale, compare_at_price: regular, cost, ...published,
    });
  }
  const stock: Array<[string, string, string, number, number, number]> = [
    ['v1', 'w1', 'l1', 18, 2, 5], ['v2', 'w1', 'l1', 12, 0, 4], ['v3', 'w2', 'l3', 8, 1, 3], ['v4', 'w1', 'l1', 35, 4, 10],
    ['v5', 'w1', 'l1', 24, 2, 8], ['v6', 'w2', 'l3', 15, 0, 5], ['v7', 'w1', 'l2', 28, 3, 6], ['v8', 'w1', 'l2', 20, 1, 6],
    ['v9', 'w2', 'l3', 10, 0, 3], ['v10', 'w2', 'l3', 14, 1, 4],
  ];
  stock.forEach(([variant, warehouse, location, quantity, reserved, safety], i) =>
    add('inventory_items', `i${i}`, {
      variant_id: `@${variant}`, warehouse_id: `@${warehouse}`, location_id: `@${location}`, quantity, reserved_quantity: reserved,
      available_quantity: quantity - reserved, safety_stock: safety, reorder_point: 5,
    }),
  );
  const customers: Array<[string, string, string, string, string, number, number]> = [
    ['u1', 'سارا', 'محمدی', '09121234567', 'تهران', 4, 9_800_000],
    ['u2', 'نگار', 'کریمی', '09351234567', 'اصفهان', 2, 4_200_000],
    ['u3', 'علی', 'رضایی', '09191234567', 'شیراز', 1, 3_450_000],
  ];
  for (const [key, first, last, phone, city, orders, spent] of customers) {
    add('customers', key, {
      name: `${first} ${last}`, first_name: first, last_name: last, phone, email: `${key}@example.com`, city,
      address: `${city}، خیابان اصلی`, total_orders: orders, total_spent: spent, ...active,
    });
  }
  const orders: Array<[string, string, string, string, number, number, number, number, string, number]> = [
    ['o1', 'ORD-1403-1001', 'u1', 'completed', 4_700_000, 200_000, 85_000, 4_585_000, 'card_reader', 48],
    ['o2', 'ORD-1403-1002', 'u2', 'processing', 2_700_000, 0, 65_000, 2_765_000, 'online', 5],
  ];
  const names: Record<string, string> = { u1: 'سارا محمدی', u2: 'نگار کریمی' };
  for (const [key, number, customer, status, subtotal, discount, shipping, total, method, hours] of orders) {
    add('orders', key, {
      order_number: number, customer_id: `@${customer}`, customer_name: names[customer], status, payment_status: 'paid',
      subtotal, discount, tax: 0, shipping, total, currency: 'TOMAN', date_created: hoursBack(now, hours), payment_method: method, warehouse_id: '@w1',
    });
  }
  const lines: Array<[string, string, number, string, number]> = [
    ['o1', 'v1', 3_450_000, 'ORD-1403-1001', 48],
    ['o1', 'v4', 1_250_000, 'ORD-1403-1001', 48],
    ['o2', 'v7', 1_890_000, 'ORD-1403-1002', 5],
  ];
  lines.forEach(([order, variant, price], i) =>
    add('order_items', `oi${i}`, { order_id: `@${order}`, variant_id: `@${variant}`, quantity: 1, unit_price: price, total: price }),
  );
  add('size_guide_templates', 't1', { name: 'راهنمای سایز مانتو و بارانی زنانه', title: 'راهنمای سایز مانتو و بارانی زنانه', type: 'apparel', template_type: 'apparel', category_id: '@c1', unit: 'cm', ...active, description: 'اندازه‌ها به سانتی‌متر' });
  add('size_guide_templates', 't2', { name: 'جدول سایز هودی اورسایز', title: 'جدول سایز هودی اورسایز', type: 'apparel', template_type: 'apparel', category_id: '@c2', unit: 'cm', ...active, description: 'اندازه‌ها به سانتی‌متر' });
  const measures: Array<[string, string, string, number, string]> = [
    ['m1', 'chest', 'circumference', 1, 'دور سینه را از پهن‌ترین قسمت اندازه بگیرید.'],
    ['m2', 'shoulder', 'width', 2, 'از سر شانهٔ چپ تا سر شانهٔ راست.'],
    ['m3', 'sleeve', 'length', 3, 'از سر شانه تا مچ دست.'],
    ['m4', 'length', 'length', 4, 'از بالای شانه تا پایین لباس.'],
  ];
  const measureNames: Record<string, string> = { chest: 'دور سینه', shoulder: 'عرض شانه', sleeve: 'قد آستین', length: 'قد لباس' };
  for (const [key, code, type, sort, description] of measures) {
    add('size_guide_measurements', key, { template_id: '@t1', name: measureNames[code], code, unit: 'cm', type, ...active, sort, description });
  }
  const values: Array<[string, string, number]> = [
    ['m1', 'z2', 94], ['m1', 'z3', 100], ['m2', 'z2', 40], ['m2', 'z3', 43], ['m3', 'z2', 60], ['m3', 'z3', 62], ['m4', 'z2', 110], ['m4', 'z3', 112],
  ];
  values.forEach(([measure, size, value], i) =>
    add('size_guide_values', `sv${i}`, { template_id: '@t1', measurement_id: `@${measure}`, size_id: `@${size}`, value, value_exact: value }),
  );
  add('inventory_movements', 'mv1', { variant_id: '@v1', warehouse_id: '@w1', type: 'purchase', quantity: 20, reference_type: 'manual', reference_number: 'PO-1403-01', created_at: hoursBack(now, 168) });
  lines.forEach(([order, variant, , number, hours], i) =>
    add('inventory_movements', `mv${i + 2}`, {
      variant_id: `@${variant}`, warehouse_id: '@w1', type: 'sale', quantity: 1, reference_type: 'order', reference_id: `@${order}`,
      reference_number: number, created_at: hoursBack(now, hours),
    }),
  );
  return list;
}

/** Puts the demo shop into the organization inside the unit; answers the number of records. */
export async function putDemoShop(u: UnitOfWork, organizationId: number, now: Date = new Date()): Promise<number> {
  const list = drafts(now);
  const ids = new Map<string, number>();
  for (const [collection, key] of list) ids.set(key, await u.nextId(collection));
  for (const [collection, key, draft] of list) {
    const record: StoredRecord = { id: ids.get(key), organization_id: organizationId };
    for (const [field, value] of Object.entries(draft)) {
      const named = typeof value === 'string' && value.startsWith('@') ? ids.get(value.slice(1)) : undefined;
      // A stock movement names its order as text, as the stores book it.
      record[field] = named === undefined ? value : field === 'reference_id' ? String(named) : named;
    }
    u.put(collection, record);
  }
  return list.length;
}
