// One behaviour table, run against both local engines.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ENGINES, type EngineUnderTest } from '../../tests/support/store-engines';
import { StorageError } from './errors';
import type { RecordStore } from './record-store';

describe.each(ENGINES)('%s', (_name, makeEngine) => {
  let engine: EngineUnderTest;
  let store: RecordStore;

  beforeEach(async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    engine = await makeEngine();
    store = engine.store;
  });
  afterEach(() => {
    engine.dispose();
    vi.restoreAllMocks();
  });

  describe('records', () => {
    it('saves, reads back, replaces and deletes a record', async () => {
      const saved = await store.saveItem('customers', { id: 4, organization_id: 1, name: 'Sara' });
      expect(saved).toEqual({ id: 4, organization_id: 1, name: 'Sara' });
      await store.saveItem('customers', { id: 4, organization_id: 1, name: 'Sara K.' });
      expect(await store.getItemById('customers', '4')).toEqual({ id: 4, organization_id: 1, name: 'Sara K.' });
      expect(await store.getItems('customers')).toHaveLength(1);
      expect(await store.deleteItem('customers', 4)).toBe(true);
      expect(await store.getItemById('customers', 4)).toBeNull();
    });

    it('answers true when deleting an id that no record has, and changes nothing', async () => {
      await store.saveItem('brands', { id: 1, organization_id: 1, name: 'A' });
      expect(await store.deleteItem('brands', 99)).toBe(true);
      expect(await store.getItems('brands')).toHaveLength(1);
    });

    it('refuses a record without a usable identifier', async () => {
      await expect(store.saveItem('brands', { name: 'no id' })).rejects.toBeInstanceOf(StorageError);
      expect(await store.getItems('brands')).toEqual([]);
    });
  });

  describe('organization scope', () => {
    const records = [
      { id: 1, organization_id: 1, name: 'one' },
      { id: 2, organization_id: 2, name: 'two' },
      { id: 3, organization_id: { id: 2 }, name: 'two, expanded' },
      { id: 4, name: 'no owner' },
    ];
    beforeEach(async () => {
      await store.unitOfWork((u) => records.forEach((r) => u.put('suppliers', r)));
    });

    it.each([
      [undefined, [1, 2, 3, 4]],
      [1, [1, 4]],
      [2, [2, 3]],
      [3, []],
    ])('organization %s sees %j', async (org, ids) => {
      const seen = (await store.getItems('suppliers', org)).map((r) => Number(r.id)).sort();
      expect(seen).toEqual(ids);
      expect(await store.count('suppliers', org)).toBe(ids.length);
    });
  });

  describe('paged lists', () => {
    beforeEach(async () => {
      await store.unitOfWork((u) => {
        for (let id = 1; id <= 53; id++) {
          u.put('products', { id, organization_id: id % 2 === 0 ? 2 : 1, title: `Shirt ${id}`, status: id <= 10 ? 'draft' : 'active' });
        }
      });
    });

    it.each([
      [{ page: 1, limit: 25 }, 25, 53, 3, 53],
      [{ page: 3, limit: 25 }, 3, 53, 3, 3],
      [{ page: 4, limit: 25 }, 0, 53, 3, undefined],
      [{ page: 0, limit: 0 }, 25, 53, 3, 53],
      [{}, 25, 53, 3, 53],
    ])('%j gives %i items of %i in %i pages', async (query, items, total, pages, firstId) => {
      const page = await store.queryPage('products', query);
      expect(page.items).toHaveLength(items);
      expect(page).toMatchObject({ totalCount: total, totalPages: pages, pageSize: 25 });
      expect(page.items[0]?.id).toBe(firstId);
    });

    it('filters, searches, orders and counts together', async () => {
      const page = await store.queryPage('products', {
        organizationId: 2,
        where: { status: 'active' },
        search: { text: 'SHIRT 2', fields: ['title'] },
        orderBy: { field: 'id', direction: 'asc' },
        limit: 3,
      });
      // Even ids above 10 whose title holds both words: 12, 20, 22, 24, 26, 28, 32, 42, 52.
      expect(page.items.map((r) => r.id)).toEqual([12, 20, 22]);
      expect(page).toMatchObject({ totalCount: 9, totalPages: 3 });
    });

    it('gives one empty page for an empty collection', async () => {
      expect(await store.queryPage('orders', { page: 1 })).toEqual({ items: [], totalCount: 0, page: 1, pageSize: 25, totalPages: 1 });
    });
  });

  describe('identifiers', () => {
    it('counts on from the largest stored id and from the last id handed out', async () => {
      expect(await store.nextId('colors')).toBe(1);
      expect(await store.nextId('colors')).toBe(2);
      await store.saveItem('colors', { id: 40, organization_id: 1 });
      expect(await store.nextId('colors')).toBe(41);
      // The counter is shared by every collection of the store.
      expect(await store.nextId('sizes')).toBe(42);
    });
  });

  describe('unit of work', () => {
    it('writes every change of the unit, and its reads see them before the commit', async () => {
      await store.saveItem('orders', { id: 1, organization_id: 1, status: 'draft' });
      const seen = await store.unitOfWork(async (u) => {
        u.put('orders', { id: 1, organization_id: 1, status: 'completed' });
        const lineId = await u.nextId('order_items');
        u.put('order_items', { id: lineId, order_id: 1, quantity: 2 });
        u.remove('customers', 5);
        return { order: await u.getItemById('orders', 1), lines: await u.find('order_items', { order_id: 1 }) };
      });
      expect(seen.order).toMatchObject({ status: 'completed' });
      expect(seen.lines).toHaveLength(1);
      expect(await store.getItemById('orders', 1)).toMatchObject({ status: 'completed' });
      expect(await store.find('order_items', { order_id: 1 })).toHaveLength(1);
    });

    it('leaves nothing when the work fails half-way', async () => {
      await store.saveItem('orders', { id: 1, organization_id: 1, status: 'draft' });
      const failing = store.unitOfWork(async (u) => {
        u.put('orders', { id: 1, organization_id: 1, status: 'completed' });
        u.put('order_items', { id: 1, order_id: 1 });
        throw new Error('stock check failed');
      });
      await expect(failing).rejects.toThrow('stock check failed');
      expect(await store.getItemById('orders', 1)).toMatchObject({ status: 'draft' });
      expect(await store.getItems('order_items')).toEqual([]);
    });

    it('leaves nothing and rejects when the commit fails half-way', async () => {
      await store.saveItem('orders', { id: 1, organization_id: 1, status: 'draft' });
      engine.breakCollection('order_items');
      const failing = store.unitOfWork((u) => {
        u.put('orders', { id: 1, organization_id: 1, status: 'completed' });
        u.put('products', { id: 9, organization_id: 1 });
        u.put('order_items', { id: 1, order_id: 1 });
      });
      await expect(failing).rejects.toBeInstanceOf(StorageError);
      expect(await store.getItemById('orders', 1)).toMatchObject({ status: 'draft' });
      expect(await store.getItems('products')).toEqual([]);
    });

    it('runs units one after another, so two read-modify-writes do not lose an update', async () => {
      await store.saveItem('inventory_items', { id: 1, organization_id: 1, quantity: 5 });
      const takeOne = () =>
        store.unitOfWork(async (u) => {
          const item = await u.getItemById('inventory_items', 1);
          u.put('inventory_items', { ...item, quantity: Number(item?.quantity) - 1 });
        });
      await Promise.all([takeOne(), takeOne(), takeOne()]);
      expect(await store.getItemById('inventory_items', 1)).toMatchObject({ quantity: 2 });
    });

    it('joins an open unit instead of starting a second one', async () => {
      await store.unitOfWork(async (outer) => {
        await store.unitOfWork((inner) => inner.put('brands', { id: 1, organization_id: 1 }), outer);
        expect(await outer.getItemById('brands', 1)).not.toBeNull();
      });
      expect(await store.getItems('brands')).toHaveLength(1);
    });
  });

    it('answers a read asked again from its first answer, with the unit changes laid over it and untouched by what a caller did to it', async () => {
      await store.unitOfWork((u) => {
        u.put('inventory_items', { id: 1, organization_id: 1, variant_id: 7, quantity: 5 });
        u.put('inventory_items', { id: 2, organization_id: 1, variant_id: 8, quantity: 3 });
      });
      const seen = await store.unitOfWork(async (u) => {
        const [first] = await u.find('inventory_items', { variant_id: 7 });
        first!.quantity = 99;
        u.put('inventory_items', { id: 3, organization_id: 1, variant_id: 7, quantity: 1 });
        u.remove('inventory_items', 2);
        const again = await u.find('inventory_items', { variant_id: 7 });
        // A record a list brought answers its read by id too, as the unit leaves it.
        const byId = [await u.getItemById('inventory_items', 1), await u.getItemById('inventory_items', 2)];
        return { again: again.map((r) => [r.id, r.quantity]).sort(), byId: byId.map((r) => r?.quantity ?? null) };
      });
      expect(seen).toEqual({ again: [[1, 5], [3, 1]], byId: [5, null] });
    });

  describe('effects booked by reference', () => {
    const bookSale = (orderId: number, variantIds: number[]) =>
      store.unitOfWork(async (u) => {
        const booked = await u.findByReference('inventory_movements', 'order', orderId);
        for (const variantId of variantIds) {
          if (booked.some((m) => m.variant_id === variantId && m.type === 'sale')) continue;
          u.put('inventory_movements', {
            id: await u.nextId('inventory_movements'),
            organization_id: 1,
            variant_id: variantId,
            type: 'sale',
            reference_type: 'order',
            reference_id: String(orderId),
          });
        }
      });

    it('books only what is missing when an operation is repeated', async () => {
      await bookSale(7, [1]);
      await bookSale(7, [1, 2]);
      await bookSale(7, [1, 2]);
      const movements = await store.findByReference('inventory_movements', 'order', 7);
      expect(movements.map((m) => m.variant_id).sort()).toEqual([1, 2]);
      expect(await store.findByReference('inventory_movements', 'order', '8')).toEqual([]);
    });
  });
});
