// The stock rule and the inventory operations, the same in all three engines.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useInventoryEngines, type InventoryEngine } from '../../tests/support/inventory-engines';
import { normalizeId, type StoredRecord } from '../store/records';
import { ORDER_TYPES, transferBooking, type StockBooking } from './stock-booking';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

const { shop, engines: ENGINES } = useInventoryEngines();

/** Each test works on variants of its own, as the fake service lives through the whole file. */
let nextVariant = 100;
const freshVariant = () => nextVariant++;

const byId = (records: StoredRecord[]) => [...records].sort((a, b) => Number(a.id) - Number(b.id));

async function stockOf(engine: InventoryEngine, variant: number, warehouse = 2): Promise<StoredRecord[]> {
  return (await engine.all('inventory_items')).filter(
    (r) => normalizeId(r.variant_id) === variant && normalizeId(r.warehouse_id) === warehouse,
  );
}

type Held = { quantity: number; reserved_quantity?: number; damaged_quantity?: number } | null;
type Expected = { quantity: number; damaged_quantity: number; available_quantity: number } | null;

const STOCK_CASES: Array<[string, Held, string, unknown, Expected]> = [
  ['a purchase with no stock record yet creates one', null, 'purchase', 4, { quantity: 4, damaged_quantity: 0, available_quantity: 4 }],
  ['a sale with no stock record yet creates one at 0', null, 'sale', 3, { quantity: 0, damaged_quantity: 0, available_quantity: 0 }],
  ['a transfer out with no stock record yet creates one at 0', null, 'transfer_out', 2, { quantity: 0, damaged_quantity: 0, available_quantity: 0 }],
  ['a damage with no stock record yet counts the damaged units', null, 'damage', 2, { quantity: 0, damaged_quantity: 2, available_quantity: 0 }],
  ['an adjustment with no stock record yet sets the count', null, 'adjustment', 6, { quantity: 6, damaged_quantity: 0, available_quantity: 6 }],
  ['a purchase adds', { quantity: 10, reserved_quantity: 1, damaged_quantity: 2 }, 'purchase', 4, { quantity: 14, damaged_quantity: 2, available_quantity: 11 }],
  ['a return adds', { quantity: 10 }, 'return', 3, { quantity: 13, damaged_quantity: 0, available_quantity: 13 }],
  ['a transfer in adds', { quantity: 10 }, 'transfer_in', 2, { quantity: 12, damaged_quantity: 0, available_quantity: 12 }],
  ['a sale takes away', { quantity: 10, reserved_quantity: 1 }, 'sale', 3, { quantity: 7, damaged_quantity: 0, available_quantity: 6 }],
  ['a sale larger than the stock floors at 0', { quantity: 3 }, 'sale', 5, { quantity: 0, damaged_quantity: 0, available_quantity: 0 }],
  ['a transfer out larger than the stock floors at 0', { quantity: 3 }, 'transfer_out', 5, { quantity: 0, damaged_quantity: 0, available_quantity: 0 }],
  ['a sale given as a negative number takes its size away', { quantity: 10 }, 'sale', -2, { quantity: 8, damaged_quantity: 0, available_quantity: 8 }],
  ['a damage moves units from on hand to damaged', { quantity: 10, reserved_quantity: 1, damaged_quantity: 0 }, 'damage', 2, { quantity: 8, damaged_quantity: 2, available_quantity: 5 }],
  ['an adjustment to 0 empties the stock', { quantity: 10 }, 'adjustment', 0, { quantity: 0, damaged_quantity: 0, available_quantity: 0 }],
  ['an adjustment sets the counted balance', { quantity: 3 }, 'adjustment', 7, { quantity: 7, damaged_quantity: 0, available_quantity: 7 }],
  ['a negative adjustment corrects downwards', { quantity: 10 }, 'adjustment', -3, { quantity: 7, damaged_quantity: 0, available_quantity: 7 }],
  ['a negative adjustment floors at 0', { quantity: 2 }, 'adjustment', -3, { quantity: 0, damaged_quantity: 0, available_quantity: 0 }],
  ['a movement without a quantity changes nothing', { quantity: 10 }, 'sale', undefined, { quantity: 10, damaged_quantity: 0, available_quantity: 10 }],
  ['an unknown type changes nothing', { quantity: 10 }, 'gift', 5, { quantity: 10, damaged_quantity: 0, available_quantity: 10 }],
  ['an unknown type creates no stock record', null, 'gift', 5, null],
];

