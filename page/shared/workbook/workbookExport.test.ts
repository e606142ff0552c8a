import { describe, expect, it } from 'vitest';
import { inTimeZone } from '../../../tests/support/timeZone';
import { inventorySheetRows } from './inventoryWorkbook';
import { orderSheetRows } from './ordersWorkbook';
import { productSheetRows } from './productsWorkbook';
import { customerSheetRows } from './customersWorkbook';
import { exportFileName } from './workbookFile';

const colors = [{ id: 7, name: 'مشکی', hex: '#000000' }];
const sizes = [{ id: 'L', name: 'لارج' }];

describe('products sheet', () => {
  const product = { id: 1, code: 'M-100', title: 'پیراهن', status: 'archived', brand: 'Local' };

  it('repeats the product columns on each of its variants, in the given order', () => {
    const variants = [
      { id: 11, product_id: 1, sku: 'A', status: 'active', color_id: 7, size_id: 'L' },
      { id: 12, product_id: { id: 1 }, sku: 'B', status: 'draft' },
      { id: 13, product_id: 2, sku: 'other product' },
      { id: 14, product_id: 1, sku: 'C', status: 'published' },
    ];
    const rows = productSheetRows([product], variants, [], [], colors, sizes);
    expect(rows.map((row) => [row['شناسه کالا (SKU)'], row['عنوان محصول'], row['وضعیت تنوع']])).toEqual([
      ['A', 'پیراهن', 'فعال'],
      ['B', 'پیراهن', 'غیرفعال'],
      ['C', 'پیراهن', 'فعال'],
    ]);
    expect(rows[0]).toMatchObject({ 'رنگ': 'مشکی', 'کد رنگ': '#000000', 'سایز': 'لارج', 'برند': 'Local' });
    expect(rows[0]['وضعیت انتشار']).toBe('پیش‌نویس');
  });

  it('gives a product without variants one row, active, with empty variant columns', () => {
    const [row] = productSheetRows([{ id: 3, status: 'published' }], [], [], [], [], []);
    expect(row).toMatchObject({
      'کد محصول (کد مدل)': '',
      'جنسیت': 'unisex',
      'وضعیت انتشار': 'منتشر شده',
      'شناسه کالا (SKU)': '',
      'قیمت فروش (تومان)': 0,
      'وضعیت تنوع': 'فعال',
    });
    expect(Object.keys(row)).toHaveLength(19);
  });

  it.each([
    [{ price: 500, cost_price: 0, cost: 120000 }, 120000, 500],
    [{ price: '750', cost_price: 300, wholesale_price: 600 }, 300, 600],
    [{ price: 'n/a' }, 0, 0],
  ])('prices of %j: purchase %d, wholesale %d', (prices, purchase, wholesale) => {
    const [row] = productSheetRows([product], [{ product_id: 1, ...prices }], [], [], [], []);
    expect(row['قیمت خرید/تمام‌شده (تومان)']).toBe(purchase);
    expect(row['قیمت عمده‌فروشی (تومان)']).toBe(wholesale);
  });

  it('names category and brand from their lists before the product text', () => {
    const [row] = productSheetRows(
      [{ id: 1, category_id: 5, brand_id: '9', brand: 'stale' }],
      [],
      [{ id: 5, name: 'مردانه' }],
      [{ id: 9, name: 'Pelmo' }],
      [],
      [],
    );
    expect(row).toMatchObject({ 'دسته‌بندی': 'مردانه', 'برند': 'Pelmo' });
  });
});

describe('stock sheet', () => {
  const variants = [{ id: 4, sku: 'V-4', barcode: '123', price: 1000, color_id: { id: 1, name: 'قرمز' } }];

  it('derives what the record leaves out', () => {
    const [row] = inventorySheetRows(
      [{ variant_id: 4, quantity: 10, reserved_quantity: 3, available_quantity: 0, reorder_point: 0 }],
      variants,
      [],
    );
    expect(row).toMatchObject({
      'شناسه کالا (SKU)': 'V-4',
      'بارکد': '123',
      'عنوان محصول': '-',
      'رنگ': 'قرمز',
      'سایز': '-',
      'نام انبار': 'انبار اصلی',
      'موجودی قابل فروش': 7,
      'نقطه سفارش مجدد': 5,
      'موجودی اطمینان': 2,
      'ارزش کل ریالی': 10000,
    });
  });

  it('names the warehouse from the list and keeps a stated sellable quantity', () => {
    const [row] = inventorySheetRows(
      [{ variant_id: 99, warehouse_id: 2, quantity: 10, available_quantity: 4 }],
      variants,
      [{ id: 2, name: 'شعبه دو' }],
    );
    expect(row).toMatchObject({ 'نام انبار': 'شعبه دو', 'موجودی قابل فروش': 4, 'قیمت واحد (تومان)': 0 });
  });
});

describe('orders and customers sheets', () => {
  it.each([
    [{ status: 'completed', payment_status: 'partially_paid' }, 'تکمیل شده', 'پرداخت بیعانه/بخشی'],
    [{ status: 'on_hold', payment_status: 'refunded' }, 'on_hold', 'refunded'],
    [{ status: 'toString' }, 'toString', ''],
  ])('status words of %j', (statuses, orderWord, paymentWord) => {
    const [row] = orderSheetRows([statuses]);
    expect([row['وضعیت سفارش'], row['وضعیت پرداخت']]).toEqual([orderWord, paymentWord]);
  });

  it('fills an order from its fallbacks', () => {
    const [row] = orderSheetRows([{ date_created: '2026-03-21T10:00:00Z', total: 900, paid_amount: 0, customer_mobile: '0912' }]);
    expect(row).toMatchObject({
      'تاریخ ثبت': '2026-03-21',
      'نام مشتری': 'مشتری عمومی',
      'شماره تماس': '0912',
      'مبلغ پرداختی (تومان)': 900,
    });
  });

  it('writes a customer with the phone as mobile and the status word', () => {
    const [row] = customerSheetRows([{ full_name: 'سارا', phone: '021', status: 'inactive' }]);
    expect(row).toMatchObject({ 'نام و نام خانوادگی': 'سارا', 'موبایل': '021', 'وضعیت': 'غیرفعال' });
  });
});

describe('the orders sheet in Tehran', () => {
  inTimeZone('Asia/Tehran', -210);

  it.each([
    ['2026-03-20T21:30:00Z', '2026-03-21'], // 01:00 on the 21st in Tehran
    ['2026-03-21T10:00:00Z', '2026-03-21'],
    ['2026-03-21', '2026-03-21'],
    ['', ''],
  ])('writes %j as the local day %j', (stored, day) => {
    expect(orderSheetRows([{ date_created: stored }])[0]!['تاریخ ثبت']).toBe(day);
  });
});

describe('file names', () => {
  it('carry the UTC calendar day: 02:00 in Tehran is still the previous day', () => {
    expect(exportFileName('pelmora_orders_', new Date('2026-03-21T02:00:00+03:30'))).toBe(
      'pelmora_orders_2026-03-20.xlsx',
    );
  });
});
