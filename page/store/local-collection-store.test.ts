import { afterEach, describe, expect, it, vi } from 'vitest';
import { fillStorageFor, MOVEMENT_READS, readMovement } from '../../tests/support/store-engines';
import { LocalCollectionStore } from './local-collection-store';
import type { RecordStore } from './record-store';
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
  const MOVEMENTS = 'pelmora_db_inventory_movements';
  const movement = readMovement;
  const stored = (key = MOVEMENTS) => JSON.parse(localStorage.getItem(key) ?? 'null') as unknown;

  /** Counts the parses of the movements' stored text. */
  function countParses() {
    const parse = JSON.parse.bind(JSON);
    let count = 0;
    const spy = vi.spyOn(JSON, 'parse').mockImplementation((text: string, reviver?: Parameters<typeof JSON.parse>[1]) => {
      if (text === localStorage.getItem(MOVEMENTS)) count++;
      return parse(text, reviver) as unknown;
    });
    return { count: () => count, restore: () => spy.mockRestore() };
  }

  afterEach(() => vi.restoreAllMocks());

  it('parses a collection once while its stored text is unchanged, also after its own writes', async () => {
    localStorage.setItem(MOVEMENTS, JSON.stringify([movement(1), movement(2)]));
    const store = new LocalCollectionStore();
    const parses = countParses();
    await store.getItems('inventory_movements', 1);
    await store.find('inventory_movements', { status: 'pending' }, 1);
    await store.getItemById('inventory_movements', 2);
    await store.queryPage('inventory_movements', { organizationId: 1, page: 1, limit: 1 });
    await store.findByReference('inventory_movements', 'shift', 7, 1);
    await store.count('inventory_movements', 1);
    await store.nextId('inventory_movements');
    expect(parses.count()).toBe(1);

    await store.saveItem('inventory_movements', movement(3));
    await store.deleteItem('inventory_movements', 1);
    expect((await store.getItems('inventory_movements')).map((r) => r.id)).toEqual([3, 2]);
    expect(parses.count()).toBe(1);
    expect(stored()).toEqual([movement(3), movement(2)]);
  });

  it.each([
    ['another tab writes it', (text: string) => {
      const oldValue = localStorage.getItem(MOVEMENTS);
      localStorage.setItem(MOVEMENTS, text);
      window.dispatchEvent(new StorageEvent('storage', { key: MOVEMENTS, oldValue, newValue: text }));
    }],
    ['the page writes the key itself (an import)', (text: string) => new LocalCollectionStore().setItem('inventory_movements', JSON.parse(text))],
    ['the page removes it (clearing)', () => localStorage.removeItem(MOVEMENTS)],
    ['the whole storage is cleared', () => localStorage.clear()],
  ])('sees the stored copy again once %s', async (_label, change) => {
    localStorage.setItem(MOVEMENTS, JSON.stringify([movement(1)]));
    const store = new LocalCollectionStore();
    expect(await store.getItemById('inventory_movements', 1)).toEqual(movement(1));

    change(JSON.stringify([movement(1, { status: 'completed' }), movement(2)]));
    const expected = (stored() as StoredRecord[] | null) ?? [];
    expect(await store.getItems('inventory_movements')).toEqual(expected);
    expect(await store.count('inventory_movements')).toBe(expected.length);
    expect(await store.nextId('inventory_movements')).toBe(expected.length + 1);
  });

  it("sees another engine's unit (the cloud side's copies) and a restore's bulk write", async () => {
    localStorage.setItem(MOVEMENTS, JSON.stringify([movement(1)]));
    const store = new LocalCollectionStore();
    const other = new LocalCollectionStore();
    expect(await store.count('inventory_movements')).toBe(1);
    await other.unitOfWork(async (u) => {
      u.remove('inventory_movements', 1);
      for (const id of [5, 6]) u.put('inventory_movements', movement(id));
    });
    expect((await store.getItems('inventory_movements')).map((r) => r.id)).toEqual([6, 5]);
    expect(await store.nextId('inventory_movements')).toBe(7);
  });

  it('keeps what is stored when a write of the unit is refused (storage full)', async () => {
    localStorage.setItem(MOVEMENTS, JSON.stringify([movement(1)]));
    localStorage.setItem('pelmora_db_warehouses', JSON.stringify([{ id: 1, name: 'Store' }]));
    const store = new LocalCollectionStore();
    await store.getItems('inventory_movements');
    await store.getItems('warehouses');
    const undo = fillStorageFor('pelmora_db_warehouses');
    await expect(
      store.unitOfWork(async (u) => {
        u.put('inventory_movements', movement(1, { status: 'completed' }));
        u.put('inventory_movements', movement(2));
        u.put('warehouses', { id: 2, name: 'Shop' });
      }),
    ).rejects.toThrow(/warehouses/);
    undo();

    expect(stored()).toEqual([movement(1)]);
    expect(await store.getItems('inventory_movements')).toEqual([movement(1)]);
    expect(await store.getItems('warehouses')).toEqual([{ id: 1, name: 'Store' }]);
    expect(await store.nextId('inventory_movements')).toBe(2);
  });

  it.each([
    ...MOVEMENT_READS,
    ['getItem', (s: RecordStore) => Promise.resolve((s as LocalCollectionStore).getItem<StoredRecord[]>('inventory_movements', [])[0])],
  ])('a record from %s changed by its caller leaves the store as it was', async (_label, read) => {
    localStorage.setItem(MOVEMENTS, JSON.stringify([movement(1)]));
    const store = new LocalCollectionStore();
    const record = (await read(store))!;
    record.status = 'changed';
    (record.lines as Array<Record<string, unknown>>)[0]!.quantity = 99;
    expect(await store.getItemById('inventory_movements', 1)).toEqual(movement(1));
    expect(await store.queryPage('inventory_movements', { organizationId: 1, page: 1, limit: 5 })).toMatchObject({ items: [movement(1)] });
  });

  it("a saved record changed by its caller after the unit leaves the store as it was", async () => {
    const store = new LocalCollectionStore();
    const mine = movement(1);
    const read = await store.unitOfWork(async (u) => {
      u.put('inventory_movements', mine);
      return u.getItemById('inventory_movements', 1);
    });
    mine.status = 'changed';
    read!.status = 'changed';
    (read!.lines as Array<Record<string, unknown>>)[0]!.quantity = 99;
    expect(await store.getItems('inventory_movements')).toEqual([movement(1)]);
    expect(stored()).toEqual([movement(1)]);
  });
});
