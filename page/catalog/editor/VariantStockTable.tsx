import { memo, useState } from 'react';
import { ChevronDown, Layers, Trash2 } from 'lucide-react';
import type { ReactNode } from 'react';
import { Button, Modal, NumberInput, Select, useNumberProblems } from '../../ui';
import { ImageUpload } from '../../ui/ImageUpload';
import { formatCurrency, formatNumber, toPersianDigits, useTranslation, type CurrencyCode, type NumberProblem } from '../../i18n';
import { normalizeId, type StoredRecord } from '../../store/records';
import { rowKey, rowTotals, type EditorRow } from './editorRows';
import type { BulkValues, RowField } from './useProductEditor';

export interface VariantStockTableProps {
  productId?: number;
  rows: readonly EditorRow[];
  colors: readonly StoredRecord[];
  sizes: readonly StoredRecord[];
  warehouses: readonly StoredRecord[];
  locations: readonly StoredRecord[];
  warehouseId?: number;
  setWarehouseId: (id: number | undefined) => void;
  locationId?: number;
  setLocationId: (id: number | undefined) => void;
  currency: string;
  onUpdateVariantRow: (index: number, field: RowField, value: unknown) => void;
  onDeleteVariantRow: (index: number) => void | Promise<void>;
  onApplyBulkValues: (values: BulkValues) => void;
  /** Tells the save which cells refuse their text (one name per cell); the save waits for them. */
  watchNumber?: WatchNumber;
}

type WatchNumber = (name: string) => (problem: NumberProblem | null) => void;

const cell = 'w-full rounded-md border border-neutral-300 bg-white px-1.5 py-1 text-sm text-neutral-900 outline-none focus:border-neutral-500 dark:border-neutral-700 dark:bg-neutral-950 dark:text-neutral-100';
// Paired fields share a cell, one above the other (codes, price and cost, stock and status), so that every
// column and the delete button fit the editor's card from 1024 px on; a narrower window scrolls the table.
const td = 'px-1 py-1 align-top';
const pair = 'flex flex-col gap-1';
// The row number, picture, colour and size stay in view should the table scroll sideways.
const pinnedFirst = 'sticky start-0 z-10 w-8 min-w-8 bg-white dark:bg-neutral-950';
const pinnedSecond = 'sticky start-8 z-10 w-14 min-w-14 bg-white dark:bg-neutral-950';
// Wide enough for a colour's whole name beside the list's arrow ("سرمه‌ای", "مشکی").
const pinnedColour = 'sticky start-[5.5rem] z-10 w-24 min-w-24 max-w-24 bg-white dark:bg-neutral-950';
const pinnedSize = 'sticky start-[11.5rem] z-10 w-16 min-w-16 max-w-16 bg-white dark:bg-neutral-950';
// A list cell draws its own arrow in its end padding: the toolkit's arrow (wider in the desktop window)
// would otherwise sit over the name and cut it.
const listCell = `${cell} appearance-none pe-5`;
const amount = `${cell} min-w-[5.5rem] tabular-nums`;
/** A list with the table's own arrow at its end. */
function ListArrow({ children }: { children: ReactNode }) {
  return (
    <span className="relative block">
      {children}
      <ChevronDown className="pointer-events-none absolute end-1 top-1/2 h-3.5 w-3.5 -translate-y-1/2 text-neutral-500" aria-hidden="true" />
    </span>
  );
}

const EMPTY_BULK: BulkValues = { price: '', cost: '', stock: '' };

