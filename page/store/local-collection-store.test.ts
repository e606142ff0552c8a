import { afterEach, describe, expect, it, vi } from 'vitest';
import { fillStorageFor } from '../../tests/support/store-engines';
import { LocalCollectionStore } from './local-collection-store';
import type { StoredRecord } from './records';

describe('localStorage engine: whole arrays', () => {
  it.each([
    ['a collection never written', null, [], '[]'],
    ['broken JSON (kept until the next write)', '{broken', [], '{broken'],
    ['a stored array', '[{"id":1}]', [{ id: 1 }], '[{"id":1}]'],
  ])('getItem of %s', (_label, stored, expected, storedAfter) => {
    if (stored !== null) localStorage.setItem('pelmora_db_brands', stored);
    expect(new LocalCollectionStore().getItem('brands', [])).toEqual(expected);
    expect(localStorage.getItem('pelmora_db_brands')).toBe(storedAfter);
  });

  it('setItem replaces the whole array', () => {
    const store = new LocalCollectionStore();
    store.setItem('brands', [{ id: 2 }]);
    expect(store.getItem('brands', [])).toEqual([{ id: 2 }]);
  });
});

describe('localStorage engine: collections held parsed', () => {
  const ORDERS = 'pelmora_db_orders';
  const order = (id: number, extra: Record<string, unknown> = {}): StoredRecord => ({
    id, organization_id: 1, status: 'pending', reference_type: 'shift', reference_id: '7', lines: [{ variant_id: 3, quantity: 1 }], ...extra,
  });
  const stored = (key = ORDERS) => JSON.parse(localStorage.getItem(key) ?? 'null') as unknown;

  /** Counts the parses of the orders' stored text. */
  function countParses() {
    const parse = JSON.parse.bind(JSON);
    let count = 0;
    const spy = vi.spyOn(JSON, 'parse').mockImplementation((text: string, reviver?: Parameters<typeof JSON.parse>[1]) => {
      if (text === localStorage.getItem(ORDERS)) count++;
      return parse(text, reviver) as unknown;
    });
    return { count: () => count, restore: () => spy.mockRestore() };
  }

  afterEach(() => vi.restoreAllMocks());

  it('parses a collection once while its stored text is unchanged, also after its own writes', async () => {
    localStorage.setItem(ORDERS, JSON.stringify([order(1), order(2)]));
    const store = new LocalCollectionStore();
    const parses = countParses();
    await store.getItems('orders', 1);
    await store.find('orders', { status: 'pending' }, 1);
    await store.getItemById('orders', 2);
    await store.queryPage('orders', { organizationId: 1, page: 1, limit: 1 });
    await store.findByReference('orders', 'shift', 7, 1);
    await store.count('orders', 1);
    await store.nextId('orders');
    expect(parses.count()).toBe(1);

    await store.saveItem('orders', order(3));
    await store.deleteItem('orders', 1);
    expect((await store.getItems('orders')).map((r) => r.id)).toEqual([3, 2]);
    expect(parses.count()).toBe(1);
    expect(stored()).toEqual([order(3), order(2)]);
  });

  it.each([
    ['another tab writes it', (text: string) => {
      const oldValue = localStorage.getItem(ORDERS);
      localStorage.setItem(ORDERS, text);
      window.dispatchEvent(new StorageEvent('storage', { key: ORDERS, oldValue, newValue: text }));
    }],
    ['the page writes the key itself (an import)', (text: string) => new LocalCollectionStore().setItem('orders', JSON.parse(text))],
    ['the page removes it (clearing)', () => localStorage.removeItem(ORDERS)],
    ['the whole storage is cleared', () => localStorage.clear()],
  ])('sees the stored copy again once %s', async (_label, change) => {
    localStorage.setItem(ORDERS, JSON.stringify([order(1)]));
    const store = new LocalCollectionStore();
    expect(await store.getItemById('orders', 1)).toEqual(order(1));

    change(JSON.stringify([order(1, { status: 'completed' }), order(2)]));
    const expected = (stored() as StoredRecord[] | null) ?? [];
    expect(await store.getItems('orders')).toEqual(expected);
    expect(await store.count('orders')).toBe(expected.length);
    expect(await store.nextId('orders')).toBe(expected.length + 1);
  });

  it("sees another engine's unit (the cloud side's copies) and a restore's bulk write", async () => {
    localStorage.setItem(ORDERS, JSON.stringify([order(1)]));
    const store = new LocalCollectionStore();
    const other = new LocalCollectionStore();
    expect(await store.count('orders')).toBe(1);
    await other.unitOfWork(async (u) => {
      u.remove('orders', 1);
      for (const id of [5, 6]) u.put('orders', order(id));
    });
    expect((await store.getItems('orders')).map((r) => r.id)).toEqual([6, 5]);
    expect(await store.nextId('orders')).toBe(7);
  });

  it('keeps what is stored when a write of the unit is refused (storage full)', async () => {
    localStorage.setItem(ORDERS, JSON.stringify([order(1)]));
    localStorage.setItem('pelmora_db_order_items', JSON.stringify([{ id: 1, order_id: 1 }]));
    const store = new LocalCollectionStore();
    await store.getItems('orders');
    await store.getItems('order_items');
    const undo = fillStorageFor('pelmora_db_order_items');
    await expect(
      store.unitOfWork(async (u) => {
        u.put('orders', order(1, { status: 'completed' }));
        u.put('orders', order(2));
        u.put('order_items', { id: 2, order_id: 2 });
      }),
    ).rejects.toThrow(/order_items/);
    undo();

    expect(stored()).toEqual([order(1)]);
    expect(await store.getItems('orders')).toEqual([order(1)]);
    expect(await store.getItems('order_items')).toEqual([{ id: 1, order_id: 1 }]);
    expect(await store.nextId('orders')).toBe(2);
  });

  it.each([
    ['getItems', (s: LocalCollectionStore) => s.getItems('orders', 1).then((r) => r[0])],
    ['getItemById', (s: LocalCollectionStore) => s.getItemById('orders', 1)],
    ['find', (s: LocalCollectionStore) => s.find('orders', { status: 'pending' }).then((r) => r[0])],
    ['findByReference', (s: LocalCollectionStore) => s.findByReference('orders', 'shift', '7').then((r) => r[0])],
    ['findIn', (s: LocalCollectionStore) => s.findIn('orders', 'id', [1]).then((r) => r[0])],
    ['findIn with fields', (s: LocalCollectionStore) => s.findIn('orders', 'id', [1], 1, ['lines']).then((r) => r[0])],
    ['queryPage', (s: LocalCollectionStore) => s.queryPage('orders', { organizationId: 1, page: 1, limit: 5 }).then((p) => p.items[0])],
    ['getItem', (s: LocalCollectionStore) => Promise.resolve(s.getItem<StoredRecord[]>('orders', [])[0])],
    ['a unit read', (s: LocalCollectionStore) => s.unitOfWork((u) => u.getItemById('orders', 1))],
  ])('a record from %s changed by its caller leaves the store as it was', async (_label, read) => {
    localStorage.setItem(ORDERS, JSON.stringify([order(1)]));
    const store = new LocalCollectionStore();
    const record = (await read(store))!;
    record.status = 'changed';
    (record.lines as Array<Record<string, unknown>>)[0]!.quantity = 99;
    expect(await store.getItemById('orders', 1)).toEqual(order(1));
    expect(await store.queryPage('orders', { organizationId: 1, page: 1, limit: 5 })).toMatchObject({ items: [order(1)] });
  });

  it("a saved record changed by its caller after the unit leaves the store as it was", async () => {
    const store = new LocalCollectionStore();
    const mine = order(1);
    const read = await store.unitOfWork(async (u) => {
      u.put('orders', mine);
      return u.getItemById('orders', 1);
    });
    mine.status = 'changed';
    read!.status = 'changed';
    (read!.lines as Array<Record<string, unknown>>)[0]!.quantity = 99;
    expect(await store.getItems('orders')).toEqual([order(1)]);
    expect(stored()).toEqual([order(1)]);
  });
});
