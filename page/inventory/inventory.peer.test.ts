// The cloud inventory store against a real Directus peer: the stock list's search and low-stock filter,
// a transfer sent and completed (its stock booked only once the service holds it), and a warehouse that
// holds stock kept.
import { beforeAll, describe, expect, it } from 'vitest';
import { newDevice, uniqueEmail, use, type Device } from '../../tests/support/peer';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import type { CloudRecord } from '../store/cloud/directusClient';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import { normalizeId } from '../store/records';

let device: Device;
let orgId: number;
let shop: StorageAdapter;
const ids = { product: 0, variants: [] as number[], from: 0, to: 0, searched: 0 };

beforeAll(async () => {
  device = newDevice();
  const answer = await device.client.register({
    first_name: 'Nima',
    last_name: 'Tehrani',
    user_phone: '09120000000',
    email: uniqueEmail('nima'),
    password: 'pass-nima-12345',
    org_name: 'فروشگاه نیما',
    currency: 'TOMAN',
  });
  orgId = Number((answer.organization as CloudRecord).id);
  const client = use(device);
  shop = new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
  const product = await client.createItem<CloudRecord>('products', { organization_id: orgId, title: 'پیراهن کتان', slug: 'shirt', status: 'published' });
  ids.product = Number(product.id);
  for (const sku of ['SH-M', 'SH-L']) {
    const variant = await client.createItem<CloudRecord>('product_variants', { organization_id: orgId, product_id: ids.product, sku });
    ids.variants.push(Number(variant.id));
  }
  const warehouses = await Promise.all(['انبار الف', 'شعبه ب'].map((name) => client.createItem<CloudRecord>('warehouses', { organization_id: orgId, name, status: 'active' })));
  [ids.from, ids.to] = warehouses.map((w) => Number(w.id));
  await shop.recordMovement({ organization_id: orgId, variant_id: ids.variants[0], warehouse_id: ids.from, type: 'purchase', quantity: 10 });
  await shop.recordMovement({ organization_id: orgId, variant_id: ids.variants[1], warehouse_id: ids.from, type: 'purchase', quantity: 2 });
});

