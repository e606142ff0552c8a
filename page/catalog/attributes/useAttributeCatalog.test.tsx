import type { ReactNode } from 'react';
import { act, renderHook, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n';
import type { StorageAdapter } from '../../store/adapter/operations';
import { RecordInUseError } from '../../store/errors';
import { NEW_COLLECTION, collectionsSpec } from './attributeSpecs';
import { useAttributeCatalog } from './useAttributeCatalog';

const organization = vi.hoisted(() => ({ permissions: {} as Record<string, boolean>, activeOrganization: { id: 7 } }));
vi.mock('../../account/OrganizationProvider', () => ({ useOrganization: () => organization }));
const confirm = vi.hoisted(() => ({ answer: true }));
vi.mock('../../shell/confirmAction', () => ({ confirmAction: async () => confirm.answer }));

function fakeStore(stored: Record<string, unknown>[]) {
  return {
    getCollections: vi.fn(async () => [...stored]),
    saveCollection: vi.fn(async (record: Record<string, unknown>) => {
      stored.push({ ...record, id: 100 });
      return record;
    }),
    deleteCollection: vi.fn(async () => true),
  };
}

function mount(store: ReturnType<typeof fakeStore>) {
  const wrapper = ({ children }: { children: ReactNode }) => <I18nProvider>{children}</I18nProvider>;
  return renderHook(() => useAttributeCatalog(collectionsSpec, () => store as unknown as StorageAdapter), { wrapper });
}

const OWNER = { canEditProducts: true, canDeleteProducts: true };
const VIEWER = { canEditProducts: false, canDeleteProducts: false };

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  confirm.answer = true;
});

describe('an attribute screen', () => {
  it('lists the active organization, saves with its id and reloads', async () => {
    organization.permissions = OWNER;
    const store = fakeStore([{ id: 1, name: 'Summer' }]);
    const { result } = mount(store);
    await waitFor(() => expect(result.current.records).toHaveLength(1));
    expect(store.getCollections).toHaveBeenCalledWith({ organization_id: 7 });
    act(() => result.current.openForm({ ...NEW_COLLECTION, name: 'Winter Sale' }));
    await act(() => result.current.submit());
    expect(store.saveCollection).toHaveBeenCalledWith(expect.objectContaining({ name: 'Winter Sale', slug: 'winter-sale', organization_id: 7 }));
    expect(result.current.form).toBeNull();
    expect(result.current.records).toHaveLength(2);
  });

  it('never sends an empty name', async () => {
    organization.permissions = OWNER;
    const store = fakeStore([]);
    const { result } = mount(store);
    act(() => result.current.openForm({ ...NEW_COLLECTION, name: '   ' }));
    await act(() => result.current.submit());
    expect(store.saveCollection).not.toHaveBeenCalled();
  });

  it('keeps the dialog and the typed values when the store fails', async () => {
    organization.permissions = OWNER;
    const store = fakeStore([]);
    store.saveCollection.mockRejectedValueOnce(new Error('disk full'));
    const { result } = mount(store);
    act(() => result.current.openForm({ ...NEW_COLLECTION, name: 'Kept' }));
    await act(() => result.current.submit());
    expect(result.current.form?.values.name).toBe('Kept');
    expect(result.current.saveError).not.toBe('');
    expect(console.error).toHaveBeenCalledWith('[CollectionsView] Error saving collection:', expect.any(Error));
  });

  it('refuses writes without the flags at the write itself, not only by hiding buttons', async () => {
    organization.permissions = VIEWER;
    const store = fakeStore([{ id: 1, name: 'Summer' }]);
    const { result } = mount(store);
    await waitFor(() => expect(result.current.records).toHaveLength(1));
    expect([result.current.mayEdit, result.current.mayDelete]).toEqual([false, false]);
    act(() => result.current.openForm({ ...NEW_COLLECTION, name: 'Sneaky' }));
    await act(() => result.current.submit());
    await act(() => result.current.remove({ id: 1 }));
    expect(store.saveCollection).not.toHaveBeenCalled();
    expect(store.deleteCollection).not.toHaveBeenCalled();
    expect(result.current.saveError).toBe('عدم دسترسی به این بخش');
  });

  it('deletes only after a yes', async () => {
    organization.permissions = OWNER;
    const store = fakeStore([{ id: 1, name: 'Summer' }]);
    const { result } = mount(store);
    confirm.answer = false;
    await act(() => result.current.remove({ id: 1 }));
    expect(store.deleteCollection).not.toHaveBeenCalled();
    confirm.answer = true;
    await act(() => result.current.remove({ id: 1 }));
    expect(store.deleteCollection).toHaveBeenCalledWith(1);
  });

  it.each([
    ['fa', 'products', 'حذف نشد: ۱۲ محصول از این مورد استفاده می‌کنند. اول آن محصولات را تغییر دهید.'],
    ['en', 'products', 'Not deleted: products use it (12). Change those products first.'],
    ['en', 'categories', 'Not deleted: subcategories sit under it (12). Move or delete them first.'],
  ])('in %s, says how many %s still use a record the store refused to delete', async (locale, usedBy, message) => {
    localStorage.setItem('pelmora_locale', locale);
    organization.permissions = OWNER;
    const store = fakeStore([{ id: 1, name: 'Summer' }]);
    store.deleteCollection.mockRejectedValueOnce(new RecordInUseError('collections', 1, usedBy, 12));
    const { result } = mount(store);
    await waitFor(() => expect(result.current.records).toHaveLength(1));
    await act(() => result.current.remove({ id: 1 }));
    expect(result.current.deleteError).toBe(message);
    expect(result.current.records).toHaveLength(1);
    localStorage.removeItem('pelmora_locale');
  });

  it('keeps the previous list when a reload fails', async () => {
    organization.permissions = OWNER;
    const store = fakeStore([{ id: 1, name: 'Summer' }]);
    const { result } = mount(store);
    await waitFor(() => expect(result.current.records).toHaveLength(1));
    store.getCollections.mockRejectedValueOnce(new Error('gone'));
    await act(() => result.current.remove({ id: 1 }));
    expect(result.current.records).toHaveLength(1);
    expect(result.current.isLoading).toBe(false);
  });
});
