// The dialog that records one stock movement by hand, with the reorder point and safety stock of the
// stock record, as one store operation. Its reference is drawn on the first save and kept for a retry.
import { useEffect, useRef, useState } from 'react';
import { SlidersHorizontal } from 'lucide-react';
import { Button, Modal, NumberInput, Select, useNumberProblems } from '../../ui';
import { formatNumber, useTranslation } from '../../i18n';
import { useOrganization } from '../../account/OrganizationProvider';
import { StoreVariantPicker } from '../../catalog/StoreVariantPicker';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import { DEFAULT_REORDER_POINT, DEFAULT_SAFETY_STOCK, type MovementType } from '../inventory-records';
import type { StockAdjustment } from '../stock-adjustment';
import { failureText, inventoryText } from './inventoryTexts';
import { guardedInventoryWrite } from './inventoryWrites';
import { skuOf } from './stockRows';
import { useOnePress } from './useOnePress';

type R = StoredRecord;

export interface StockAdjustmentModalProps {
  isOpen: boolean;
  onClose: () => void;
  organizationId?: number;
  warehouses: readonly R[];
  locations: readonly R[];
  initialItem?: R | null;
  onAdjustmentComplete?: () => void;
}

const TYPES: ReadonlyArray<[MovementType, string]> = [
  ['adjustment', 'inventory.movementTypeAdjustment'],
  ['purchase', 'inventory.movementTypePurchase'],
  ['sale', 'inventory.movementTypeSale'],
  ['return', 'inventory.movementTypeReturn'],
  ['damage', 'inventory.movementTypeDamage'],
  ['transfer_in', 'inventory.movementTypeTransferIn'],
  ['transfer_out', 'inventory.movementTypeTransferOut'],
];

/** Types that only lower the stock: their direction is fixed. */
const LOWERING = new Set<MovementType>(['sale', 'damage', 'transfer_out']);
const DECREASED: Partial<Record<MovementType, MovementType>> = { purchase: 'sale', return: 'sale', transfer_in: 'transfer_out' };

type Direction = 'increase' | 'decrease';

/** The movement type and quantity a save books, or null when there is nothing to book. */
export function movementOf(type: MovementType, quantity: number, direction: Direction): { type: MovementType; quantity: number } | null {
  if (type === 'adjustment') return { type, quantity: Math.max(0, Math.floor(quantity)) };
  const size = Math.abs(quantity);
  if (size === 0) return null;
  return { type: direction === 'decrease' ? (DECREASED[type] ?? type) : type, quantity: size };
}

const idText = (value: unknown) => (normalizeId(value) === undefined ? '' : String(normalizeId(value)));

