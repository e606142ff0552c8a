// Wiping and CSV export in cloud mode act on the service: the organization's records go, a page of ids per
// request, children before their parents; its own record, its members and other shops stay. A wipe cut
// short says so in the user's language and finishes when run again; a CSV file holds the service's rows
// as the local engine would write them, and the device's copy stands in only when the service cannot be
// reached.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { signedInClient, useFakeShop } from '../../tests/support/cloud';
import { makeLocalEngine } from '../../tests/support/store-engines';
import { LocalIdMapStore } from '../migration/id-map';
import { StagingStore } from '../migration/staging-store';
import type { CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';
import { backupMessageText } from './backup-texts';

const offered: Array<{ blob: Blob; name: string }> = [];
vi.mock('../shared/download', () => ({ offerDownload: (blob: Blob, name: string) => offered.push({ blob, name }) }));

const { BackupManager } = await import('./BackupManager');

const shop = useFakeShop();
const idMaps = new LocalIdMapStore();
const owner = { isOwner: true };
afterEach(() => {
  offered.length = 0;
});

/** Two pages of products and variants, a warehouse with a location, a size guide with values, an order with a line. */
function shopRecords(org: number, base: number): Array<[CollectionName, StoredRecord[]]> {
  const id = (n: number) => base + n;
  return [
    ['products', [1, 2, 3].map((n) => ({ id: id(n), organization_id: org, title: `کت ${n}`, code: `P-${n}`, status: 'published' }))],
    ['product_variants', [1, 2, 3].map((n) => ({ id: id(n), organization_id: org, product_id: id(n), sku: `P-${n}-M`, price: 1000 * n }))],
    ['warehouses', [{ id: id(1), organization_id: org, name: 'مرکزی', code: 'MAIN' }]],
    ['warehouse_locations', [{ id: id(1), warehouse_id: id(1), name: 'قفسه', code: 'A1' }]],
    ['size_guide_templates', [{ id: id(1), organization_id: org, name: 'مانتو' }]],
    ['size_guide_values', [{ id: id(1), template_id: id(1), value: 94 }]],
    ['orders', [{ id: id(1), organization_id: org, order_number: `ORD-${base}`, status: 'completed', total: 1000 }]],
    ['order_items', [{ id: id(1), organization_id: org, order_id: id(1), variant_id: id(1), quantity: 1, unit_price: 1000, total: 1000 }]],
  ];
}

function seedBoth(): number {
  const { fake, orgId } = shop;
  const other = fake.control.addOrganization({ name: 'دیگری', slug: `other-${Date.now()}` }).id as number;
  for (const [collection, rows] of [...shopRecords(orgId, 100), ...shopRecords(other, 500)]) fake.control.seed(collection, rows);
  return other;
}

const held = (collection: CollectionName, ids: (id: number) => boolean) => shop.fake.control.items(collection).filter((r) => ids(Number(r.id))).length;

function cloudManager(options: { copies?: StagingStore; queued?: number; pageRows?: number } = {}) {
  const client = signedInClient(shop.fake);
  const copies = options.copies ?? new StagingStore();
  const records = { client, copies, service: shop.fake.url, queued: async () => options.queued ?? 0 };
  return new BackupManager(new StagingStore(), options.pageRows ?? 2, async () => ({ client, idMaps }), async () => records);
}

describe('the demo shop in cloud mode', () => {
  it('refused by the service says so in the user’s language; run again it lands', async () => {
    shop.fake.control.fail({ path: '/restore/shop', method: 'POST', status: 403, message: "You don't have permission to access this." });
    const refused = await cloudManager().seedFashionDemoData(shop.orgId, owner);
    expect(refused).toMatchObject({ success: false, error: { key: 'cloudFailed' } });
    if (refused.success) return;
    expect(backupMessageText(refused.error, 'fa')).toContain('سرور ابری اجازهٔ این کار را به شما نمی‌دهد');
    expect(backupMessageText(refused.error, 'en')).toContain('does not allow you');
    expect(held('products', () => true)).toBe(0);

    shop.fake.control.clearFaults();
    const seeded = await cloudManager().seedFashionDemoData(shop.orgId, owner);
    expect(seeded).toMatchObject({ success: true, cloud: true });
    expect(shop.fake.control.items('products').map((p) => p.status)).toEqual(['published', 'published', 'published', 'published']);
    // Wiped, the demo shop lands again (the pairs of the first one are forgotten).
    expect(await cloudManager().clearLocalData(shop.orgId, owner)).toMatchObject({ success: true });
    expect(await cloudManager().seedFashionDemoData(shop.orgId, owner)).toMatchObject({ success: true, count: seeded.success ? seeded.count : -1 });
    expect(held('products', () => true)).toBe(4);
    expect(await cloudManager().clearLocalData(shop.orgId, owner)).toMatchObject({ success: true });
  });
});

describe('wiping the shop in cloud mode', () => {
  it('removes every record of the organization in pages, children first, and this device’s copy; the rest stays', async () => {
    const other = seedBoth();
    const copies = new StagingStore();
    await copies.unitOfWork((u) => {
      u.put('products', { id: 101, organization_id: shop.orgId, title: 'کت 1' });
      u.put('products', { id: 501, organization_id: other, title: 'دیگری' });
    });
    const members = shop.fake.control.items('organization_users').length;
    // Pairs of an earlier demo shop in this organization, and of another organization's.
    await idMaps.add({ localOrganizationId: shop.orgId, cloudOrganizationId: shop.orgId, staged: 'demo' }, [['products', 1, 101]]);
    await idMaps.add({ localOrganizationId: other, cloudOrganizationId: other, staged: 'demo' }, [['products', 1, 501]]);
    shop.fake.control.clearRequests();

    const answer = await cloudManager({ copies }).clearLocalData(shop.orgId, owner);

    expect(answer).toEqual({ success: true, count: 12, cloud: true });
    const mine = (id: number) => id > 100 && id < 200;
    const theirs = (id: number) => id > 500 && id < 600;
    for (const [collection] of shopRecords(shop.orgId, 100)) {
      expect([collection, held(collection, mine), held(collection, theirs)]).toEqual([collection, 0, collection === 'products' || collection === 'product_variants' ? 3 : 1]);
    }
    expect(shop.fake.control.items('organizations').some((o) => o.id === shop.orgId)).toBe(true);
    expect(shop.fake.control.items('organization_users')).toHaveLength(members);
    expect((await copies.getItems('products')).map((p) => p.id)).toEqual([501]);
    expect(await idMaps.load({ localOrganizationId: shop.orgId, cloudOrganizationId: shop.orgId, staged: 'demo' })).toEqual([]);
    expect(await idMaps.load({ localOrganizationId: other, cloudOrganizationId: other, staged: 'demo' })).toEqual([['products', 1, 501]]);
    // One request per page of ids; a location and a size guide's values go before what they hang on.
    const deletes = shop.fake.control.requestsTo(/^\/items\//, 'DELETE').map((r) => `${r.path.slice(7)} ${JSON.stringify(r.body)}`);
    expect(deletes.filter((d) => d.startsWith('products '))).toEqual(['products [101,102]', 'products [103]']);
    const at = (text: string) => deletes.findIndex((d) => d.startsWith(text));
    expect(at('warehouse_locations ')).toBeLessThan(at('warehouses '));
    expect(at('size_guide_values ')).toBeLessThan(at('size_guide_templates '));
    expect(at('order_items ')).toBeLessThan(at('orders '));
  });

  it.each([
    ['refused by the service', () => shop.fake.control.fail({ path: '/items/orders', method: 'DELETE', status: 403 }), 'سرور ابری اجازهٔ این کار را به شما نمی‌دهد', 'does not allow you'],
    ['cut off half-way', () => shop.fake.control.fail({ path: '/items/orders', method: 'DELETE', network: true }), 'سرور ابری در دسترس نیست', 'cannot be reached'],
  ])('%s: says so in the user’s language, and run again removes the rest', async (_case, fault, persian, english) => {
    seedBoth();
    fault();
    const manager = cloudManager();
    const stopped = await manager.clearLocalData(shop.orgId, owner);
    expect(stopped.success).toBe(false);
    if (stopped.success) return;
    expect(stopped.error.key).toBe('wipeStopped');
    expect(backupMessageText(stopped.error, 'fa')).toContain(persian);
    expect(backupMessageText(stopped.error, 'en')).toContain(english);
    expect(backupMessageText(stopped.error, 'en')).not.toMatch(/socket|fetch|permission to access/i);
    expect(held('orders', (id) => id > 100 && id < 200)).toBe(1);

    shop.fake.control.clearFaults();
    expect(await manager.clearLocalData(shop.orgId, owner)).toMatchObject({ success: true, cloud: true });
    for (const [collection] of shopRecords(shop.orgId, 100)) expect([collection, held(collection, (id) => id > 100 && id < 200)]).toEqual([collection, 0]);
  });

  it('refuses while changes of this device wait for the service, and deletes nothing', async () => {
    seedBoth();
    const answer = await cloudManager({ queued: 2 }).clearLocalData(shop.orgId, owner);
    expect(answer).toEqual({ success: false, error: { key: 'wipeQueued', params: { count: 2 } } });
    expect(backupMessageText({ key: 'wipeQueued', params: { count: 2 } }, 'fa')).toMatch(/^۲ تغییرِ این دستگاه/);
    expect(shop.fake.control.requestsTo(/^\/items\//, 'DELETE')).toEqual([]);
    expect(held('products', (id) => id > 100 && id < 200)).toBe(3);
  });
});

describe('CSV export in cloud mode', () => {
  it('writes the same file from the service as the local engine writes from the same records', async () => {
    seedBoth();
    const { store } = await makeLocalEngine();
    await store.unitOfWork((u) => {
      for (const [collection, rows] of shopRecords(shop.orgId, 100)) for (const row of rows) u.put(collection, row);
    });
    vi.useFakeTimers({ now: new Date('2026-03-20T10:00:00Z'), toFake: ['Date'] });
    for (const collection of ['product_variants', 'warehouse_locations', 'expenses'] as const) {
      const local = await new BackupManager(store).exportToCsv(collection, shop.orgId);
      const cloud = await cloudManager().exportToCsv(collection, shop.orgId);
      expect([local, cloud]).toEqual(collection === 'expenses' ? [{ offered: false, source: 'local' }, { offered: false, source: 'cloud' }] : [{ offered: true, source: 'local' }, { offered: true, source: 'cloud' }]);
    }
    vi.useRealTimers();
    const texts = await Promise.all(offered.map((o) => o.blob.text()));
    expect(offered.map((o) => o.name)).toEqual(['pelmora_product_variants_2026-03-20.csv', 'pelmora_product_variants_2026-03-20.csv', 'pelmora_warehouse_locations_2026-03-20.csv', 'pelmora_warehouse_locations_2026-03-20.csv']);
    expect(texts[1]).toBe(texts[0]);
    expect(texts[3]).toBe(texts[2]);
    expect(texts[0]!.split('\n')).toHaveLength(4); // three variants of two pages, none of the other shop
    expect(texts[2]).toContain('"A1"');
    // Pages follow the id: two variants, then the third.
    expect(shop.fake.control.requestsTo('/items/product_variants', 'GET')).toHaveLength(2);
  });

  it.each([
    ['unreachable, with a copy', true, true, { offered: true, source: 'device' }],
    ['unreachable, with an empty copy', true, false, /cannot be reached|fetch|socket/i],
    ['refused by the service, with a copy', false, true, { status: 403 }],
  ] as const)('%s', async (_case, down, withCopy, expected) => {
    const copies = new StagingStore();
    if (withCopy) await copies.unitOfWork((u) => u.put('products', { id: 101, organization_id: shop.orgId, title: 'کت' }));
    if (down) shop.fake.control.setDown(true);
    else shop.fake.control.fail({ path: '/items/products', method: 'GET', status: 403 });
    const answer = cloudManager({ copies }).exportToCsv('products', shop.orgId);
    if (expected instanceof RegExp) await expect(answer).rejects.toThrow(expected);
    else if ('status' in expected) await expect(answer).rejects.toMatchObject(expected);
    else await expect(answer).resolves.toEqual(expected);
    expect(offered).toHaveLength(down && withCopy ? 1 : 0);
  });
});
