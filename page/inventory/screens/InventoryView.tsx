// The stock screen: one row per stock record, five figures, a search, a warehouse and a low-stock
// filter (both applied in the store before paging), the adjustment and thresholds dialogs.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Download, Gauge, Search, SlidersHorizontal, Upload } from 'lucide-react';
import { Badge, Button, DataTable, Input, Modal, NumberInput, PageHeader, Select, useNumberProblems } from '../../ui';
import { ProductThumbnail } from '../../ui/ProductThumbnail';
import { formatNumber, toPersianDigits, useTranslation } from '../../i18n';
import { noticeAction } from '../../shell/confirmAction';
import { useOrganization } from '../../account/OrganizationProvider';
import { ColorSwatch } from '../../catalog/ColorSwatch';
import { useDebouncedValue } from '../../catalog/products/useDebouncedValue';
import type { InventorySummary } from '../../store/adapter/summaries';
import { matchesAtOrBelow } from '../../store/matching';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import { DEFAULT_REORDER_POINT, DEFAULT_SAFETY_STOCK } from '../inventory-records';
import { LOW_STOCK_RULE } from '../stock-queries';
import { failureText, inventoryText } from './inventoryTexts';
import { guardedInventoryWrite, mayManageInventory } from './inventoryWrites';
import { StockAdjustmentModal } from './StockAdjustmentModal';
import { byId, pageFigures, skuOf, stockStatus, swatchOf } from './stockRows';
import { useLatestRequest } from './useLatestRequest';
import { PagedFooter, usePagedRows } from './usePagedRows';
import { useOnePress } from './useOnePress';

type R = StoredRecord;

/** Columns shown from 1280 px on; below it they are part of the SKU cell. */
const WIDE_ONLY = 'hidden xl:table-cell';

/** The few records the filters and dialogs offer; the rows carry their own variant's names. */
interface Lookups {
  warehouses: R[];
  locations: R[];
}

const NO_LOOKUPS: Lookups = { warehouses: [], locations: [] };