describe('the cloud inventory store on the peer', () => {
  it('searches the stock by SKU and by product title, and filters low stock before paging', async () => {
    const page = (options: Record<string, unknown>) => shop.getPaginatedInventoryItems({ organization_id: orgId, page: 1, limit: 25, ...options });
    expect((await page({ search: 'sh-l' })).items.map((r) => normalizeId(r.variant_id))).toEqual([ids.variants[1]]);
    expect((await page({ search: 'کتان' })).totalCount).toBe(2);
    const low = await page({ low_stock: true });
    expect(low.items.map((r) => normalizeId(r.variant_id))).toEqual([ids.variants[1]]);
    expect(low.totalCount).toBe(1);
  });

  it.each([
    ['a sale by its variant\'s SKU', 'pr 4410', 'sale', true],
    ['a purchase by its variant\'s SKU typed in Persian digits', 'PR-۴۴۱۰', 'purchase', true],
    ['a note stored and typed in Persian digits', 'رسید ۹۹۱', 'purchase', false],
    ['a note stored in Persian digits, typed in Latin', '991 رسيد', 'purchase', false],
  ])('the journal finds %s, and the stock overview its variant when by SKU', async (_case, query, type, inStock) => {
    const client = use(device);
    if (!ids.searched) {
      const variant = await client.createItem<CloudRecord>('product_variants', { organization_id: orgId, product_id: ids.product, sku: 'PR-4410' });
      ids.searched = Number(variant.id);
      await shop.recordMovement({ organization_id: orgId, variant_id: ids.searched, warehouse_id: ids.from, type: 'purchase', quantity: 5, note: 'رسید ۹۹۱' });
      await shop.recordMovement({ organization_id: orgId, variant_id: ids.searched, warehouse_id: ids.from, type: 'sale', quantity: 1, reference_type: 'order', reference_id: '77' });
    }
    const journal = await shop.getPaginatedInventoryMovements({ organization_id: orgId, search: query, type, page: 1, limit: 25 });
    expect(journal.items.map((m) => [normalizeId(m.variant_id), m.type])).toEqual([[ids.searched, type]]);
    if (inStock) {
      const stock = await shop.getPaginatedInventoryItems({ organization_id: orgId, search: query, page: 1, limit: 25 });
      expect(stock.items.map((r) => normalizeId(r.variant_id))).toEqual([ids.searched]);
    }
  });

  it('books a transfer by its status and keeps the warehouse that holds its stock', async () => {
    const transfer = await shop.saveStockTransfer(
      { organization_id: orgId, from_warehouse_id: ids.from, to_warehouse_id: ids.to, transfer_number: 'TRF-771122', status: 'in_transit' },
      [{ variant_id: ids.variants[0], quantity: 3 }],
    );
    await shop.saveStockTransfer({ id: transfer.id, status: 'completed' });
    await shop.saveStockTransfer({ id: transfer.id, status: 'completed' });
    const journal = await use(device).getItems<CloudRecord>('inventory_movements', {
      filter: { _and: [{ organization_id: { _eq: orgId } }, { reference_type: { _eq: 'transfer' } }, { reference_id: { _eq: String(transfer.id) } }] },
    });
    expect(journal.map((m) => m.type).sort()).toEqual(['transfer_in', 'transfer_out']);
    const stock = await shop.getInventoryItems({ organization_id: orgId, variant_id: ids.variants[0] });
    expect(Object.fromEntries(stock.map((r) => [normalizeId(r.warehouse_id), r.quantity]))).toEqual({ [ids.from]: 7, [ids.to]: 3 });

    await expect(shop.deleteWarehouse(ids.to)).rejects.toMatchObject({ reason: 'warehouseInUse' });
  });

  it('pages transfers searched by a warehouse name or the number in Persian digits, and names their lines', async () => {
    const transfer = await shop.saveStockTransfer(
      { organization_id: orgId, from_warehouse_id: ids.from, to_warehouse_id: ids.to, transfer_number: 'TRF-771133', status: 'draft', notes: 'بار زمستانه' },
      [{ variant_id: ids.variants[0], quantity: 1 }],
    );
    const page = (options: Record<string, unknown>) => shop.getPaginatedStockTransfers({ organization_id: orgId, page: 1, limit: 25, ...options });
    const id = normalizeId(transfer.id);
    const byName = await page({ search: 'شعبه ب زمستانه' });
    expect(byName.items.map((t) => normalizeId(t.id))).toEqual([id]);
    expect(byName.items[0]).toMatchObject({ from_warehouse_name: 'انبار الف', to_warehouse_name: 'شعبه ب' });
    expect((await page({ search: '۷۷۱۱۳۳' })).items.map((t) => normalizeId(t.id))).toEqual([id]);
    expect((await page({ search: '771133', status: 'completed' })).totalCount).toBe(0);
    expect((await shop.getStockTransferItems(transfer.id)).map((l) => [l.variant_sku, l.product_title])).toEqual([['SH-M', 'پیراهن کتان']]);
  });

  it("gives a stock page its variant's barcode, price and colour sample", async () => {
    const client = use(device);
    const color = await client.createItem<CloudRecord>('colors', { organization_id: orgId, name: 'سرمه‌ای', hex: '#1e3a8a' });
    const variant = await client.createItem<CloudRecord>('product_variants', { organization_id: orgId, product_id: ids.product, sku: 'SH-XL', barcode: '6260000000017', price: 1250000, color_id: color.id });
    await shop.recordMovement({ organization_id: orgId, variant_id: variant.id, warehouse_id: ids.from, type: 'purchase', quantity: 1 });
    const page = await shop.getPaginatedInventoryItems({ organization_id: orgId, variant_id: variant.id, page: 1, limit: 25 });
    expect(page.items[0]).toMatchObject({ sku: 'SH-XL', barcode: '6260000000017', price: 1250000, color_hex: '#1e3a8a', color_name: 'سرمه‌ای' });
  });
});
