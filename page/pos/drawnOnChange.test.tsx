// A till panel skips only the entry fields it names as unread: any other field or prop draws it again.
import { render } from '@testing-library/react';
import { expect, it } from 'vitest';
import { drawnOnChangeOf } from './drawnOnChange';
import type { SaleEntry } from './useSaleEntry';

const base = { cart: [], productSearch: '', stock: new Map(), isSaving: false } as unknown as SaleEntry;

it.each<[string, Partial<SaleEntry>, string, number]>([
  ['a new entry with the same fields', {}, 'a', 1],
  ['the typed search, named unread', { productSearch: 'پیر' }, 'a', 1],
  ['the stock, named unread', { stock: new Map([[1, 2]]) }, 'a', 1],
  ['a field it reads', { isSaving: true }, 'a', 2],
  ['a new cart', { cart: [] }, 'a', 2],
  ['another prop', {}, 'b', 2],
])('%s', (_case, change, label, draws) => {
  let drawn = 0;
  const Panel = drawnOnChangeOf(({ entry, label: text }: { entry: SaleEntry; label: string }) => {
    drawn += 1;
    return <span>{`${text}${String(entry.isSaving)}`}</span>;
  }, ['productSearch', 'stock']);
  const { rerender } = render(<Panel entry={{ ...base }} label="a" />);
  rerender(<Panel entry={{ ...base, ...change }} label={label} />);
  expect(drawn).toBe(draws);
});
