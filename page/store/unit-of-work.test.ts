// A find inside a unit that an earlier find with fewer of its fields already covers is answered from
// that one: same records as the engine's own find, no call of its own. Records a unit hands out are copies.
import { afterEach, beforeEach, expect, it } from 'vitest';
import { makeSqliteEngine } from '../../tests/support/store-engines';
import type { FieldMatch } from './record-store';

let engine: Awaited<ReturnType<typeof makeSqliteEngine>>;
beforeEach(async () => {
  engine = await makeSqliteEngine();
  await engine.store.unitOfWork((u) => {
    u.put('inventory_items', { id: 1, organization_id: 1, variant_id: 7, warehouse_id: 1, quantity: 3 });
    u.put('inventory_items', { id: 2, organization_id: 1, variant_id: 7, warehouse_id: 2, quantity: 4 });
    u.put('inventory_items', { id: 3, organization_id: 1, variant_id: '7', warehouse_id: 1, quantity: 5 });
    u.put('inventory_items', { id: 4, organization_id: 2, variant_id: 7, warehouse_id: '1', quantity: 6, is_damaged: true });
    u.put('inventory_items', { id: 5, organization_id: 1, variant_id: 8, warehouse_id: 1, quantity: 7, is_damaged: false });
  });
  await engine.store.flushMirrors();
});
afterEach(() => engine.dispose());

const ids = (records: ReadonlyArray<{ id?: unknown }>) => records.map((r) => Number(r.id)).sort((a, b) => a - b);

it.each<[string, FieldMatch, FieldMatch, number | undefined]>([
  ['a variant in a warehouse', { variant_id: 7 }, { variant_id: 7, warehouse_id: 1 }, undefined],
  ['a variant kept as text', { variant_id: '7' }, { variant_id: '7', warehouse_id: 1 }, undefined],
  ['a warehouse kept as text', { variant_id: 7 }, { variant_id: 7, warehouse_id: '1' }, undefined],
  ['inside one organization', { variant_id: 7 }, { variant_id: 7, warehouse_id: 1 }, 1],
  ['a true flag', { variant_id: 7 }, { variant_id: 7, is_damaged: true }, undefined],
  ['a missing field matched by null', { variant_id: 7 }, { variant_id: 7, is_damaged: null }, undefined],
  ['three fields from two', { variant_id: 7, warehouse_id: 1 }, { variant_id: 7, warehouse_id: 1, organization_id: 1 }, undefined],
])('%s: the narrower find answers as the engine does, without a call', async (_name, broader, narrower, org) => {
  const alone = await engine.store.unitOfWork((u) => u.find('inventory_items', narrower, org));
  engine.bridge.calls.clear();
  const narrowed = await engine.store.unitOfWork(async (u) => {
    await u.find('inventory_items', broader, org);
    return u.find('inventory_items', narrower, org);
  });
  expect(ids(narrowed)).toEqual(ids(alone));
  expect(engine.bridge.calls.get('plugin:sql|select')).toBe(1);
});

it('a find in another organization reads for itself', async () => {
  const [, other] = await engine.store.unitOfWork((u) =>
    Promise.all([u.find('inventory_items', { variant_id: 7 }, 1), u.find('inventory_items', { variant_id: 7, warehouse_id: '1' }, 2)]),
  );
  expect(ids(other)).toEqual([4]);
});

it('a queued record read back and changed by its reader is stored as it was put', async () => {
  await engine.store.unitOfWork(async (u) => {
    u.put('inventory_items', { id: 9, organization_id: 1, variant_id: 9, warehouse_id: 1, quantity: 2 });
    const [byId, byFind, byList] = await Promise.all([
      u.getItemById('inventory_items', 9),
      u.find('inventory_items', { variant_id: 9 }),
      u.getItems('inventory_items', 1),
    ]);
    for (const read of [byId, ...byFind, ...byList.filter((r) => r.id === 9)]) read!.quantity = 99;
  });
  const stored = engine.bridge.database('pelmora.db').prepare('SELECT data FROM inventory_items WHERE id = 9').get() as { data: string };
  expect(JSON.parse(stored.data).quantity).toBe(2);
  expect((await engine.store.getItemById('inventory_items', 9))?.quantity).toBe(2);
});
