// Backup and restore on both local engines: what a backup holds, a lossless round trip, files that are
// refused without a change, a failure half-way through a restore, ids held by another organization,
// clearing and demo data.
import { afterEach, describe, expect, it } from 'vitest';
import { ENGINES, fillStorageFor, makeSqliteEngine, type EngineUnderTest } from '../../tests/support/store-engines';
import { COLLECTIONS, type CollectionName } from '../store/collections';
import type { RecordStore } from '../store/record-store';
import type { StoredRecord } from '../store/records';
import { setBridgeTransport } from '../platform/bridge';
import { buildBackup } from './backup-file';
import { backupStoreOf } from './backup-store';
import { BACKUP_TEXTS, backupMessageText } from './backup-texts';
import { BackupManager } from './BackupManager';
import { inspectBackup, type InspectedBackup } from './backup-reader';
import { restoreBackup } from './restore';

const A = 1; // the active organization
const B = 2; // another organization on the same machine

/** Two shops; A's variant and warehouse location carry no organization and belong through their parents. */
const SHOPS: Array<[CollectionName, StoredRecord]> = [
  ['organizations', { id: A, name: 'بوتیک آ', slug: 'shop-a' }],
  ['organizations', { id: B, name: 'بوتیک ب', slug: 'shop-b' }],
  ['organization_users', { id: 1, organization_id: A, user_id: 'u1', role: 'owner' }],
  ['products', { id: 1, organization_id: A, title: 'مانتو', code: 'P-1' }],
  ['products', { id: 2, organization_id: B, title: 'کت', code: 'P-2' }],
  ['product_variants', { id: 1, product_id: 1, sku: 'A-1', price: 100 }],
  ['product_variants', { id: 2, organization_id: B, product_id: 2, sku: 'B-1', price: 200 }],
  ['warehouses', { id: 1, organization_id: A, name: 'مرکزی' }],
  ['warehouse_locations', { id: 1, warehouse_id: 1, code: 'LOC-1' }],
  ['orders', { id: 1, organization_id: A, order_number: 'ORD-100001', customer: { id: 3, name: 'x' }, total: 100 }],
  ['order_items', { id: 1, organization_id: A, order_id: 1, variant_id: 1, quantity: 1 }],
  ['orders', { id: 2, organization_id: B, order_number: 'ORD-200002', total: 300 }],
];

async function fill(store: RecordStore, rows: Array<[CollectionName, StoredRecord]>): Promise<void> {
  await store.unitOfWork((u) => {
    for (const [collection, record] of rows) u.put(collection, record);
  });
}

/** Every collection's records, by id. */
async function snapshot(store: RecordStore): Promise<Record<string, StoredRecord[]>> {
  const all: Record<string, StoredRecord[]> = {};
  for (const collection of COLLECTIONS) {
    const items = await store.getItems(collection);
    if (items.length > 0) all[collection] = [...items].sort((x, y) => Number(x.id) - Number(y.id));
  }
  return all;
}

const owner = { isOwner: true };
const fileOf = (value: unknown) => new Blob([typeof value === 'string' ? value : JSON.stringify(value)]);

async function inspected(manager: BackupManager, file: Blob): Promise<InspectedBackup> {
  const inspection = await manager.inspectBackupFile(file);
  if (!inspection.valid) throw new Error(`rejected: ${inspection.error.key}`);
  return inspection;
}

let engine: EngineUnderTest | undefined;
afterEach(() => {
  engine?.dispose();
  engine = undefined;
});

