// The barcode label screen: pick variants and copies, choose a template and the parts of a label, see one
// label at full size, give variants without a barcode a free EAN-13 number, and print. The list is one page
// of the variants, filtered and searched in the store, and labels are built only when printing, so a
// catalog of any size opens at once.
import { memo, useCallback, useEffect, useMemo, useState } from 'react';
import { Eye, Printer, Search, SlidersHorizontal, Sparkles } from 'lucide-react';
import { useOrganization } from '../account/OrganizationProvider';
import { guardedCatalogWrite, CatalogWriteDenied } from '../catalog/attributes/catalogWriteGuard';
import { freeBarcode, takenAmong } from '../catalog/variant-codes';
import { useDebouncedValue } from '../catalog/products/useDebouncedValue';
import { formatCurrency, toPersianDigits, useTranslation } from '../i18n';
import { hexColorOr } from '../shared/markup';
import { normalizeId, type StoredRecord } from '../store/records';
import { storageManager } from '../store/storage';
import { Button, Card, Input, NumberInput, PageHeader, Select, useNumberProblems } from '../ui';
import { VirtualList } from '../ui/VirtualList';
import { StoreProductPicker } from '../catalog/StoreProductPicker';
import { PagedFooter, usePagedRows } from '../inventory/screens/usePagedRows';
import {
  ALL_LABEL_FIELDS,
  LABEL_TEMPLATES,
  labelContentHtml,
  labelTemplate,
  MAX_LABELS_PER_PRINT,
  printLabels,
  type LabelFields,
  type LabelTemplateKey,
} from './labelSheet';
import {
  firstSelected,
  labelItemOf,
  NO_FILTERS,
  printItems,
  refId,
  selectedLabelCount,
  toggled,
  variantId,
  variantPageOptions,
  withAllSelected,
  withCopies,
  withRecord,
  withStockCopies,
  type LabelFilters,
  type Selection,
} from './labelSelection';
import { printingText, type PrintingText } from './printingTexts';

interface Lists {
  colors: StoredRecord[];
  sizes: StoredRecord[];
  brands: StoredRecord[];
  categories: StoredRecord[];
}

const EMPTY_LISTS: Lists = { colors: [], sizes: [], brands: [], categories: [] };
const ROW_HEIGHT = 60;
const TABLE_HEIGHT = 520;
// Below the wide layout the SKU sits under the variant's name, so the row fits without a sideways scroll.
const COLUMNS = 'grid grid-cols-[2.5rem_minmax(0,1fr)_6.5rem_3.5rem_6.5rem_7.5rem] xl:grid-cols-[2.5rem_minmax(0,2.4fr)_minmax(0,1.2fr)_minmax(0,1.7fr)_4rem_minmax(0,1.2fr)_7.5rem] items-center gap-2 px-3';

const FIELD_SWITCHES: ReadonlyArray<[keyof LabelFields, string]> = [
  ['storeName', 'inventory.showStoreName'],
  ['productTitle', 'inventory.showProductTitle'],
  ['colorSize', 'inventory.showColorSize'],
  ['sku', 'inventory.showSku'],
  ['bars', 'inventory.showBarcodeLines'],
  ['digits', 'inventory.showBarcodeDigits'],
];

type Notice = { tone: 'error' | 'success' | 'info'; text: string };

const byId = (records: readonly StoredRecord[]) => new Map(records.map((r) => [normalizeId(r.id), r]));

type Filters = Omit<LabelFilters, 'search'>;

interface FilterSelectsProps {
  lists: Lists;
  filters: Filters;
  organizationId?: unknown;
  product: StoredRecord | null;
  onProduct: (product: StoredRecord | null) => void;
  onChange: (update: (now: Filters) => Filters) => void;
}

