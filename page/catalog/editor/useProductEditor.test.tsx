import type { ReactNode } from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n';
import type { StorageAdapter } from '../../store/adapter/operations';
import type { ProductSaveOptions } from '../catalog-operations';
import type { StoredRecord } from '../../store/records';
import { PRODUCTS_CHANGED_EVENT } from '../catalog-records';
import { useProductEditor } from './useProductEditor';
import { useQuickCreate } from './useQuickCreate';

const organization = vi.hoisted(() => ({ permissions: {} as Record<string, boolean>, activeOrganization: { id: 7 } }));
vi.mock('../../account/OrganizationProvider', () => ({ useOrganization: () => organization }));
const confirm = vi.hoisted(() => ({ answer: true, asked: [] as string[] }));
vi.mock('../../shell/confirmAction', () => ({
  confirmAction: async (message: string) => {
    confirm.asked.push(message);
    return confirm.answer;
  },
}));

type SaveCall = { product: StoredRecord; variants: StoredRecord[]; warehouseId: unknown; options: ProductSaveOptions };

/** A store with one product (two colours × one size) stocked in two warehouses. */
function fakeStore() {
  const calls: SaveCall[] = [];
  let failAfterVariants: number | null = null;
  const store = {
    calls,
    failAfter(n: number | null) {
      failAfterVariants = n;
    },
    getBrands: async () => [],
    getCategories: async () => [],
    getCollections: async () => [],
    getSeasons: async () => [],
    getColors: async () => [{ id: 2, name: 'Red' }, { id: 3, name: 'Blue' }, { id: 4, name: 'Green', code: 'GRN' }],
    getSizes: async () => [{ id: 5, name: 'M' }],
    getWarehouses: async () => [{ id: 1, name: 'Shop' }, { id: 2, name: 'Depot' }],
    getSizeGuideTemplates: async () => [],
    getWarehouseLocations: async () => [],
    getProductById: async (id: unknown) => (id === 9 ? { id: 9, title: 'Coat', slug: 'coat', status: 'published' } : null),
    getVariantsByProductId: async () => [
      { id: 11, product_id: 9, color_id: 2, size_id: 5, sku: 'PLM-COAT-C2-S5', stock_quantity: 12, warehouse_stock: { 1: 5, 2: 7 } },
      { id: 12, product_id: 9, color_id: 3, size_id: 5, sku: 'PLM-COAT-C3-S5', stock_quantity: 0, warehouse_stock: {} },
    ],
    saveColor: vi.fn(async (record: StoredRecord) => ({ ...record, id: 30 })),
    saveProductWithVariants: vi.fn(async (product: StoredRecord, variants: StoredRecord[] = [], warehouseId?: unknown, _location?: unknown, options: ProductSaveOptions = {}) => {
      calls.push({ product, variants, warehouseId, options });
      const saved = { ...product, id: product.id ?? 40 };
      options.onStored?.({ kind: 'product', record: saved });
      for (const id of options.deleteVariantIds ?? []) options.onStored?.({ kind: 'deleted', id });
      for (const [index, variant] of variants.entries()) {
        if (failAfterVariants !== null && index >= failAfterVariants) throw new Error('disk full');
        options.onStored?.({ kind: 'variant', index, record: { ...variant, id: variant.id ?? 100 + index } });
      }
      return saved;
    }),
  };
  return store;
}

function mount(store: ReturnType<typeof fakeStore>, productId?: unknown) {
  const wrapper = ({ children }: { children: ReactNode }) => <I18nProvider>{children}</I18nProvider>;
  const onSaved = vi.fn();
  const onBack = vi.fn();
  const view = renderHook(() => useProductEditor({ productId, onBack, onSaved, adapterOf: () => store as unknown as StorageAdapter }), { wrapper });
  return { ...view, onSaved, onBack };
}