describe.each(ENGINES)('%s', (_name, make) => {
  it('backs up one organization, children through their parents, in the file layout', async () => {
    engine = await make();
    await fill(engine.store, [...SHOPS, ['woocommerce_settings', { id: 1, organization_id: A, consumer_key: 'ck_1', consumer_secret: 'cs_1' }]]);
    const { file, metadata } = await buildBackup(backupStoreOf(engine.store, 2), { id: A, name: 'بوتیک آ', slug: 'shop-a' });
    const text = await file.text();
    const parsed = JSON.parse(text) as { metadata: typeof metadata; data: Record<string, StoredRecord[]> };

    expect(text.startsWith('{\n  "metadata": {\n    "app": "PELMORA (پلمورا)",')).toBe(true);
    expect(text).toBe(JSON.stringify(parsed, null, 2));
    expect(Object.keys(parsed)).toEqual(['metadata', 'data']);
    expect(Object.keys(parsed.data)).toEqual([...COLLECTIONS.filter((c) => c !== 'feedbacks'), 'feedbacks']);
    expect(parsed.data.product_variants!.map((v) => v.sku)).toEqual(['A-1']);
    expect(parsed.data.warehouse_locations!.map((l) => l.code)).toEqual(['LOC-1']);
    expect(parsed.data.orders!.map((o) => o.order_number)).toEqual(['ORD-100001']);
    expect(parsed.data.organizations!.map((o) => o.id)).toEqual([A]);
    expect(parsed.data.woocommerce_settings).toEqual([{ id: 1, organization_id: A, consumer_key: 'ck_1' }]);
    expect(parsed.metadata.total_records).toBe(9);
    expect(parsed.metadata.collections_summary.order_items).toBe(1);
    expect(parsed.metadata.organization).toEqual({ id: A, name: 'بوتیک آ', slug: 'shop-a' });
  });

  it.each(['replace', 'merge'] as const)('round trip in %s mode: backup, clear, restore gives every record back', async (mode) => {
    engine = await make();
    await fill(engine.store, SHOPS);
    const manager = new BackupManager(engine.store, 2);
    const before = await snapshot(engine.store);
    const { file } = await buildBackup(backupStoreOf(engine.store, 2), { id: A, name: 'بوتیک آ', slug: 'shop-a' });

    const cleared = await manager.clearLocalData(A, owner);
    expect(cleared).toEqual({ success: true, count: 6 });
    const afterClear = await snapshot(engine.store);
    expect(afterClear.orders).toEqual(before.orders!.filter((o) => o.organization_id === B));
    expect(afterClear.organizations).toEqual(before.organizations);

    const result = await manager.restoreBackup(file, await inspected(manager, file), { mode, organizationId: A }, owner);
    expect(result).toEqual({ success: true, restoredCount: 7, renumbered: 0, toMend: [] }); // every record but the member
    const after = await snapshot(engine.store);
    // Children that carried no organization are filed under the one they were restored into.
    const expected = structuredClone(before);
    expected.product_variants![0]!.organization_id = A;
    expected.warehouse_locations![0]!.organization_id = A;
    expect(after).toEqual(expected);
  });

  it.each(['replace', 'merge'] as const)('never takes members from a file (%s): a hostile owner row stays out, the members stay', async (mode) => {
    engine = await make();
    await fill(engine.store, SHOPS);
    const manager = new BackupManager(engine.store);
    const file = fileOf({
      metadata: { organization: { id: A } },
      data: {
        organization_users: [{ id: 1, organization_id: A, user_id: 'stranger', role: 'owner' }, { id: 77, organization_id: A, user_id: 'stranger', role: 'owner' }],
        products: [{ id: 5, organization_id: A, title: 'شلوار' }],
      },
    });
    const result = await manager.restoreBackup(file, await inspected(manager, file), { mode, organizationId: A }, owner);
    expect(result).toMatchObject({ success: true, restoredCount: 1 });
    expect(await engine.store.getItems('organization_users')).toEqual([{ id: 1, organization_id: A, user_id: 'u1', role: 'owner' }]);
    expect(await engine.store.getItemById('products', 5)).toMatchObject({ title: 'شلوار' });
  });

  it('merges incoming fields over the stored record and keeps the fields the file lacks', async () => {
    engine = await make();
    await fill(engine.store, SHOPS);
    const manager = new BackupManager(engine.store);
    const file = fileOf({ data: { products: [{ id: 1, organization_id: A, title: 'مانتو بلند' }] } });
    await manager.restoreBackup(file, await inspected(manager, file), { mode: 'merge', organizationId: A }, owner);
    expect(await engine.store.getItemById('products', 1)).toEqual({ id: 1, organization_id: A, title: 'مانتو بلند', code: 'P-1' });
  });

  const otherShop = { metadata: { organization: { id: B } }, data: { organizations: [{ id: B, name: 'بوتیک ب' }], products: [{ id: 9, organization_id: B, title: 'دامن' }] } };
  const REJECTED: Array<[string, () => Blob, string]> = [
    ['text that is not JSON', () => fileOf('این یک فایل پشتیبان نیست'), 'notObject'],
    ['JSON that is not an object', () => fileOf('[{"id": 1}]'), 'notObject'],
    ['a file cut short', () => fileOf('{"data": {"products": [{"id": 1, "title": "x"}'), 'damaged'],
    ['a collection outside the fixed list', () => fileOf({ data: { products: [{ id: 1 }], invoices: [{ id: 1 }] } }), 'unknownCollection'],
    ['a collection that is not a list', () => fileOf({ data: { products: { id: 1 } } }), 'notList'],
    ['id 0', () => fileOf({ data: { products: [{ id: 0, organization_id: A }] } }), 'badId'],
    ['an id as text', () => fileOf({ data: { products: [{ id: '7', organization_id: A }] } }), 'badId'],
    ['an id past the largest', () => fileOf({ data: { products: [{ id: 2 ** 31, organization_id: A }] } }), 'badId'],
    ['an id twice', () => fileOf({ data: { orders: [{ id: 4, organization_id: A }, { id: 4, organization_id: A }] } }), 'duplicateId'],
    ['a record that is not an object', () => fileOf({ data: { products: [1, 2] } }), 'notRecord'],
    ['only empty collections', () => fileOf({ metadata: {}, data: { products: [] } }), 'empty'],
    ['a 2 GB file', () => ({ size: 2 * 1024 ** 3, slice: () => { throw new Error('read'); } }) as unknown as Blob, 'tooLarge'],
    ['a backup of another organization', () => fileOf(otherShop), 'otherOrganization'],
  ];

  it.each(REJECTED)('refuses %s and changes nothing', async (_case, file, key) => {
    engine = await make();
    await fill(engine.store, SHOPS);
    const manager = new BackupManager(engine.store);
    const before = await snapshot(engine.store);
    const inspection = await manager.inspectBackupFile(file());
    const error = inspection.valid ? (await manager.restoreBackup(file(), inspection, { organizationId: A }, owner)) : inspection;
    expect(error).toMatchObject({ error: { key } });
    expect(await snapshot(engine.store)).toEqual(before);
  });

  it('restores a file read a few bytes at a time as it restores the file read whole, record for record', async () => {
    // Persian letters (two bytes each) and brackets, quotes and escapes inside strings, cut at every place.
    const file = fileOf({
      metadata: { organization: { id: A }, note: 'یادداشت «پشتیبان» } ] [' },
      data: {
        products: Array.from({ length: 7 }, (_, i) => ({ id: i + 100, organization_id: A, title: `پیراهن "مردانه" {${i}} [L] \\ \u200c`, tags: ['a', { b: [] }], price: 1.5e3 + i, sale: i % 2 === 0, note: null })),
        product_variants: Array.from({ length: 5 }, (_, i) => ({ id: i + 200, product_id: (i % 7) + 100, sku: `SKU-${i}`, attributes: { رنگ: 'آبی', size: ['M', 'L'] } })),
        orders: [{ id: 400, organization_id: A, order_number: 'ORD-100400', customer: { id: 3, name: 'سارا\nاحمدی' }, lines: [[1, 2], [3]] }],
        customers: [],
      },
    });
    const expected = (JSON.parse(await file.text()) as { data: Record<string, StoredRecord[]> }).data;
    const restoredWith = async (partBytes: number) => {
      engine?.dispose();
      engine = await make();
      await fill(engine.store, SHOPS);
      const store = backupStoreOf(engine.store, 2);
      const inspection = await inspectBackup(file, new Date(), partBytes);
      if (!inspection.valid) throw new Error(`rejected: ${inspection.error.key}`);
      const result = await restoreBackup(store, file, inspection, { organizationId: A, partRows: 2, partBytes });
      expect(result).toMatchObject({ success: true, restoredCount: 13 });
      return snapshot(engine.store);
    };
    const whole = await restoredWith(file.size);
    for (const collection of ['products', 'product_variants', 'orders'] as const) {
      expect(whole[collection]!.filter((r) => r.organization_id === A)).toEqual(expected[collection]!.map((r) => ({ ...r, organization_id: A })));
    }
    for (const partBytes of [1, 5, 64]) expect(await restoredWith(partBytes)).toEqual(whole);
  });

  it.each([
    ['inside a record', 0.6],
    ['before the closing brackets', 0.995],
  ])('refuses a file cut short %s after it was checked, undoing what it wrote and saying why in both languages', async (_case, share) => {
    engine = await make();
    await fill(engine.store, SHOPS);
    const before = await snapshot(engine.store);
    const full = fileOf({ metadata: { organization: { id: A } }, data: { products: Array.from({ length: 40 }, (_, i) => ({ id: i + 1, organization_id: A, title: `کالای ${i}` })) } });
    const inspection = await inspectBackup(full);
    if (!inspection.valid) throw new Error(`rejected: ${inspection.error.key}`);
    // Read in small parts, so several parts are written before the cut is met.
    const cut = full.slice(0, Math.floor(full.size * share));
    const result = await restoreBackup(backupStoreOf(engine.store, 2), cut, inspection, { organizationId: A, partRows: 2, partBytes: 32 });
    expect(result).toEqual({ success: false, restoredCount: 0, error: { key: 'damaged' } });
    expect(result.success || [backupMessageText(result.error, 'fa'), backupMessageText(result.error, 'en')]).toEqual([BACKUP_TEXTS.damaged.fa, BACKUP_TEXTS.damaged.en]);
    expect(await snapshot(engine.store)).toEqual(before);
  });

  it('restores its own file whole, listing the values today’s checks refuse for the owner to mend', async () => {
    engine = await make();
    const manager = new BackupManager(engine.store);
    const file = fileOf({
      metadata: { organization: { id: A } },
      data: {
        product_variants: [
          { id: 31, organization_id: A, sku: 'OLD', price: -5000, cost: 1000.5 },
          { id: 32, organization_id: A, sku: 'OK', price: 5000 },
          { id: 33, organization_id: A, sku: 'RLM\u200F', barcode: '626\n1', price: 5000 },
        ],
        customers: [{ id: 41, organization_id: A, name: '' }, { id: 42, organization_id: A, name: 'سارا', phone: 'call me' }],
      },
    });
    const result = await manager.restoreBackup(file, await inspected(manager, file), { organizationId: A }, owner);
    expect(result).toMatchObject({ success: true, restoredCount: 5 });
    expect(result.success && result.toMend.map((v) => [v.collection, v.id, v.field, v.problem])).toEqual([
      ['product_variants', 31, 'price', 'negative'],
      ['product_variants', 31, 'cost', 'tooPrecise'],
      ['product_variants', 33, 'sku', 'hiddenCharacters'],
      ['product_variants', 33, 'barcode', 'hiddenCharacters'],
      ['customers', 41, 'name', 'emptyName'],
      ['customers', 42, 'phone', 'notPhone'],
    ]);
    expect(await engine.store.getItemById('product_variants', 31)).toMatchObject({ price: -5000 });
  });

  it('brings another organization’s file into the active one when asked, leaving its organization record behind', async () => {
    engine = await make();
    await fill(engine.store, SHOPS);
    const manager = new BackupManager(engine.store);
    const file = fileOf(otherShop);
    const result = await manager.restoreBackup(file, await inspected(manager, file), { organizationId: A, bringIntoActive: true, mode: 'merge' }, owner);
    expect(result).toMatchObject({ success: true, restoredCount: 1 });
    expect(await engine.store.getItemById('products', 9)).toEqual({ id: 9, organization_id: A, title: 'دامن' });
    expect((await engine.store.getItemById('organizations', B))?.name).toBe('بوتیک ب');
  });

  it('gives incoming records fresh ids where another organization holds theirs, references following', async () => {
    engine = await make();
    await fill(engine.store, SHOPS);
    const manager = new BackupManager(engine.store);
    const theirs = await snapshot(engine.store);
    // Product 2, variant 2 and order 2 are B's: the file's records with those ids must not replace them.
    const file = fileOf({
      data: {
        products: [{ id: 2, organization_id: A, title: 'شلوار' }],
        product_variants: [{ id: 2, organization_id: A, product_id: 2, sku: 'A-2' }],
        orders: [{ id: 2, organization_id: A, order_number: 'ORD-300003' }],
        order_items: [{ id: 5, organization_id: A, order_id: '2', variant_id: { id: 2 } }],
        inventory_movements: [{ id: 1, organization_id: A, variant_id: 2, type: 'sale', quantity: 1, reference_type: 'order', reference_id: '2' }],
      },
    });
    const result = await manager.restoreBackup(file, await inspected(manager, file), { organizationId: A, mode: 'merge' }, owner);
    expect(result).toMatchObject({ success: true, restoredCount: 5, renumbered: 3 });
    const after = await snapshot(engine.store);
    for (const collection of ['products', 'product_variants', 'orders'] as const) {
      expect(after[collection]!.filter((r) => r.organization_id === B)).toEqual(theirs[collection]!.filter((r) => r.organization_id === B));
    }
    const product = after.products!.find((p) => p.title === 'شلوار')!;
    const variant = after.product_variants!.find((v) => v.sku === 'A-2')!;
    const order = after.orders!.find((o) => o.order_number === 'ORD-300003')!;
    expect(product.id).toBe(3);
    expect(variant).toMatchObject({ id: 3, product_id: product.id });
    expect(after.order_items!.find((i) => i.id === 5)).toMatchObject({ order_id: String(order.id), variant_id: { id: variant.id } });
    expect(after.inventory_movements![0]).toMatchObject({ variant_id: variant.id, reference_id: String(order.id) });
  });

  it('leaves restore, clearing and demo data to the owner', async () => {
    engine = await make();
    await fill(engine.store, SHOPS);
    const manager = new BackupManager(engine.store);
    const before = await snapshot(engine.store);
    const file = fileOf({ data: { products: [{ id: 1, organization_id: A, title: 'x' }] } });
    const member = { isOwner: false };
    const answers = [
      await manager.restoreBackup(file, await inspected(manager, file), { organizationId: A }, member),
      await manager.clearLocalData(A, member),
      await manager.seedFashionDemoData(3, member),
      await manager.clearLocalData(undefined, owner),
    ];
    expect(answers.map((a) => (a.success ? 'done' : a.error.key))).toEqual(['ownerOnly', 'ownerOnly', 'ownerOnly', 'noOrganization']);
    expect(await snapshot(engine.store)).toEqual(before);
  });

  it('puts demo data beside records holding the same ids, replacing none, and only into a shop without products', async () => {
    engine = await make();
    // Organization B holds records with the ids a fixed demo shop would use.
    const held: Array<[CollectionName, StoredRecord]> = [
      ['products', { id: 1001, organization_id: B, title: 'کالای ب' }],
      ['product_variants', { id: 2001, organization_id: B, product_id: 1001, sku: 'B-2001' }],
      ['categories', { id: 101, organization_id: B, name: 'دسته ب' }],
      ['orders', { id: 5001, organization_id: B, order_number: 'ORD-500100' }],
    ];
    await fill(engine.store, held);
    const manager = new BackupManager(engine.store);
    const seeded = await manager.seedFashionDemoData(3, owner);
    expect(seeded).toMatchObject({ success: true });
    const after = await snapshot(engine.store);
    for (const [collection, record] of held) expect(after[collection]).toContainEqual(record);
    const demoProducts = after.products!.filter((p) => p.organization_id === 3);
    expect(demoProducts).toHaveLength(4);
    const productIds = new Set(demoProducts.map((p) => p.id));
    const demoVariants = after.product_variants!.filter((v) => v.organization_id === 3);
    expect(demoVariants).toHaveLength(10);
    expect(new Set([...demoProducts, ...demoVariants].map((r) => r.status))).toEqual(new Set(['published']));
    expect(demoVariants.every((v) => productIds.has(v.product_id) && typeof v.price === 'number' && typeof v.cost === 'number')).toBe(true);
    const demoOrders = new Set(after.orders!.filter((o) => o.organization_id === 3).map((o) => String(o.id)));
    expect(after.inventory_movements!.filter((m) => m.type === 'sale').every((m) => demoOrders.has(String(m.reference_id)))).toBe(true);

    const again = await manager.seedFashionDemoData(3, owner);
    expect(again).toMatchObject({ success: false, error: { key: 'demoNotEmpty' } });
    expect(await snapshot(engine.store)).toEqual(after);
  });
});

