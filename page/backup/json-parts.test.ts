// The part-at-a-time reader cuts the same records out of a text however the text is split, strings with
// brackets, quotes, escapes and Persian letters included, and knows a broken text from a whole one.
import { describe, expect, it } from 'vitest';
import { JsonPartsReader, JsonShapeError, type JsonPath } from './json-parts';

/** The records under `data.<collection>` and the metadata, read with the text cut into parts of `size`. */
function cut(text: string, size: number): Array<[JsonPath, unknown]> {
  const found: Array<[JsonPath, unknown]> = [];
  const reader = new JsonPartsReader({
    wants: (path) => (path.length === 1 && path[0] === 'metadata') || (path.length === 3 && path[0] === 'data'),
    value: (path, value) => found.push([path, JSON.parse(value)]),
  });
  for (let i = 0; i < text.length; i += size) reader.write(text.slice(i, i + size));
  reader.end();
  return found;
}

const tricky = {
  metadata: { app: 'PELMORA (پلمورا)', note: 'a "quoted" } ] [ { text' },
  ignored: [1, 2, { x: '}' }],
  data: {
    products: [
      { id: 1, title: 'کت \\ "مردانه" {سایز} [L]', tags: ['a', { b: [] }], price: 1.5e3, ok: true, none: null },
      { id: 2, title: 'line\nbreak\ttab \u200c', nested: { deep: [[[]]] } },
    ],
    orders: [],
    'odd "name"': [{ id: 3 }],
  },
};

describe('reading a JSON text in parts', () => {
  const expected: Array<[JsonPath, unknown]> = [
    [['metadata'], tricky.metadata],
    [['data', 'products', 0], tricky.data.products[0]],
    [['data', 'products', 1], tricky.data.products[1]],
    [['data', 'odd "name"', 0], { id: 3 }],
  ];

  it.each([
    ['compact', JSON.stringify(tricky)],
    ['indented', JSON.stringify(tricky, null, 2)],
    ['with a byte-order mark', `\uFEFF${JSON.stringify(tricky, null, 4)}`],
  ])('cuts the same values out of %s text in parts of any size', (_case, text) => {
    for (const size of [1, 2, 3, 7, 64, text.length]) expect(cut(text, size)).toEqual(expected);
  });

  it.each([
    ['an empty text', ''],
    ['a list at the top', '[{"id": 1}]'],
    ['a text cut short', '{"data": {"products": [{"id": 1}'],
    ['a string cut short', '{"data": {"products": [{"id": "1'],
    ['brackets that do not match', '{"data": {"products": [{"id": 1}}}'],
    ['text after the end', '{"data": {}} {}'],
    ['a member without a name', '{"data": {1: []}}'],
  ])('refuses %s', (_case, text) => {
    expect(() => cut(text, 4)).toThrow(JsonShapeError);
  });
});
