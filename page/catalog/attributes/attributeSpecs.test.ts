import { describe, expect, it } from 'vitest';
import { matchesAttributeSearch, pickerHex, safeHex } from './attributeForm';
import { brandsSpec, categoriesSpec, colorsSpec, NEW_CATEGORY, NEW_COLOR, NEW_SEASON, newSize, seasonsSpec, sizeGroupsSpec, sizesSpec } from './attributeSpecs';
import { preselectedGroup } from './SizesView';

describe('records built from the forms', () => {
  it.each([
    ['a category without slug', categoriesSpec.build({ ...NEW_CATEGORY, name: 'Men  Jackets', sort: '' }), { slug: 'men-jackets', parent_id: null, sort: 0 }],
    ['a category with a padded slug and parent', categoriesSpec.build({ ...NEW_CATEGORY, name: 'x', slug: '  coats ', parent_id: '7' }), { slug: 'coats', parent_id: 7 }],
    ['a size without code', sizesSpec.build(newSize('3')), { code: '', size_group_id: 3 }],
    ['a named size without code', sizesSpec.build({ ...newSize(''), name: 'XL' }), { code: 'XL' }],
    ['a colour word as hex', colorsSpec.build({ ...NEW_COLOR, name: 'Red', hex: 'red' }), { hex: 'red' }],
    ['a season with a start only', seasonsSpec.build({ ...NEW_SEASON, name: ' Spring ', start_date: '2025-03-21', end_date: ' ' }), { name: 'Spring', start_date: '2025-03-21', end_date: null }],
  ])('%s', (_case, record, expected) => {
    expect(record).toMatchObject(expected);
  });

  it('leaves out an empty season code and a missing size group', () => {
    expect(seasonsSpec.build({ ...NEW_SEASON, name: 'S', code: '  ' })).not.toHaveProperty('code');
    expect(sizesSpec.build({ ...newSize(''), name: 'M' })).not.toHaveProperty('size_group_id');
  });

  it('opens stored records with the form defaults', () => {
    expect(categoriesSpec.formOf({ id: 2, name: 'A', parent_id: { id: 5 }, status: 'archived' })).toMatchObject({ parent_id: '5', sort: '0', slug: '', status: 'active' });
    expect(colorsSpec.formOf({ name: 'C', status: 'inactive' })).toMatchObject({ hex: '#000000', status: 'inactive' });
    expect(sizeGroupsSpec.formOf({ name: 'G' }).category).toBe('apparel');
    expect(sizeGroupsSpec.formOf({ name: 'G', category: 'hats' }).category).toBe('hats');
    expect(brandsSpec.formOf({ name: 'B', code: null }).code).toBe('');
  });
});

describe('search and colours', () => {
  it('searches the name and the screen’s own fields, letter case ignored', () => {
    const color = { name: 'Navy', code: 'NV', hex: '#1A2B3C' };
    expect(['', 'nav', 'nv', '2b3'].map((s) => matchesAttributeSearch(color, s, colorsSpec.searchFields))).toEqual([true, true, true, true]);
    expect(matchesAttributeSearch(color, 'nv', sizeGroupsSpec.searchFields)).toBe(false);
  });

  it('lets only hex colours reach a style or the picker', () => {
    expect([safeHex('#abc'), safeHex('red'), safeHex('#000;background:url(x)')]).toEqual(['#abc', '#000000', '#000000']);
    expect([pickerHex('#AABBCC'), pickerHex('red')]).toEqual(['#aabbcc', '#000000']);
  });

  it('preselects the filtered group, else the first, else none', () => {
    expect([preselectedGroup('4', [{ id: 1 }]), preselectedGroup('', [{ id: 1 }, { id: 2 }]), preselectedGroup('', [])]).toEqual(['4', '1', '']);
  });
});
