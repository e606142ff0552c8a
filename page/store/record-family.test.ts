import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { ENGINES, type EngineUnderTest } from '../../tests/support/store-engines';
import { listRecords, ORGANIZATION_REQUIRED, saveOne } from './record-family';
import { ACTIVE_ORG_KEY } from './records';

describe.each(ENGINES)('save rules in the %s', (_name, makeEngine) => {
  let engine: EngineUnderTest;
  beforeEach(async () => {
    engine = await makeEngine();
  });
  afterEach(() => engine.dispose());

  it('an update with only an id and a status keeps every other stored field', async () => {
    const { store } = engine;
    await store.saveItem('orders', { id: 3, organization_id: 1, order_number: 'ORD-123456', total: 500, status: 'draft' });
    const saved = await saveOne(store, 'orders', { id: '3', status: 'completed', notes: undefined });
    expect(saved).toEqual({ id: 3, organization_id: 1, order_number: 'ORD-123456', total: 500, status: 'completed' });
    expect(await store.getItemById('orders', 3)).toEqual(saved);
  });

  it.each([
    ['its own organization', { title: 'a', organization_id: 4 }, {}, { organization_id: 4 }],
    ['the given organization', { title: 'a' }, { organizationId: 2 }, { organization_id: 2 }],
    ['the stored active organization', { title: 'a' }, {}, { organization_id: 7 }],
    ['defaults, the caller winning', { title: 'a', status: 'draft' }, { defaults: { status: 'active', unit: 'pcs' } }, { status: 'draft', unit: 'pcs' }],
  ])('a new record gets a new id and %s', async (_label, record, rules, expected) => {
    localStorage.setItem(ACTIVE_ORG_KEY, '7');
    await engine.store.saveItem('products', { id: 9, organization_id: 1 });
    const saved = await saveOne(engine.store, 'products', record, rules);
    expect(saved).toMatchObject({ id: 10, title: 'a', ...expected });
  });

  it('an id that no record has is stored under it', async () => {
    expect(await saveOne(engine.store, 'brands', { id: 40, name: 'x' })).toEqual({ id: 40, name: 'x' });
  });

  it.each([
    ['the option', { organization_id: 2 }, null, [2]],
    ['the stored active organization', {}, '1', [1]],
    ['an option naming no organization, none stored', { organization_id: undefined }, null, []],
    ['no options', undefined, null, [1, 2]],
  ])('lists by %s', async (_label, options, stored, expected) => {
    if (stored) localStorage.setItem(ACTIVE_ORG_KEY, stored);
    await engine.store.unitOfWork((u) => [1, 2].forEach((org) => u.put('customers', { id: org, organization_id: org })));
    const listed = await listRecords(engine.store, 'customers', options);
    expect(listed.map((r) => r.organization_id).sort()).toEqual(expected);
  });

  it('refuses a new record without any organization when one is required', async () => {
    await expect(saveOne(engine.store, 'raw_materials', { name: 'x' }, { requireOrganization: true })).rejects.toThrow(ORGANIZATION_REQUIRED);
    expect(await engine.store.getItems('raw_materials')).toEqual([]);
  });
});
