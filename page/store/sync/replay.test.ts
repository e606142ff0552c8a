// The replay against the fake service, checked on its rows. Parents and children made offline: a child
// never reaches the service before its parent or with its temporary id, and a parent whose children
// failed is never created twice. A long offline session: hundreds of changes of every queued kind,
// records made offline pointing at each other, edits and deletes by temporary id, partial edits of
// cloud records, changes made while the replay runs and failures of parents and children; afterwards
// the service must hold exactly what the user did.
import 'fake-indexeddb/auto';
import { beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { signedInClient, useFakeShop } from '../../../tests/support/cloud';
import { cloudInventory } from '../../../tests/support/inventory-engines';
import { createSqliteBridge } from '../../../tests/support/sqlite-bridge';
import type { Fault } from '../../../tests/fake-cloud/server.mjs';
import { setBridgeTransport } from '../../platform/bridge';
import { LocalStorageAdapter } from '../adapter/local-storage-adapter';
import { CloudDirectusAdapter } from '../cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../cloud/CloudStorageBase';
import { DatabaseCopyStore } from '../cloud/databaseCopies';
import type { CollectionName } from '../collections';
import { isDesktopHost } from '../host';
import { ACTIVE_ORG_KEY, TEMPORARY_ID_FLOOR, normalizeId, type StoredRecord } from '../records';
import { QUEUED_COLLECTIONS } from '../../../cloud-peer/lib/schema.mjs';
import { REPLAY_STEPS } from './replaySteps';
import { DatabaseQueueStore, MemoryQueueStore } from './queueStore';
import { SyncManager } from './SyncManager';

vi.mock('../host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

const shop = useFakeShop();
beforeEach(() => {
  vi.mocked(isDesktopHost).mockReturnValue(true);
  SyncManager.useStore(new MemoryQueueStore());
  SyncManager.media = { syncPendingImagesToCloud: async () => ({ success: 0, failed: 0 }) };
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
});

let serial = 0;
const fail = (path: string, times = 1): Fault => ({ path, method: 'POST', status: 500, times });

describe('parents and children made offline', () => {
  // [case, faults of the first replay, queue length after it]
  it.each<[string, Fault[], number]>([
    ['both reach the service at once', [], 0],
    ['the parent fails: the child waits for it', [fail('/items/size_groups')], 2],
    ['the child fails: the parent is in, the child follows', [fail('/items/sizes')], 1],
  ])('a size of a size group made offline: %s', async (_case, faults, waiting) => {
    const { cloud } = cloudInventory(shop.fake, shop.orgId);
    const { control } = shop.fake;
    serial += 1;
    control.setDown(true);
    const group = await cloud.saveSizeGroup({ name: `گروه ${serial}` });
    const size = await cloud.saveSize({ name: `XL-${serial}`, size_group_id: group.id });
    control.setDown(false);
    for (const fault of faults) control.fail(fault);

    await SyncManager.syncLocalToCloud(cloud);
    expect(await SyncManager.getQueue()).toHaveLength(waiting);
    const early = control.items('sizes').filter((s) => s.name === `XL-${serial}`);
    expect(early.every((s) => normalizeId(s.size_group_id)! < 1_000_000_000)).toBe(true);

    await SyncManager.syncLocalToCloud(cloud);
    const groups = control.items('size_groups').filter((g) => g.name === `گروه ${serial}`);
    const sizes = control.items('sizes').filter((s) => s.name === `XL-${serial}`);
    expect(groups).toHaveLength(1);
    expect(sizes).toEqual([expect.objectContaining({ size_group_id: groups[0]!.id })]);
    expect(await SyncManager.getQueue()).toEqual([]);
    // The local copies follow: the size points at the group's service id.
    expect(await cloud.localAdapter.engine.getItemById('sizes', size.id)).toBeNull();
    expect(await cloud.localAdapter.engine.getItems('sizes')).not.toContainEqual(expect.objectContaining({ size_group_id: group.id }));
  });

  it.each<[string, Fault[]]>([
    ['lines sent with it', []],
    ['its lines fail once', [fail('/items/stock_transfer_items')]],
    ['a warehouse fails first', [fail('/items/warehouses')]],
  ])('a transfer between warehouses made offline, %s, lands once with its lines once', async (_case, faults) => {
    const { cloud } = cloudInventory(shop.fake, shop.orgId);
    const { control } = shop.fake;
    serial += 1;
    control.setDown(true);
    const from = await cloud.saveWarehouse({ name: `مبدا ${serial}`, code: `F${serial}` });
    const to = await cloud.saveWarehouse({ name: `مقصد ${serial}`, code: `T${serial}` });
    const number = `TRF-${800000 + serial}`;
    await cloud.saveStockTransfer({ transfer_number: number, from_warehouse_id: from.id, to_warehouse_id: to.id, status: 'draft' }, [
      { variant_id: 5, quantity: 2 },
      { variant_id: 6, quantity: 1 },
    ]);
    control.setDown(false);
    for (const fault of faults) control.fail(fault);

    for (let i = 0; i < 3; i++) await SyncManager.syncLocalToCloud(cloud);
    const warehouses = control.items('warehouses').filter((w) => [`مبدا ${serial}`, `مقصد ${serial}`].includes(String(w.name)));
    const transfers = control.items('stock_transfers').filter((t) => t.transfer_number === number);
    expect(warehouses).toHaveLength(2);
    expect(transfers).toEqual([
      expect.objectContaining({ from_warehouse_id: warehouses.find((w) => w.name === `مبدا ${serial}`)!.id, to_warehouse_id: warehouses.find((w) => w.name === `مقصد ${serial}`)!.id }),
    ]);
    const lines = control.items('stock_transfer_items').filter((l) => l.transfer_id === transfers[0]!.id);
    expect(lines.map((l) => [l.variant_id, l.quantity])).toEqual([[5, 2], [6, 1]]);
    expect(await SyncManager.getQueue()).toEqual([]);
  });

  it('a transfer whose earlier try was created but never recorded is found by its number, its lines replaced', async () => {
    const { cloud } = cloudInventory(shop.fake, shop.orgId);
    const { control } = shop.fake;
    serial += 1;
    const number = `TRF-${810000 + serial}`;
    const [earlier] = control.seed('stock_transfers', [{ organization_id: shop.orgId, transfer_number: number, status: 'draft' }]);
    control.seed('stock_transfer_items', [{ organization_id: shop.orgId, transfer_id: earlier!.id, variant_id: 5, quantity: 2 }]);
    control.setDown(true);
    // Offline a transfer is kept as a draft: stock moves only once the service holds it.
    await cloud.saveStockTransfer({ transfer_number: number, from_warehouse_id: 1, to_warehouse_id: 2, status: 'draft', notes: 'دوباره' }, [{ variant_id: 7, quantity: 4 }]);
    control.setDown(false);
    await SyncManager.syncLocalToCloud(cloud);
    expect(control.items('stock_transfers').filter((t) => t.transfer_number === number)).toEqual([expect.objectContaining({ id: earlier!.id, notes: 'دوباره' })]);
    expect(control.items('stock_transfer_items').filter((l) => l.transfer_id === earlier!.id).map((l) => [l.variant_id, l.quantity])).toEqual([[7, 4]]);
  });

  it('a save by temporary id after the record landed updates it; a delete by it deletes it', async () => {
    const { cloud } = cloudInventory(shop.fake, shop.orgId);
    const { control } = shop.fake;
    serial += 1;
    control.setDown(true);
    const brand = await cloud.saveBrand({ name: `برند ${serial}` });
    control.setDown(false);
    await SyncManager.syncLocalToCloud(cloud);
    await cloud.saveBrand({ id: brand.id, code: `b-${serial}` });
    const rows = control.items('brands').filter((b) => b.name === `برند ${serial}`);
    expect(rows).toEqual([expect.objectContaining({ code: `b-${serial}` })]);
    await cloud.deleteBrand(brand.id);
    expect(control.items('brands').filter((b) => b.name === `برند ${serial}`)).toEqual([]);
    // A new record made offline never takes the temporary id of one that landed.
    control.setDown(true);
    const next = await cloud.saveBrand({ name: `برند دوم ${serial}` });
    expect(next.id).not.toBe(brand.id);
  });
});

type R = StoredRecord;
type Op = (...args: unknown[]) => Promise<R>;

/** A reference the user chose: a record by its (unique) name, or a fixed id outside the queued kinds. */
type Ref = { name: string } | { fixed: number };

interface Expected {
  kind: CollectionName;
  fields: Record<string, unknown>;
  refs: Record<string, Ref>;
  /** Transfer lines as [variant, quantity]. */
  lines?: Array<[number, number]>;
  deleted?: boolean;
}

/** Each queued kind: its save and delete operations, the field that names it, its references. */
const KINDS = {
  size_groups: { save: 'saveSizeGroup', remove: 'deleteSizeGroup', name: 'name' },
  sizes: { save: 'saveSize', remove: 'deleteSize', name: 'name' },
  categories: { save: 'saveCategory', remove: 'deleteCategory', name: 'name' },
  collections: { save: 'saveCollection', remove: 'deleteCollection', name: 'name' },
  brands: { save: 'saveBrand', remove: 'deleteBrand', name: 'name' },
  seasons: { save: 'saveSeason', remove: 'deleteSeason', name: 'name' },
  colors: { save: 'saveColor', remove: 'deleteColor', name: 'name' },
  warehouses: { save: 'saveWarehouse', remove: 'deleteWarehouse', name: 'name' },
  warehouse_locations: { save: 'saveLocation', remove: 'deleteLocation', name: 'name' },
  stock_transfers: { save: 'saveStockTransfer', remove: 'deleteStockTransfer', name: 'transfer_number' },
  organization_users: { save: 'saveOrganizationUser', remove: 'deleteOrganizationUser', name: 'email' },
} as const;
type Kind = keyof typeof KINDS;

/** A small deterministic generator, so a failure can be repeated. */
function generator(seed: number) {
  let state = seed;
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
  return { next, pick: <T,>(list: readonly T[]): T => list[Math.floor(next() * list.length)]! };
}

class Session {
  readonly expected = new Map<string, Expected>();
  /** The id the program answered for each name (temporary while offline). */
  readonly ids = new Map<string, unknown>();
  changes = 0;
  private serial = 0;

  constructor(private readonly adapter: CloudDirectusAdapter, private readonly orgId: number) {}

  private op(kind: Kind, action: 'save' | 'remove'): Op {
    const name = KINDS[kind][action];
    return (this.adapter as unknown as Record<string, Op>)[name]!.bind(this.adapter);
  }

  private idOf(ref: Ref): unknown {
    return 'fixed' in ref ? ref.fixed : this.ids.get(ref.name);
  }

  async create(kind: Kind, fields: Record<string, unknown>, refs: Record<string, Ref> = {}, lines?: Array<[number, number]>): Promise<string> {
    this.serial += 1;
    const label = kind === 'organization_users' ? `m${this.serial}@soak.test` : kind === 'stock_transfers' ? `TRF-${700000 + this.serial}` : `${kind}-${this.serial}`;
    const record: R = { organization_id: this.orgId, ...fields, [KINDS[kind].name]: label };
    for (const [field, ref] of Object.entries(refs)) record[field] = this.idOf(ref);
    const args: unknown[] = [record];
    if (lines) args.push(lines.map(([variant_id, quantity]) => ({ variant_id, quantity })));
    const saved = await this.op(kind, 'save')(...args);
    this.ids.set(label, saved.id);
    this.expected.set(label, { kind, fields: { ...fields }, refs: { ...refs }, ...(lines ? { lines } : {}) });
    this.changes += 1;
    return label;
  }

  /** Remembers a record that the service already had before the session. */
  adopt(kind: Kind, label: string, id: unknown, fields: Record<string, unknown>): void {
    this.ids.set(label, id);
    this.expected.set(label, { kind, fields: { ...fields }, refs: {} });
  }

  /** Changes only the given fields, by the id the program answered (temporary or not). */
  async edit(label: string, fields: Record<string, unknown>, lines?: Array<[number, number]>): Promise<void> {
    const expected = this.expected.get(label)!;
    const args: unknown[] = [{ id: this.ids.get(label), ...fields }];
    if (lines) args.push(lines.map(([variant_id, quantity]) => ({ variant_id, quantity })));
    await this.op(expected.kind as Kind, 'save')(...args);
    Object.assign(expected.fields, fields);
    if (lines) expected.lines = lines;
    this.changes += 1;
  }

  async remove(label: string): Promise<void> {
    const expected = this.expected.get(label)!;
    await this.op(expected.kind as Kind, 'remove')(this.ids.get(label));
    expected.deleted = true;
    this.changes += 1;
  }

  labels(kind: Kind, test: (e: Expected, label: string) => boolean = () => true): string[] {
    return [...this.expected].filter(([label, e]) => e.kind === kind && !e.deleted && test(e, label)).map(([label]) => label);
  }
}

interface Tally {
  dropped: string[];
  doubled: string[];
  resurrected: string[];
  wrongReferences: string[];
}

/** Compares the service's rows with what the user did. */
function audit(session: Session, rowsOf: (kind: CollectionName) => R[]): Tally {
  const tally: Tally = { dropped: [], doubled: [], resurrected: [], wrongReferences: [] };
  const cloudIdOf = new Map<string, unknown>();
  const byName = new Map<string, R[]>();
  for (const kind of Object.keys(KINDS) as Kind[]) {
    for (const row of rowsOf(kind)) {
      const label = String(row[KINDS[kind].name]);
      byName.set(label, [...(byName.get(label) ?? []), row]);
    }
  }
  for (const [label, expected] of session.expected) {
    const rows = byName.get(label) ?? [];
    if (expected.deleted) {
      if (rows.length) tally.resurrected.push(label);
      continue;
    }
    if (rows.length > 1) tally.doubled.push(label);
    const [row] = rows;
    if (!row) {
      tally.dropped.push(label);
      continue;
    }
    cloudIdOf.set(label, row.id);
    const differs = Object.entries(expected.fields).filter(([field, value]) => row[field] !== value);
    if (differs.length) tally.dropped.push(`${label} (${differs.map(([f]) => `${f}=${String(row[f])}`).join(', ')})`);
  }
  for (const [label, expected] of session.expected) {
    const row = byName.get(label)?.[0];
    if (!row || expected.deleted) continue;
    for (const [field, ref] of Object.entries(expected.refs)) {
      const want = 'fixed' in ref ? ref.fixed : cloudIdOf.get(ref.name);
      if (normalizeId(row[field]) !== normalizeId(want) || (normalizeId(row[field]) ?? 0) >= TEMPORARY_ID_FLOOR) {
        tally.wrongReferences.push(`${label}.${field}=${String(row[field])}, wanted ${String(want)}`);
      }
    }
    if (expected.lines) {
      const lines = rowsOf('stock_transfer_items')
        .filter((l) => normalizeId(l.transfer_id) === normalizeId(row.id))
        .map((l) => [Number(l.variant_id), Number(l.quantity)]);
      if (JSON.stringify(lines) !== JSON.stringify(expected.lines)) {
        const wrong = lines.length > expected.lines.length ? tally.doubled : tally.dropped;
        wrong.push(`${label} lines ${JSON.stringify(lines)}, wanted ${JSON.stringify(expected.lines)}`);
      }
    }
  }
  return tally;
}

describe('a long offline session', () => {
  it('reaches the service as the user left it: nothing dropped, doubled, resurrected or pointing wrong', async () => {
    // As inside the desktop host: the queue and the offline copies in a real SQLite database.
    const bridge = createSqliteBridge();
    setBridgeTransport(bridge.transport);
    onTestFinished(() => {
      setBridgeTransport(null);
      bridge.close();
    });
    SyncManager.useStore(new DatabaseQueueStore());
    localStorage.setItem(ACTIVE_ORG_KEY, String(shop.orgId));
    const base = new CloudStorageBase({ client: signedInClient(shop.fake), localAdapter: new LocalStorageAdapter(new DatabaseCopyStore()) });
    const cloud = new CloudDirectusAdapter({ base });
    const { control } = shop.fake;
    const orgId = shop.orgId;
    const session = new Session(cloud, orgId);
    const random = generator(20261217);

    // Records the service already has: they get partial edits and deletes while offline.
    const seeded: Array<[Kind, R]> = [
      ...control.seed('colors', Array.from({ length: 12 }, (_, i) => ({ organization_id: orgId, name: `رنگ ابری ${i}`, hex: '#abcdef', status: 'active' }))).map((r) => ['colors', r] as [Kind, R]),
      ...control.seed('brands', Array.from({ length: 8 }, (_, i) => ({ organization_id: orgId, name: `برند ابری ${i}`, code: `cloud-${i}` }))).map((r) => ['brands', r] as [Kind, R]),
      ...control.seed('warehouses', Array.from({ length: 4 }, (_, i) => ({ organization_id: orgId, name: `انبار ابری ${i}`, code: `CW${i}` }))).map((r) => ['warehouses', r] as [Kind, R]),
      ...control.seed('organization_users', Array.from({ length: 4 }, (_, i) => ({ organization_id: orgId, email: `cloud${i}@soak.test`, role: 'viewer', status: 'active' }))).map((r) => ['organization_users', r] as [Kind, R]),
    ];
    for (const [kind, row] of seeded) {
      const { id, organization_id: _org, ...fields } = row;
      session.adopt(kind, String(row[KINDS[kind].name]), id, fields);
    }

    control.setDown(true);
    const group = () => ({ name: random.pick(session.labels('size_groups')) });
    const warehouse = () => ({ name: random.pick(session.labels('warehouses')) });
    const variant = () => 1 + Math.floor(random.next() * 40);
    const linesOf = () => Array.from({ length: 1 + Math.floor(random.next() * 3) }, () => [variant(), 1 + Math.floor(random.next() * 5)] as [number, number]);

    for (let i = 0; i < 6; i++) await session.create('size_groups', { category: `c${i}` });
    for (let i = 0; i < 5; i++) await session.create('warehouses', { code: `OW${i}`, type: 'warehouse' });
    for (let i = 0; i < 4; i++) await session.create('categories', { sort: i });
    for (let round = 0; round < 20; round++) {
      await session.create('sizes', { sort: round }, { size_group_id: group() });
      await session.create('categories', { sort: round }, { parent_id: { name: random.pick(session.labels('categories')) } });
      await session.create('collections', { description: `مجموعه ${round}` });
      await session.create('brands', { code: `offline-${round}` });
      await session.create('seasons', { code: `S${round}` });
      await session.create('colors', { hex: '#112233' });
      await session.create('warehouse_locations', { code: `L${round}` }, { warehouse_id: warehouse() });
      const from = warehouse();
      let to = warehouse();
      while (to.name === from.name) to = warehouse();
      await session.create('stock_transfers', { status: 'draft' }, { from_warehouse_id: from, to_warehouse_id: to }, linesOf());
      await session.create('organization_users', { role: 'sales', status: 'active' });
      if (round % 3 === 0) await session.create('size_groups', { category: `c${10 + round}` });
    }
    // Edits by temporary id (some only one field), partial edits of cloud records, deletes of both.
    for (let round = 0; round < 16; round++) {
      await session.edit(random.pick(session.labels('sizes')), { sort: 100 + round });
      await session.edit(random.pick(session.labels('categories')), { description: `ویرایش ${round}` });
      await session.edit(random.pick(session.labels('colors', (_, l) => l.startsWith('رنگ ابری'))), { hex: `#0000${String(10 + round)}` });
      await session.edit(random.pick(session.labels('brands', (_, l) => l.startsWith('برند ابری'))), { code: `edited-${round}` });
      await session.edit(random.pick(session.labels('warehouse_locations')), { code: `L-${round}` });
      await session.edit(random.pick(session.labels('stock_transfers')), { notes: `یادداشت ${round}` }, round % 2 ? linesOf() : undefined);
      await session.edit(random.pick(session.labels('organization_users')), { role: 'manager' });
    }
    const leaves: Kind[] = ['seasons', 'collections', 'colors', 'brands', 'warehouse_locations', 'organization_users', 'stock_transfers'];
    for (let i = 0; i < 21; i++) await session.remove(random.pick(session.labels(leaves[i % leaves.length]!)));
    const queued = (await SyncManager.getQueue()).length;
    expect(session.changes).toBeGreaterThanOrEqual(300);

    // Back online, with failures: a size group's creation, a transfer's lines, one location.
    control.setDown(false);
    control.fail({ path: '/items/size_groups', method: 'POST', status: 500, times: 2 });
    control.fail({ path: '/items/stock_transfer_items', method: 'POST', status: 500, times: 3 });
    control.fail({ path: '/items/warehouse_locations', method: 'POST', status: 500, times: 1 });

    // While the replay runs: an edit and a delete by temporary id of records it is creating right
    // then, and of records it has not sent yet.
    const [sentSeason, laterSeason] = session.labels('seasons').slice(-2) as [string, string];
    const colors = session.labels('colors', (_, l) => l.startsWith('colors-'));
    const [sentColor, laterColor] = colors.slice(-2) as [string, string];
    const posting = (label: string) => (r: { method: string; body: unknown }) => r.method === 'POST' && (r.body as R | null)?.name === label;
    const meanwhile = Promise.all([
      control.waitForRequest(posting(sentSeason)).then(() => session.remove(sentSeason)),
      control.waitForRequest(posting(sentColor)).then(() => session.edit(sentColor, { hex: '#fedcba' })),
      control.waitForRequest((r) => r.method === 'POST' && r.path === '/items/brands').then(async () => {
        await session.remove(laterSeason);
        await session.edit(laterColor, { hex: '#abcabc' });
      }),
    ]);

    let runs = 0;
    while ((await SyncManager.getQueue()).length > 0 && runs < 8) {
      await SyncManager.syncLocalToCloud(cloud);
      runs += 1;
    }
    await meanwhile;
    while ((await SyncManager.getQueue()).length > 0 && runs < 12) {
      await SyncManager.syncLocalToCloud(cloud);
      runs += 1;
    }

    const tally = audit(session, (kind) => control.items(kind).filter((r) => kind === 'stock_transfer_items' || kind === 'warehouse_locations' || normalizeId(r.organization_id) === orgId));
    console.log(
      `replay soak: ${session.changes} changes (${queued} queued entries), ${runs} replays: ${tally.dropped.length} dropped, ` +
        `${tally.doubled.length} doubled, ${tally.resurrected.length} resurrected, ${tally.wrongReferences.length} wrong references`,
    );
    expect(tally).toEqual({ dropped: [], doubled: [], resurrected: [], wrongReferences: [] });
    expect(await SyncManager.getQueue()).toEqual([]);
    // The copies hold no temporary id any more, neither as a record's own nor in a reference, and
    // nothing went to localStorage.
    const db = bridge.database('pelmora.db');
    const copies = db.prepare('SELECT records FROM cloud_copies').all() as Array<{ records: string }>;
    const temporary = copies
      .flatMap((row) => JSON.parse(row.records) as R[])
      .filter((r) => Object.entries(r).some(([field, value]) => (field === 'id' || field.endsWith('_id')) && (normalizeId(value) ?? 0) >= TEMPORARY_ID_FLOOR));
    expect(temporary).toEqual([]);
    expect(Object.keys(localStorage).filter((key) => key.startsWith('pelmora_db_') || key === 'pelmora_sync_queue')).toEqual([]);
    // Hundreds of steps against a real database and service: a busy two-core machine needs far more than the usual limit.
  }, 120_000);
});

/** A record made offline: its save's arguments after the record, the field its label goes in, and the children that must land with it. */
type Made = { kind: CollectionName; op: string; fields: R; args?: unknown[]; labelField?: string; children?: Array<{ kind: CollectionName; parent: string; count: number }> };
const PRODUCTION_STAGES = [
  { stage_type: 'cutting', contractor_id: 11, unit_fee: 5000, total_fee: 50_000, quantity_sent: 10, quantity_received: 10, status: 'completed' },
  { stage_type: 'sewing', contractor_id: 11, unit_fee: 20_000, total_fee: 200_000, quantity_sent: 10, quantity_received: 10, status: 'completed' },
];
// [kind made offline, a record made offline that points at it (field, kind, operation, fields)]
const CASES: Array<[Made, { field: string } & Made | null]> = [
  [{ kind: 'customers', op: 'saveCustomer', fields: { phone: '09120000001' } }, { field: 'customer_id', kind: 'person_transactions', op: 'savePersonTransaction', fields: { party_type: 'customer', type: 'debtor', amount: 250, description: 'child' } }],
  [{ kind: 'size_groups', op: 'saveSizeGroup', fields: { category: 'apparel' } }, { field: 'size_group_id', kind: 'sizes', op: 'saveSize', fields: { name: 'XL', code: 'XL' } }],
  [{ kind: 'warehouses', op: 'saveWarehouse', fields: { code: 'KW' } }, { field: 'warehouse_id', kind: 'warehouse_locations', op: 'saveLocation', fields: { name: 'A1', code: 'A1' } }],
  [{ kind: 'colors', op: 'saveColor', fields: { hex: '#123456' } }, null],
  [{ kind: 'categories', op: 'saveCategory', fields: {} }, null],
  [{ kind: 'collections', op: 'saveCollection', fields: {} }, null],
  [{ kind: 'brands', op: 'saveBrand', fields: {} }, null],
  [{ kind: 'seasons', op: 'saveSeason', fields: {} }, null],
  [{ kind: 'suppliers', op: 'saveSupplier', fields: {} }, { field: 'supplier_id', kind: 'purchase_orders', op: 'savePurchaseOrder', fields: { warehouse_id: 1, status: 'ordered' } }],
  [{ kind: 'expense_categories', op: 'saveExpenseCategory', fields: { title: 'کرایه' } }, null],
  [{ kind: 'financial_accounts', op: 'saveFinancialAccount', fields: { type: 'cash', initial_balance: 0 } }, null],
  [{ kind: 'raw_materials', op: 'saveRawMaterial', fields: { unit: 'meter' } }, null],
  [{ kind: 'contractors', op: 'saveContractor', fields: {} }, null],
  [{ kind: 'size_guide_templates', op: 'saveSizeGuideTemplate', fields: { type: 'clothing', unit: 'cm' } }, { field: 'template_id', kind: 'size_guide_measurements', op: 'saveSizeGuideMeasurement', fields: { name: 'قد', code: 'L' } }],
  [
    {
      kind: 'production_orders', op: 'saveProductionOrder', labelField: 'notes', fields: { product_id: 1, total_quantity: 10, status: 'completed', target_warehouse_id: 1 },
      args: [[{ variant_id: 5, quantity_planned: 6 }, { variant_id: 6, quantity_planned: 4 }], PRODUCTION_STAGES],
      children: [{ kind: 'production_order_items', parent: 'production_order_id', count: 2 }, { kind: 'production_stages', parent: 'production_order_id', count: 2 }],
    },
    null,
  ],
  [
    {
      kind: 'purchase_orders', op: 'savePurchaseOrder', labelField: 'notes', fields: { supplier_id: 1, warehouse_id: 1, status: 'received' },
      args: [[{ variant_id: 5, quantity_ordered: 10, unit_cost: 90_000 }]],
      children: [{ kind: 'purchase_order_items', parent: 'purchase_order_id', count: 1 }, { kind: 'inventory_movements', parent: 'reference_id', count: 1 }],
    },
    null,
  ],
];

describe('a replay cut short after the service took a creation', () => {
  it('every queued collection of the service keeps a creation key', () => {
    expect([...QUEUED_COLLECTIONS].sort()).toEqual(Object.keys(REPLAY_STEPS).sort());
  });

  it.each(CASES.map((c) => [c[0].kind, ...c] as const))('%s: restarted and replayed, every record lands once and what points at it points at that one', async (_kind, made, child) => {
    const bridge = createSqliteBridge();
    setBridgeTransport(bridge.transport);
    onTestFinished(() => {
      setBridgeTransport(null);
      bridge.close();
    });
    localStorage.setItem(ACTIVE_ORG_KEY, String(shop.orgId));
    // A program start: the queue read from the database, a fresh adapter.
    const start = () => {
      SyncManager.useStore(new DatabaseQueueStore());
      const base = new CloudStorageBase({ client: signedInClient(shop.fake), localAdapter: new LocalStorageAdapter(new DatabaseCopyStore()) });
      return new CloudDirectusAdapter({ base }) as unknown as Record<string, Op>;
    };
    const { control } = shop.fake;
    serial += 1;
    const label = `${made.kind}-kill-${serial}`;
    const nameField = made.labelField ?? (made.kind === 'expense_categories' ? 'title' : 'name');
    if (made.kind === 'production_orders') control.seed('contractors', [{ id: 11, organization_id: shop.orgId, name: 'خیاطی', current_balance: 0 }]);
    let cloud = start();
    control.setDown(true);
    const parent = (await cloud[made.op]!({ organization_id: shop.orgId, ...made.fields, [nameField]: label }, ...(made.args ?? []))) as R;
    if (child) await cloud[child.op]!({ organization_id: shop.orgId, ...child.fields, [child.field]: parent.id });
    control.setDown(false);
    // The creation reaches the service and the program stops before it hears back.
    control.fail({ path: `/items/${made.kind}`, method: 'POST', afterWrite: true, times: 1 });
    await SyncManager.syncLocalToCloud(cloud as never);
    expect(control.items(made.kind).filter((r) => r[nameField] === label)).toHaveLength(1);

    cloud = start();
    await SyncManager.syncLocalToCloud(cloud as never);
    await SyncManager.syncLocalToCloud(cloud as never);
    const landed = control.items(made.kind).filter((r) => r[nameField] === label);
    expect(landed).toHaveLength(1);
    // Found again by what the program answered offline: the key it landed with, and its number when it has one.
    expect(landed[0]!.client_key).toBe(parent.client_key);
    for (const field of ['order_number', 'purchase_number']) if (field in parent) expect(landed[0]![field]).toBe(parent[field]);
    for (const whole of made.children ?? []) {
      expect(control.items(whole.kind).filter((r) => normalizeId(r[whole.parent]) === normalizeId(landed[0]!.id)), whole.kind).toHaveLength(whole.count);
      expect(control.items(whole.kind).filter((r) => (normalizeId(r[whole.parent]) ?? 0) >= TEMPORARY_ID_FLOOR)).toEqual([]);
    }
    if (made.kind === 'production_orders') {
      expect(landed[0]!.credited_fees).toEqual({ 11: 250_000 });
      expect(control.items('contractors').find((c) => c.id === 11)).toMatchObject({ current_balance: 250_000 });
    }
    if (child) {
      const children = control.items(child.kind).filter((r) => normalizeId(r[child.field]) === normalizeId(landed[0]!.id));
      expect(children).toHaveLength(1);
      expect(control.items(child.kind).filter((r) => (normalizeId(r[child.field]) ?? 0) >= TEMPORARY_ID_FLOOR)).toEqual([]);
    }
    expect(await SyncManager.getQueue()).toEqual([]);
  });
});

describe('chains of changes made offline', () => {
  /** A program start: the queue read from the database, a fresh adapter, the shop active. */
  function useDatabase() {
    const bridge = createSqliteBridge();
    setBridgeTransport(bridge.transport);
    onTestFinished(() => {
      setBridgeTransport(null);
      bridge.close();
    });
  }
  const start = (orgId: number) => {
    localStorage.setItem(ACTIVE_ORG_KEY, String(orgId));
    SyncManager.useStore(new DatabaseQueueStore());
    const base = new CloudStorageBase({ client: signedInClient(shop.fake), localAdapter: new LocalStorageAdapter(new DatabaseCopyStore()) });
    return new CloudDirectusAdapter({ base });
  };
  /** Replays until the queue is empty (a few rounds at most); `kill` cuts the connection of the k-th write after the service took it, then the program starts again. */
  async function replay(orgId: number, cloud: CloudDirectusAdapter, kill?: { method: string; skip: number }): Promise<void> {
    const { control } = shop.fake;
    if (kill !== undefined) {
      control.fail({ path: /^\/items\//, method: kill.method, afterWrite: true, skip: kill.skip, times: 1 });
      await SyncManager.syncLocalToCloud(cloud);
      control.clearFaults();
      cloud = start(orgId);
    }
    for (let i = 0; i < 4 && (await SyncManager.getQueue()).length > 0; i++) await SyncManager.syncLocalToCloud(cloud);
    expect(await SyncManager.getQueue()).toEqual([]);
  }

  const line = (variant_id: number, unit_price: number) => ({ variant_id, quantity: 1, unit_price });

  // No kill, or a kill after each of the replay's creations (the sales', the next shift's) and changes (the close's).
  const kills = [undefined, ...[0, 1, 2, 3, 4].map((skip) => ({ method: 'POST', skip })), ...[0, 1].map((skip) => ({ method: 'PATCH', skip }))];
  it.each(kills.map((kill) => [kill ? `${kill.method} ${kill.skip + 1}` : 'nothing', kill] as const))('a shift closed and the next one opened offline, killed after %s: both land, each with its own sales', async (_killed, kill) => {
    useDatabase();
    const { control } = shop.fake;
    const org = Number(control.addOrganization({ name: `فروشگاه زنجیره ${Math.random()}` }, shop.ownerId).id);
    control.seed('warehouses', [{ organization_id: org, name: 'Shop' }]);
    const [warehouse] = control.items('warehouses').filter((w) => normalizeId(w.organization_id) === org);
    const shopId = normalizeId(warehouse!.id)!;
    control.seed('inventory_items', [11, 12].map((variant_id) => ({ organization_id: org, variant_id, warehouse_id: shopId, quantity: 20, reserved_quantity: 0, damaged_quantity: 0 })));
    let cloud = start(org);
    await cloud.getFinancialAccounts({ organization_id: org });
    const sale = (key: string, shift: unknown, price: number) =>
      cloud.submitSale({ sale_key: key, organization_id: org, warehouse_id: shopId, payment_method: 'cash', user_created: 'u-1', pos_shift_id: shift, lines: [line(11, price)] } as never);
    const first = await cloud.savePosShift({ organization_id: org, user_id: 'u-1', warehouse_id: shopId, opening_balance: 0 });
    await sale(`chain-${_killed}-1`, first.id, 100_000);
    await sale(`chain-${_killed}-2`, first.id, 200_000);

    control.setDown(true);
    await sale(`chain-${_killed}-3`, first.id, 300_000);
    await sale(`chain-${_killed}-4`, first.id, 400_000);
    expect(await cloud.closePosShift(first.id, 1_250_000)).toMatchObject({ status: 'closed', closing_balance: '1250000' });
    const second = await cloud.savePosShift({ organization_id: org, user_id: 'u-1', warehouse_id: shopId, opening_balance: 100_000 });
    expect(normalizeId(second.id)).not.toBe(normalizeId(first.id));
    expect(await cloud.getActivePosShift('u-1', shopId)).toMatchObject({ id: second.id });
    await sale(`chain-${_killed}-5`, second.id, 50_000);
    control.setDown(false);
    cloud = start(org);
    await replay(org, cloud, kill);

    const shifts = control.items('pos_shifts').filter((s) => normalizeId(s.organization_id) === org).sort((a, b) => Number(a.id) - Number(b.id));
    expect(shifts).toEqual([
      expect.objectContaining({ id: first.id, status: 'closed', closing_balance: '1250000', total_orders_count: 4 }),
      expect.objectContaining({ status: 'open', opening_balance: 100_000 }),
    ]);
    const orders = control.items('orders').filter((o) => normalizeId(o.organization_id) === org);
    expect(orders).toHaveLength(5);
    const shiftOf = (n: number) => normalizeId(orders.find((o) => o.sale_key === `chain-${_killed}-${n}`)?.pos_shift_id);
    expect([1, 2, 3, 4, 5].map(shiftOf)).toEqual([first.id, first.id, first.id, first.id, shifts[1]!.id].map(normalizeId));
  });
});

describe('chains of changes of every queued kind', () => {
  const start = (orgId: number) => {
    localStorage.setItem(ACTIVE_ORG_KEY, String(orgId));
    SyncManager.useStore(new DatabaseQueueStore());
    const base = new CloudStorageBase({ client: signedInClient(shop.fake), localAdapter: new LocalStorageAdapter(new DatabaseCopyStore()) });
    return new CloudDirectusAdapter({ base }) as unknown as Record<string, Op>;
  };
  type Chain = 'made offline, edited twice' | 'made and deleted offline' | 'held by the service, edited twice offline' | 'held by the service, edited and deleted offline';
  const CHAINS: Chain[] = ['made offline, edited twice', 'made and deleted offline', 'held by the service, edited twice offline', 'held by the service, edited and deleted offline'];
  // No kill, or the connection cut after the service took the replay's first creation or first change (the program starts again).
  const KILLS: Array<Fault | null> = [null, { path: /^\/items\//, method: 'POST', afterWrite: true, times: 1 }, { path: /^\/items\//, method: 'PATCH', afterWrite: true, times: 1 }];
  // A warehouse is deleted only when the service says it holds no stock.
  const ASKS_THE_SERVICE_TO_DELETE = new Set<CollectionName>(['warehouses']);
  const rows = CASES.flatMap(([made]) => CHAINS.flatMap((chain) => KILLS.map((kill) => [made.kind, chain, kill ? `killed after its first ${kill.method}` : 'not killed', made, kill] as const)));

  it.each(rows)('%s %s, %s: the service holds what the user left', async (_kind, chain, _killed, made, kill) => {
    const bridge = createSqliteBridge();
    setBridgeTransport(bridge.transport);
    onTestFinished(() => {
      setBridgeTransport(null);
      bridge.close();
    });
    const { control } = shop.fake;
    serial += 1;
    const label = `${made.kind}-chain-${serial}`;
    const nameField = made.labelField ?? (made.kind === 'expense_categories' ? 'title' : 'name');
    if (made.kind === 'production_orders') control.seed('contractors', [{ id: 11, organization_id: shop.orgId, name: 'خیاطی', current_balance: 0 }]);
    let cloud = start(shop.orgId);
    const save = (record: R, ...args: unknown[]) => cloud[made.op]!(record, ...args);
    const remove = (id: unknown) => cloud[REPLAY_STEPS[made.kind]!.remove!]!(id);
    const held = chain.startsWith('held');
    if (!held) control.setDown(true);
    const record = await save({ organization_id: shop.orgId, ...made.fields, [nameField]: label }, ...(made.args ?? []));
    control.setDown(true);
    await save({ id: record.id, [nameField]: `${label}-b` });
    if (chain.endsWith('edited twice') || chain.endsWith('edited twice offline')) await save({ id: record.id, [nameField]: `${label}-c` });
    else if (held && ASKS_THE_SERVICE_TO_DELETE.has(made.kind)) await expect(remove(record.id)).rejects.toThrow();
    else await remove(record.id);
    control.setDown(false);
    control.clearRequests();
    if (kill) {
      control.fail(kill);
      await SyncManager.syncLocalToCloud(cloud as never);
      control.clearFaults();
      cloud = start(shop.orgId);
    }
    for (let i = 0; i < 4 && (await SyncManager.getQueue()).length > 0; i++) await SyncManager.syncLocalToCloud(cloud as never);
    expect(await SyncManager.getQueue()).toEqual([]);

    const landed = control.items(made.kind).filter((r) => String(r[nameField] ?? '').startsWith(label));
    if (chain === 'made and deleted offline') {
      expect(landed).toEqual([]);
      // The service never heard of it.
      expect(control.requestsTo(`/items/${made.kind}`).filter((r) => r.method !== 'GET')).toEqual([]);
      return;
    }
    if (chain.endsWith('deleted offline')) {
      // A kind whose delete must ask the service first is not deleted offline: the edit before it lands.
      expect(landed.map((r) => r[nameField])).toEqual(ASKS_THE_SERVICE_TO_DELETE.has(made.kind) ? [`${label}-b`] : []);
      return;
    }
    expect(landed.map((r) => r[nameField])).toEqual([`${label}-c`]);
    if (held) expect(normalizeId(landed[0]!.id)).toBe(normalizeId(record.id));
    for (const whole of made.children ?? []) {
      // A movement names its document by kind and id: another kind's document may have the same id.
      const ofThis = (r: R) => normalizeId(r[whole.parent]) === normalizeId(landed[0]!.id) && (whole.kind !== 'inventory_movements' || r.reference_type === 'purchase_order');
      expect(control.items(whole.kind).filter(ofThis), whole.kind).toHaveLength(whole.count);
    }
  });
});

describe('saves the service cannot take', () => {
  // [operation, the record, the field it is found by]
  const SAVES: Array<[string, R, string]> = [
    ['addWooCommerceLog', { action: 'sync_stock', direction: 'outbound', status: 'error', message: 'offline-log' }, 'message'],
    ['saveIntegrationMapping', { entity_type: 'variant', pelmora_id: 5, external_id: 'woo-77', sku: 'offline-map' }, 'sku'],
    ['saveSizeGuideTemplate', { name: 'offline-guide', type: 'clothing', unit: 'cm' }, 'name'],
  ];
  const collectionOf = (op: string) => (Object.entries(REPLAY_STEPS) as Array<[CollectionName, { save?: string }]>).find(([, step]) => step.save === op)![0];

  it.each(SAVES)('%s inside the desktop program: kept on the device, queued, and landing once the service is back', async (op, record, field) => {
    const { cloud } = cloudInventory(shop.fake, shop.orgId);
    const kind = collectionOf(op);
    serial += 1;
    const label = `${String(record[field])}-${serial}`;
    shop.fake.control.setDown(true);
    const saved = (await (cloud as unknown as Record<string, Op>)[op]!({ organization_id: shop.orgId, ...record, [field]: label })) as R;
    expect(normalizeId(saved.id)).toBeGreaterThanOrEqual(TEMPORARY_ID_FLOOR);
    expect(await SyncManager.getQueue()).toEqual([expect.objectContaining({ action: 'CREATE', collection: kind, organizationId: shop.orgId })]);
    shop.fake.control.setDown(false);
    await SyncManager.syncLocalToCloud(cloud);
    expect(await SyncManager.getQueue()).toEqual([]);
    expect(shop.fake.control.items(kind).filter((r) => r[field] === label)).toEqual([expect.objectContaining({ organization_id: shop.orgId })]);
  });

  it.each(SAVES)('%s in a plain browser: refused as unreachable, nothing kept as if saved', async (op, record, field) => {
    vi.mocked(isDesktopHost).mockReturnValue(false);
    const { cloud } = cloudInventory(shop.fake, shop.orgId);
    const kind = collectionOf(op);
    serial += 1;
    const label = `${String(record[field])}-${serial}`;
    shop.fake.control.setDown(true);
    await expect((cloud as unknown as Record<string, Op>)[op]!({ organization_id: shop.orgId, ...record, [field]: label })).rejects.toMatchObject({ unreachable: true });
    expect((await cloud.localAdapter.engine.getItems(kind)).filter((r) => r[field] === label)).toEqual([]);
  });
});