// The product is searched in the store as it is typed; brands and categories are few enough for a list.
const FilterSelects = memo(function FilterSelects({ lists, filters, organizationId, product, onProduct, onChange }: FilterSelectsProps) {
  const { t } = useTranslation();
  const options = useMemo(() => {
    const names = (records: readonly StoredRecord[], all: string) => [{ value: '', label: t(all) }, ...records.map((r) => ({ value: String(r.id), label: String(r.name ?? '') }))];
    return { brandId: names(lists.brands, 'inventory.allBrands'), categoryId: names(lists.categories, 'inventory.allCategories') };
  }, [lists.brands, lists.categories, t]);
  const captions = { brandId: 'inventory.allBrands', categoryId: 'inventory.allCategories' } as const;
  return (
    <div className="grid gap-2 sm:grid-cols-3">
      <StoreProductPicker organizationId={organizationId} value={filters.productId} chosen={product} onChange={onProduct} emptyLabel={t('inventory.allProducts')} aria-label={t('inventory.allProducts')} clearable />
      {(['brandId', 'categoryId'] as const).map((name) => (
        <Select
          key={name}
          value={String(filters[name] ?? '')}
          onChange={(e) => {
            const value = e.target.value;
            onChange((now) => ({ ...now, [name]: value === '' ? null : (normalizeId(value) ?? null) }));
          }}
          options={options[name]}
          aria-label={t(captions[name])}
          data-testid={name === 'brandId' ? 'labels-brand' : 'labels-category'}
        />
      ))}
    </div>
  );
});