export function InventoryView() {
  const { t, isPersian } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const organizationId = normalizeId(activeOrganization?.id);
  const mayManage = mayManageInventory(permissions);
  const [searchText, setSearchText] = useState('');
  const search = useDebouncedValue(searchText, 150);
  const [warehouseFilter, setWarehouseFilter] = useState('');
  const [lowOnly, setLowOnly] = useState(false);
  const [summary, setSummary] = useState<InventorySummary | null>(null);
  const [lookups, setLookups] = useState<Lookups>(NO_LOOKUPS);
  const [adjusting, setAdjusting] = useState<{ open: boolean; item: R | null }>({ open: false, item: null });
  const [thresholdsOf, setThresholdsOf] = useState<R | null>(null);
  const summaryRequest = useLatestRequest();
  const picker = useRef<HTMLInputElement>(null);

  const digits = (value: unknown) => (isPersian ? toPersianDigits(String(Number(value) || 0)) : String(Number(value) || 0));

  useEffect(() => {
    const adapter = storageManager.getAdapter();
    const options = { organization_id: organizationId };
    const soft = (read: Promise<R[]>) => read.catch(() => [] as R[]);
    Promise.all([
      soft(adapter.getWarehouses(options)),
      soft(adapter.getWarehouseLocations(warehouseFilter ? { warehouse_id: Number(warehouseFilter) } : undefined)),
    ])
      .then(([warehouses, locations]) => setLookups({ warehouses, locations }))
      .catch((error) => console.warn('[InventoryView] Error loading lookups:', error));
  }, [organizationId, warehouseFilter]);

  const loadSummary = useCallback(async () => {
    if (organizationId === undefined) return;
    const ticket = summaryRequest.start();
    try {
      const answer = await storageManager.getAdapter().getInventorySummary(organizationId, warehouseFilter ? Number(warehouseFilter) : undefined);
      if (answer && summaryRequest.isLatest(ticket)) setSummary(answer);
    } catch (error) {
      console.warn('[InventoryView] Error loading inventory summary:', error);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [organizationId, warehouseFilter]);

  const list = usePagedRows(
    [organizationId, warehouseFilter, search, lowOnly],
    (page, limit) =>
      storageManager.getAdapter().getPaginatedInventoryItems({
        organization_id: organizationId,
        ...(warehouseFilter ? { warehouse_id: Number(warehouseFilter) } : {}),
        ...(search.trim() ? { search: search.trim() } : {}),
        ...(lowOnly ? { low_stock: true } : {}),
        page,
        limit,
      }),
    '[InventoryView] Error loading inventory data:',
  );
  const { rows, isLoading } = list;

  useEffect(() => void loadSummary(), [loadSummary]);

  const reloadAfterWrite = () => {
    void list.reload();
    void loadSummary();
  };

  const figures = summary ?? { ...pageFigures(rows), lowStockCount: rows.filter((r) => matchesAtOrBelow(r, LOW_STOCK_RULE)).length };
  const cards: Array<[string, unknown, string]> = [
    [t('inventory.quantityOnHand'), figures.totalQuantity, ''],
    [t('inventory.quantityAvailable'), figures.totalAvailable, ''],
    [t('inventory.quantityReserved'), figures.totalReserved, ''],
    [t('inventory.damagedQuantity', 'ضایعات و آسیب'), figures.totalDamaged, ''],
    [t('inventory.statusLowStock'), figures.lowStockCount, 'border-amber-300 bg-amber-50 text-amber-800 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-200'],
  ];

  const exportRows = async () => {
    try {
      const { exportInventoryToExcel, workbookSavedText } = await import('../../shared/workbook');
      const where = workbookSavedText(await exportInventoryToExcel(rows, [], lookups.warehouses), isPersian);
      if (where) void noticeAction(where);
    } catch (error) {
      console.error('[InventoryView] Error exporting inventory:', error);
    }
  };
  const checkWorkbook = async (input: HTMLInputElement) => {
    const file = input.files?.[0];
    if (!file) return;
    try {
      const { parseInventoryExcel } = await import('../../shared/workbook');
      const result = await parseInventoryExcel(new Uint8Array(await file.arrayBuffer()));
      if (!result.success) void noticeAction(result.errors.length > 0 ? result.errors.join('\n') : t('common.workbookReadFailed'));
      else void noticeAction(t('inventory.workbookChecked', { count: digits(result.importedCount) }));
    } catch (error) {
      void noticeAction(t('inventory.workbookProcessFailed', { message: error instanceof Error ? error.message : String(error) }));
    } finally {
      input.value = '';
    }
  };

  const rowActions = (row: R) =>
    mayManage ? (
      <div className="flex items-center gap-1">
        <button type="button" className="rounded-lg p-2 text-neutral-500 hover:bg-neutral-100 dark:hover:bg-neutral-800" title={t('inventory.stockAdjustment')} aria-label={t('inventory.stockAdjustment')} onClick={() => setAdjusting({ open: true, item: row })} data-testid="stock-adjust">
          <SlidersHorizontal className="h-4 w-4" />
        </button>
        <button type="button" className="rounded-lg p-2 text-neutral-500 hover:bg-neutral-100 dark:hover:bg-neutral-800" title={t('inventory.editThresholds')} aria-label={t('inventory.editThresholds')} onClick={() => setThresholdsOf(row)} data-testid="stock-thresholds">
          <Gauge className="h-4 w-4" />
        </button>
      </div>
    ) : null;

  return (
    <div className="space-y-6" data-testid="inventory-view">
      <PageHeader
        title={t('inventory.title')}
        subtitle={t('inventory.subtitle')}
        actions={
          <div className="flex flex-wrap gap-2">
            <input ref={picker} type="file" accept=".xlsx,.xls,.csv" className="hidden" data-testid="inventory-workbook-file" onChange={(e) => void checkWorkbook(e.currentTarget)} />
            <Button variant="outline" icon={<Upload className="h-4 w-4" />} onClick={() => picker.current?.click()}>
              {t('common.importWorkbook')}
            </Button>
            <Button variant="outline" icon={<Download className="h-4 w-4" />} onClick={() => void exportRows()}>
              {t('common.exportWorkbook')}
            </Button>
            {mayManage && (
              <Button icon={<SlidersHorizontal className="h-4 w-4" />} onClick={() => setAdjusting({ open: true, item: null })} data-testid="inventory-adjust">
                {t('inventory.stockAdjustment')}
              </Button>
            )}
          </div>
        }
      />
      <div className="grid grid-cols-2 gap-3 md:grid-cols-5" data-testid="inventory-figures">
        {cards.map(([label, value, colour]) => (
          <div key={label} className={`rounded-xl border p-4 ${colour || 'border-neutral-200 bg-white dark:border-neutral-800 dark:bg-neutral-950'}`}>
            <div className="text-xs opacity-80">{label}</div>
            <div className="mt-1 text-2xl font-bold">{digits(value)}</div>
          </div>
        ))}
      </div>
      {/* Without the store's totals the cards add up this page; with every row on it, that is the whole. */}
      {!summary && !isLoading && list.total > rows.length && (
        <p className="text-xs text-amber-700 dark:text-amber-300" data-testid="inventory-page-figures">
          {inventoryText('pageFiguresOnly', isPersian)}
        </p>
      )}
      <div className="grid gap-3 rounded-xl border border-neutral-200 p-4 md:grid-cols-[1fr_auto_auto] dark:border-neutral-800">
        <Input type="search" icon={<Search className="h-4 w-4" />} placeholder={t('common.search')} value={searchText} onChange={(e) => setSearchText(e.target.value)} data-testid="inventory-search" />
        <Select
          value={warehouseFilter}
          onChange={(e) => setWarehouseFilter(e.target.value)}
          options={[{ value: '', label: t('inventory.allWarehouses') }, ...lookups.warehouses.map((w) => ({ value: String(normalizeId(w.id)), label: String(w.name ?? '') }))]}
          data-testid="inventory-warehouse-filter"
        />
        <Button variant={lowOnly ? 'secondary' : 'outline'} onClick={() => setLowOnly((now) => !now)} aria-pressed={lowOnly} className={lowOnly ? '!bg-amber-500 !text-white' : ''} data-testid="inventory-low-filter">
          {`${t('inventory.statusLowStock')} (${digits(figures.lowStockCount)})`}
        </Button>
      </div>
      <DataTable<R>
        data={rows}
        isLoading={isLoading}
        keyExtractor={(row) => String(row.id)}
        columns={[
          {
            key: 'variant_id',
            header: t('inventory.skuAndTitle'),
            render: (row) => {
              const swatch = swatchOf(row);
              const colour = String(row.color_name ?? '-');
              const size = String(row.size_name ?? '-');
              return (
                <div className="min-w-0" data-testid="stock-row">
                  <div className="flex flex-wrap items-center gap-2">
                    <span className="whitespace-nowrap font-mono font-bold" dir="ltr" data-testid="stock-sku">
                      {skuOf(row)}
                    </span>
                    {swatch ? <ColorSwatch hex={swatch} title={colour} /> : colour !== '-' && <span className="text-xs text-neutral-500">{colour}</span>}
                    {size !== '-' && <span className="text-xs text-neutral-500">{size}</span>}
                  </div>
                  <div className="text-xs text-neutral-500">{String(row.product_title ?? t('products.product'))}</div>
                  {/* Narrower windows fold the reserved, damaged and status columns into the row. */}
                  <div className="mt-1 flex flex-wrap items-center gap-2 text-xs text-neutral-500 xl:hidden">
                    <Badge variant={stockStatus(row).badge}>{t(stockStatus(row).key)}</Badge>
                    <span>{`${t('inventory.quantityReserved')}: ${digits(row.reserved_quantity)}`}</span>
                    <span className={Number(row.damaged_quantity) > 0 ? 'text-red-700 dark:text-red-300' : ''}>{`${t('inventory.reasonDamage')}: ${digits(row.damaged_quantity)}`}</span>
                  </div>
                </div>
              );
            },
          },
          {
            key: 'warehouse_id',
            header: t('inventory.warehouseAndLocation'),
            render: (row) => {
              const location = String(row.location_name ?? byId(lookups.locations, row.location_id)?.name ?? '-');
              return (
                <div>
                  <div>{String(row.warehouse_name ?? byId(lookups.warehouses, row.warehouse_id)?.name ?? t('inventory.allWarehouses'))}</div>
                  {location !== '-' && <div className="text-xs text-neutral-500">{`${t('inventory.location')}: ${location}`}</div>}
                </div>
              );
            },
          },
          { key: 'quantity', header: t('inventory.quantityOnHand'), render: (row) => <span className="font-semibold">{digits(row.quantity)}</span> },
          {
            key: 'available_quantity',
            header: t('inventory.quantityAvailable'),
            render: (row) => <span className="rounded-full bg-green-50 px-2.5 py-1 text-xs text-green-700 dark:bg-green-950 dark:text-green-300">{digits(row.available_quantity ?? row.quantity)}</span>,
          },
          { key: 'reserved_quantity', header: t('inventory.quantityReserved'), className: WIDE_ONLY, render: (row) => digits(row.reserved_quantity) },
          {
            key: 'damaged_quantity',
            header: t('inventory.reasonDamage'),
            className: WIDE_ONLY,
            render: (row) =>
              Number(row.damaged_quantity) > 0 ? <span className="rounded-full bg-red-50 px-2.5 py-1 text-xs text-red-700 dark:bg-red-950 dark:text-red-300">{digits(row.damaged_quantity)}</span> : digits(0),
          },
          {
            key: 'status_alert',
            header: t('inventory.stockStatus'),
            className: WIDE_ONLY,
            render: (row) => {
              const status = stockStatus(row);
              return <Badge variant={status.badge}>{t(status.key)}</Badge>;
            },
          },
        ]}
        card={(row) => <StockCard row={row} lookups={lookups} />}
        actions={mayManage ? rowActions : undefined}
      />
      <PagedFooter list={list} />
      <StockAdjustmentModal
        isOpen={adjusting.open}
        onClose={() => setAdjusting({ open: false, item: null })}
        organizationId={organizationId}
        warehouses={lookups.warehouses}
        locations={lookups.locations}
        initialItem={adjusting.item}
        onAdjustmentComplete={reloadAfterWrite}
      />
      <ThresholdsModal record={thresholdsOf} onClose={() => setThresholdsOf(null)} onSaved={reloadAfterWrite} />
    </div>
  );
}

const STATUS_PILL: Record<string, string> = {
  danger: 'bg-red-50 text-red-700 dark:bg-red-950 dark:text-red-300',
  warning: 'bg-amber-50 text-amber-800 dark:bg-amber-950 dark:text-amber-300',
  success: 'bg-green-50 text-green-700 dark:bg-green-950 dark:text-green-300',
};
const STATUS_DEFAULTS: Record<string, string> = { 'inventory.statusOutOfStock': 'ناموجود', 'inventory.statusLowStock': 'موجودی کم', 'inventory.statusInStock': 'موجود' };

/** A stock record on a narrow screen: picture, names, status and place, then its four figures. */
function StockCard({ row, lookups }: { row: R; lookups: Lookups }) {
  const { t, isPersian } = useTranslation();
  const digits = (value: unknown) => formatNumber(Number(value) || 0, isPersian);
  const swatch = swatchOf(row);
  const colour = String(row.color_name ?? '-');
  const size = String(row.size_name ?? '-');
  const status = stockStatus(row);
  const warehouse = String(row.warehouse_name ?? byId(lookups.warehouses, row.warehouse_id)?.name ?? t('inventory.allWarehouses'));
  const location = String(row.location_name ?? byId(lookups.locations, row.location_id)?.name ?? '-');
  const chip = 'inline-flex items-center gap-1 rounded-full bg-neutral-100 px-2 py-0.5 text-xs dark:bg-neutral-900';
  const figures: Array<[string, unknown, boolean]> = [
    ['کل', row.quantity, false],
    ['قابل فروش', row.available_quantity ?? row.quantity, false],
    ['رزرو', row.reserved_quantity, false],
    ['ضایعات', row.damaged_quantity, Number(row.damaged_quantity) > 0],
  ];
  return (
    <div className="space-y-3" data-testid="stock-card">
      <div className="flex items-start gap-3">
        <div className="shrink-0" data-testid="stock-picture">
          <ProductThumbnail src={row.image} fallbackText={skuOf(row)} className="h-14 w-14 rounded-lg border border-neutral-200 bg-neutral-100 dark:border-neutral-800 dark:bg-neutral-900" />
        </div>
        <div className="min-w-0 flex-1 space-y-1.5">
          <div className="font-semibold">{String(row.product_title ?? t('products.product'))}</div>
          <div className="flex flex-wrap gap-1.5">
            <span className={`${chip} font-mono`} dir="ltr" data-testid="stock-sku">{skuOf(row)}</span>
            {(size !== '-' || colour !== '-') && (
              <span className={chip} data-testid="stock-variety">
                {size !== '-' && <span>{size}</span>}
                {swatch && <ColorSwatch hex={swatch} title={colour} />}
                {colour !== '-' && <span>{colour}</span>}
              </span>
            )}
          </div>
          <div className="flex flex-wrap gap-1.5">
            <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${STATUS_PILL[status.badge] ?? ''}`} data-testid="stock-status">{t(status.key, STATUS_DEFAULTS[status.key])}</span>
            <span className={chip}>{location !== '-' ? `${warehouse} (${location})` : warehouse}</span>
          </div>
        </div>
      </div>
      <dl className="grid grid-cols-4 gap-1 rounded-lg bg-neutral-50 p-2 text-center dark:bg-neutral-900" data-testid="stock-figures">
        {figures.map(([caption, value, alarm]) => (
          <div key={caption}>
            <dt className="text-[11px] text-neutral-500">{caption}</dt>
            <dd className={`font-semibold ${alarm ? 'text-red-600 dark:text-red-400' : ''}`}>{digits(value)}</dd>
          </div>
        ))}
      </dl>
    </div>
  );
}

function ThresholdsModal({ record, onClose, onSaved }: { record: R | null; onClose: () => void; onSaved: () => void }) {
  const { t, isPersian } = useTranslation();
  const { permissions } = useOrganization();
  const [reorder, setReorder] = useState<number | null>(null);
  const [safety, setSafety] = useState<number | null>(null);
  const [message, setMessage] = useState('');
  const press = useOnePress();
  const problems = useNumberProblems();
  const { reset } = problems;

  useEffect(() => {
    if (!record) return;
    setReorder(Number(record.reorder_point ?? DEFAULT_REORDER_POINT));
    setSafety(Number(record.safety_stock ?? DEFAULT_SAFETY_STOCK));
    setMessage('');
    reset();
  }, [record, reset]);

  const save = () =>
    press.run('save', async () => {
      // A refused text is never saved as some other number.
      if (!record || problems.anyRefused) return;
      try {
        await guardedInventoryWrite(permissions, () =>
          storageManager.getAdapter().saveInventoryItem({
            id: record.id,
            reorder_point: reorder ?? 0,
            safety_stock: safety ?? 0,
          }),
        );
        onClose();
        onSaved();
      } catch (error) {
        console.error('[InventoryView] Error updating inventory item thresholds:', error);
        setMessage(failureText(error, isPersian));
      }
    });

  return (
    <Modal
      isOpen={record !== null}
      onClose={onClose}
      title={t('inventory.editThresholds')}
      footer={
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            {t('common.cancel')}
          </Button>
          <Button onClick={() => void save()} isLoading={press.isBusy('save')} disabled={press.isBusy('save') || problems.anyRefused} data-testid="thresholds-save">
            {t('common.save')}
          </Button>
        </div>
      }
    >
      {record && (
        <div className="flex flex-col gap-4">
          {message && <p role="alert" className="rounded-lg bg-red-50 p-3 text-sm text-red-700 dark:bg-red-950 dark:text-red-300">{message}</p>}
          <div className="rounded-xl bg-neutral-50 p-3 text-sm dark:bg-neutral-900">
            {t('inventory.skuAndTitle')}: <b className="font-mono">{skuOf(record)}</b> {String(record.product_title ?? t('products.product'))}
          </div>
          <NumberInput label={t('inventory.reorderPoint')} notNegative placeholder={formatNumber(DEFAULT_REORDER_POINT, isPersian)} value={reorder} onValueChange={setReorder} onProblemChange={problems.watch('reorder')} data-testid="thresholds-reorder" />
          <p className="-mt-3 text-xs text-neutral-500">{t('inventory.reorderPointNotice')}</p>
          <NumberInput label={t('inventory.safetyStock')} notNegative placeholder={formatNumber(DEFAULT_SAFETY_STOCK, isPersian)} value={safety} onValueChange={setSafety} onProblemChange={problems.watch('safety')} data-testid="thresholds-safety" />
          <p className="-mt-3 text-xs text-neutral-500">{t('inventory.safetyStockNotice')}</p>
        </div>
      )}
    </Modal>
  );
}