beforeEach(() => {
  localStorage.setItem('pelmora_locale', 'en');
  vi.spyOn(console, 'error').mockImplementation(() => {});
  organization.permissions = { canEditProducts: true, canDeleteProducts: true };
  confirm.answer = true;
  confirm.asked = [];
});

async function loaded(store: ReturnType<typeof fakeStore>, productId?: unknown) {
  const view = mount(store, productId);
  await waitFor(() => expect(view.result.current.isLoading).toBe(false));
  return view;
}

describe('the editor of a stored product', () => {
  it('shows the first warehouse stock, and a title-only save sends no stock, so nothing moves', async () => {
    const store = fakeStore();
    const { result, onSaved, onBack } = await loaded(store, 9);
    expect(result.current.matrix.rows.map((r) => r.stock_quantity)).toEqual([5, 0]);
    const announced = vi.fn();
    window.addEventListener(PRODUCTS_CHANGED_EVENT, announced);
    act(() => result.current.setField('title', 'Long Coat'));
    await act(() => result.current.save());
    window.removeEventListener(PRODUCTS_CHANGED_EVENT, announced);
    const [call] = store.calls;
    expect(call!.product).toMatchObject({ id: 9, title: 'Long Coat', slug: 'coat' });
    expect(call!.variants.map((v) => [v.id, 'stock_quantity' in v])).toEqual([[11, false], [12, false]]);
    expect(announced).toHaveBeenCalledTimes(1);
    expect((announced.mock.calls[0]![0] as CustomEvent).detail).toEqual({ updatedId: 9 });
    expect(onSaved).toHaveBeenCalled();
    expect(onBack).toHaveBeenCalled();
  });

  it('sends the stock of the changed rows only, for the chosen warehouse', async () => {
    const store = fakeStore();
    const { result } = await loaded(store, 9);
    act(() => result.current.chooseWarehouse(2));
    expect(result.current.matrix.rows.map((r) => r.stock_quantity)).toEqual([7, 0]);
    act(() => result.current.updateRow(1, 'stock_quantity', 4));
    act(() => result.current.chooseWarehouse(1));
    expect(result.current.matrix.rows.map((r) => r.stock_quantity)).toEqual([5, 4]);
    await act(() => result.current.save());
    expect(store.calls[0]!.warehouseId).toBe(1);
    expect(store.calls[0]!.variants.map((v) => v.stock_quantity)).toEqual([undefined, 4]);
  });

  it('asks before a deselected colour drops a row that holds stock; no keeps everything, yes deletes it in the save', async () => {
    const store = fakeStore();
    const { result } = await loaded(store, 9);
    const before = result.current.matrix;
    confirm.answer = false;
    await act(() => result.current.selection.toggleColor(2));
    expect(confirm.asked).toHaveLength(1);
    expect(result.current.matrix).toBe(before);

    // A row without stock goes without a question.
    await act(() => result.current.selection.toggleColor(3));
    expect(confirm.asked).toHaveLength(1);

    confirm.answer = true;
    await act(() => result.current.selection.deselectAllColors());
    expect(confirm.asked).toHaveLength(2);
    expect(result.current.matrix.rows.map((r) => [r.color_id, r.size_id])).toEqual([[null, 5]]);
    await act(() => result.current.save());
    expect(store.calls[0]!.options.deleteVariantIds).toEqual([12, 11]);
  });
  it('asks before a deleted row that holds stock goes; a row without stock goes at once', async () => {
    const store = fakeStore();
    const { result } = await loaded(store, 9);
    confirm.answer = false;
    await act(() => result.current.deleteRow(0));
    expect(confirm.asked).toHaveLength(1);
    expect(result.current.matrix.rows.map((r) => r.id)).toEqual([11, 12]);

    await act(() => result.current.deleteRow(1));
    expect(confirm.asked).toHaveLength(1);
    confirm.answer = true;
    await act(() => result.current.deleteRow(0));
    expect(result.current.matrix.rows).toEqual([]);
    expect(result.current.matrix.deleteIds).toEqual([12, 11]);
  });
});