function BulkEditDialog({ isOpen, onClose, rowCount, onApply }: { isOpen: boolean; onClose: () => void; rowCount: number; onApply: (values: BulkValues) => void }) {
  const { t, isPersian } = useTranslation();
  const example = (n: number) => `${t('products.examplePrefix')} ${formatNumber(n, isPersian)}`;
  const [values, setValues] = useState<BulkValues>(EMPTY_BULK);
  // A refused text must not let the last readable value ("1٫25" of "1٫250٫000") reach every row.
  const problems = useNumberProblems();
  const set = (name: keyof BulkValues) => (value: number | null) => setValues((now) => ({ ...now, [name]: value ?? '' }));
  const apply = () => {
    if (problems.anyRefused) return;
    onApply(values);
    setValues(EMPTY_BULK);
    onClose();
  };
  return (
    <Modal
      isOpen={isOpen}
      onClose={onClose}
      title={t('products.bulkModalTitle')}
      footer={
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            {t('common.cancel')}
          </Button>
          <Button onClick={apply} disabled={problems.anyRefused} data-testid="bulk-apply">
            {t('products.applyToAllVariants')}
          </Button>
        </div>
      }
    >
      <div className="space-y-4">
        <p className="text-sm text-neutral-600 dark:text-neutral-300">
          {isPersian
            ? `مقادیر وارد شده به تمامی ${toPersianDigits(rowCount, true)} واریانت جدول اعمال خواهد شد (هرکدام را که نمی‌خواهید خالی بگذارید).`
            : `Entered values will be applied to ${rowCount === 1 ? 'the one variant' : `all ${rowCount} variants`} in the table (leave a field empty to keep it unchanged).`}
        </p>
        <NumberInput notNegative label={t('products.bulkSellingPriceLabel')} placeholder={example(450000)} value={values.price} onValueChange={set('price')} onProblemChange={problems.watch('price')} data-testid="bulk-price" />
        <NumberInput notNegative label={t('products.bulkCostPriceLabel')} placeholder={example(300000)} value={values.cost} onValueChange={set('cost')} onProblemChange={problems.watch('cost')} data-testid="bulk-cost" />
        <NumberInput notNegative whole label={t('products.bulkStockLabel')} placeholder={example(10)} value={values.stock} onValueChange={set('stock')} onProblemChange={problems.watch('stock')} data-testid="bulk-stock" />
      </div>
    </Modal>
  );
}

interface VariantTableRowProps {
  row: EditorRow;
  index: number;
  colors: readonly StoredRecord[];
  sizes: readonly StoredRecord[];
  productId?: number;
  onUpdate: VariantStockTableProps['onUpdateVariantRow'];
  onDelete: VariantStockTableProps['onDeleteVariantRow'];
  watch?: WatchNumber;
}

