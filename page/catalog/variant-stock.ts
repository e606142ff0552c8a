// A variant saved with a stock quantity: that quantity becomes its on-hand stock in one warehouse of its
// organization, booked as an adjustment movement through the stock rule, in the variant's unit of work.
import type { UnitOfWork } from '../store/record-store';
import { normalizeId, type StoredRecord } from '../store/records';
import type { RecordInventoryStorage } from '../inventory/record-inventory-storage';
import { firstStored, newStockRecord } from '../inventory/stock-rule';
import { MAIN_WAREHOUSE_NAME, STOCK_NOTES } from './catalog-records';

type R = StoredRecord;

const nowIso = () => new Date().toISOString();

export interface StockTarget {
  warehouseId?: unknown;
  locationId?: unknown;
  mainWarehouse: { code: string; organizationDefault: number };
}

/** The given warehouse when it is one of the organization's, else its first, else a new main warehouse. */
export async function chooseWarehouse(unit: UnitOfWork, organizationId: number, target: StockTarget): Promise<number> {
  const warehouses = await unit.getItems('warehouses', organizationId);
  const wanted = normalizeId(target.warehouseId);
  const chosen = (wanted !== undefined && warehouses.find((w) => normalizeId(w.id) === wanted)) || warehouses[0];
  const chosenId = chosen ? normalizeId(chosen.id) : undefined;
  if (chosenId !== undefined) return chosenId;
  const id = await unit.nextId('warehouses');
  unit.put('warehouses', {
    id,
    organization_id: organizationId,
    name: MAIN_WAREHOUSE_NAME,
    code: target.mainWarehouse.code,
    type: 'warehouse',
    status: 'active',
    date_created: nowIso(),
  });
  return id;
}

const onHand = (record: R) => {
  const n = Number(record.quantity);
  return Number.isFinite(n) ? n : 0;
};

/**
 * Sets the variant's on-hand stock to `quantity`: no movement when it already holds that much; a new
 * stock record of 0 is made without a movement. A repeat of the same save books nothing further.
 */
export async function setVariantStock(
  unit: UnitOfWork,
  inventory: RecordInventoryStorage,
  variant: R,
  quantity: number,
  target: StockTarget,
): Promise<void> {
  const variantId = normalizeId(variant.id)!;
  const organizationId = normalizeId(variant.organization_id) ?? target.mainWarehouse.organizationDefault;
  const warehouseId = await chooseWarehouse(unit, organizationId, target);
  const locationId = normalizeId(target.locationId);
  const record = firstStored(await unit.find('inventory_items', { variant_id: variantId, warehouse_id: warehouseId }));
  if (record && onHand(record) === quantity) return;
  if (!record && quantity === 0) {
    unit.put('inventory_items', {
      id: await unit.nextId('inventory_items'),
      organization_id: organizationId,
      variant_id: variantId,
      warehouse_id: warehouseId,
      ...(locationId !== undefined ? { location_id: locationId } : {}),
      ...newStockRecord('adjustment', 0),
      updated_at: nowIso(),
    });
    return;
  }
  const note = !record ? STOCK_NOTES.initial : quantity > onHand(record) ? STOCK_NOTES.raised : STOCK_NOTES.lowered;
  await inventory.recordMovementIn(unit, {
    organization_id: organizationId,
    variant_id: variantId,
    warehouse_id: warehouseId,
    ...(locationId !== undefined ? { location_id: locationId } : {}),
    type: 'adjustment',
    quantity,
    reference_type: 'manual',
    reference_id: `${record ? 'ADJ' : 'INIT'}-${variantId}`,
    note,
    created_at: nowIso(),
  });
}