export function StockAdjustmentModal({ isOpen, onClose, organizationId, warehouses, locations, initialItem, onAdjustmentComplete }: StockAdjustmentModalProps) {
  const { t, isPersian } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const [variantId, setVariantId] = useState('');
  // The variant chosen in the picker (a page of the store's search gave it).
  const [picked, setPicked] = useState<R | null>(null);
  const [warehouseId, setWarehouseId] = useState('');
  const [locationId, setLocationId] = useState('');
  const [type, setType] = useState<MovementType>('adjustment');
  const [quantity, setQuantity] = useState<number | null>(1);
  const [direction, setDirection] = useState<Direction>('increase');
  const [reorder, setReorder] = useState<number | null>(DEFAULT_REORDER_POINT);
  const [safety, setSafety] = useState<number | null>(DEFAULT_SAFETY_STOCK);
  const problems = useNumberProblems();
  const { reset: resetProblems } = problems;
  const [edited, setEdited] = useState({ reorder: false, safety: false });
  const [note, setNote] = useState('');
  const [message, setMessage] = useState('');
  const press = useOnePress();
  // Drawn by the store on the first try of this adjustment; a retry books under it and so books once.
  const reference = useRef<string | undefined>(undefined);

  useEffect(() => {
    if (!isOpen) return;
    reference.current = undefined;
    setMessage('');
    setType('adjustment');
    setDirection('increase');
    setEdited({ reorder: false, safety: false });
    resetProblems();
    if (initialItem) {
      setVariantId(idText(initialItem.variant_id));
      setWarehouseId(idText(initialItem.warehouse_id) || idText(warehouses[0]?.id));
      setLocationId(idText(initialItem.location_id));
      setReorder(Number(initialItem.reorder_point ?? DEFAULT_REORDER_POINT));
      setSafety(Number(initialItem.safety_stock ?? DEFAULT_SAFETY_STOCK));
      setQuantity(Math.max(0, Number(initialItem.quantity) || 0));
      setNote('');
    } else {
      setWarehouseId((now) => now || idText(warehouses[0]?.id));
      setVariantId(idText(picked?.id));
      setQuantity(1);
      // The thresholds of the previous use belong to another stock record: they are not offered again.
      setReorder(null);
      setSafety(null);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isOpen, initialItem, warehouses]);

  const shownLocations = locations.filter((l) => !warehouseId || idText(l.warehouse_id) === warehouseId);
  const chooseWarehouse = (next: string) => {
    setWarehouseId(next);
    // A location belongs to one warehouse: it does not follow the choice of another.
    if (locationId && !locations.some((l) => idText(l.id) === locationId && idText(l.warehouse_id) === next)) setLocationId('');
  };
  const chooseType = (next: MovementType) => {
    setType(next);
    if (LOWERING.has(next)) setDirection('decrease');
  };
  // A change typed with a minus lowers the stock: the direction follows and the size is kept.
  const typeQuantity = (n: number | null) => {
    if (n !== null && n < 0) {
      setDirection('decrease');
      return setQuantity(Math.abs(n));
    }
    setQuantity(n);
  };

  const variant = picked && idText(picked.id) === variantId ? picked : undefined;
  const warehouse = warehouses.find((w) => idText(w.id) === warehouseId);
  const planned = quantity === null ? null : movementOf(type, quantity, LOWERING.has(type) ? 'decrease' : direction);
  const canSave = !!variantId && !!warehouseId && planned !== null && !problems.anyRefused;

  const save = () =>
    press.run('save', async () => {
      if (!canSave || !planned) return;
      const thresholds: StockAdjustment['thresholds'] = {};
      if (edited.reorder && reorder !== null && reorder >= 0) thresholds.reorder_point = reorder;
      if (edited.safety && safety !== null && safety >= 0) thresholds.safety_stock = safety;
      const adjustment: StockAdjustment = {
        organization_id: normalizeId(activeOrganization?.id),
        variant_id: Number(variantId),
        warehouse_id: Number(warehouseId),
        ...(locationId ? { location_id: Number(locationId) } : {}),
        type: planned.type,
        quantity: planned.quantity,
        reference_id: reference.current,
        note: note.trim() || t('inventory.stockAdjustment'),
        sku: variant ? skuOf({}, variant) : initialItem ? skuOf(initialItem) : undefined,
        warehouse_name: warehouse ? String(warehouse.name ?? '') : undefined,
        thresholds,
      };
      setMessage('');
      try {
        await guardedInventoryWrite(permissions, () =>
          storageManager.getAdapter().adjustStock(adjustment, (drawn) => (reference.current = drawn)),
        );
        reference.current = undefined;
        onAdjustmentComplete?.();
        onClose();
      } catch (error) {
        console.error('[StockAdjustmentModal] Error recording adjustment:', error);
        setMessage(failureText(error, isPersian));
      }
    });

  const digits = (value: number) => formatNumber(value, isPersian);
  const option = (record: R) => ({ value: idText(record.id), label: `${String(record.name ?? '')} (${String(record.code || record.type || '')})` });
  const quantityLabel =
    type === 'adjustment'
      ? `${t('inventory.quantityOnHand')} (${t('inventory.adjustModeExactBalance')}) *`
      : `${t('inventory.quantityChange')} *`;

  return (
    <Modal
      isOpen={isOpen}
      onClose={onClose}
      maxWidth="lg"
      title={
        <span className="flex items-center gap-2">
          <SlidersHorizontal className="h-5 w-5" />
          {t('inventory.stockAdjustmentModalTitle')}
        </span>
      }
      footer={
        <div className="flex justify-end gap-2">
          <Button variant="outline" onClick={onClose}>
            {t('common.cancel')}
          </Button>
          <Button onClick={() => void save()} disabled={!canSave || press.isBusy('save')} isLoading={press.isBusy('save')} data-testid="adjustment-save">
            {t('inventory.saveAdjustmentBtn')}
          </Button>
        </div>
      }
    >
      <form
        className="flex flex-col gap-4"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        {message && (
          <p role="alert" className="rounded-lg bg-red-50 p-3 text-sm text-red-700 dark:bg-red-950 dark:text-red-300" data-testid="adjustment-error">
            {message}
          </p>
        )}
        {initialItem ? (
          <div className="rounded-xl bg-neutral-50 p-3 text-sm dark:bg-neutral-900" data-testid="adjustment-item">
            <div className="text-xs text-neutral-500">{t('inventory.adjustItemIndividual')}</div>
            <div className="font-mono font-bold">{skuOf(initialItem, variant)}</div>
            <div>
              {String(initialItem.product_title ?? variant?.product_title ?? t('products.product'))}
              {Boolean(initialItem.size_name || initialItem.color_name) && (
                <span className="text-neutral-500">
                  {' '}
                  ({[initialItem.size_name, initialItem.color_name].map((n) => (n === '-' ? '' : String(n ?? ''))).join(' ').trim()})
                </span>
              )}
            </div>
            <div className="mt-1 text-xs">
              {t('inventory.currentStockInWarehouse')}: <b>{digits(Number(initialItem.quantity) || 0)}</b>
            </div>
          </div>
        ) : (
          <StoreVariantPicker
            organizationId={organizationId}
            value={variant ?? null}
            onChange={(chosen) => {
              setPicked(chosen);
              setVariantId(idText(chosen.id));
            }}
            label={t('inventory.selectVariantSku')}
            placeholder={t('inventory.selectOrSearchVariant')}
            required
          />
        )}
        <div className="grid gap-3 sm:grid-cols-2">
          <Select label={`${t('inventory.destWarehouseStore')} *`} value={warehouseId} onChange={(e) => chooseWarehouse(e.target.value)} options={warehouses.map(option)} data-testid="adjustment-warehouse" />
          <Select
            label={t('inventory.locationShelf')}
            value={locationId}
            onChange={(e) => setLocationId(e.target.value)}
            options={[{ value: '', label: t('inventory.noDedicatedLocation') }, ...shownLocations.map(option)]}
            data-testid="adjustment-location"
          />
        </div>
        <Select
          label={t('inventory.movementTypeRequired')}
          value={type}
          onChange={(e) => chooseType(e.target.value as MovementType)}
          options={TYPES.map(([value, key]) => ({ value, label: value === 'adjustment' ? `${t(key)} (${t('inventory.adjustModeExactBalance')})` : t(key) }))}
          data-testid="adjustment-type"
        />
        <div className="flex flex-col gap-2">
          {type !== 'adjustment' && (
            <div className="flex flex-wrap gap-2" role="group">
              {(['increase', 'decrease'] as const).map((d) => {
                const chosen = (LOWERING.has(type) ? 'decrease' : direction) === d;
                const colour = d === 'increase' ? 'border-green-500 bg-green-50 text-green-700 dark:bg-green-950 dark:text-green-300' : 'border-red-500 bg-red-50 text-red-700 dark:bg-red-950 dark:text-red-300';
                return (
                  <button
                    key={d}
                    type="button"
                    disabled={LOWERING.has(type)}
                    onClick={() => setDirection(d)}
                    aria-pressed={chosen}
                    className={`rounded-full border px-3 py-1 text-xs disabled:cursor-not-allowed disabled:opacity-60 ${chosen ? colour : 'border-neutral-300 text-neutral-600 dark:border-neutral-700 dark:text-neutral-300'}`}
                  >
                    {t(d === 'increase' ? 'inventory.adjustDirectionIncrease' : 'inventory.adjustDirectionDecrease')}
                  </button>
                );
              })}
              {LOWERING.has(type) && <span className="text-xs text-neutral-500">{inventoryText('directionFixed', isPersian)}</span>}
            </div>
          )}
          <NumberInput
            label={quantityLabel}
            notNegative={type === 'adjustment'}
            value={quantity}
            placeholder={formatNumber(type === 'adjustment' ? 0 : 1, isPersian)}
            onValueChange={typeQuantity}
            onProblemChange={problems.watch('quantity')}
            data-testid="adjustment-quantity"
          />
        </div>
        <div className="grid gap-3 sm:grid-cols-2">
          <NumberInput
            label={t('inventory.reorderPoint')}
            notNegative
            placeholder={formatNumber(DEFAULT_REORDER_POINT, isPersian)}
            value={reorder}
            onValueChange={(value) => {
              setReorder(value);
              setEdited((now) => ({ ...now, reorder: true }));
            }}
            onProblemChange={problems.watch('reorder')}
            data-testid="adjustment-reorder"
          />
          <NumberInput
            label={t('inventory.safetyStock')}
            notNegative
            placeholder={formatNumber(DEFAULT_SAFETY_STOCK, isPersian)}
            value={safety}
            onValueChange={(value) => {
              setSafety(value);
              setEdited((now) => ({ ...now, safety: true }));
            }}
            onProblemChange={problems.watch('safety')}
            data-testid="adjustment-safety"
          />
        </div>
        <label className="flex flex-col gap-1 text-sm">
          <span className="font-medium">{t('inventory.movementDescriptionLabel')}</span>
          <textarea
            rows={2}
            value={note}
            placeholder={t('inventory.movementDescriptionPlaceholder')}
            onChange={(e) => setNote(e.target.value)}
            className="rounded-lg border border-neutral-300 bg-white px-3 py-2 dark:border-neutral-700 dark:bg-neutral-950"
          />
        </label>
      </form>
    </Modal>
  );
}