/** One line of the table; a change to another line leaves it undrawn. */
const VariantTableRow = memo(function VariantTableRow({ row, index, colors, sizes, productId, onUpdate: update, onDelete, watch }: VariantTableRowProps) {
  const { t, isPersian } = useTranslation();
  const watched = (field: RowField) => watch?.(`${rowKey(row)}:${field}`);
  const refOf = (value: string) => normalizeId(value) ?? null;
  return (
    <tr className="border-t border-neutral-200 dark:border-neutral-800" data-testid="variant-edit-row">
      <td className={`${td} ${pinnedFirst} pt-2.5 text-center text-neutral-500`}>{isPersian ? toPersianDigits(index + 1, true) : index + 1}</td>
      <td className={`${td} ${pinnedSecond}`}>
        <ImageUpload mode="compact" value={row.image ?? ''} onChange={(ref) => update(index, 'image', ref)} productId={productId} />
      </td>
      <td className={`${td} ${pinnedColour}`} data-testid="row-colour-cell">
        <ListArrow>
        <select className={listCell} value={String(row.color_id ?? '')} onChange={(e) => update(index, 'color_id', refOf(e.target.value))} aria-label={t('products.variantRowColor')}>
          <option value="">{t('products.noColor')}</option>
          {colors.map((c) => (
            <option key={String(c.id)} value={String(c.id)}>
              {String(c.name ?? '')}
            </option>
          ))}
        </select>
        </ListArrow>
      </td>
      <td className={`${td} ${pinnedSize}`} data-testid="row-size-cell">
        <ListArrow>
        <select className={listCell} value={String(row.size_id ?? '')} onChange={(e) => update(index, 'size_id', refOf(e.target.value))} aria-label={t('products.variantRowSize')}>
          <option value="">{t('products.noSize')}</option>
          {sizes.map((s) => (
            <option key={String(s.id)} value={String(s.id)}>
              {String(s.name ?? '')}
            </option>
          ))}
        </select>
        </ListArrow>
      </td>
      <td className={td}>
        <div className={pair}>
        <input className={`${cell} min-w-[8.5rem] font-mono text-[13px]`} dir="ltr" value={String(row.sku ?? '')} placeholder="SKU-1001" aria-label={t('products.variantRowSku')} onChange={(e) => update(index, 'sku', e.target.value)} data-testid="row-sku" />
        <input className={`${cell} min-w-[8.5rem] font-mono text-[13px]`} dir="ltr" value={String(row.barcode ?? '')} placeholder="62600000000" aria-label={t('products.variantRowBarcode')} onChange={(e) => update(index, 'barcode', e.target.value)} data-testid="row-barcode" />
        </div>
      </td>
      <td className={td}>
        <div className={pair}>
        <NumberInput bare notNegative className={amount} value={Number(row.price) || 0} onValueChange={(value) => update(index, 'price', value ?? 0)} onProblemChange={watched('price')} aria-label={t('products.variantRowPrice')} data-testid="row-price" />
        <NumberInput bare notNegative className={amount} value={Number(row.cost) || 0} onValueChange={(value) => update(index, 'cost', value ?? 0)} onProblemChange={watched('cost')} aria-label={t('products.variantRowCost')} data-testid="row-cost" />
        </div>
      </td>
      <td className={td}>
        <div className={pair}>
        <NumberInput
          bare
          whole
          notNegative
          className={`${cell} min-w-16 tabular-nums border-amber-400 bg-amber-50 font-semibold dark:border-amber-700 dark:bg-amber-950`}
          value={Number(row.stock_quantity) || 0}
          onValueChange={(value) => update(index, 'stock_quantity', value ?? 0)}
          onProblemChange={watched('stock_quantity')}
          aria-label={t('products.variantRowStock')}
          data-testid="row-stock"
        />
        <ListArrow>
        <select className={`${listCell} min-w-20`} aria-label={t('common.status')} value={row.status === 'draft' ? 'draft' : 'published'} onChange={(e) => update(index, 'status', e.target.value)}>
          <option value="published">{t('common.active')}</option>
          <option value="draft">{t('common.inactive')}</option>
        </select>
        </ListArrow>
        </div>
      </td>
      <td className={`${td} text-center`}>
        <button type="button" className="rounded-lg p-1.5 text-red-500 hover:bg-red-50 dark:hover:bg-red-950" title={t('products.deleteVariantRow')} aria-label={t('products.deleteVariantRow')} onClick={() => onDelete(index)}>
          <Trash2 className="h-4 w-4" />
        </button>
      </td>
    </tr>
  );
});