export function BarcodePrintView() {
  const { t, locale, isPersian } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const organizationId = activeOrganization?.id;
  const currency = String(activeOrganization?.currency || 'TOMAN');
  const mayEdit = permissions.canEditProducts === true;
  const [lists, setLists] = useState<Lists>(EMPTY_LISTS);
  const [searchText, setSearchText] = useState('');
  const search = useDebouncedValue(searchText).trim();
  const [filters, setFilters] = useState<Filters>(NO_FILTERS);
  const [product, setProduct] = useState<StoredRecord | null>(null);
  const [selection, setSelection] = useState<Selection>(new Map());
  // Barcodes stored from this screen, shown on the page's rows until the next read brings them.
  const [madeBarcodes, setMadeBarcodes] = useState<ReadonlyMap<number, string>>(new Map());
  const [templateKey, setTemplateKey] = useState<LabelTemplateKey>('thermal_50x30');
  const [fields, setFields] = useState<LabelFields>(ALL_LABEL_FIELDS);
  const [storeName, setStoreName] = useState(() => String(activeOrganization?.name || 'PELMORA'));
  const [busy, setBusy] = useState<'print' | 'batch' | 'select' | number | null>(null);
  const [notice, setNotice] = useState<Notice | null>(null);
  const say = (tone: Notice['tone'], key: PrintingText, params?: Record<string, string | number>) => setNotice({ tone, text: printingText(key, locale, params) });
  const digits = useCallback((value: unknown) => (isPersian ? toPersianDigits(value, true) : String(value ?? '')), [isPersian]);
  const listFilters: LabelFilters = { ...filters, search };

  // The few colours, sizes, brands and categories the rows and filters name.
  useEffect(() => {
    let live = true;
    // Another organization's variants are not this one's to print.
    setSelection(new Map());
    setFilters(NO_FILTERS);
    setProduct(null);
    const adapter = storageManager.getAdapter();
    const options = { organization_id: organizationId };
    Promise.all([adapter.getColors(options), adapter.getSizes(options), adapter.getBrands(options), adapter.getCategories(options)])
      .then(([colors, sizes, brands, categories]) => live && setLists({ colors, sizes, brands, categories }))
      .catch((error: unknown) => {
        console.error('[BarcodePrintView] Error loading names:', error);
        if (live) setNotice({ tone: 'error', text: printingText('loadFailed', locale) });
      });
    return () => {
      live = false;
    };
    // Only a change of organization reloads; the language change needs no new data.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [organizationId]);

  // One page of the variants the filters keep, filtered, searched and paged in the store.
  const list = usePagedRows(
    [organizationId, search, filters.productId, filters.brandId, filters.categoryId],
    async (page, limit) => {
      try {
        return await storageManager.getAdapter().getPaginatedVariants(variantPageOptions(listFilters, page, limit, organizationId));
      } catch (error) {
        setNotice({ tone: 'error', text: printingText('loadFailed', locale) });
        throw error;
      }
    },
    '[BarcodePrintView] Error loading variants:',
  );
  const shown = useMemo(
    () => list.rows.map((v) => (madeBarcodes.has(variantId(v)) ? { ...v, barcode: madeBarcodes.get(variantId(v)) } : v)),
    [list.rows, madeBarcodes],
  );
  const colorsById = useMemo(() => byId(lists.colors), [lists.colors]);
  const sizesById = useMemo(() => byId(lists.sizes), [lists.sizes]);
  const labelCount = useMemo(() => selectedLabelCount(selection), [selection]);

  const template = labelTemplate(templateKey);
  const job = { template: templateKey, fields, storeName, currency, persian: isPersian, captions: { color: t('inventory.colorLabel'), size: t('inventory.sizeLabel'), price: t('inventory.priceLabel') } };

  // The preview: the first label to print (lowest selected id), else the first variant of the page.
  const sample = firstSelected(selection)?.variant ?? shown[0];

  const setCopies = (variant: StoredRecord, copies: number) => setSelection((now) => withCopies(now, variant, copies));
  // A copies field holding a refused text holds the printing until it is read or put right.
  const copyProblems = useNumberProblems();

  const chooseProduct = (picked: StoredRecord | null) => {
    setProduct(picked);
    setFilters((now) => ({ ...now, productId: picked ? (normalizeId(picked.id) ?? null) : null }));
  };

  /**
   * Every variant the filters keep, for selecting them all: the page itself when it holds them, else one
   * read of them; refused when there are more than one print job takes.
   */
  const allMatching = async (): Promise<StoredRecord[] | null> => {
    if (list.total <= shown.length) return shown;
    if (list.total > MAX_LABELS_PER_PRINT) {
      say('error', 'tooManyToSelect', { count: list.total, max: MAX_LABELS_PER_PRINT });
      return null;
    }
    const page = await storageManager.getAdapter().getPaginatedVariants(variantPageOptions(listFilters, 1, MAX_LABELS_PER_PRINT, organizationId));
    return page.items;
  };

  const selectMatching = async (choose: (now: Selection, variants: readonly StoredRecord[]) => Selection) => {
    if (busy !== null) return;
    setBusy('select');
    setNotice(null);
    try {
      const variants = await allMatching();
      if (variants) setSelection((now) => choose(now, variants));
    } catch (error) {
      console.error('[BarcodePrintView] Error reading the variants to select:', error);
      say('error', 'loadFailed');
    } finally {
      setBusy(null);
    }
  };

  /** Stores a new free barcode for each variant, one after another, counting each one stored. */
  const storeBarcodes = async (variants: readonly StoredRecord[], done = { stored: 0 }): Promise<void> => {
    const adapter = storageManager.getAdapter();
    // Free means no variant of the organization carries it (looked up through the code index) and this run has not given it out.
    const givenOut = takenAmong([]);
    const taken = async (code: string) => givenOut(code) || (await adapter.findVariantsByCode(code, { organization_id: organizationId })).length > 0;
    for (const variant of variants) {
      const barcode = await freeBarcode(taken);
      // Only the id, its shop and the barcode: the list's copy of the variant may be stale and carries display fields.
      await guardedCatalogWrite(permissions, 'edit', () => adapter.saveVariant({ id: variant.id, organization_id: variant.organization_id ?? organizationId, barcode }));
      givenOut.add(barcode);
      done.stored += 1;
      const id = variantId(variant);
      setMadeBarcodes((now) => new Map(now).set(id, barcode));
      setSelection((now) => withRecord(now, { ...variant, barcode }));
    }
  };

  const barcodeFailure = (error: unknown) => (error instanceof CatalogWriteDenied ? 'barcodeNotAllowed' : 'barcodeNotSaved');

  const generateOne = async (variant: StoredRecord) => {
    if (busy !== null) return;
    setBusy(variantId(variant));
    setNotice(null);
    try {
      await storeBarcodes([variant]);
    } catch (error) {
      console.error('Error generating barcode for variant:', error);
      say('error', barcodeFailure(error));
    } finally {
      setBusy(null);
    }
  };

  const generateMissing = async () => {
    if (busy !== null) return;
    const missing = [...selection.values()].map((c) => c.variant).filter((v) => String(v.barcode ?? '').trim() === '');
    if (missing.length === 0) {
      setNotice({ tone: 'info', text: t('inventory.allVariantsHaveBarcode') });
      return;
    }
    setBusy('batch');
    setNotice(null);
    const done = { stored: 0 };
    try {
      await storeBarcodes(missing, done);
      say('success', 'batchBarcodeSuccess', { count: done.stored });
    } catch (error) {
      console.error('Error batch generating barcodes:', error);
      say('error', done.stored > 0 ? 'batchBarcodePartly' : barcodeFailure(error), { count: done.stored });
    } finally {
      setBusy(null);
    }
  };

  const print = async () => {
    if (busy !== null) return;
    if (labelCount === 0) {
      setNotice({ tone: 'info', text: t('inventory.selectAtLeastOneItemToPrint') });
      return;
    }
    if (labelCount > MAX_LABELS_PER_PRINT) {
      say('error', 'tooManyLabels', { count: labelCount, max: MAX_LABELS_PER_PRINT });
      return;
    }
    setBusy('print');
    setNotice(null);
    try {
      await printLabels({ ...job, items: printItems(selection, colorsById, sizesById) });
    } catch (error) {
      console.error('[BarcodePrintView] Error printing labels:', error);
      say('error', 'printFailed');
    } finally {
      setBusy(null);
    }
  };

  const printButtonText = `${t('inventory.printLabelsBtn')} (${digits(labelCount)})`;

  const renderRow = (index: number) => {
    const variant = shown[index]!;
    const id = variantId(variant);
    const copies = selection.get(id)?.copies ?? 0;
    const color = colorsById.get(refId(variant.color_id));
    const size = sizesById.get(refId(variant.size_id));
    const price = Number(variant.price) || 0;
    return (
      <div key={id} className={`${COLUMNS} h-[60px] border-b border-neutral-100 text-sm dark:border-neutral-800 ${copies > 0 ? 'bg-emerald-50 dark:bg-emerald-950/40' : ''}`} data-testid="label-row">
        <input type="checkbox" className="h-4 w-4" checked={copies > 0} onChange={() => setSelection((now) => toggled(now, variant))} aria-label={`${t('inventory.selectCol')} ${String(variant.sku ?? '')}`} data-testid="label-row-select" />
        <div className="min-w-0">
          <div className="truncate font-medium">{String(variant.product_title || '-')}</div>
          <div className="flex items-center gap-1 truncate text-xs text-neutral-500">
            {color && <span className="inline-block h-2.5 w-2.5 shrink-0 rounded-full border border-neutral-300" style={{ backgroundColor: hexColorOr(color.hex, '#000') }} />}
            <span>{String(variant.color_name || color?.name || '-')}</span>/<b>{String(variant.size_name || size?.name || '-')}</b>
          </div>
          <div className="font-mono text-xs text-neutral-500 xl:hidden"><span dir="ltr" data-testid="label-row-sku">{String(variant.sku ?? '')}</span></div>
        </div>
        <div className="hidden truncate font-mono text-xs xl:block rtl:text-right" dir="ltr">{String(variant.sku ?? '')}</div>
        <div className="truncate font-mono text-xs rtl:text-right" dir="ltr" data-testid="label-row-barcode">
          {String(variant.barcode ?? '').trim() !== '' ? (
            String(variant.barcode)
          ) : mayEdit ? (
            <button type="button" className="inline-flex items-center gap-1 rounded-md border border-neutral-300 px-2 py-1 text-xs hover:bg-neutral-100 disabled:opacity-50 dark:border-neutral-700 dark:hover:bg-neutral-800" title={t('inventory.generateBarcodeBtn')} aria-label={t('inventory.generateBarcodeBtn')} disabled={busy !== null} onClick={() => void generateOne(variant)} data-testid="label-row-generate">
              <Sparkles className="h-3 w-3" />
              <span className="hidden xl:inline">{t('inventory.generateBarcodeBtn')}</span>
            </button>
          ) : (
            '-'
          )}
        </div>
        <div>{digits(Number(variant.stock_quantity) || 0)}</div>
        <div className="truncate text-xs" data-testid="label-row-price">{price ? formatCurrency(price, currency, isPersian) : '-'}</div>
        <div className="flex items-center gap-1" dir="ltr">
          <button type="button" className="h-7 w-7 rounded-md border border-neutral-300 dark:border-neutral-700" onClick={() => setCopies(variant, copies - 1)} aria-label="-">-</button>
          <NumberInput bare whole notNegative grouped={false} className="h-7 w-12 rounded-md border border-neutral-300 bg-transparent text-center dark:border-neutral-700" value={copies} onValueChange={(value) => setCopies(variant, value ?? 0)} onProblemChange={copyProblems.watch(String(id))} aria-label={t('inventory.printCopiesCol')} data-testid="label-row-copies" />
          <button type="button" className="h-7 w-7 rounded-md border border-neutral-300 dark:border-neutral-700" onClick={() => setCopies(variant, copies + 1)} aria-label="+">+</button>
        </div>
      </div>
    );
  };

  const noticeColours: Record<Notice['tone'], string> = {
    error: 'border-red-200 bg-red-50 text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-200',
    success: 'border-emerald-200 bg-emerald-50 text-emerald-800 dark:border-emerald-900 dark:bg-emerald-950 dark:text-emerald-200',
    info: 'border-sky-200 bg-sky-50 text-sky-800 dark:border-sky-900 dark:bg-sky-950 dark:text-sky-200',
  };

  return (
    <div className="@container space-y-4" data-testid="barcode-print-view">
      <div className="no-print">
        <PageHeader
          title={t('inventory.barcodePrintTitle')}
          subtitle={t('inventory.barcodePrintSubtitle')}
          action={
            <>
              {mayEdit && (
                <Button variant="outline" icon={<Sparkles className="h-4 w-4" />} isLoading={busy === 'batch'} disabled={busy !== null} onClick={() => void generateMissing()} data-testid="labels-generate-missing">
                  <span className="hidden md:inline">{t('inventory.generateBarcodesForMissing')}</span>
                  <span className="md:hidden">تولید بارکدهای ناقص</span>
                </Button>
              )}
              <Button className="!bg-emerald-600 !text-white hover:!bg-emerald-700" icon={<Printer className="h-4 w-4" />} isLoading={busy === 'print'} disabled={labelCount === 0 || busy !== null || copyProblems.anyRefused} onClick={() => void print()} data-testid="labels-print">
                {printButtonText}
              </Button>
            </>
          }
        />
      </div>
      {notice && (
        <div role={notice.tone === 'error' ? 'alert' : 'status'} className={`no-print rounded-lg border px-4 py-3 text-sm ${noticeColours[notice.tone]}`} data-testid="labels-notice">
          {notice.text}
        </div>
      )}
      {/* Side by side only where the content area is wide enough for the table's seven columns. */}
      <div className="no-print grid gap-4 @[72rem]:grid-cols-12">
        <div className="min-w-0 @[72rem]:col-span-7">
          <Card>
            <div className="space-y-3">
              <Input type="search" icon={<Search className="h-4 w-4" />} placeholder={t('inventory.searchBarcodePlaceholder')} value={searchText} onChange={(e) => setSearchText(e.target.value)} data-testid="labels-search" />
              <FilterSelects lists={lists} filters={filters} organizationId={organizationId} product={product} onProduct={chooseProduct} onChange={setFilters} />
              <div className="flex flex-wrap items-center gap-2 text-sm">
                <Button size="sm" variant="secondary" disabled={busy !== null} onClick={() => void selectMatching(withAllSelected)} data-testid="labels-select-all">{`${t('inventory.selectAllBtn')} (${digits(list.total)})`}</Button>
                <Button size="sm" variant="secondary" disabled={busy !== null} onClick={() => void selectMatching(withStockCopies)} data-testid="labels-match-stock">{t('inventory.matchStockCountBtn')}</Button>
                {selection.size > 0 && (
                  <Button size="sm" variant="ghost" className="!text-red-600" onClick={() => setSelection(new Map())} data-testid="labels-deselect-all">{t('inventory.deselectAllBtn')}</Button>
                )}
                <span className="ms-auto text-neutral-600 dark:text-neutral-400" data-testid="labels-counts">
                  {`${t('inventory.selectedVariantsCount')}: ${digits(selection.size)} | ${t('inventory.totalLabelsCount', { count: digits(labelCount) })}`}
                </span>
              </div>
              <div className="overflow-x-auto rounded-lg border border-neutral-200 dark:border-neutral-800">
                <div className="min-w-[560px] xl:min-w-[720px]">
                <div className={`${COLUMNS} h-10 bg-neutral-50 text-xs font-semibold text-neutral-600 dark:bg-neutral-900 dark:text-neutral-300`}>
                  <span>{t('inventory.selectCol')}</span>
                  <span>{t('inventory.productNameAndVariantCol')}</span>
                  <span className="hidden xl:inline">{t('inventory.skuCol')}</span>
                  <span>{t('inventory.barcodeCol')}</span>
                  <span>{t('inventory.stockCol')}</span>
                  <span>{t('inventory.priceCol')}</span>
                  <span>{t('inventory.printCopiesCol')}</span>
                </div>
                {list.isLoading && shown.length === 0 ? (
                  <div className="p-6 text-center text-sm text-neutral-500">{t('common.loading')}</div>
                ) : shown.length === 0 ? (
                  <div className="p-6 text-center text-sm text-neutral-500">{t('inventory.noVariantsMatchingFilter')}</div>
                ) : (
                  <VirtualList count={shown.length} rowHeight={ROW_HEIGHT} maxHeight={TABLE_HEIGHT} renderRow={renderRow} />
                )}
                </div>
              </div>
              <PagedFooter list={list} />
            </div>
          </Card>
        </div>
        <div className="grid min-w-0 content-start gap-4 @3xl:grid-cols-2 @[72rem]:col-span-5 @[72rem]:grid-cols-1">
          <Card title={<span className="inline-flex items-center gap-2"><SlidersHorizontal className="h-4 w-4" />{t('inventory.labelSettingsTitle')}</span>}>
            <div className="space-y-3">
              <Select label={t('inventory.labelTemplateFormat')} value={templateKey} onChange={(e) => setTemplateKey(e.target.value as LabelTemplateKey)} options={LABEL_TEMPLATES.map((tpl) => ({ value: tpl.key, label: `${tpl.single ? '🏷️' : '📄'} ${t(tpl.textKey, tpl.text)}` }))} data-testid="labels-template" />
              <div className="grid grid-cols-2 gap-2 text-sm">
                {FIELD_SWITCHES.map(([field, key]) => (
                  <label key={field} className="flex items-center gap-2">
                    <input type="checkbox" checked={fields[field]} onChange={(e) => setFields((now) => ({ ...now, [field]: e.target.checked }))} />
                    {t(key)}
                  </label>
                ))}
                <label className="col-span-2 flex items-center gap-2 font-bold">
                  <input type="checkbox" checked={fields.price} onChange={(e) => setFields((now) => ({ ...now, price: e.target.checked }))} />
                  {t('inventory.showPrice')}
                </label>
              </div>
              {fields.storeName && (
                <Input label={t('inventory.storeNameOnLabel')} placeholder={t('inventory.storeNamePlaceholder')} value={storeName} onChange={(e) => setStoreName(e.target.value)} />
              )}
            </div>
          </Card>
          <Card title={<span className="inline-flex items-center gap-2"><Eye className="h-4 w-4" />{t('inventory.livePreviewTitle')}<span className="rounded bg-neutral-100 px-2 py-0.5 text-xs dark:bg-neutral-800">{t('inventory.scale1to1')}</span></span>}>
            <div className="flex min-h-[180px] items-center justify-center rounded-lg border-2 border-dashed border-neutral-200 bg-neutral-50 p-4 dark:border-neutral-700 dark:bg-neutral-900">
              {sample ? (
                <div
                  className="flex flex-col justify-center overflow-hidden bg-white p-2 text-center leading-tight text-black shadow"
                  style={{ width: template.previewWidth, minHeight: template.previewMinHeight }}
                  dir="rtl"
                  data-testid="labels-preview"
                  // Built from escaped values only (labelContentHtml).
                  dangerouslySetInnerHTML={{ __html: labelContentHtml(labelItemOf(sample, colorsById, sizesById), job, { sampleTitle: t('inventory.sampleProduct') }) }}
                />
              ) : (
                <span className="text-sm text-neutral-500">{t('inventory.noItemsFound')}</span>
              )}
            </div>
            <div className="mt-3 flex items-center justify-between gap-2 text-sm">
              <span>
                {`${t('inventory.readyToPrint')}: `}
                <b>{digits(labelCount)}</b>
              </span>
              <Button icon={<Printer className="h-4 w-4" />} isLoading={busy === 'print'} disabled={labelCount === 0 || busy !== null || copyProblems.anyRefused} onClick={() => void print()}>
                {t('inventory.sendToPrinterBtn')}
              </Button>
            </div>
          </Card>
        </div>
      </div>
    </div>
  );
}