describe.each(ENGINES)('stock rule in the %s engine', (_name, make) => {
  let engine: InventoryEngine;
  beforeEach(async () => {
    engine = await make();
  });
  afterEach(() => engine.dispose());

  it.each(STOCK_CASES)('%s', async (_case, held, type, quantity, expected) => {
    const variant = freshVariant();
    if (held) {
      const { reserved_quantity = 0, damaged_quantity = 0 } = held;
      await engine.seed('inventory_items', [
        { id: variant, organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, reorder_point: 8, safety_stock: 3, ...held, reserved_quantity, damaged_quantity, available_quantity: held.quantity - reserved_quantity - damaged_quantity },
      ]);
    }
    const movement = await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type, ...(quantity === undefined ? {} : { quantity }) });
    expect(movement.id).toBeTruthy();

    const records = await stockOf(engine, variant);
    if (!expected) return expect(records).toEqual([]);
    expect(records).toHaveLength(1);
    expect(records[0]).toMatchObject({ ...expected, organization_id: shop.orgId });
    expect(records[0]).toMatchObject(held ? { reorder_point: 8, safety_stock: 3 } : { reserved_quantity: 0, reorder_point: 5, safety_stock: 2 });
  });

  it('finds a stock record stored with its ids as text, and never makes a second one', async () => {
    const variant = freshVariant();
    await engine.seed('inventory_items', [
      { id: variant, organization_id: shop.orgId, variant_id: String(variant), warehouse_id: '2', quantity: 10, reserved_quantity: 0, damaged_quantity: 0, available_quantity: 10 },
    ]);
    await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type: 'sale', quantity: 3 });
    const records = await stockOf(engine, variant);
    expect(records).toEqual([expect.objectContaining({ quantity: 7 })]);
  });

  it('with two stock records of a variant in a warehouse, books on the first stored, as the till shows it', async () => {
    const [variant, second] = [freshVariant(), freshVariant()];
    // The later record goes in first: an engine answering in the order records went in lists it first.
    await engine.seed('inventory_items', [
      { id: second, organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, quantity: 4, reserved_quantity: 0, damaged_quantity: 0 },
      { id: variant, organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, quantity: 10, reserved_quantity: 0, damaged_quantity: 0 },
    ]);
    await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type: 'sale', quantity: 3 });
    const quantities = new Map((await stockOf(engine, variant)).map((r) => [Number(r.id), r.quantity]));
    expect([quantities.get(variant), quantities.get(second)]).toEqual([7, 4]);
  });

  it('lists the stock record with its display fields', async () => {
    const variant = freshVariant();
    await engine.seed('warehouses', [{ id: 2, organization_id: shop.orgId, name: 'شعبه ونک' }]);
    await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type: 'purchase', quantity: 4 });
    const [item] = await engine.adapter.getInventoryItems({ organization_id: shop.orgId, variant_id: variant });
    expect(item).toMatchObject({ quantity: 4, sku: `SKU-${variant}`, warehouse_name: 'شعبه ونک', product_title: 'محصول', location_name: '-' });
  });

  it('pages the journal of a variant newest first, of one type unless "all", with SKU and warehouse names', async () => {
    const variant = freshVariant();
    await engine.seed('product_variants', [{ id: variant, organization_id: shop.orgId, sku: `MNT-${variant}` }]);
    const types = ['purchase', 'sale', 'sale', 'return'];
    for (const [i, type] of types.entries()) {
      await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type, quantity: 1, created_at: `2026-03-0${i + 1}T10:00:00.000Z` });
    }
    const all = await engine.adapter.getPaginatedInventoryMovements({ organization_id: shop.orgId, variant_id: variant, type: 'all', page: 1, limit: 3 });
    expect(all).toMatchObject({ totalCount: 4, totalPages: 2, page: 1, pageSize: 3 });
    expect(all.items.map((m) => m.type)).toEqual(['return', 'sale', 'sale']);
    expect(all.items[0]).toMatchObject({ sku: `MNT-${variant}` });
    const sales = await engine.adapter.getPaginatedInventoryMovements({ organization_id: shop.orgId, variant_id: variant, type: 'sale' });
    expect(sales.totalCount).toBe(2);
    const stock = await engine.adapter.getPaginatedInventoryItems({ organization_id: shop.orgId, variant_id: variant });
    expect(stock.items).toEqual([expect.objectContaining({ quantity: 1, sku: `MNT-${variant}`, warehouse_name: expect.any(String) })]);
  });

  const persian = (text: string) => text.replace(/[0-9]/g, (d) => String.fromCharCode(0x06f0 + Number(d)));
  it.each([
    // [case, query, the movement found, whether the stock overview finds the variant by it too]
    ['a sale by its variant\'s SKU', (v: number) => `mnt ${v}`, 'sale', true],
    ['a purchase by its variant\'s SKU typed in Persian digits', (v: number) => persian(`MNT-${v}`), 'purchase', true],
    ['a note stored and typed in Persian digits', (v: number) => persian(`رسید ${v}`), 'purchase', false],
    ['a note stored in Persian digits, typed in Latin', (v: number) => `${v} رسيد`, 'purchase', false],
  ])('the journal finds %s', async (_case, query, type, inStock) => {
    const variant = freshVariant();
    await engine.seed('product_variants', [{ id: variant, organization_id: shop.orgId, sku: `MNT-${variant}` }]);
    await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type: 'purchase', quantity: 5, note: persian(`رسید ${variant}`) });
    await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type: 'sale', quantity: 1, reference_type: 'order', reference_id: '77' });
    const journal = await engine.adapter.getPaginatedInventoryMovements({ organization_id: shop.orgId, search: query(variant), type, page: 1, limit: 25 });
    expect(journal.items.map((m) => [normalizeId(m.variant_id), m.type])).toEqual([[variant, type]]);
    if (inStock) {
      const stock = await engine.adapter.getPaginatedInventoryItems({ organization_id: shop.orgId, search: query(variant) });
      expect(stock.items.map((r) => normalizeId(r.variant_id))).toEqual([variant]);
    }
  });

  it('gives a stock page its variant\'s barcode, price and colour sample, and nothing it does not have', async () => {
    const [coloured, plain] = [freshVariant(), freshVariant()];
    await engine.seed('colors', [{ id: 40 + coloured, organization_id: shop.orgId, name: 'سرمه‌ای', hex: '#1e3a8a' }]);
    await engine.seed('product_variants', [
      { id: coloured, organization_id: shop.orgId, sku: `HEX-${coloured}`, barcode: '6260000000017', price: 1_250_000, color_id: 40 + coloured },
      { id: plain, organization_id: shop.orgId, sku: `PLN-${plain}` },
    ]);
    for (const variant of [coloured, plain]) {
      await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type: 'purchase', quantity: 2 });
    }
    const rowOf = async (variant: number) => (await engine.adapter.getPaginatedInventoryItems({ organization_id: shop.orgId, variant_id: variant })).items[0]!;
    expect(await rowOf(coloured)).toMatchObject({ sku: `HEX-${coloured}`, barcode: '6260000000017', price: 1_250_000, color_hex: '#1e3a8a', color_name: 'سرمه‌ای' });
    const plainRow = await rowOf(plain);
    expect(plainRow).toMatchObject({ sku: `PLN-${plain}` });
    for (const field of ['barcode', 'price', 'color_hex']) expect(plainRow).not.toHaveProperty(field);
  });

  describe('pages transfers newest first, by status, searching number, notes and warehouse names in either digit set', () => {
    beforeEach(async () => {
      await engine.seed('warehouses', [
        { id: 2, organization_id: shop.orgId, name: 'شعبه ونک' },
        { id: 6, organization_id: shop.orgId, name: 'انبار کرج' },
      ]);
      await engine.seed('stock_transfers', [
        { id: 9001, organization_id: shop.orgId, transfer_number: 'TRF-770001', from_warehouse_id: 2, to_warehouse_id: 6, status: 'completed', notes: 'کدالف پاییز ۱۴۰۵' },
        { id: 9002, organization_id: shop.orgId, transfer_number: 'TRF-770002', from_warehouse_id: 6, to_warehouse_id: 2, status: 'draft', notes: 'کدالف' },
        { id: 9003, organization_id: shop.orgId, transfer_number: 'TRF-770003', from_warehouse_id: 2, to_warehouse_id: 6, status: 'in_transit', notes: 'کدالف' },
      ]);
    });

    it.each<[string, Record<string, unknown>, number[], number]>([
      ['the first page', { search: 'کدالف', limit: 2 }, [9003, 9002], 3],
      ['the second page', { search: 'کدالف', limit: 2, page: 2 }, [9001], 3],
      ['one status', { search: 'کدالف', status: 'draft' }, [9002], 1],
      ["a warehouse's name, either way", { search: 'كرج كدالف' }, [9003, 9002, 9001], 3],
      ['the number in Persian digits', { search: '۷۷۰۰۰۱' }, [9001], 1],
      ['notes stored in Persian digits, asked in Latin', { search: 'کدالف 1405' }, [9001], 1],
      ['nothing', { search: 'کدالف هیچ‌جا' }, [], 0],
    ])('%s', async (_case, options, ids, total) => {
      const page = await engine.adapter.getPaginatedStockTransfers({ organization_id: shop.orgId, page: 1, limit: 25, ...options });
      expect(page.items.map((t) => normalizeId(t.id))).toEqual(ids);
      expect(page.totalCount).toBe(total);
      if (ids[0] === 9003) expect(page.items[0]).toMatchObject({ from_warehouse_name: 'شعبه ونک', to_warehouse_name: 'انبار کرج' });
    });
  });

  it("gives a transfer's lines their variant's SKU and product title", async () => {
    const [titled, bare] = [freshVariant(), freshVariant()];
    await engine.seed('products', [{ id: 880, organization_id: shop.orgId, title: 'پالتو بلند' }]);
    await engine.seed('product_variants', [
      { id: titled, organization_id: shop.orgId, product_id: 880, sku: `PLT-${titled}` },
      { id: bare, organization_id: shop.orgId, sku: `BAR-${bare}` },
    ]);
    await engine.seed('stock_transfers', [{ id: 9101, organization_id: shop.orgId, transfer_number: 'TRF-771101', from_warehouse_id: 2, to_warehouse_id: 6, status: 'draft' }]);
    await engine.seed('stock_transfer_items', [
      { id: 9111, organization_id: shop.orgId, transfer_id: 9101, variant_id: titled, quantity: 2 },
      { id: 9112, organization_id: shop.orgId, transfer_id: 9101, variant_id: bare, quantity: 1 },
    ]);
    const lines = await engine.adapter.getStockTransferItems(9101);
    expect(lines.map((l) => [l.variant_sku, l.product_title, l.quantity])).toEqual([
      [`PLT-${titled}`, 'پالتو بلند', 2],
      [`BAR-${bare}`, undefined, 1],
    ]);
  });

  it('updates only the thresholds of a stock record when only they are given', async () => {
    const variant = freshVariant();
    await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type: 'purchase', quantity: 4 });
    const [record] = await stockOf(engine, variant);
    await engine.adapter.saveInventoryItem({ id: record!.id, reorder_point: 8, safety_stock: 3 });
    const [after] = await stockOf(engine, variant);
    expect(after).toMatchObject({ quantity: 4, available_quantity: 4, variant_id: variant, warehouse_id: 2, reorder_point: 8, safety_stock: 3, organization_id: shop.orgId });
  });

  it('books a repeated order status change only once (sale, return, sale)', async () => {
    const variant = freshVariant();
    const orderId = 5000 + variant;
    const booking = (calls: StockBooking['calls']): StockBooking => ({
      reference_type: 'order',
      reference_id: orderId,
      organization_id: shop.orgId,
      calls,
      types: ORDER_TYPES,
    });
    const completed = booking([{ variant_id: variant, warehouse_id: 2, quantity: -2 }]);
    await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type: 'purchase', quantity: 10 });

    expect(await engine.adapter.bookReferenceStock(completed)).toHaveLength(1);
    expect(await engine.adapter.bookReferenceStock(completed)).toHaveLength(0);
    expect(await engine.adapter.bookReferenceStock(booking([]))).toHaveLength(1);
    expect(await engine.adapter.bookReferenceStock(booking([]))).toHaveLength(0);
    expect(await engine.adapter.bookReferenceStock(completed)).toHaveLength(1);

    const journal = byId((await engine.all('inventory_movements')).filter((m) => m.reference_id === String(orderId)));
    expect(journal.map((m) => [m.type, Math.abs(Number(m.quantity))])).toEqual([
      ['sale', 2],
      ['return', 2],
      ['sale', 2],
    ]);
    expect((await stockOf(engine, variant))[0]).toMatchObject({ quantity: 8 });
  });

  it('books a transfer sent and then completed as one movement per line each way', async () => {
    const variant = freshVariant();
    await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type: 'purchase', quantity: 3 });
    const transfer = await engine.adapter.saveStockTransfer(
      { organization_id: shop.orgId, from_warehouse_id: 2, to_warehouse_id: 3, transfer_number: `TRF-${100000 + variant}`, status: 'in_transit' },
      [{ variant_id: variant, quantity: 3 }],
    );
    const lines = [{ variant_id: variant, quantity: 3 }];
    await engine.adapter.bookReferenceStock(transferBooking(transfer, lines));
    const completed = await engine.adapter.saveStockTransfer({ id: transfer.id, status: 'completed' });
    await engine.adapter.bookReferenceStock(transferBooking(completed, lines));
    await engine.adapter.bookReferenceStock(transferBooking(completed, lines));
    const journal = byId((await engine.all('inventory_movements')).filter((m) => m.reference_type === 'transfer' && m.reference_id === String(transfer.id)));
    expect(journal.map((m) => m.type)).toEqual(['transfer_out', 'transfer_in']);
    expect((await stockOf(engine, variant, 3))[0]).toMatchObject({ quantity: 3 });
  });

  it.each([
    ['a number another transfer of the shop holds is drawn again', 'draft', 'same', false],
    ['a number another transfer of the shop holds is drawn again when the transfer is sent at once', 'in_transit', 'same', false],
    ["a number held only in another organization is kept", 'draft', 'other', true],
    ['a free number is kept', 'draft', 'none', true],
  ] as const)('%s', async (_case, status, holder, kept) => {
    const variant = freshVariant();
    const number = `TRF-${600000 + variant}`;
    if (holder !== 'none') {
      await engine.seed('stock_transfers', [
        { id: 9200 + variant, organization_id: holder === 'same' ? shop.orgId : shop.orgId + 500, transfer_number: number, from_warehouse_id: 2, to_warehouse_id: 3, status: 'draft' },
      ]);
    }
    await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type: 'purchase', quantity: 2 });
    const saved = await engine.adapter.saveStockTransfer(
      { organization_id: shop.orgId, from_warehouse_id: 2, to_warehouse_id: 3, status, transfer_number: number },
      [{ variant_id: variant, quantity: 1 }],
    );
    const stored = (await engine.all('stock_transfers')).find((t) => normalizeId(t.id) === normalizeId(saved.id));
    expect(stored?.transfer_number).toBe(saved.transfer_number);
    if (kept) return expect(saved.transfer_number).toBe(number);
    expect(saved.transfer_number).toMatch(/^TRF-\d{4,6}$/);
    const holders = (await engine.all('stock_transfers')).filter((t) => normalizeId(t.organization_id) === shop.orgId && t.transfer_number === saved.transfer_number);
    expect(holders).toHaveLength(1);
  });

  it('draws a number for a transfer saved without one, never one the shop holds', async () => {
    const variant = freshVariant();
    const saved = await engine.adapter.saveStockTransfer({ organization_id: shop.orgId, from_warehouse_id: 2, to_warehouse_id: 3, status: 'draft' }, [{ variant_id: variant, quantity: 1 }]);
    expect(saved.transfer_number).toMatch(/^TRF-\d{4,6}$/);
    const holders = (await engine.all('stock_transfers')).filter((t) => normalizeId(t.organization_id) === shop.orgId && t.transfer_number === saved.transfer_number);
    expect(holders).toHaveLength(1);
  });

  it('keeps one set of lines when a transfer is saved twice', async () => {
    const variant = freshVariant();
    await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: 2, type: 'purchase', quantity: 5 });
    const first = await engine.adapter.saveStockTransfer(
      { organization_id: shop.orgId, from_warehouse_id: 2, to_warehouse_id: 3, status: 'draft', transfer_number: `TRF-${200000 + variant}` },
      [{ variant_id: variant, quantity: 2 }, { variant_id: variant + 1000, quantity: 1 }],
    );
    await engine.adapter.saveStockTransfer({ id: first.id, notes: 'بار دوم' }, [{ variant_id: variant, quantity: 5 }]);
    await engine.adapter.saveStockTransfer({ id: first.id, status: 'in_transit' });
    const lines = (await engine.all('stock_transfer_items')).filter((l) => normalizeId(l.transfer_id) === normalizeId(first.id));
    expect(lines.map((l) => [l.variant_id, l.quantity])).toEqual([[variant, 5]]);
    const stored = (await engine.all('stock_transfers')).find((t) => normalizeId(t.id) === normalizeId(first.id));
    expect(stored).toMatchObject({ status: 'in_transit', notes: 'بار دوم', from_warehouse_id: 2, to_warehouse_id: 3, transfer_number: `TRF-${200000 + variant}` });
  });
});
