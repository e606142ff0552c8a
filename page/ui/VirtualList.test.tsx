// Where a growing list stands after it changes: it keeps its place while the same search grows, and
// starts again at its top for another search or a shorter list.
import { fireEvent, render, screen } from '@testing-library/react';
import { expect, it } from 'vitest';
import { VirtualList } from './VirtualList';

const rows = (count: number, search: string) => <VirtualList count={count} rowHeight={10} maxHeight={50} overscan={2} grows restartOn={search} aria-label="rows" renderRow={(i) => <span>row {i}</span>} />;

it.each<[string, number, string, number]>([
  ['grows with the same search', 40, 'shirt', 300],
  ['grows for another search', 40, 'coat', 0],
  ['shrinks', 10, 'shirt', 0],
])('a list scrolled down that %s', (_case, count, search, top) => {
  const { rerender } = render(rows(20, 'shirt'));
  const area = screen.getByLabelText('rows');
  Object.defineProperty(area, 'scrollTop', { value: 300, writable: true, configurable: true });
  fireEvent.scroll(area);
  rerender(rows(count, search));
  expect(area.scrollTop).toBe(top);
  expect(screen.getByText(`row ${top / 10}`)).toBeDefined();
  expect(screen.queryByText(top ? 'row 0' : 'row 30') === null).toBe(true);
});
