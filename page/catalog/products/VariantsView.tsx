import { type FormEvent, useCallback, useEffect, useRef, useState } from 'react';
import { Barcode, Pencil, Search, Trash2 } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { Badge, Button, DataTable, Input, Modal, NumberInput, PageHeader, Pagination, Select } from '../../ui';
import { TABLE_MEDIA_QUERY } from '../../ui/DataTable';
import { useMediaQuery } from '../../ui/useMediaQuery';
import { ImageUpload } from '../../ui/ImageUpload';
import { ProductThumbnail } from '../../ui/ProductThumbnail';
import { formatCurrency, formatNumber, toPersianDigits, useTranslation, type CurrencyCode } from '../../i18n';
import { confirmAction, noticeAction } from '../../shell/confirmAction';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import { ColorSwatch } from '../ColorSwatch';
import { guardedCatalogWrite, mayWriteCatalog } from '../attributes/catalogWriteGuard';
import { pageCount } from './productListQuery';
import { useDebouncedValue } from './useDebouncedValue';
import { variantFormOf, variantRecordOf, type VariantForm } from './variantListLogic';

export function VariantsView() {
  const { t, isPersian } = useTranslation();
  const wide = useMediaQuery(TABLE_MEDIA_QUERY);
  const { activeOrganization, permissions } = useOrganization();
  const organizationId = activeOrganization?.id;
  const currency = (activeOrganization?.currency as CurrencyCode | undefined) ?? 'TOMAN';
  const [rows, setRows] = useState<StoredRecord[]>([]);
  const [total, setTotal] = useState(0);
  const [colors, setColors] = useState<StoredRecord[]>([]);
  const [sizes, setSizes] = useState<StoredRecord[]>([]);
  const [isLoading, setLoading] = useState(true);
  const [searchText, setSearchText] = useState('');
  const search = useDebouncedValue(searchText);
  // The page belongs to the search it was chosen for: a new search starts at page 1 without a second load.
  const [paging, setPaging] = useState({ search: '', page: 1 });
  const page = paging.search === search ? paging.page : 1;
  const setPage = (next: number) => setPaging({ search, page: next });
  const [pageSize, setPageSize] = useState(25);
  const [editing, setEditing] = useState<{ variant: StoredRecord; form: VariantForm } | null>(null);
  const [isSaving, setSaving] = useState(false);
  // Only the answer to the latest request is shown: a slow earlier page never overwrites a newer one.
  const latest = useRef(0);

  useEffect(() => {
    const adapter = storageManager.getAdapter();
    const options = { organization_id: organizationId };
    Promise.all([adapter.getColors(options), adapter.getSizes(options)])
      .then(([loadedColors, loadedSizes]) => {
        setColors(loadedColors);
        setSizes(loadedSizes);
      })
      .catch((error) => console.error('[VariantsView] Error loading variants:', error));
  }, [organizationId]);

  const reload = useCallback(async () => {
    const ticket = ++latest.current;
    setLoading(true);
    try {
      const options = { organization_id: organizationId, page, limit: pageSize, ...(search.trim() === '' ? {} : { search }) };
      const answer = await storageManager.getAdapter().getPaginatedVariants(options);
      if (ticket !== latest.current) return;
      // A delete that emptied the last page moves back to the new last page.
      if (answer.items.length === 0 && page > 1 && answer.totalCount > 0) {
        setPaging({ search, page: pageCount(answer.totalCount, pageSize) });
        return;
      }
      setRows(answer.items);
      setTotal(answer.totalCount);
    } catch (error) {
      console.error('[VariantsView] Error loading variants:', error);
    } finally {
      if (ticket === latest.current) setLoading(false);
    }
  }, [organizationId, search, page, pageSize]);

  useEffect(() => {
    void reload();
  }, [reload]);

  const digits = (value: unknown) => (isPersian ? toPersianDigits(String(value)) : String(value));
  const lookup = (records: readonly StoredRecord[], value: unknown) => records.find((r) => normalizeId(r.id) === normalizeId(value));
  const mayEdit = mayWriteCatalog(permissions, 'edit');
  const mayDelete = mayWriteCatalog(permissions, 'delete');

  const save = async (event: FormEvent) => {
    event.preventDefault();
    if (!editing) return;
    setSaving(true);
    try {
      const record = variantRecordOf(editing.variant, editing.form, organizationId);
      await guardedCatalogWrite(permissions, 'edit', () => storageManager.getAdapter().saveVariant(record));
      setEditing(null);
      await reload();
    } catch (error) {
      console.error('[VariantsView] Error saving variant:', error);
      void noticeAction(t('products.errorSavingProductAndVariants'));
    } finally {
      setSaving(false);
    }
  };

  const remove = async (variant: StoredRecord) => {
    const units = Number(variant.stock_quantity) || 0;
    const question =
      units > 0
        ? t('products.confirmDeleteStockedVariant', { variant: String(variant.sku ?? variant.id), units: formatNumber(units, isPersian) })
        : t('common.confirmDeleteMessage');
    if (!(await confirmAction(question))) return;
    try {
      await guardedCatalogWrite(permissions, 'delete', () => storageManager.getAdapter().deleteVariant(variant.id));
      await reload();
    } catch (error) {
      console.error('[VariantsView] Error deleting variant:', error);
    }
  };

  const setField = (name: keyof VariantForm, value: string) => setEditing((now) => (now ? { ...now, form: { ...now.form, [name]: value } } : now));
  const names = (records: readonly StoredRecord[], none: string) => [{ value: '', label: t(none) }, ...records.map((r) => ({ value: String(r.id), label: String(r.name ?? '') }))];

  return (
    <div className="space-y-6" data-testid="variants-view">
      <PageHeader title={t('products.variantsTitle')} subtitle={t('products.variantsSubtitle')} />
      <Input type="search" icon={<Search className="h-4 w-4" />} placeholder={t('products.searchVariants')} value={searchText} onChange={(e) => setSearchText(e.target.value)} data-testid="variants-search" />
      <DataTable<StoredRecord>
        data={rows}
        isLoading={isLoading}
        keyExtractor={(row) => String(row.id)}
        columns={[
          { key: 'image', header: t('products.variantRowImage'), className: 'hidden xl:table-cell', render: (row) => <ProductThumbnail src={row.image} fallbackText={String(row.sku ?? '')} /> },
          {
            key: 'sku',
            header: t('products.skuHeader'),
            render: (row) => (
              <div data-testid="variant-row">
                <div className="whitespace-nowrap font-mono font-bold"><span dir="ltr">{String(row.sku ?? '')}</span></div>
                <div className="min-w-32 text-xs text-neutral-500">{String(row.product_title ?? '-')}</div>
                {/* Narrower windows drop the picture and barcode columns; the barcode shows here. */}
                {row.barcode ? (
                  <div className="whitespace-nowrap font-mono text-xs text-neutral-500 xl:hidden">
                    <span dir="ltr">{String(row.barcode)}</span>
                  </div>
                ) : null}
              </div>
            ),
          },
          {
            key: 'attributes',
            header: t('products.colorAndSizeHeader'),
            render: (row) => {
              const color = lookup(colors, row.color_id);
              const size = lookup(sizes, row.size_id);
              return (
                <span className="inline-flex items-center gap-2">
                  {color && <ColorSwatch hex={color.hex} title={String(color.name ?? '')} />}
                  {`${String(row.color_name || color?.name || '-')} / ${String(row.size_name || size?.name || '-')}`}
                </span>
              );
            },
          },
          // The barcode as stored, in Latin digits, as a scanner reads it.
          { key: 'barcode', header: t('products.barcodeHeader'), className: 'hidden xl:table-cell', render: (row) => <span className="inline-flex items-center gap-1 whitespace-nowrap font-mono" dir="ltr"><Barcode className="h-4 w-4 text-neutral-400" />{String(row.barcode || '-')}</span> },
          {
            key: 'price',
            header: t('products.sellingPrice'),
            className: 'whitespace-nowrap',
            render: (row) => (
              <>
                {formatCurrency(row.price, currency, isPersian)}
                {/* Narrower windows drop the cost column and show the cost under the price. */}
                <div className="text-xs text-neutral-500 xl:hidden">
                  {t('products.costPrice')}: {formatCurrency(row.cost ?? row.cost_price, currency, isPersian)}
                </div>
              </>
            ),
          },
          { key: 'cost', header: t('products.costPrice'), className: 'hidden whitespace-nowrap xl:table-cell', render: (row) => formatCurrency(row.cost ?? row.cost_price, currency, isPersian) },
          {
            key: 'stock',
            header: t('products.stockHeader'),
            render: (row) => {
              const stock = Number(row.stock_quantity) || 0;
              return <Badge variant={stock > 0 ? 'success' : 'danger'}>{`${digits(stock)} ${t('products.unitItems', { count: stock })}`}</Badge>;
            },
          },
        ]}
        card={(row) => {
          const color = lookup(colors, row.color_id);
          const size = lookup(sizes, row.size_id);
          const stock = Number(row.stock_quantity) || 0;
          const chip = 'inline-flex items-center gap-1 rounded-full bg-neutral-100 px-2 py-0.5 text-xs dark:bg-neutral-900';
          return (
            <div className="space-y-2" data-testid="variant-card">
              <div className="flex items-start gap-3">
                <ProductThumbnail src={row.image} fallbackText={String(row.sku ?? '')} className="h-12 w-12 rounded-lg border border-neutral-200 bg-neutral-100 dark:border-neutral-800 dark:bg-neutral-900" />
                <div className="min-w-0 flex-1">
                  <div className="flex items-start justify-between gap-2">
                    <span className="font-mono font-bold" dir="ltr">{String(row.sku ?? '')}</span>
                    <Badge variant={stock > 0 ? 'success' : 'danger'}>{`${digits(stock)} ${t('products.unitItems', { count: stock })}`}</Badge>
                  </div>
                  <div className="text-xs text-neutral-500">{String(row.product_title ?? '-')}</div>
                </div>
              </div>
              <div className="flex flex-wrap gap-1.5">
                <span className={chip}>
                  {color && <ColorSwatch hex={color.hex} title={String(color.name ?? '')} />}
                  {String(row.color_name || color?.name || '-')}
                </span>
                <span className={chip}>{String(row.size_name || size?.name || '-')}</span>
                {row.barcode ? (
                  <span className={`${chip} font-mono`} dir="ltr">
                    <Barcode className="h-3.5 w-3.5 text-neutral-400" />
                    {String(row.barcode)}
                  </span>
                ) : null}
              </div>
              <div className="text-sm font-semibold">{formatCurrency(row.price, currency, isPersian)}</div>
            </div>
          );
        }}
        actions={(row) => (
          <div className="flex items-center gap-1">
            {mayEdit && (
              <button type="button" className="flex items-center gap-1 rounded-lg p-2 text-neutral-500 hover:bg-neutral-100 dark:hover:bg-neutral-800" title={t('products.editVariantTitle')} aria-label={t('products.editVariantTitle')} onClick={() => setEditing({ variant: row, form: variantFormOf(row) })} data-testid="variant-edit">
                <Pencil className="h-4 w-4" />
                {!wide && <span className="text-sm">{t('common.edit')}</span>}
              </button>
            )}
            {mayDelete && (
              <button type="button" className="rounded-lg p-2 text-red-500 hover:bg-red-50 dark:hover:bg-red-950" title={t('common.delete')} aria-label={t('common.delete')} onClick={() => void remove(row)} data-testid="variant-delete">
                <Trash2 className="h-4 w-4" />
              </button>
            )}
          </div>
        )}
      />
      <Pagination currentPage={page} totalPages={pageCount(total, pageSize)} totalItems={total} pageSize={pageSize} onPageChange={setPage} onPageSizeChange={(size) => { setPageSize(size); setPage(1); }} />
      <Modal
        isOpen={editing !== null}
        onClose={() => setEditing(null)}
        maxWidth="lg"
        title={`${t('products.editVariantTitle')}: ${String(editing?.variant.sku ?? '')}`}
        footer={
          <>
            <Button variant="outline" type="button" onClick={() => setEditing(null)}>{t('common.cancel')}</Button>
            <Button type="submit" form="variant-form" isLoading={isSaving} data-testid="variant-save">{t('products.saveChanges')}</Button>
          </>
        }
      >
        {editing && (
          <form id="variant-form" onSubmit={(e) => void save(e)} className="grid gap-4 sm:grid-cols-2">
            <Input label={t('products.variantSku')} required dir="ltr" placeholder="SKU..." value={editing.form.sku} onChange={(e) => setField('sku', e.target.value)} />
            <Input label={t('products.variantBarcode')} dir="ltr" placeholder="EAN / Barcode..." value={editing.form.barcode} onChange={(e) => setField('barcode', e.target.value)} />
            <div className="sm:col-span-2">
              <ImageUpload mode="full" value={editing.form.image} productId={normalizeId(editing.variant.product_id)} onChange={(id) => setField('image', id)} label={t('products.variantImage')} helperText={t('products.variantImageHelper')} />
            </div>
            <Select label={t('products.variantColor')} value={editing.form.color_id} onChange={(e) => setField('color_id', e.target.value)} options={names(colors, 'products.noColorSelected')} />
            <Select label={t('products.variantSize')} value={editing.form.size_id} onChange={(e) => setField('size_id', e.target.value)} options={names(sizes, 'products.noSizeSelected')} />
            <NumberInput notNegative label={t('products.sellingPriceLabel')} placeholder={formatNumber(0, isPersian)} value={editing.form.price} onValueChange={(value) => setField('price', value === null ? '' : String(value))} data-testid="variant-price" />
            <NumberInput notNegative label={t('products.costPriceLabel')} placeholder={formatNumber(0, isPersian)} value={editing.form.cost} onValueChange={(value) => setField('cost', value === null ? '' : String(value))} data-testid="variant-cost" />
            {/* The total over every warehouse; it changes through the inventory screens. */}
            <NumberInput label={t('products.stockQuantityLabel')} value={Number(editing.variant.stock_quantity) || 0} onValueChange={() => undefined} readOnly disabled />
          </form>
        )}
      </Modal>
    </div>
  );
}
