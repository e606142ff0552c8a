import { afterEach, describe, expect, it } from 'vitest';
import { LocalCollectionStore } from './local-collection-store';
import { ACTIVE_ORG_KEY, filterByOrg, getActiveOrgId, IdCounter, MAX_RECORD_ID, nextIdFor, nextTemporaryIdFor, normalizeId } from './records';

describe('normalizeId', () => {
  it.each([
    [5, 5],
    ['5', 5],
    [' 7 ', 7],
    [{ id: '9' }, 9],
    [{ id: 0 }, undefined],
    [0, undefined],
    [-3, undefined],
    ['', undefined],
    ['abc', undefined],
    [{ name: 'x' }, undefined],
    [2.5, 2.5],
    ['1e3', 1000],
    [null, undefined],
    [undefined, undefined],
    [true, undefined],
    [Number.NaN, undefined],
  ])('%j gives %j', (value, expected) => {
    expect(normalizeId(value)).toBe(expected);
  });
});

describe('generateUniqueId', () => {
  const ids = (...list: unknown[]) => list.map((id) => ({ id }));

  it.each([
    ['an empty collection', [], [1, 2]],
    ['ignored ids (text, fraction, negative, above the limit)', ids(3, '7', 5.5, -1, 3_000_000_000), [8, 9]],
    ['a collection holding the upper limit', ids(MAX_RECORD_ID, 1), [2, 3]],
    ['a collection just below the limit', ids(MAX_RECORD_ID - 1), [MAX_RECORD_ID, 1]],
  ])('on %s hands out %j from a fresh store', (_label, records, expected) => {
    const counter = new IdCounter();
    expect([nextIdFor(counter, records), nextIdFor(counter, records)]).toEqual(expected);
  });

  it('never hands out an id above the upper limit, nor one already taken', () => {
    const counter = new IdCounter();
    const records = ids(MAX_RECORD_ID, 1, 2, 4);
    const handedOut = [1, 2, 3].map(() => nextIdFor(counter, records));
    expect(handedOut).toEqual([3, 5, 6]);
  });

  it.each([
    [[], [1_000_000_000, 1_000_000_001]],
    [ids(5, 1_000_000_007), [1_000_000_008, 1_000_000_009]],
  ])('temporary ids on %j start at one billion', (records, expected) => {
    const counter = new IdCounter();
    expect([nextTemporaryIdFor(counter, records), nextTemporaryIdFor(counter, records)]).toEqual(expected);
  });

  it('keeps one counter per collection store', () => {
    const a = new LocalCollectionStore();
    const b = new LocalCollectionStore();
    expect([a.generateUniqueId([]), a.generateUniqueId([]), b.generateUniqueId([])]).toEqual([1, 2, 1]);
  });
});

describe('organization scope', () => {
  afterEach(() => localStorage.clear());

  it.each([
    [{ organization_id: '4' }, null, 4],
    [{ organization_id: 0 }, '2', 2],
    [{ organization_id: 0 }, null, undefined],
    [{ organization_id: { id: 3 } }, null, undefined],
    [undefined, '6', 6],
    [undefined, 'x', undefined],
  ])('getActiveOrgId(%j) with stored %j gives %j', (options, stored, expected) => {
    if (stored !== null) localStorage.setItem(ACTIVE_ORG_KEY, stored);
    expect(getActiveOrgId(options)).toBe(expected);
  });

  const records = [
    { id: 1, organization_id: 1 },
    { id: 2, organization_id: 2 },
    { id: 3, organization_id: '2' },
    { id: 4, organization_id: { id: 2 } },
    { id: 5 },
    { id: 6, organization_id: 0 },
  ];

  it.each([
    ['options naming no organization, none stored', { organization_id: undefined }, null, []],
    ['no options, none stored', undefined, null, [1, 2, 3, 4, 5, 6]],
    ['no options, organization 2 stored', undefined, '2', [2, 3, 4]],
    ['organization 1', { organization_id: 1 }, null, [1, 5, 6]],
    ['organization 2', { organization_id: 2 }, null, [2, 3, 4]],
  ])('filterByOrg with %s', (_label, options, stored, expected) => {
    if (stored !== null) localStorage.setItem(ACTIVE_ORG_KEY, stored);
    expect(filterByOrg(records, options).map((r) => r.id)).toEqual(expected);
  });
});