export function VariantStockTable(props: VariantStockTableProps) {
  const { t, isPersian } = useTranslation();
  const [bulkOpen, setBulkOpen] = useState(false);
  const { rows, onUpdateVariantRow: update } = props;
  const digits = (n: number) => formatNumber(n, isPersian);
  const currencyWord = props.currency === 'TOMAN' ? (isPersian ? 'تومان' : 'Toman') : isPersian ? 'ریال' : 'Rial';
  const totals = rowTotals(rows);
  // A paired cell's header names both of its fields, one per line.
  const headers: Array<string | [string, string]> = [
    t('products.rowNum'),
    t('products.variantRowImage'),
    t('products.variantRowColor'),
    t('products.variantRowSize'),
    [t('products.variantRowSku'), t('products.variantRowBarcode')],
    [`${t('products.variantRowPrice')} (${currencyWord})`, t('products.variantRowCost')],
    [t('products.variantRowStock'), t('common.status')],
    t('common.delete'),
  ];
  return (
    <div className="space-y-4">
      <div className="grid gap-3 rounded-lg bg-neutral-50 p-3 md:grid-cols-2 dark:bg-neutral-900">
        <Select
          label={t('products.initialWarehouseLabel')}
          value={props.warehouseId === undefined ? '' : String(props.warehouseId)}
          onChange={(e) => props.setWarehouseId(normalizeId(e.target.value))}
          options={props.warehouses.map((w) => ({ value: String(w.id), label: String(w.name ?? '') }))}
          data-testid="stock-warehouse"
        />
        <Select
          label={t('products.warehouseLocationLabel')}
          value={props.locationId === undefined ? '' : String(props.locationId)}
          onChange={(e) => props.setLocationId(normalizeId(e.target.value))}
          options={[
            { value: '', label: t(props.locations.length === 0 ? 'products.noLocationDefined' : 'products.selectLocationPlaceholder') },
            ...props.locations.map((l) => ({ value: String(l.id), label: l.code ? `${String(l.name ?? '')} (${String(l.code)})` : String(l.name ?? '') })),
          ]}
          data-testid="stock-location"
        />
      </div>
      <div className="flex flex-wrap items-start justify-between gap-2">
        <div>
          <h3 className="text-base font-bold text-neutral-900 dark:text-neutral-100">
            {t('products.productVariantsAndStock')} ({digits(rows.length)} {t('products.variantUnit', { count: rows.length })})
          </h3>
          <p className="text-sm text-neutral-500 dark:text-neutral-400">{t('products.variantsTableSubtitle')}</p>
        </div>
        {rows.length > 0 && (
          <Button type="button" variant="outline" icon={<Layers className="h-4 w-4" />} onClick={() => setBulkOpen(true)} data-testid="bulk-open">
            {t('products.bulkEditPricesAndStock')}
          </Button>
        )}
      </div>
      {rows.length === 0 ? (
        <div className="rounded-lg border border-dashed border-neutral-300 p-8 text-center text-sm text-neutral-500 dark:border-neutral-700">
          <p className="font-medium">{t('products.noVariantsSelectedForProduct')}</p>
          <p>{t('products.selectColorsAndSizesToGenerate')}</p>
        </div>
      ) : (
        <div className="overflow-x-auto rounded-lg border border-neutral-200 dark:border-neutral-800" data-testid="variant-table-scroll">
          <table className="w-full text-sm">
            <thead className="bg-neutral-50 text-xs text-neutral-600 dark:bg-neutral-900 dark:text-neutral-400">
              <tr>
                {headers.map((h, i) => (
                  <th key={String(h)} className={`px-1 py-2 text-start align-bottom font-medium leading-tight ${[pinnedFirst, pinnedSecond, pinnedColour, pinnedSize][i] ? `${[pinnedFirst, pinnedSecond, pinnedColour, pinnedSize][i]} bg-neutral-50 dark:bg-neutral-900` : 'relative'}`}>
                    {i === headers.length - 1 ? <span className="sr-only">{String(h)}</span> : typeof h === 'string' ? h : <><span className="block">{h[0]}</span><span className="block">{h[1]}</span></>}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {rows.map((row, index) => (
                <VariantTableRow key={rowKey(row)} row={row} index={index} colors={props.colors} sizes={props.sizes} productId={props.productId} onUpdate={update} onDelete={props.onDeleteVariantRow} watch={props.watchNumber} />
              ))}
            </tbody>
          </table>
        </div>
      )}
      <div className="flex flex-wrap gap-x-6 gap-y-1 text-sm text-neutral-700 dark:text-neutral-300" data-testid="variant-totals">
        <span>
          {t('products.totalVariantsCount')} {digits(totals.count)} SKU
        </span>
        <span data-testid="variant-total-stock">
          {t('products.totalWarehouseStock')} {digits(totals.stock)} {t('products.unitItems', { count: totals.stock })}
        </span>
        <span>
          {t('products.averageSellingPrice')} {formatCurrency(totals.averagePrice, props.currency as CurrencyCode, isPersian)}
        </span>
      </div>
      <BulkEditDialog isOpen={bulkOpen} onClose={() => setBulkOpen(false)} rowCount={rows.length} onApply={props.onApplyBulkValues} />
    </div>
  );
}
