// What only the desktop engine does: its tables, the one-time copy, mirrors and the restore reload.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSqliteBridge, type SqliteBridge } from '../../tests/support/sqlite-bridge';
import { fillStorageFor, makeSqliteEngine, MOVEMENT_READS, readMovement } from '../../tests/support/store-engines';
import { setBridgeTransport } from '../platform/bridge';
import { COLLECTIONS } from './collections';
import type { RecordStore } from './record-store';
import { MAX_RECORD_ID } from './records';
import { SqlConnection } from './sql-connection';
import { figuresIndex } from './sqlite-schema';
import { DATA_RESTORED_EVENT, MIRROR_DELAY_MS, SqliteCollectionStore } from './sqlite-collection-store';

const copyOf = (collection: string) => JSON.parse(localStorage.getItem(`pelmora_db_${collection}`) ?? 'null');

describe('SQLite engine', () => {
  let bridge: SqliteBridge;
  const stores: SqliteCollectionStore[] = [];
  const start = async () => {
    setBridgeTransport(bridge.transport);
    const store = new SqliteCollectionStore({ useDatabase: () => true });
    stores.push(store);
    await store.init();
    return store;
  };
  const rows = (sql: string) => bridge.database('pelmora.db').prepare(sql).all() as Array<Record<string, unknown>>;

  beforeEach(() => {
    bridge = createSqliteBridge();
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    stores.splice(0).forEach((s) => s.dispose());
    bridge.close();
    setBridgeTransport(null);
    vi.restoreAllMocks();
  });

  it('creates one table and one organization index per collection, in the list order', async () => {
    await start();
    const tables = rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'search%' AND name NOT LIKE 'kept_%' AND name NOT IN ('stock_totals', 'order_figures', 'variant_sales') ORDER BY rowid").map((r) => r.name);
    expect(tables).toEqual([...COLLECTIONS]);
    expect([tables.length, tables[0], tables[47]]).toEqual([48, 'organizations', 'raw_material_movements']);
    const indexes = new Set(rows("SELECT name FROM sqlite_master WHERE type = 'index'").map((r) => r.name));
    for (const name of COLLECTIONS) expect(indexes).toContain(`idx_${name}_org`);
    expect(rows('PRAGMA table_info(products)').map((c) => c.name)).toEqual(['id', 'organization_id', 'data', 'date_created', 'date_updated']);
  });

  it("gives a database made before the figures' columns those columns and their indexes, once, changing no record", async () => {
    setBridgeTransport(bridge.transport);
    await SqlConnection.open();
    const old = bridge.database('pelmora.db');
    old.exec(
      'CREATE TABLE inventory_items (id INTEGER PRIMARY KEY, organization_id INTEGER, data TEXT NOT NULL, ' +
        'date_created TEXT DEFAULT CURRENT_TIMESTAMP, date_updated TEXT DEFAULT CURRENT_TIMESTAMP)',
    );
    // An index of the same name over other columns, as an earlier version may have left.
    old.exec('ALTER TABLE inventory_items ADD COLUMN f_quantity GENERATED ALWAYS AS (json_extract(data, \'$.quantity\')) VIRTUAL');
    old.exec('CREATE INDEX idx_inventory_items_figures ON inventory_items (organization_id, f_quantity)');
    const records = [{ id: 1, variant_id: 7, quantity: '3' }, { id: 2, variant_id: '8', quantity: 2.5, safety_stock: null }, { id: 3 }];
    for (const r of records) old.prepare('INSERT INTO inventory_items (id, organization_id, data) VALUES (?, 1, ?)').run(r.id, JSON.stringify(r));
    for (let run = 0; run < 2; run++) {
      const store = await start();
      expect(store.hasDatabase).toBe(true);
      expect(await store.getItems('inventory_items', 1)).toEqual(records);
    }
    // The columns hold exactly what the path expressions give, text and number alike.
    expect(rows('SELECT f_variant_id AS v, f_quantity AS q, f_safety_stock AS s FROM inventory_items ORDER BY id')).toEqual(
      rows("SELECT json_extract(data, '$.variant_id') AS v, json_extract(data, '$.quantity') AS q, json_extract(data, '$.safety_stock') AS s FROM inventory_items ORDER BY id"),
    );
    expect(rows("SELECT name FROM pragma_table_xinfo('inventory_items') WHERE name = 'f_quantity'")).toHaveLength(1);
    const plan = rows(`EXPLAIN QUERY PLAN SELECT TOTAL(f_quantity) FROM inventory_items ${figuresIndex('inventory_items')} WHERE organization_id = 1`);
    expect(plan.map((r) => r.detail).join(' ')).toContain('USING INDEX idx_inventory_items_figures (organization_id=?)');
    expect(rows("SELECT sql FROM sqlite_master WHERE name = 'idx_inventory_items_figures'")[0]?.sql).toMatch(/f_variant_id, f_warehouse_id, f_quantity, .*f_safety_stock\)$/);
  });

  describe('one-time copy from the local copies', () => {
    beforeEach(() => {
      localStorage.setItem('pelmora_db_organizations', JSON.stringify([{ id: 1, name: 'Shop' }]));
      localStorage.setItem('pelmora_db_products', JSON.stringify([{ id: 2, organization_id: 1 }, { title: 'no id' }, { id: 3, organization_id: '5' }]));
      localStorage.setItem('pelmora_db_brands', '{broken');
    });

    it('copies every record with an id on the first start, and nothing on the second', async () => {
      await start();
      expect(rows('SELECT id, organization_id FROM products ORDER BY id')).toEqual([
        { id: 2, organization_id: 1 },
        { id: 3, organization_id: 1 },
      ]);
      expect(rows('SELECT id FROM organizations')).toHaveLength(1);

      localStorage.setItem('pelmora_db_products', JSON.stringify([{ id: 9, organization_id: 1 }]));
      await start();
      expect(rows('SELECT id FROM products ORDER BY id').map((r) => r.id)).toEqual([2, 3]);
    });

    it('reads its lists from the database afterwards, not from the copies', async () => {
      const store = await start();
      localStorage.setItem('pelmora_db_products', '[]');
      expect(await store.getItems('products', 1)).toHaveLength(2);
    });
  });

  it.each([
    ['a numeric text owner', { id: 1, organization_id: '5' }, 1, [1]],
    ['an expanded owner', { id: 1, organization_id: { id: 5 } }, 5, [5]],
    ['owner 0, seen by every organization', { id: 1, organization_id: 0 }, 0, [1, 5]],
    ['no owner', { id: 1 }, 1, [1]],
  ])('files %s under organization column %i', async (_label, record, column, seenBy) => {
    const store = await start();
    await store.saveItem('customers', record);
    expect(rows('SELECT organization_id FROM customers')).toEqual([{ organization_id: column }]);
    for (const org of [1, 5]) expect((await store.getItems('customers', org)).length).toBe(seenBy.includes(org) ? 1 : 0);
  });

  it('rejects a failed write with an English storage error and keeps memory and copies unchanged', async () => {
    const store = await start();
    await store.saveItem('products', { id: 1, organization_id: 1, title: 'kept' });
    await store.flushMirrors();
    bridge.database('pelmora.db').exec('DROP TABLE products');
    await expect(store.saveItem('products', { id: 2, organization_id: 1 })).rejects.toThrow(/^Could not write to products: no such table: products/);
    expect(copyOf('products')).toEqual([{ id: 1, organization_id: 1, title: 'kept' }]);
  });

  it('answers a failed read from what it holds, and logs it', async () => {
    const store = await start();
    await store.saveItem('products', { id: 1, organization_id: 1 });
    await store.getItems('products');
    bridge.database('pelmora.db').exec('DROP TABLE products');
    expect(await store.getItems('products', 1)).toEqual([{ id: 1, organization_id: 1 }]);
    expect(await store.getItemById('products', 1)).toEqual({ id: 1, organization_id: 1 });
    expect(console.error).toHaveBeenCalledWith('[SqliteStorageAdapter] Error querying products:', expect.anything());
  });

  it('rejects a unit of work whose read failed, instead of committing on what memory holds', async () => {
    const store = await start();
    await store.saveItem('orders', { id: 1, organization_id: 1, status: 'draft' });
    await store.getItems('orders');
    // The sale's movements are looked up by reference; the lookup fails and would answer "none booked".
    bridge.database('pelmora.db').exec('ALTER TABLE inventory_movements RENAME TO moved_away');
    const sale = store.unitOfWork(async (unit) => {
      const booked = await unit.findByReference('inventory_movements', 'order', 1);
      if (booked.length === 0) unit.put('orders', { id: 1, organization_id: 1, status: 'completed' });
    });
    await expect(sale).rejects.toThrow('Could not read inventory_movements; nothing was saved');
    expect(rows('SELECT data FROM orders').map((r) => JSON.parse(String(r.data)).status)).toEqual(['draft']);
  });

  describe('local copies (mirrors)', () => {
    it('writes each changed collection at most once per tick, newest first, every organization', async () => {
      const store = await start();
      await store.saveItem('products', { id: 1, organization_id: 2 });
      const setItem = vi.spyOn(localStorage, 'setItem');
      await Promise.all([2, 3, 4].map((id) => store.saveItem('products', { id, organization_id: 1 })));
      await store.flushMirrors();
      expect(setItem.mock.calls.filter(([key]) => key === 'pelmora_db_products')).toHaveLength(1);
      expect(copyOf('products').map((r: { id: number }) => r.id)).toEqual([4, 3, 2, 1]);
    });

    it('writes a copy once for a run of units in quick succession, a moment after the first', async () => {
      const store = await start();
      const setItem = vi.spyOn(localStorage, 'setItem');
      const copies = () => setItem.mock.calls.filter(([key]) => key === 'pelmora_db_products').length;
      const first = Date.now();
      for (let id = 1; id <= 5; id++) await store.saveItem('products', { id, organization_id: 1 });
      expect(copies()).toBe(0);
      await vi.waitFor(() => expect(copies()).toBe(1), { timeout: 5000 });
      expect(Date.now() - first).toBeGreaterThanOrEqual(MIRROR_DELAY_MS - 50);
      expect(copyOf('products').map((r: { id: number }) => r.id)).toEqual([5, 4, 3, 2, 1]);
    });

    it('a list read by its caller and changed leaves the copy as stored', async () => {
      const store = await start();
      await store.saveItem('customers', { id: 1, organization_id: 1, name: 'Sara', tags: ['vip'] });
      const [read] = await store.getItems('customers');
      read!.name = 'changed';
      (read!.tags as string[]).push('changed');
      await store.saveItem('customers', { id: 2, organization_id: 1, name: 'Ali' });
      await store.flushMirrors();
      expect(copyOf('customers')).toEqual([{ id: 2, organization_id: 1, name: 'Ali' }, { id: 1, organization_id: 1, name: 'Sara', tags: ['vip'] }]);
    });

    it('with localStorage full, saves still succeed and the database holds every record', async () => {
      const store = await start();
      const undo = fillStorageFor((key) => key.startsWith('pelmora_db_'));
      const saved = [];
      for (let id = 1; id <= 20; id++) saved.push(await store.saveItem('orders', { id, organization_id: 1, total: id }));
      await store.flushMirrors();
      undo();
      expect(saved).toHaveLength(20);
      expect(rows('SELECT COUNT(*) AS n FROM orders')).toEqual([{ n: 20 }]);
      expect(console.warn).toHaveBeenCalledWith(expect.stringContaining('The local copy of orders is no longer kept'), expect.anything());
      // A restart shows every record, though the copy never got them.
      const restarted = await start();
      expect(await restarted.getItems('orders', 1)).toHaveLength(20);
    });
  });

  it('after a "cleared" restore reloads from the database the backup functions have already changed', async () => {
    const store = await start();
    await store.unitOfWork((u) => {
      u.put('customers', { id: 1, organization_id: 1, name: 'kept' });
      u.put('customers', { id: 2, organization_id: 2, name: 'cleared' });
    });
    await store.getItems('customers');
    bridge.database('pelmora.db').exec('DELETE FROM customers WHERE organization_id = 2');
    window.dispatchEvent(new CustomEvent(DATA_RESTORED_EVENT, { detail: { type: 'cleared', timestamp: new Date().toISOString() } }));
    await store.saveItem('customers', { id: 3, organization_id: 1, name: 'new' });
    await store.flushMirrors();
    expect(copyOf('customers').map((r: { name: string }) => r.name)).toEqual(['new', 'kept']);
  });

  describe("each variant's stock total", () => {
    // What the figures would sum from the stock records themselves; groups that sum to nothing left out.
    const summed = () =>
      rows(
        'SELECT * FROM (SELECT organization_id, CAST(json_extract(data, \'$.variant_id\') AS INTEGER) AS variant, ' +
          "TOTAL(CAST(json_extract(data, '$.quantity') AS REAL)) AS units FROM inventory_items " +
          "WHERE organization_id IS NOT NULL AND json_extract(data, '$.variant_id') IS NOT NULL GROUP BY 1, 2) WHERE units <> 0 ORDER BY 1, 2",
      );
    const kept = () => rows('SELECT organization_id, variant, units FROM stock_totals WHERE units <> 0 ORDER BY 1, 2');
    const items = [
      { id: 1, organization_id: 1, variant_id: 7, quantity: 3 },
      { id: 2, organization_id: 1, variant_id: '7', quantity: '2.5' },
      { id: 3, organization_id: 1, variant_id: 8, quantity: 4 },
      { id: 4, organization_id: 2, variant_id: 7, quantity: 10 },
      { id: 5, organization_id: 1, quantity: 6 },
      { id: 6, organization_id: 1, variant_id: 9 },
    ];

    it('follows every write of a stock record: new, written over, moved to another variant, removed, changed in place', async () => {
      const store = await start();
      await store.unitOfWork((u) => items.forEach((item) => u.put('inventory_items', item)));
      expect(kept()).toEqual([
        { organization_id: 1, variant: 7, units: 5.5 },
        { organization_id: 1, variant: 8, units: 4 },
        { organization_id: 2, variant: 7, units: 10 },
      ]);
      const steps: Array<[string, () => Promise<unknown> | void]> = [
        ['written over', () => store.saveItem('inventory_items', { ...items[0], quantity: 1 })],
        ['moved to another variant', () => store.saveItem('inventory_items', { ...items[1], variant_id: 8 })],
        ['removed', () => store.unitOfWork((u) => u.remove('inventory_items', 3))],
        ['given a variant', () => store.saveItem('inventory_items', { ...items[4], variant_id: 9 })],
        ['changed in place', () => void bridge.database('pelmora.db').exec("UPDATE inventory_items SET data = json_set(data, '$.quantity', 8) WHERE id = 4")],
        ['moved to another organization', () => void bridge.database('pelmora.db').exec('UPDATE inventory_items SET organization_id = 1 WHERE id = 4')],
      ];
      for (const [step, write] of steps) {
        await write();
        expect({ step, totals: kept() }).toEqual({ step, totals: summed() });
      }
      expect(kept()).toEqual([
        { organization_id: 1, variant: 7, units: 9 },
        { organization_id: 1, variant: 8, units: 2.5 },
        { organization_id: 1, variant: 9, units: 6 },
      ]);
    });

    it('is built anew from the stock records at start, whatever the table held', async () => {
      await start();
      const db = bridge.database('pelmora.db');
      const insert = db.prepare('INSERT INTO inventory_items (id, organization_id, data) VALUES (?, ?, ?)');
      for (const item of items) insert.run(item.id, item.organization_id, JSON.stringify(item));
      db.exec("UPDATE stock_totals SET units = 99; INSERT INTO stock_totals VALUES (3, 1, 1)");
      // The one-time copy skips a record the database holds: its units are counted once.
      localStorage.setItem('pelmora_db_inventory_items', JSON.stringify([{ ...items[0], quantity: 50 }]));
      await start();
      expect(kept()).toEqual(summed());
      expect(kept()).toHaveLength(3);
    });

    it('is built anew after a restore the backup functions wrote', async () => {
      const store = await start();
      await store.unitOfWork((u) => items.forEach((item) => u.put('inventory_items', item)));
      bridge.database('pelmora.db').exec('UPDATE stock_totals SET units = 99');
      await store.reloadAfterRestore();
      expect(kept()).toEqual(summed());
      expect(kept()).toHaveLength(3);
    });
  });

  it('hands out a free id when the table already holds the upper limit', async () => {
    const store = await start();
    await store.unitOfWork((u) => [MAX_RECORD_ID, 1, 2].forEach((id) => u.put('expenses', { id, organization_id: 1 })));
    expect([await store.nextId('expenses'), await store.nextId('expenses')]).toEqual([3, 4]);
  });

  describe('without a database', () => {
    it('works from the local copies outside the desktop host', async () => {
      localStorage.setItem('pelmora_db_products', JSON.stringify([{ id: 5, organization_id: 1, title: 'copied' }]));
      const store = new SqliteCollectionStore({ useDatabase: () => false });
      stores.push(store);
      await store.init();
      expect(store.hasDatabase).toBe(false);
      expect(await store.getItemById('products', '5')).toMatchObject({ title: 'copied' });
      await store.saveItem('products', { id: 6, organization_id: 1 });
      expect(copyOf('products').map((r: { id: number }) => r.id)).toEqual([6, 5]);
    });

    it.each([
      ...MOVEMENT_READS,
      ['selectFields', (s: RecordStore) => (s as SqliteCollectionStore).selectFields('inventory_movements', ['lines'], 1).then((r) => r[0])],
    ])('a record from %s changed by its caller leaves what the store holds as it was', async (_label, read) => {
      const movement = readMovement(1);
      localStorage.setItem('pelmora_db_inventory_movements', JSON.stringify([movement]));
      const store = new SqliteCollectionStore({ useDatabase: () => false });
      stores.push(store);
      await store.init();
      const record = (await read(store))!;
      record.status = 'changed';
      (record.lines as Array<Record<string, unknown>>)[0]!.quantity = 99;
      expect(await store.getItemById('inventory_movements', 1)).toEqual(movement);
      await store.saveItem('inventory_movements', { id: 2, organization_id: 1 });
      expect(copyOf('inventory_movements')).toEqual([{ id: 2, organization_id: 1 }, movement]);
    });

    it('falls back to the copies with a warning when the SQL plugin is missing', async () => {
      setBridgeTransport(async ({ command }) => {
        throw `Command ${command} not found`;
      });
      const store = new SqliteCollectionStore({ useDatabase: () => true });
      stores.push(store);
      await store.init();
      expect(store.hasDatabase).toBe(false);
      expect(console.warn).toHaveBeenCalledWith(expect.stringContaining("[SqliteStorageAdapter] The host's SQL plugin failed to load"), expect.anything());
      // With the copies as the only storage, a full storage fails the write.
      const undo = fillStorageFor('pelmora_db_orders');
      await expect(store.saveItem('orders', { id: 1, organization_id: 1 })).rejects.toThrow(/Could not save to orders/);
      undo();
      expect(await store.getItems('orders')).toEqual([]);
    });
  });

  it('sends a unit of work as one batch', async () => {
    const { store, bridge: own, dispose } = await makeSqliteEngine();
    const before = own.calls.get('plugin:sql|execute_batch') ?? 0;
    await store.unitOfWork(async (u) => {
      for (let i = 0; i < 10; i++) u.put('order_items', { id: await u.nextId('order_items'), order_id: 1 });
    });
    expect((own.calls.get('plugin:sql|execute_batch') ?? 0) - before).toBe(1);
    expect(own.calls.get('plugin:sql|execute') ?? 0).toBe(0);
    dispose();
  });

  it('sums by group with other reads in the same batch, from the sum index alone, a text id counted with its number', async () => {
    const store = await start();
    await store.unitOfWork(async (u) => {
      const rows: Array<[number, unknown, string, unknown]> = [
        [1, 1, 'deposit', 100],
        [2, 2, 'transfer', 40],
        [3, '2', 'deposit', '5'],
        [4, 2, 'withdrawal', 999],
        [5, 3, 'deposit', -7],
        [6, null, 'deposit', 50],
      ];
      for (const [id, account, type, amount] of rows) u.put('treasury_transactions', { id, organization_id: 1, destination_account_id: account, type, amount });
      u.put('treasury_transactions', { id: 7, organization_id: 2, destination_account_id: 1, type: 'deposit', amount: 1000 });
    });
    const selects: Array<{ query: string; values: unknown[] }> = [];
    setBridgeTransport(async (request) => {
      if (request.command === 'plugin:sql|select') selects.push(request.body as { query: string; values: unknown[] });
      return bridge.transport(request);
    });
    const [sums, all] = await Promise.all([
      store.sumByField('treasury_transactions', 1, { groupField: 'destination_account_id', sumField: 'amount', matchField: 'type', among: ['deposit', 'transfer'] }),
      store.getItems('treasury_transactions', 1),
    ]);
    expect(all).toHaveLength(6);
    expect(sums).toEqual(new Map([[1, 100], [2, 45], [3, 0]]));
    // One statement for both reads; the sum walks its index and never the table.
    expect(selects).toHaveLength(1);
    const { query, values } = selects[0]!;
    const plan = (bridge.database('pelmora.db').prepare(`EXPLAIN QUERY PLAN ${query}`).all(Object.fromEntries(values.map((v, i) => [String(i + 1), v]))) as Array<{ detail: string }>).map((r) => r.detail);
    expect(plan).toContain('SCAN treasury_transactions USING INDEX idx_treasury_transactions_destination_sums');
  });
});
