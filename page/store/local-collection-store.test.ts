import { describe, expect, it } from 'vitest';
import { LocalCollectionStore } from './local-collection-store';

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
