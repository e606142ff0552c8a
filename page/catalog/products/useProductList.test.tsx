import type { ReactNode } from 'react';
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n';
import type { StorageAdapter } from '../../store/adapter/operations';
import { useProductList } from './useProductList';

vi.mock('../../shell/confirmAction', () => ({ confirmAction: async () => true, noticeAction: async () => undefined }));
vi.mock('../../account/OrganizationProvider', () => ({
  useOrganization: () => ({ activeOrganization: { id: 1 }, permissions: { canEditProducts: true, canDeleteProducts: false } }),
}));

type Answer = { items: { id: number }[]; totalCount: number };

function fakeStore() {
  const pending: { options: Record<string, unknown>; resolve: (answer: Answer) => void }[] = [];
  const empty = vi.fn(async () => []);
  const store = {
    getCategories: empty, getCollections: empty, getSeasons: empty, getBrands: empty, getColors: empty, getSizes: empty, getVariants: empty, getProducts: empty,
    deleteProduct: vi.fn(async () => true),
    getPaginatedProducts: vi.fn((options: Record<string, unknown>) => new Promise<Answer>((resolve) => pending.push({ options, resolve }))),
  };
  return { store, pending };
}

function mount(store: ReturnType<typeof fakeStore>['store']) {
  const wrapper = ({ children }: { children: ReactNode }) => <I18nProvider>{children}</I18nProvider>;
  return renderHook(() => useProductList(() => store as unknown as StorageAdapter), { wrapper });
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the products list state', () => {
  it('asks the store once typing has stopped, and shows only the latest answer', async () => {
    const { store, pending } = fakeStore();
    const { result } = mount(store);
    await act(async () => {});
    const before = store.getPaginatedProducts.mock.calls.length;
    act(() => result.current.setSearchText('c'));
    act(() => result.current.setSearchText('co'));
    act(() => result.current.setSearchText('coat'));
    await act(async () => vi.advanceTimersByTime(299));
    expect(store.getPaginatedProducts.mock.calls.length).toBe(before);
    await act(async () => vi.advanceTimersByTime(1));
    const searched = pending.filter((p) => p.options.search === 'coat');
    expect(searched).toHaveLength(1);
    // The answer to the earlier, unsearched request arrives last and is ignored.
    await act(async () => searched[0]!.resolve({ items: [{ id: 7 }], totalCount: 1 }));
    await act(async () => pending[0]!.resolve({ items: [{ id: 1 }, { id: 2 }], totalCount: 2 }));
    expect(result.current.items.map((p) => p.id)).toEqual([7]);
    expect(result.current.isLoading).toBe(false);
  });

  it('refuses a delete without the deleting flag, at the write', async () => {
    const { store } = fakeStore();
    store.getPaginatedProducts.mockImplementation(async () => ({ items: [{ id: 3 }], totalCount: 1 }));
    const { result } = mount(store);
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await act(() => result.current.remove({ id: 3 }));
    expect(store.deleteProduct).not.toHaveBeenCalled();
    expect(result.current.mayDelete).toBe(false);
  });
});
