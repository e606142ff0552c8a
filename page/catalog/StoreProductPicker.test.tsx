import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { I18nProvider } from '../i18n';
import type { Page } from '../store/record-store';
import type { StoredRecord } from '../store/records';
import { PRODUCT_PICKER_PAGE, StoreProductPicker } from './StoreProductPicker';

vi.setConfig({ testTimeout: 30_000 });

const adapter = vi.hoisted(() => ({ getPaginatedProducts: vi.fn() }));
vi.mock('../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));

const SHIRT = { id: 1, title: 'پیراهن کتان', variants_count: 3 };
const COAT = { id: 2, title: 'Coat', variants_count: 1 };
const pageOf = (items: StoredRecord[], totalCount = items.length): Page => ({ items, totalCount, page: 1, pageSize: PRODUCT_PICKER_PAGE, totalPages: 1 });
const options = () => screen.queryAllByTestId('product-picker-option').map((o) => o.textContent);
const type = (text: string) => fireEvent.change(screen.getByTestId('product-picker-search'), { target: { value: text } });

beforeEach(() => {
  adapter.getPaginatedProducts.mockReset().mockResolvedValue(pageOf([SHIRT, COAT]));
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

describe('the store product picker', () => {
  it('asks the store for each typed text and shows only the answer to the latest', async () => {
    const held: Array<(page: Page) => void> = [];
    adapter.getPaginatedProducts.mockImplementation(() => new Promise<Page>((resolve) => held.push(resolve)));
    renderInLanguage(<StoreProductPicker organizationId={5} emptyLabel="Choose" onChange={() => {}} />, 'en');
    expect(adapter.getPaginatedProducts).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId('product-picker'));
    await waitFor(() => expect(held).toHaveLength(1));
    type('پیر');
    await waitFor(() => expect(held).toHaveLength(2));
    type('Co');
    await waitFor(() => expect(held).toHaveLength(3));
    expect(adapter.getPaginatedProducts.mock.calls.map(([o]) => o)).toEqual([
      { organization_id: 5, page: 1, limit: PRODUCT_PICKER_PAGE },
      { organization_id: 5, page: 1, limit: PRODUCT_PICKER_PAGE, search: 'پیر' },
      { organization_id: 5, page: 1, limit: PRODUCT_PICKER_PAGE, search: 'Co' },
    ]);
    await act(async () => held[2]!(pageOf([COAT])));
    await act(async () => held[1]!(pageOf([SHIRT])));
    expect(options()).toEqual(['Coat1 variant']);
  });

  it.each([
    ['more matches than the page', () => adapter.getPaginatedProducts.mockResolvedValue(pageOf([SHIRT, COAT], 60)), 'product-picker-more', '58 more products match; narrow the search.'],
    ['no match', () => adapter.getPaginatedProducts.mockResolvedValue(pageOf([])), 'product-picker-empty', 'No product found.'],
    ['a search the store cannot answer', () => adapter.getPaginatedProducts.mockRejectedValue(new Error('disk')), 'product-picker-empty', 'Could not search the products. Try again.'],
  ])('says so for %s', async (_case, arrange, testId, shown) => {
    arrange();
    renderInLanguage(<StoreProductPicker emptyLabel="Choose" onChange={() => {}} />, 'en');
    fireEvent.click(screen.getByTestId('product-picker'));
    expect((await screen.findByTestId(testId)).textContent).toBe(shown);
  });

  it('hands over the product picked by keys, shows it in Persian, and clears it when it may', async () => {
    const onChange = vi.fn();
    const { rerender } = renderInLanguage(<StoreProductPicker emptyLabel="همه کالاها" onChange={onChange} clearable />, 'fa');
    expect(screen.getByTestId('product-picker').textContent).toBe('همه کالاها');
    fireEvent.click(screen.getByTestId('product-picker'));
    await waitFor(() => expect(options()).toHaveLength(2));
    fireEvent.keyDown(screen.getByTestId('product-picker-search'), { key: 'ArrowDown' });
    fireEvent.keyDown(screen.getByTestId('product-picker-search'), { key: 'Enter' });
    expect(onChange).toHaveBeenCalledWith(COAT);
    expect(screen.queryByTestId('product-picker-panel')).toBeNull();
    rerender(<I18nProvider><StoreProductPicker emptyLabel="همه کالاها" onChange={onChange} value={1} chosen={SHIRT} clearable /></I18nProvider>);
    expect(screen.getByTestId('product-picker-chosen').textContent).toBe('پیراهن کتان');
    fireEvent.click(screen.getByTestId('product-picker-clear'));
    expect(onChange).toHaveBeenLastCalledWith(null);
  });
});
