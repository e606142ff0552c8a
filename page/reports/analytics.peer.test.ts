// The stock cards, the stock flow, dead stock and the apparel figures summed by the real peer, against what the device's own
// engine makes of the same small shop: only counted sales sell, stock is real stock per warehouse, a
// movement counts by its signed effect on its local day, and another shop's records count nowhere.
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { newDevice, openShop, use, type PeerShop } from '../../tests/support/peer';
import { peerRecords, type PeerRecords } from '../../tests/support/peerRecords';
import { localInventory } from '../../tests/support/inventory-engines';
import { inTimeZone } from '../../tests/support/timeZone';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import { CloudRequestError } from '../store/cloud/directusClient';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import type { CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';

const ORG = 7;
const NOW = '2025-06-01T12:00:00.000Z';
const sale = (id: number, fields: StoredRecord): StoredRecord => ({ id, organization_id: ORG, payment_status: 'paid', status: 'completed', ...fields });
const SHOP: Array<[CollectionName, StoredRecord[]]> = [
  ['categories', [{ id: 1, name: 'کاپشن' }, { id: 2, name: 'Empty' }]],
  ['colors', [{ id: 1, name: 'مشکی', hex: '#000000' }, { id: 2, name: 'Red', hex: '#ff0000' }]],
  ['sizes', [{ id: 1, name: '40' }, { id: 2, name: '38' }, { id: 3, name: 'M' }]],
  ['products', [
    { id: 1, title: 'کاپشن', category_id: 1 },
    { id: 2, title: 'هودی' },
    { id: 3, title: 'Scarf', main_image: 'scarf.png' },
  ]],
  ['warehouses', [{ id: 1, name: 'Main' }, { id: 2, name: 'Shop' }]],
  ['product_variants', [
    { id: 1, product_id: 1, sku: 'J-40', color_id: 1, size_id: 1, price: 1000, cost: 400, image: 'j.png', date_created: '2025-01-01T00:00:00.000Z' },
    { id: 2, product_id: 1, sku: 'J-38', color_id: 2, size_id: 2, price: 1000, buy_price: 300, date_created: '2025-01-01T00:00:00.000Z' },
    { id: 3, product_id: 2, sku: 'H-M', color_id: 1, size_id: 3, price: 500, date_created: '2025-05-20T00:00:00.000Z' },
    { id: 4, product_id: 2, sku: 'H-M2', color_name: 'Olive', size_name: 'M', price: 500, cost: 0, date_created: '2025-01-01T00:00:00.000Z' },
    { id: 5, product_id: 3, sku: 'S-1', price: 200, cost: 50, date_created: '2024-06-01T00:00:00.000Z' },
  ]],
  ['inventory_items', [
    { id: 1, variant_id: 1, warehouse_id: 1, quantity: 8 },
    { id: 2, variant_id: 1, warehouse_id: 2, quantity: 4 },
    { id: 3, variant_id: 2, warehouse_id: 1, quantity: 3 },
    { id: 4, variant_id: 3, warehouse_id: 2, quantity: 7 },
    { id: 5, variant_id: 4, warehouse_id: 1, quantity: 2 },
    { id: 6, variant_id: 5, warehouse_id: 1, quantity: 0 },
    // Filed under no warehouse on the list.
    { id: 7, variant_id: 5, warehouse_id: null, quantity: 1 },
  ]],
  ['orders', [
    sale(1, { date_created: '2025-05-31T21:30:00.000Z' }),
    sale(2, { status: 'draft', date_created: '2025-05-30T10:00:00.000Z' }),
    sale(3, { status: 'cancelled', date_created: '2025-05-30T10:00:00.000Z' }),
    sale(4, { payment_status: 'refunded', date_created: '2025-05-30T10:00:00.000Z' }),
    sale(5, { status: 'confirmed', date_created: '2025-03-01T09:00:00.000Z', subtotal: 1600, discount: 200, tax: 0, total: 1400 }),
  ]],
  ['order_items', [
    { id: 1, order_id: 1, variant_id: 1, quantity: 2, unit_price: 1000, discount: 100 },
    { id: 2, order_id: 1, variant_id: 2, quantity: 1, unit_price: 1000 },
    { id: 3, order_id: 1, quantity: 1, unit_price: 50 },
    { id: 4, order_id: 2, variant_id: 3, quantity: 10, unit_price: 500 },
    { id: 5, order_id: 3, variant_id: 4, quantity: 10, unit_price: 500 },
    { id: 6, order_id: 4, variant_id: 4, quantity: 10, unit_price: 500 },
    { id: 8, order_id: 5, variant_id: 2, quantity: 1, unit_price: 1000 },
  ]],
  ['inventory_movements', [
    // 01:30 in Tehran on 1 June, the evening before in UTC.
    { id: 1, type: 'purchase', quantity: 10, variant_id: 1, created_at: '2025-05-31T22:00:00.000Z' },
    { id: 2, type: 'sale', quantity: 2, variant_id: 1, created_at: '2025-05-31T22:10:00.000Z' },
    { id: 3, type: 'sale', quantity: -1, variant_id: 2, created_at: '2025-05-31T10:00:00.000Z' },
    { id: 4, type: 'adjustment', quantity: -3, variant_id: 3, created_at: '2025-05-31T10:00:00.000Z' },
    { id: 5, type: 'adjustment', quantity: 5, variant_id: 3, created_at: '2025-05-30T10:00:00.000Z' },
    { id: 6, type: 'transfer_in', quantity: 4, variant_id: 1, created_at: '2025-05-30T10:00:00.000Z' },
    { id: 7, type: 'transfer_out', quantity: 4, variant_id: 1, created_at: '2025-05-30T11:00:00.000Z' },
  ]],
];

/** The figures the test compares, with every id the fixture's own. */
async function figures(adapter: StorageAdapter, org: number, fixtureId: PeerRecords['fixtureId']) {
  const picture = await adapter.getStockPicture(org);
  const dead = (threshold: number) => adapter.getDeadStock({ organizationId: org, thresholdDays: threshold, now: NOW });
  const [all, old] = await Promise.all([dead(0), dead(15)]);
  const variants = (report: typeof all) => ({ ...report, rows: report.rows.map((r) => ({ ...r, variantId: fixtureId('product_variants', r.variantId) })) });
  // A new shop starts with a category and a warehouse of its own, empty, which are no part of the fixture.
  const ofFixture = <T extends { id: number | null }>(rows: T[], collection: CollectionName) =>
    rows.map((r) => ({ ...r, id: r.id === null ? null : fixtureId(collection, r.id) })).filter((r) => r.id === null || r.id > 0);
  return {
    picture: {
      categories: ofFixture(picture.categories, 'categories'),
      warehouses: ofFixture(picture.warehouses, 'warehouses'),
      health: picture.health,
      topProducts: picture.topProducts.map((p) => ({ ...p, id: fixtureId('products', p.id) })),
    },
    flow: await adapter.getStockFlowSeries({ organizationId: org }),
    window: await adapter.getStockFlowSeries({ organizationId: org, from: '2025-05-31', to: '2025-05-31' }),
    dead: variants(all),
    old: variants(old),
    first: variants(await adapter.getDeadStock({ organizationId: org, thresholdDays: 0, now: NOW, limit: 1 })),
    apparel: await adapter.getApparelFigures(org).then((a) => ({ ...a, skus: a.skus.map((r) => ({ ...r, variantId: fixtureId('product_variants', r.variantId) })) })),
  };
}

describe('stock figures summed by the peer', () => {
  inTimeZone('Asia/Tehran', -210);
  let shop: PeerShop;
  let records: PeerRecords;
  let expected: Awaited<ReturnType<typeof figures>>;
  beforeAll(async () => {
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    use(newDevice());
    const local = await localInventory(ORG);
    for (const [collection, list] of SHOP) await local.seed(collection, list.map((r) => ({ organization_id: ORG, ...r })));
    expected = await figures(local.adapter, ORG, (_c, id) => id);
    shop = await openShop('dara');
    records = peerRecords(shop);
    for (const [collection, list] of SHOP) await records.seed(collection, list);
    // Another shop's stock and sales of the same variants' look count nowhere.
    const stranger = await openShop('yasi');
    const theirs = peerRecords(stranger);
    for (const [collection, list] of SHOP) await theirs.seed(collection, list);
  });

  it('answers what the device engine answers from the same records', async () => {
    expect(expected.picture.health).toEqual({ adequate: 1, moderate: 1, low: 3, out_of_stock: 0 });
    expect(expected.flow).toEqual([
      { date: '2025-05-30', inflow: 4, outflow: 4 },
      { date: '2025-05-31', inflow: 0, outflow: 4 },
      { date: '2025-06-01', inflow: 10, outflow: 2 },
    ]);
    expect(expected.dead).toMatchObject({ count: 5, totalDeadUnits: 25, totalTiedCapital: 5750, unknownCostCount: 1 });
    expect(expected.old.rows.map((r) => r.variantId)).toEqual([5, 4]);
    // The March sale's one line takes its whole revenue; 5 sold against 25 on hand.
    expect(expected.apparel).toMatchObject({ totalSoldQty: 5, totalSalesRev: 1800 + 1000 + 50 + 1400, stockedVariants: 5, soldVariants: 2, sellThrough: 16.7 });
    use(shop.device);
    const adapter = new CloudDirectusAdapter({ base: new CloudStorageBase({ client: shop.device.client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
    expect(await figures(adapter, shop.orgId, records.fixtureId)).toEqual(expected);
  });

  it('refuses another shop and a malformed question', async () => {
    const stranger = await openShop('sina');
    for (const path of ['/dashboard/stock-picture', '/dashboard/stock-flow', '/dashboard/dead-stock', '/dashboard/apparel']) {
      const refused = await use(stranger.device).request(`${path}?organization_id=${shop.orgId}`).catch((error: unknown) => error);
      expect((refused as CloudRequestError).status).toBe(403);
    }
    const malformed = await use(shop.device).request(`/dashboard/dead-stock?organization_id=${shop.orgId}&threshold=-4`).catch((error: unknown) => error);
    expect((malformed as CloudRequestError).status).toBe(400);
  });
});