/** A table's indexes and their CREATE texts. */
const indexesOf = (database: { prepare(sql: string): { all(...values: unknown[]): unknown[] } }, table: string) =>
  database.prepare(`SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ? ORDER BY name`).all(table);

describe('a failure half-way through a restore', () => {
  const file = () =>
    fileOf({
      metadata: { organization: { id: A } },
      data: {
        products: [1, 3, 4, 5].map((id) => ({ id, organization_id: A, title: `کالای ${id}` })),
        orders: [1, 3, 4].map((id) => ({ id, organization_id: A, order_number: `ORD-10000${id}` })),
        order_items: [{ id: 1, organization_id: A, order_id: 1, variant_id: 1 }],
      },
    });

  it('SQLite: the parts already written are undone', async () => {
    const sqlite = await makeSqliteEngine();
    engine = sqlite;
    await fill(sqlite.store, SHOPS);
    const before = await snapshot(sqlite.store);
    // Order lines are written last, several parts after the products and orders went in.
    sqlite.bridge.database('pelmora.db').exec(`CREATE TRIGGER broken BEFORE INSERT ON order_items BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END`);
    const indexesBefore = indexesOf(sqlite.bridge.database('pelmora.db'), 'order_items');
    const manager = new BackupManager(sqlite.store, 2);
    const result = await manager.restoreBackup(file(), await inspected(manager, file()), { organizationId: A }, owner);
    expect(result).toMatchObject({ success: false, restoredCount: 0, error: { key: 'restoreFailed' } });
    expect(await snapshot(sqlite.store)).toEqual(before);
    expect(sqlite.bridge.database('pelmora.db').prepare('SELECT COUNT(*) AS n FROM products').get()).toEqual({ n: 2 });
    // Order lines held only this shop's rows: their table was emptied whole and its indexes dropped, all undone.
    expect(indexesOf(sqlite.bridge.database('pelmora.db'), 'order_items')).toEqual(indexesBefore);
  });

  it('SQLite: a table holding only the shop’s rows is refilled whole, with its indexes made again and its searches built anew', async () => {
    const sqlite = await makeSqliteEngine();
    engine = sqlite;
    await fill(sqlite.store, SHOPS);
    const database = sqlite.bridge.database('pelmora.db');
    const indexes = indexesOf(database, 'order_items');
    expect(indexes.length).toBeGreaterThan(1);
    const restored = fileOf({
      metadata: { organization: { id: A } },
      data: {
        products: [{ id: 1, organization_id: A, title: 'پیراهن تازه', code: 'P-9' }],
        order_items: [7, 8].map((id) => ({ id, organization_id: A, order_id: 1, variant_id: 1, quantity: id })),
      },
    });
    const manager = new BackupManager(sqlite.store, 2);
    const result = await manager.restoreBackup(restored, await inspected(manager, restored), { organizationId: A }, owner);
    expect(result).toMatchObject({ success: true, restoredCount: 3 });
    expect(indexesOf(database, 'order_items')).toEqual(indexes);
    // The order-lines lookup reads its index, which holds the new rows.
    expect(database.prepare(`SELECT id FROM order_items INDEXED BY idx_order_items_order WHERE json_extract(data, '$.order_id') = 1 ORDER BY id`).all()).toEqual([{ id: 7 }, { id: 8 }]);
    expect(await sqlite.store.getItems('products', B)).toEqual([expect.objectContaining({ id: 2 })]);
    const found = await sqlite.store.queryPage('products', { organizationId: A, searched: 'پیراهن' });
    expect(found.items.map((p) => p.id)).toEqual([1]);
  });

  it('SQLite: stopped once its records landed but before its searches were built, leaves them to be built at the next start', async () => {
    const sqlite = await makeSqliteEngine();
    engine = sqlite;
    await fill(sqlite.store, SHOPS);
    // The program stops right after the restore's commit: this store never takes the new rows in.
    sqlite.store.reloadAfterRestore = async () => undefined;
    const restored = fileOf({ metadata: { organization: { id: A } }, data: { products: [{ id: 1, organization_id: A, title: 'پیراهن تازه' }] } });
    const manager = new BackupManager(sqlite.store, 2);
    expect(await manager.restoreBackup(restored, await inspected(manager, restored), { organizationId: A }, owner)).toMatchObject({ success: true });
    sqlite.store.dispose();
    const started = await makeSqliteEngine(sqlite.bridge);
    engine = started;
    const found = async (words: string) => (await started.store.queryPage('products', { organizationId: A, searched: words })).items.map((p) => p.id);
    expect([await found('پیراهن'), await found('مانتو')]).toEqual([[1], []]);
  });

  it.each([
    ['a restore that lands', false],
    ['a restore that fails', true],
  ])('SQLite: %s works with a larger page cache and gives it back after', async (_case, breaks) => {
    const sqlite = await makeSqliteEngine();
    engine = sqlite;
    await fill(sqlite.store, SHOPS);
    const database = sqlite.bridge.database('pelmora.db');
    if (breaks) database.exec(`CREATE TRIGGER broken BEFORE INSERT ON order_items BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END`);
    // What the writer is told, in order: the cache, the unit's savepoint and its end.
    const told: string[] = [];
    setBridgeTransport(async (call) => {
      const query = String((call.body as { query?: unknown } | undefined)?.query ?? '');
      if (/PRAGMA|SAVEPOINT|RELEASE|ROLLBACK/.test(query)) told.push(query);
      return sqlite.bridge.transport(call);
    });
    const manager = new BackupManager(sqlite.store, 2);
    const result = await manager.restoreBackup(file(), await inspected(manager, file()), { organizationId: A }, owner);
    expect(result.success).toBe(!breaks);
    expect(told).toEqual([
      'PRAGMA cache_size = -65536',
      'SAVEPOINT pelmora_bulk',
      ...(breaks ? ['ROLLBACK TO pelmora_bulk', 'RELEASE pelmora_bulk'] : ['RELEASE pelmora_bulk']),
      'PRAGMA cache_size = -2000',
      'PRAGMA shrink_memory',
    ]);
    expect(database.pragma('cache_size', { simple: true })).toBe(-2000);
  });

  it('localStorage: no copy changes', async () => {
    const [, makeLocal] = ENGINES[1]!;
    engine = await makeLocal();
    await fill(engine.store, SHOPS);
    const before = await snapshot(engine.store);
    const copies = { ...localStorage };
    const undo = fillStorageFor('pelmora_db_order_items');
    const manager = new BackupManager(engine.store, 2);
    const result = await manager.restoreBackup(file(), await inspected(manager, file()), { organizationId: A }, owner);
    undo();
    expect(result).toMatchObject({ success: false, error: { key: 'restoreFailed' } });
    expect(await snapshot(engine.store)).toEqual(before);
    expect({ ...localStorage }).toEqual(copies);
  });
});
