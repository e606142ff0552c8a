// State of the products list: the organization's attribute lists, the debounced search, the filters,
// the page, and the writes (delete, export) with the member's flags checked where they are made.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatNumber, useTranslation } from '../../i18n';
import { confirmAction, noticeAction } from '../../shell/confirmAction';
import type { StorageAdapter } from '../../store/adapter/operations';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import { announceProductsChanged, PRODUCTS_CHANGED_EVENT } from '../catalog-records';
import { guardedCatalogWrite, mayWriteCatalog } from '../attributes/catalogWriteGuard';
import { allMatchingProducts, loadProductPage, NO_FILTERS, pageCount, type ProductFilters, type ProductQuery } from './productListQuery';
import { useDebouncedValue } from './useDebouncedValue';

export interface Attributes {
  categories: StoredRecord[];
  collections: StoredRecord[];
  seasons: StoredRecord[];
  brands: StoredRecord[];
  colors: StoredRecord[];
  sizes: StoredRecord[];
}

const EMPTY: Attributes = { categories: [], collections: [], seasons: [], brands: [], colors: [], sizes: [] };

export function useProductList(adapterOf: () => StorageAdapter = () => storageManager.getAdapter()) {
  const { t, isPersian } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const organizationId = activeOrganization?.id;
  const [attributes, setAttributes] = useState<Attributes>(EMPTY);
  const [items, setItems] = useState<StoredRecord[]>([]);
  const [total, setTotal] = useState(0);
  const [isLoading, setLoading] = useState(true);
  const [searchText, setSearchText] = useState('');
  const search = useDebouncedValue(searchText);
  const [filters, setFilters] = useState<ProductFilters>(NO_FILTERS);
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(25);
  const [isExporting, setExporting] = useState(false);
  // Only the answer to the latest request is shown: a slow earlier page never overwrites a newer one.
  const latest = useRef(0);

  useEffect(() => {
    const adapter = adapterOf();
    const options = { organization_id: organizationId };
    Promise.all([adapter.getCategories(options), adapter.getCollections(options), adapter.getSeasons(options), adapter.getBrands(options), adapter.getColors(options), adapter.getSizes(options)])
      .then(([categories, collections, seasons, brands, colors, sizes]) => setAttributes({ categories, collections, seasons, brands, colors, sizes }))
      .catch((error) => console.error('[ProductsView] Error loading attributes:', error));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [organizationId]);

  // A new search or filter starts again at page 1.
  useEffect(() => setPage(1), [search, filters, organizationId]);

  const query: ProductQuery = useMemo(() => ({ organizationId, search, filters, page, pageSize }), [organizationId, search, filters, page, pageSize]);

  const reload = useCallback(async () => {
    const ticket = ++latest.current;
    setLoading(true);
    try {
      const loaded = await loadProductPage(adapterOf(), query, attributes.brands);
      if (ticket !== latest.current) return;
      setItems(loaded.items);
      setTotal(loaded.total);
    } catch (error) {
      console.error('[ProductsView] Error loading products data:', error);
    } finally {
      if (ticket === latest.current) setLoading(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [query, attributes.brands]);

  useEffect(() => {
    void reload();
  }, [reload]);

  useEffect(() => {
    const onChanged = (event: Event) => {
      const deletedId = (event as CustomEvent<{ deletedId?: unknown }>).detail?.deletedId;
      if (deletedId !== undefined) setItems((rows) => rows.filter((row) => normalizeId(row.id) !== normalizeId(deletedId)));
      void reload();
    };
    window.addEventListener(PRODUCTS_CHANGED_EVENT, onChanged);
    return () => window.removeEventListener(PRODUCTS_CHANGED_EVENT, onChanged);
  }, [reload]);

  const remove = async (product: StoredRecord) => {
    const units = Number(product.total_stock) || 0;
    const question =
      units > 0
        ? t('products.confirmDeleteStockedProduct', {
            product: String(product.title ?? ''),
            variants: formatNumber(Number(product.variants_count) || 0, isPersian),
            units: formatNumber(units, isPersian),
          })
        : t('common.confirmDeleteMessage');
    if (!(await confirmAction(question))) return;
    const id = normalizeId(product.id) ?? product.id;
    setItems((rows) => rows.filter((row) => normalizeId(row.id) !== normalizeId(id)));
    try {
      await guardedCatalogWrite(permissions, 'delete', () => adapterOf().deleteProduct(id));
      announceProductsChanged({ deletedId: id });
    } catch (error) {
      console.error('[ProductsView] Error deleting product:', error);
      await reload();
    }
  };

  /** Every product of the search and filters, as the workbook takes them. */
  const exportWorkbook = async () => {
    setExporting(true);
    try {
      const adapter = adapterOf();
      // The typed search counts even when the list has not caught up with it yet.
      const products = await allMatchingProducts(adapter, { ...query, search: searchText }, attributes.brands);
      const variants = await adapter.getVariants({ organization_id: organizationId });
      const { exportProductsToExcel, workbookSavedText } = await import('../../shared/workbook');
      const saved = await exportProductsToExcel(products, variants, attributes.categories, attributes.brands, attributes.colors, attributes.sizes);
      const where = workbookSavedText(saved, isPersian);
      if (where) void noticeAction(where);
    } catch (error) {
      console.error('[ProductsView] Error exporting products:', error);
      void noticeAction(t('common.errorOccurred'));
    } finally {
      setExporting(false);
    }
  };

  const setFilter = (name: keyof ProductFilters, value: string) => setFilters((now) => ({ ...now, [name]: value }));
  const clearAll = () => {
    setSearchText('');
    setFilters(NO_FILTERS);
  };

  return {
    t,
    attributes,
    items,
    total,
    totalPages: pageCount(total, pageSize),
    isLoading,
    searchText,
    setSearchText,
    filters,
    setFilter,
    clearAll,
    page,
    setPage,
    pageSize,
    setPageSize: (size: number) => {
      setPageSize(size);
      setPage(1);
    },
    remove,
    exportWorkbook,
    isExporting,
    reload,
    mayEdit: mayWriteCatalog(permissions, 'edit'),
    mayDelete: mayWriteCatalog(permissions, 'delete'),
  };
}

export type ProductList = ReturnType<typeof useProductList>;
