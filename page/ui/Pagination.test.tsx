import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { pageList } from './pageList';
import { Pagination, type PaginationProps } from './Pagination';

// Drawn and driven through many events: a busy machine must not fail these on the default time limit.
vi.setConfig({ testTimeout: 30_000 });

function drawPager(props: Partial<PaginationProps>, locale: 'fa' | 'en' = 'en') {
  const callbacks = { onPageChange: vi.fn(), onPageSizeChange: vi.fn() };
  const utils = renderInLanguage(
    <Pagination currentPage={1} totalPages={1} totalItems={5} pageSize={10} {...callbacks} {...props} />,
    locale,
  );
  return { ...utils, ...callbacks };
}

const pageLabels = () => {
  const nav = screen.queryByRole('navigation');
  return nav ? within(nav).getAllByText(/^(\d+|\.\.\.)$/).map((entry) => entry.textContent) : [];
};

describe('page list', () => {
  it.each([
    [7, 4, [1, 2, 3, 4, 5, 6, 7]],
    [20, 1, [1, 2, 'gap', 20]],
    [20, 3, [1, 2, 3, 4, 'gap', 20]],
    [20, 4, [1, 'gap', 3, 4, 5, 'gap', 20]],
    [20, 10, [1, 'gap', 9, 10, 11, 'gap', 20]],
    [20, 18, [1, 'gap', 17, 18, 19, 20]],
    [20, 19, [1, 'gap', 18, 19, 20]],
    [8, 8, [1, 'gap', 7, 8]],
  ])('%d pages on page %d', (total, current, expected) => {
    expect(pageList(total, current)).toEqual(expected);
  });
});

describe('Pagination', () => {
  it('draws nothing without items', () => {
    const { container } = drawPager({ totalItems: 0 });
    expect(container.textContent).toBe('');
  });

  it.each([
    [5, 'Showing 1 to 5 of 5 entries'],
    [1, 'Showing 1 to 1 of 1 entry'],
  ])('shows the range of %d items and the size box but no page buttons for a single page', (totalItems, range) => {
    drawPager({ totalItems });
    expect(screen.getByTestId('pagination-range').textContent).toBe(range);
    expect(screen.getByRole('combobox')).toBeTruthy();
    expect(screen.queryByRole('navigation')).toBeNull();
  });

  it('lists pages with gap marks that are not buttons, and steps back and forth', async () => {
    const { onPageChange } = drawPager({ currentPage: 10, totalPages: 20, totalItems: 200 });
    expect(pageLabels()).toEqual(['1', '...', '9', '10', '11', '...', '20']);
    expect(screen.getAllByRole('button').map((button) => button.textContent)).toEqual(['«', '1', '9', '10', '11', '20', '»']);
    expect(screen.getByRole('button', { name: '10' }).getAttribute('aria-current')).toBe('page');
    await userEvent.click(screen.getByText('«'));
    await userEvent.click(screen.getByText('»'));
    await userEvent.click(screen.getByRole('button', { name: '20' }));
    expect(onPageChange.mock.calls).toEqual([[9], [11], [20]]);
  });

  it.each([
    [1, '«'],
    [5, '»'],
  ])('on page %d of 5 the %s step is disabled', (currentPage, step) => {
    drawPager({ currentPage, totalPages: 5, totalItems: 45 });
    expect((screen.getByText(step) as HTMLButtonElement).disabled).toBe(true);
  });

  it('shows the last partial page: 41 to 45 of 45', () => {
    drawPager({ currentPage: 5, totalPages: 5, totalItems: 45 });
    expect(screen.getByTestId('pagination-range').textContent).toBe('Showing 41 to 45 of 45 entries');
  });

  it('reports a new page size, then page 1', async () => {
    const calls: string[] = [];
    drawPager({
      currentPage: 3,
      totalPages: 5,
      totalItems: 45,
      onPageSizeChange: (size) => calls.push(`size ${size}`),
      onPageChange: (page) => calls.push(`page ${page}`),
    });
    expect([...screen.getByRole('combobox').querySelectorAll('option')].map((option) => option.value)).toEqual([
      '10', '25', '50', '100',
    ]);
    await userEvent.selectOptions(screen.getByRole('combobox'), '50');
    expect(calls).toEqual(['size 50', 'page 1']);
  });

  it('writes numbers in Persian digits in the Persian interface', () => {
    drawPager({ currentPage: 2, totalPages: 3, totalItems: 25 }, 'fa');
    expect(screen.getByTestId('pagination-range').textContent).toBe('نمایش ۱۱ تا ۲۰ از ۲۵ مورد');
    expect(screen.getByRole('button', { name: '۲' }).getAttribute('aria-current')).toBe('page');
    expect(screen.getByRole('option', { name: '۲۵' })).toBeTruthy();
  });
});
