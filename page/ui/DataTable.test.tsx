import { act, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { DataTable, type DataTableColumn } from './DataTable';

interface Line {
  id: number;
  sku?: string | null;
  stock: number;
}

const columns: DataTableColumn<Line>[] = [
  { key: 'sku', header: 'SKU' },
  { key: 'stock', header: 'Stock' },
  { key: 'label', header: 'Label', render: (row) => `#${row.id}` },
];
const rows: Line[] = [
  { id: 1, sku: 'A-1', stock: 0 },
  { id: 2, sku: null, stock: 4 },
];

type ViewportWindow = { happyDOM: { setViewport(viewport: { width: number }): void } };

function setWindowWidth(width: number) {
  act(() => (window as unknown as ViewportWindow).happyDOM.setViewport({ width }));
}

describe('DataTable', () => {
  afterEach(() => setWindowWidth(1024));

  it('draws cards below 768 px and a table from 768 px, switching as the window changes', () => {
    setWindowWidth(767);
    renderInLanguage(
      <DataTable columns={columns} data={rows} keyExtractor={(row) => row.id} actions={(row) => <button type="button">edit {row.id}</button>} />,
      'en',
    );
    expect(screen.queryByRole('table')).toBeNull();
    const cards = within(screen.getByTestId('data-cards')).getAllByRole('listitem');
    expect(cards.map((card) => card.textContent)).toEqual(['SKUA-1Stock0Label#1edit 1', 'SKU-Stock4Label#2edit 2']);

    setWindowWidth(768);
    expect(screen.queryByTestId('data-cards')).toBeNull();
    const cells = screen.getAllByRole('row').map((row) => [...row.querySelectorAll('th, td')].map((cell) => cell.textContent));
    expect(cells).toEqual([
      ['SKU', 'Stock', 'Label', expect.any(String)],
      ['A-1', '0', '#1', 'edit 1'],
      ['-', '4', '#2', 'edit 2'],
    ]);
  });

  it('shows the loading text even when rows are given', () => {
    renderInLanguage(<DataTable columns={columns} data={rows} isLoading />, 'en');
    expect(screen.getByRole('status')).toBeTruthy();
    expect(screen.queryByRole('table')).toBeNull();
  });

  it.each([
    [undefined, 'داده‌ای یافت نشد'],
    ['No products yet', 'No products yet'],
  ])('shows an empty list with the message %s', (emptyMessage, text) => {
    renderInLanguage(<DataTable columns={columns} data={[]} emptyMessage={emptyMessage} />);
    expect(screen.getByText(text)).toBeTruthy();
  });
});
