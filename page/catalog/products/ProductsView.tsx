import { useMemo, useRef, useState } from 'react';
import { Download, Pencil, Plus, Search, Trash2, Upload, X } from 'lucide-react';
import { Badge, Button, DataTable, Input, PageHeader, Pagination, Select } from '../../ui';
import { ProductThumbnail } from '../../ui/ProductThumbnail';
import { formatDate, toPersianDigits, useTranslation } from '../../i18n';
import { normalizeId, type StoredRecord } from '../../store/records';
import { buildCategoryTree, parentOptions } from '../attributes/categoryTree';
import { brandNameOf } from './productListQuery';
import { useProductList } from './useProductList';
import { checkProductsWorkbook } from './productsWorkbookCheck';
import { Layers } from 'lucide-react';
import { ProductVariantsModal } from './ProductVariantsModal';
import { ProductEditView } from '../editor/ProductEditView';

export interface ProductsViewProps {
  initialCreateMode?: boolean;
}

type Mode = { kind: 'list' } | { kind: 'editor'; productId?: unknown };

export function ProductsView({ initialCreateMode = false }: ProductsViewProps) {
  const list = useProductList();
  const { isPersian } = useTranslation();
  const { t, attributes } = list;
  const [mode, setMode] = useState<Mode>(initialCreateMode && list.mayEdit ? { kind: 'editor' } : { kind: 'list' });
  const picker = useRef<HTMLInputElement>(null);
  const [variantsOf, setVariantsOf] = useState<StoredRecord | null>(null);
  const digits = (value: unknown) => {
    const text = String(Number(value) || 0);
    return isPersian ? toPersianDigits(text) : text;
  };
  const categoryChoices = useMemo(() => parentOptions(buildCategoryTree(attributes.categories, { inListOrder: true })), [attributes.categories]);
  const byId = (records: readonly StoredRecord[], value: unknown) => {
    const id = normalizeId(value);
    return id === undefined ? undefined : records.find((r) => normalizeId(r.id) === id);
  };
  const categoryText = (product: StoredRecord) => {
    const category = byId(attributes.categories, product.category_id);
    if (!category) return '-';
    const parent = byId(attributes.categories, category.parent_id);
    return parent ? `${String(parent.name ?? '')} > ${String(category.name ?? '')}` : String(category.name ?? '');
  };
  const openEditor = (product?: StoredRecord) => list.mayEdit && setMode({ kind: 'editor', productId: product?.id });

  if (mode.kind === 'editor') {
    return <ProductEditView productId={mode.productId} onBack={() => setMode({ kind: 'list' })} onSaved={() => void list.reload()} />;
  }

  const statusBadge = (status: unknown) =>
    status === 'published' ? <Badge variant="success">{t('common.published')}</Badge> : status === 'archived' ? <Badge variant="neutral">{t('products.statusArchived')}</Badge> : <Badge variant="warning">{t('common.draft')}</Badge>;
  const filterSet = list.searchText.trim() !== '' || Object.values(list.filters).some((v) => v !== '');
  const options = (records: readonly StoredRecord[], all: string) => [{ value: '', label: t(all) }, ...records.map((r) => ({ value: String(r.id), label: String(r.name ?? '') }))];

  return (
    <div className="space-y-6" data-testid="products-view">
      <PageHeader
        title={t('navigation.allProducts')}
        subtitle={t('products.subtitle')}
        actions={
          <div className="flex flex-wrap gap-2">
            <input ref={picker} type="file" accept=".xlsx,.xls,.csv" className="hidden" data-testid="products-import-file" onChange={(e) => void checkProductsWorkbook(e.currentTarget, t, isPersian)} />
            <Button variant="outline" icon={<Upload className="h-4 w-4" />} onClick={() => picker.current?.click()}>
              {t('common.importWorkbook')}
            </Button>
            <Button variant="outline" icon={<Download className="h-4 w-4" />} isLoading={list.isExporting} onClick={() => void list.exportWorkbook()} data-testid="products-export">
              {t('common.exportWorkbook')}
            </Button>
            {list.mayEdit && (
              <Button icon={<Plus className="h-4 w-4" />} onClick={() => openEditor()} data-testid="products-create">
                {t('common.create')}
              </Button>
            )}
          </div>
        }
      />
      <div className="grid gap-3 rounded-xl border border-neutral-200 p-4 md:grid-cols-3 dark:border-neutral-800">
        <div className="relative md:col-span-3">
          <Input type="search" icon={<Search className="h-4 w-4" />} placeholder={t('products.searchPlaceholder')} value={list.searchText} onChange={(e) => list.setSearchText(e.target.value)} data-testid="products-search" />
          {list.searchText && (
            <button type="button" className="absolute end-2 top-1/2 -translate-y-1/2 p-1 text-neutral-500" title={t('common.clear', 'پاک کردن')} onClick={() => list.setSearchText('')}>
              <X className="h-4 w-4" />
            </button>
          )}
        </div>
        <Select value={list.filters.categoryId} onChange={(e) => list.setFilter('categoryId', e.target.value)} options={[{ value: '', label: t('products.allCategories') }, ...categoryChoices]} data-testid="filter-category" />
        <Select value={list.filters.brandName} onChange={(e) => list.setFilter('brandName', e.target.value)} options={[{ value: '', label: t('products.allBrands') }, ...attributes.brands.map((b) => ({ value: String(b.name ?? ''), label: String(b.name ?? '') }))]} data-testid="filter-brand" />
        <Select value={list.filters.collectionId} onChange={(e) => list.setFilter('collectionId', e.target.value)} options={options(attributes.collections, 'products.allCollections')} data-testid="filter-collection" />
        <Select value={list.filters.seasonId} onChange={(e) => list.setFilter('seasonId', e.target.value)} options={options(attributes.seasons, 'products.allSeasons')} data-testid="filter-season" />
        <Select label={t('products.filterColor')} value={list.filters.colorId} onChange={(e) => list.setFilter('colorId', e.target.value)} options={options(attributes.colors, 'products.allColors')} data-testid="filter-color" />
        {filterSet && (
          <Button variant="ghost" onClick={list.clearAll}>
            {t('products.clearAllFilters')}
          </Button>
        )}
      </div>
      <DataTable<StoredRecord>
        data={list.items}
        isLoading={list.isLoading}
        keyExtractor={(row) => String(row.id)}
        columns={[
          {
            key: 'title',
            header: t('products.productName'),
            render: (row) => (
              <div className="flex items-center gap-3" data-testid="product-row">
                <ProductThumbnail src={row.main_image} fallbackText={String(row.title ?? '')} />
                <div className="min-w-36">
                  {list.mayEdit ? (
                    <button type="button" className="text-start font-semibold hover:underline" onClick={() => openEditor(row)}>
                      {String(row.title ?? '')}
                    </button>
                  ) : (
                    <span className="font-semibold">{String(row.title ?? '')}</span>
                  )}
                  <div className="font-mono text-xs text-neutral-500">{`${brandNameOf(row, attributes.brands) || t('products.defaultBrand')} | Slug: ${String(row.slug || '-')}`}</div>
                  {/* Narrower windows show the date here, in place of its own column. */}
                  <div className="text-xs text-neutral-500 xl:hidden">{formatDate(row.date_created, isPersian)}</div>
                </div>
              </div>
            ),
          },
          {
            key: 'category',
            header: `${t('products.category')} & ${t('products.collection')}`,
            render: (row) => {
              const collection = byId(attributes.collections, row.collection_id);
              return (
                <div className="space-y-1">
                  <div>{categoryText(row)}</div>
                  {collection && <Badge variant="neutral">{String(collection.name ?? '')}</Badge>}
                  {/* Narrower windows show the status here, in place of its own column. */}
                  <div className="xl:hidden">{statusBadge(row.status)}</div>
                </div>
              );
            },
          },
          { key: 'status', header: t('common.status'), className: 'hidden xl:table-cell', render: (row) => statusBadge(row.status) },
          {
            key: 'variants',
            header: t('products.variantsCount'),
            render: (row) => (
              <button type="button" className="rounded-full bg-neutral-100 px-2.5 py-1 text-xs hover:bg-neutral-200 dark:bg-neutral-800 dark:hover:bg-neutral-700" title={t('products.showProductVariants')} onClick={() => setVariantsOf(row)} data-testid="product-variants-count">
                {digits(row.variants_count)}
              </button>
            ),
          },
          { key: 'stock', header: t('products.totalStock'), render: (row) => <span className="rounded-full bg-amber-50 px-2.5 py-1 text-xs text-amber-700 dark:bg-amber-950 dark:text-amber-300" data-testid="product-total-stock">{digits(row.total_stock)}</span> },
          { key: 'date', header: t('common.date'), className: 'hidden xl:table-cell', render: (row) => formatDate(row.date_created, isPersian) },
        ]}
        card={(row) => {
          const brand = brandNameOf(row, attributes.brands) || t('products.defaultBrand');
          const collection = byId(attributes.collections, row.collection_id);
          return (
            <div className="space-y-3" data-testid="product-card">
              <div className="flex items-start gap-3">
                <ProductThumbnail src={row.main_image} fallbackText={String(row.title ?? '')} className="h-12 w-12 rounded-lg border border-neutral-200 bg-neutral-100 dark:border-neutral-800 dark:bg-neutral-900" />
                <div className="min-w-0 flex-1 space-y-1">
                  <div className="flex items-start justify-between gap-2">
                    {list.mayEdit ? (
                      <button type="button" className="text-start font-semibold hover:underline" onClick={() => openEditor(row)}>
                        {String(row.title ?? '')}
                      </button>
                    ) : (
                      <span className="font-semibold">{String(row.title ?? '')}</span>
                    )}
                    {statusBadge(row.status)}
                  </div>
                  <div className="text-xs text-neutral-500">
                    {brand} • {categoryText(row)}
                  </div>
                  {collection && <Badge variant="neutral">{String(collection.name ?? '')}</Badge>}
                </div>
              </div>
              <div className="grid grid-cols-2 gap-2">
                <div className="rounded-lg bg-amber-50 p-2 text-center dark:bg-amber-950">
                  <div className="text-xs text-amber-700 dark:text-amber-300">{t('products.totalStock')}</div>
                  <div className="font-bold">{digits(row.total_stock)}</div>
                </div>
                <button type="button" className="rounded-lg bg-neutral-100 p-2 text-center hover:bg-neutral-200 dark:bg-neutral-900 dark:hover:bg-neutral-800" title={t('products.showProductVariants')} onClick={() => setVariantsOf(row)}>
                  <div className="text-xs text-neutral-500">{t('products.variants')}</div>
                  <div className="font-bold">{digits(row.variants_count)}</div>
                </button>
              </div>
              <div className="text-xs text-neutral-500">{formatDate(row.date_created, isPersian)}</div>
            </div>
          );
        }}
        actions={(row) => (
          <div className="flex items-center gap-1">
            <button type="button" className="rounded-lg p-2 text-neutral-500 hover:bg-neutral-100 dark:hover:bg-neutral-800" title={t('products.showProductVariants')} aria-label={t('products.variants')} onClick={() => setVariantsOf(row)}>
              <Layers className="h-4 w-4" />
            </button>
            {list.mayEdit && (
              <button type="button" className="rounded-lg p-2 text-neutral-500 hover:bg-neutral-100 dark:hover:bg-neutral-800" title={t('common.edit')} aria-label={t('common.edit')} onClick={() => openEditor(row)}>
                <Pencil className="h-4 w-4" />
              </button>
            )}
            {list.mayDelete && (
              <button type="button" className="rounded-lg p-2 text-red-500 hover:bg-red-50 dark:hover:bg-red-950" title={t('common.delete')} aria-label={t('common.delete')} onClick={() => void list.remove(row)} data-testid="product-delete">
                <Trash2 className="h-4 w-4" />
              </button>
            )}
          </div>
        )}
      />
      <Pagination currentPage={list.page} totalPages={list.totalPages} totalItems={list.total} pageSize={list.pageSize} onPageChange={list.setPage} onPageSizeChange={list.setPageSize} />
      <ProductVariantsModal
        isOpen={variantsOf !== null}
        onClose={() => setVariantsOf(null)}
        product={variantsOf}
        colors={attributes.colors}
        sizes={attributes.sizes}
        brands={attributes.brands}
        onEditProduct={list.mayEdit ? openEditor : undefined}
      />
    </div>
  );
}