describe('a new product', () => {
  it('takes back the ids of what a failed save stored, so saving again updates them', async () => {
    const store = fakeStore();
    const { result, onBack } = await loaded(store);
    act(() => result.current.setField('title', 'Men Leather Jacket'));
    await act(() => result.current.selection.selectAllColors());
    await act(() => result.current.selection.selectAllSizes());
    expect(result.current.matrix.rows.map((r) => r.sku)).toEqual(['PLM-MENLE-C2-S5', 'PLM-MENLE-C3-S5', 'PLM-MENLE-GRN-S5']);
    store.failAfter(2);
    await act(() => result.current.save());
    expect(result.current.saveError).toBe('Error saving product and variants: disk full');
    expect(onBack).not.toHaveBeenCalled();
    expect(result.current.form.title).toBe('Men Leather Jacket');

    store.failAfter(null);
    await act(() => result.current.save());
    const second = store.calls[1]!;
    expect(second.product).toMatchObject({ id: 40, slug: 'men-leather-jacket' });
    expect(second.variants.map((v) => v.id)).toEqual([100, 101, undefined]);
    expect(onBack).toHaveBeenCalled();
  });

  it.each([
    ['a title of spaces', { canEditProducts: true }, '   ', 'Please enter a product title.'],
    ['a member without the edit flag', { canEditProducts: false }, 'Coat', 'Access Denied'],
  ])('refuses %s without writing', async (_case, permissions, title, message) => {
    organization.permissions = permissions;
    const store = fakeStore();
    const { result } = await loaded(store);
    act(() => result.current.setField('title', title));
    await act(() => result.current.save());
    expect(store.saveProductWithVariants).not.toHaveBeenCalled();
    expect(result.current.saveError).toBe(message);
  });
});

describe('a colour made from the editor', () => {
  function mountWithDialogs(store: ReturnType<typeof fakeStore>) {
    const wrapper = ({ children }: { children: ReactNode }) => <I18nProvider>{children}</I18nProvider>;
    const adapterOf = () => store as unknown as StorageAdapter;
    return renderHook(
      () => {
        const editor = useProductEditor({ onBack: () => {}, onSaved: () => {}, adapterOf });
        return { editor, quick: useQuickCreate(editor.addCreated, adapterOf) };
      },
      { wrapper },
    );
  }

  it('is stored active with a checked hex colour, joins the choice and adds its rows', async () => {
    const store = fakeStore();
    const { result } = mountWithDialogs(store);
    await waitFor(() => expect(result.current.editor.isLoading).toBe(false));
    await act(() => result.current.editor.selection.toggleSize(5));
    act(() => result.current.quick.openDialog('color', 'Navy'));
    act(() => result.current.quick.setInput('colorHex', 'red;background:url(x)'));
    await act(() => result.current.quick.create('color'));
    expect(store.saveColor).toHaveBeenCalledWith({ organization_id: 7, name: 'Navy', hex: '#000000', status: 'active' });
    expect(result.current.quick.open).toBeNull();
    expect(result.current.editor.matrix.colorIds).toEqual([30]);
    expect(result.current.editor.matrix.rows.map((r) => r.sku)).toEqual(['PLM-PROD-C30-S5']);
  });

  it('is refused for a member without the edit flag and the dialog stays open', async () => {
    organization.permissions = { canEditProducts: false };
    const store = fakeStore();
    const { result } = mountWithDialogs(store);
    await waitFor(() => expect(result.current.editor.isLoading).toBe(false));
    act(() => result.current.quick.openDialog('color', 'Navy'));
    await act(() => result.current.quick.create('color'));
    expect(store.saveColor).not.toHaveBeenCalled();
    expect(result.current.quick).toMatchObject({ open: 'color', failed: 'denied' });
  });
});
