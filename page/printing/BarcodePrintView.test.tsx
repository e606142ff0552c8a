// The label screen asks the store for one page of the variants its filters keep, never for the whole
// catalog; what is chosen on one page or search stays chosen and prints after the list has moved on.
import { fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../tests/support/renderInLanguage';
import { ROLES } from '../account/roles';
import { paginate } from '../store/paging';
import type { StoredRecord } from '../store/records';
import { MAX_LABELS_PER_PRINT } from './labelSheet';

vi.setConfig({ testTimeout: 30_000 });

const variant = (id: number, more: StoredRecord = {}): StoredRecord => ({ id, sku: `SH-${id}`, barcode: `62600000${id}`, product_title: `Shirt ${id}`, stock_quantity: 2, ...more });
const adapter = vi.hoisted(() => ({
  getPaginatedVariants: vi.fn(),
  getColors: vi.fn(async () => []),
  getSizes: vi.fn(async () => []),
  getBrands: vi.fn(async () => [{ id: 4, name: 'Nova' }]),
  getCategories: vi.fn(async () => []),
  findVariantsByCode: vi.fn(async (_code: string, _options?: unknown): Promise<StoredRecord[]> => []),
  getPaginatedProducts: vi.fn(async () => paginate([{ id: 8, title: 'Linen shirt' }], {})),
  saveVariant: vi.fn(async (v: StoredRecord) => v),
  // The whole catalog: never asked for.
  getVariants: vi.fn(),
  getProducts: vi.fn(),
}));
const printed = vi.hoisted(() => vi.fn(async (_job: unknown) => undefined));
vi.mock('../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));
vi.mock('../account/OrganizationProvider', () => ({ useOrganization: () => ({ activeOrganization: { id: 3, name: 'Shop', currency: 'TOMAN' }, permissions: ROLES.owner.permissions }) }));
vi.mock('./labelSheet', async (original) => ({ ...(await original<object>()), printLabels: printed }));

const { BarcodePrintView } = await import('./BarcodePrintView');

/** A store of `count` variants answering pages as the engines do (the search keeps SKUs holding it). */
function storeOf(count: number) {
  const all = Array.from({ length: count }, (_, i) => variant(i + 1));
  adapter.getPaginatedVariants.mockImplementation(async (options: { search?: string; page?: number; limit?: number }) =>
    paginate(all.filter((v) => !options.search || String(v.sku).includes(options.search)), options),
  );
}
const asked = () => adapter.getPaginatedVariants.mock.calls.map(([options]) => options as Record<string, unknown>);
// The rows drawn: the list draws those in view.
const rows = () => screen.queryAllByTestId('label-row').map((row) => row.textContent ?? '');

beforeEach(() => {
  vi.clearAllMocks();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

describe('the label screen', () => {
  it('asks one page in the order made, and again for each search, filter and page', async () => {
    storeOf(60);
    renderInLanguage(<BarcodePrintView />, 'en');
    await waitFor(() => expect(rows().length).toBeGreaterThan(0));
    expect(asked()).toEqual([{ organization_id: 3, page: 1, limit: 25, sort: 'id' }]);
    expect(screen.getByTestId('labels-select-all').textContent).toContain('(60)');
    fireEvent.click(screen.getByRole('button', { name: 'Next' }));
    await waitFor(() => expect(asked().at(-1)).toEqual({ organization_id: 3, page: 2, limit: 25, sort: 'id' }));
    await waitFor(() => expect(rows()[0]).toContain('SH-26'));

    fireEvent.change(screen.getByTestId('labels-search'), { target: { value: ' SH-5 ' } });
    await waitFor(() => expect(asked().at(-1)).toEqual({ organization_id: 3, page: 1, limit: 25, sort: 'id', search: 'SH-5' }));
    await waitFor(() => expect(rows()).toHaveLength(11));
    fireEvent.change(screen.getByRole('combobox', { name: 'All Brands' }), { target: { value: '4' } });
    await waitFor(() => expect(asked().at(-1)).toEqual({ organization_id: 3, page: 1, limit: 25, sort: 'id', search: 'SH-5', brand_id: 4 }));
    // The product filter is searched in the store too, and narrows the variants to the product picked.
    fireEvent.click(screen.getByTestId('product-picker'));
    fireEvent.click(await screen.findByTestId('product-picker-option'));
    await waitFor(() => expect(asked().at(-1)).toEqual({ organization_id: 3, page: 1, limit: 25, sort: 'id', search: 'SH-5', brand_id: 4, product_id: 8 }));
    expect(screen.getByTestId('product-picker-chosen').textContent).toBe('Linen shirt');
    fireEvent.click(screen.getByTestId('product-picker-clear'));
    await waitFor(() => expect(asked().at(-1)).not.toHaveProperty('product_id'));
    expect(adapter.getPaginatedProducts.mock.calls).toEqual([[{ organization_id: 3, page: 1, limit: 50 }]]);
    expect(adapter.getVariants).not.toHaveBeenCalled();
    expect(adapter.getProducts).not.toHaveBeenCalled();
  });

  it('keeps a variant chosen before a search and prints it with the ones chosen after, in order of id', async () => {
    storeOf(60);
    renderInLanguage(<BarcodePrintView />, 'en');
    await waitFor(() => expect(rows().length).toBeGreaterThan(0));
    fireEvent.click(screen.getAllByTestId('label-row-select')[2]!);
    fireEvent.change(screen.getByTestId('labels-search'), { target: { value: 'SH-1' } });
    await waitFor(() => expect(rows()).toHaveLength(11));
    fireEvent.click(screen.getByTestId('labels-match-stock'));
    await waitFor(() => expect(screen.getByTestId('labels-counts').textContent).toBe('Selected variants: 12 | Total labels: 23'));
    // The search's eleven rows were on the page: no read of their own.
    expect(asked().filter((o) => o.limit === MAX_LABELS_PER_PRINT)).toEqual([]);
    fireEvent.click(screen.getByTestId('labels-print'));
    await waitFor(() => expect(printed).toHaveBeenCalledTimes(1));
    const job = printed.mock.calls[0]![0] as { items: Array<{ item: { variant: StoredRecord }; copies: number }> };
    expect(job.items.map(({ item, copies }) => [item.variant.sku, copies])).toEqual([
      ['SH-1', 2], ['SH-3', 1], ['SH-10', 2], ['SH-11', 2], ['SH-12', 2], ['SH-13', 2], ['SH-14', 2], ['SH-15', 2], ['SH-16', 2], ['SH-17', 2], ['SH-18', 2], ['SH-19', 2],
    ]);
  });

  it.each([
    ['past one page, reads every match once', 60, 60, [{ organization_id: 3, page: 1, limit: MAX_LABELS_PER_PRINT, sort: 'id' }]],
    ['past what one print takes, reads nothing and says so', MAX_LABELS_PER_PRINT + 1, 0, []],
  ])('selecting all %s', async (_case, count, selected, reads) => {
    storeOf(count);
    renderInLanguage(<BarcodePrintView />, 'en');
    await waitFor(() => expect(rows().length).toBeGreaterThan(0));
    fireEvent.click(screen.getByTestId('labels-select-all'));
    if (selected > 0) await waitFor(() => expect(screen.getByTestId('labels-counts').textContent).toContain(`Selected variants: ${selected}`));
    else expect((await screen.findByTestId('labels-notice')).textContent).toBe(`${count} variants match these filters; one print job holds at most ${MAX_LABELS_PER_PRINT} labels. Narrow the filters first.`);
    expect(asked().slice(1)).toEqual(reads);
  });

  it('draws a new barcode again while the store finds a variant carrying it, and shows the one stored', async () => {
    adapter.getPaginatedVariants.mockResolvedValue(paginate([variant(1, { barcode: '' })], {}));
    adapter.findVariantsByCode.mockImplementation(async (code: string) => (adapter.findVariantsByCode.mock.calls.length === 1 ? [variant(9, { barcode: code })] : []));
    renderInLanguage(<BarcodePrintView />, 'en');
    fireEvent.click(await screen.findByTestId('label-row-generate'));
    await waitFor(() => expect(adapter.saveVariant).toHaveBeenCalledTimes(1));
    const [first, second] = adapter.findVariantsByCode.mock.calls.map(([code]) => code);
    expect(first).not.toBe(second);
    expect(adapter.saveVariant.mock.calls[0]![0]).toEqual({ id: 1, organization_id: 3, barcode: second });
    expect(adapter.findVariantsByCode.mock.calls[0]![1]).toEqual({ organization_id: 3 });
    await waitFor(() => expect(screen.getByTestId('label-row-barcode').textContent).toBe(second));
  });
});
