import { beforeEach, describe, expect, it } from 'vitest';
import {
  CHOSEN_SIZES_KEY, cellMapOf, chosenInOrder, inDefinedOrder, measurementCode, normaliseTemplate, presetMeasurements, readChosenSizes,
  templateMatches,
} from './sizeGuideRecords';

describe('the measurements of a new template', () => {
  it.each([
    ['apparel', 'fa', ['دور سینه', 'دور کمر', 'دور باسن', 'قد لباس', 'قد آستین'], ['chest', 'waist', 'hip', 'length', 'sleeve']],
    ['apparel', 'en', ['Chest', 'Waist', 'Hip', 'Length', 'Sleeve'], ['chest', 'waist', 'hip', 'length', 'sleeve']],
    ['footwear', 'en', ['Insole Length', 'Foot Width'], ['insole_length', 'foot_width']],
    ['custom', 'fa', [], []],
    ['something-else', 'fa', [], []],
  ])('%s in %s', (type, locale, names, codes) => {
    const made = presetMeasurements(type, 4, locale);
    expect(made.map((m) => m.name)).toEqual(names);
    expect(made.map((m) => m.code)).toEqual(codes);
    expect(made.every((m) => m.unit === 'cm' && m.status === 'active' && m.template_id === 4)).toBe(true);
  });
});

describe('reading templates', () => {
  it('falls back to title, template_type and cm', () => {
    expect(normaliseTemplate({ id: 1, title: 'Shirts', template_type: 'footwear' }, 'Untitled')).toMatchObject({ name: 'Shirts', type: 'footwear', unit: 'cm' });
    expect(normaliseTemplate({ id: 2 }, 'Untitled')).toMatchObject({ name: 'Untitled', type: 'apparel' });
  });

  it.each([
    ['', 'all', true],
    ['SHIRT', 'all', true],
    ['cotton', 'all', true],
    ['shirt', 'footwear', false],
    ['jeans', 'apparel', false],
  ])('search %j with filter %s lists the template: %s', (search, filter, listed) => {
    expect(templateMatches({ name: 'Slim Shirt', description: 'Cotton', type: 'apparel' }, search, filter)).toBe(listed);
  });

  it('shows measurements in the order they were defined, whatever order the store lists them in', () => {
    expect(inDefinedOrder([{ id: 12 }, { id: '3' }, { id: 'x' }, { id: 7 }]).map((m) => m.id)).toEqual(['3', 7, 12, 'x']);
  });

  it('gives a measurement without code its name in lower case with "_" for spaces', () => {
    expect(measurementCode('', 'Sleeve  Length')).toBe('sleeve_length');
    expect(measurementCode('SL', 'Sleeve Length')).toBe('SL');
  });

  it('builds the cells from value, else value_exact, skipping empty entries', () => {
    expect(cellMapOf([{ id: 1, size_id: 2, measurement_id: 3, value: 0 }, { id: 4, size_id: 5, measurement_id: 3, value_exact: '88.5' }, null as never])).toEqual({
      '2_3': { value: '0', id: 1 },
      '5_3': { value: '88.5', id: 4 },
    });
  });
});

describe('chosen sizes on this device', () => {
  const values = [{ size_id: 3 }, { size_id: '1' }, { size_id: 3 }];
  const sizes = [{ id: 1, name: 'S' }, { id: 2, name: 'M' }, { id: 3, name: 'L' }];
  beforeEach(() => localStorage.clear());

  it('are read from the stored entry', () => {
    localStorage.setItem(CHOSEN_SIZES_KEY + 9, '[2,1]');
    expect(readChosenSizes(9, values)).toEqual([2, 1]);
  });

  it.each([['missing', null], ['unreadable', '{oops'], ['empty', '[]']])('without a usable entry (%s) are the sizes that have values', (_, stored) => {
    if (stored !== null) localStorage.setItem(CHOSEN_SIZES_KEY + 9, stored);
    expect(readChosenSizes(9, values)).toEqual([3, 1]);
    expect(chosenInOrder(sizes, readChosenSizes(9, values)).map((s) => s.name)).toEqual(['S', 'L']);
  });
});
