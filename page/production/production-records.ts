// Production records: the value sets, the defaults every engine writes, and the rules every page uses
// (the cost of a bill of materials, when a material is short, how a run is split over variants).
import { normalizeId, type StoredRecord } from '../store/records';
import { largestRemainderShares } from '../accounting/landed-costs';
import { BOM_LINE_QUANTITY_FIELDS, ValueError, checkQuantityFields } from '../store/value-checks';
import { ProductionError } from './production-errors';

type R = StoredRecord;

export const COLLECTION = {
  materials: 'raw_materials',
  boms: 'bill_of_materials',
  bomLines: 'bom_items',
  contractors: 'contractors',
  orders: 'production_orders',
  orderLines: 'production_order_items',
  stages: 'production_stages',
  contractorEntries: 'contractor_transactions',
  materialMovements: 'raw_material_movements',
} as const;

/** Kinds of a contractor's ledger entry (its amount is signed: a payment lowers what the contractor is owed). */
export const CONTRACTOR_ENTRY = { settlement: 'settlement', correction: 'correction' } as const;
/** Kinds of a raw material's movement (its quantity is signed). */
export const MATERIAL_MOVEMENT = { adjustment: 'adjustment', purchase: 'purchase' } as const;

/** Reference type of the treasury withdrawal of a contractor settlement. */
export const SETTLEMENT_REFERENCE = 'contractor_settlement';

/** What a search of materials looks in: the picker finds a material by its name, code, unit or category. */
export const MATERIAL_SEARCH_FIELDS = ['name', 'code', 'unit', 'category'] as const;
/** What a search of bills of materials looks in: a bill is named after its product when made. */
export const BOM_SEARCH_FIELDS = ['name', 'version'] as const;
/** What a search of contractors looks in: the name, the telephone and the workshop's address. */
export const CONTRACTOR_SEARCH_FIELDS = ['name', 'phone', 'address'] as const;

export const MATERIAL_CATEGORIES = ['fabric', 'thread', 'zipper', 'button', 'lining', 'label', 'packaging', 'other'] as const;
export const PRODUCTION_STAGES = ['cutting', 'printing', 'embroidery', 'sewing', 'washing', 'iron_pack', 'qc'] as const;
export const CONTRACTOR_SPECIALTIES = ['sewing', 'cutting', 'embroidery', 'printing', 'washing', 'iron_pack', 'general'] as const;
export const PRODUCTION_ORDER_STATUSES = ['draft', 'cutting', 'in_progress', 'qc', 'completed', 'cancelled'] as const;
export const STAGE_STATUSES = ['pending', 'in_progress', 'completed'] as const;
export const ACTIVE_ORDER_STATUSES = ['cutting', 'in_progress'] as const;

/** The lines of a bill of materials as a store takes them: each names its material; quantities checked, decimals kept. */
export function checkedBomLines(lines: readonly R[] | null | undefined): R[] | null | undefined {
  if (!lines) return lines;
  return lines.map((line) => {
    if (normalizeId(line.raw_material_id) === undefined) throw new ProductionError('badBomLine');
    try {
      return checkQuantityFields(line, BOM_LINE_QUANTITY_FIELDS);
    } catch (error) {
      // A line below zero has its own message, which names the line's rule.
      if (error instanceof ValueError && error.problem === 'negative') throw new ProductionError('badBomLine');
      throw error;
    }
  });
}

/** A key for one user action (a settlement, a stock change), so a repeat after a lost answer books it once. */
export const drawKey = (): string => (globalThis.crypto?.randomUUID ? globalThis.crypto.randomUUID() : `${Date.now()}-${Math.random().toString(36).slice(2)}`);

export const MATERIAL_CODE_PREFIX = 'MAT-';
export const cutNumberPrefix = (now: Date = new Date()) => `CUT-${now.getFullYear()}-`;

export const nowIso = () => new Date().toISOString();

/** Fields each collection stores; anything else a caller sends (names from a read) is dropped. */
export const FIELDS = {
  raw_materials: ['name', 'code', 'unit', 'category', 'warehouse_id', 'current_stock', 'min_stock', 'unit_cost', 'color_hex', 'description', 'status'],
  bill_of_materials: ['product_id', 'variant_id', 'name', 'version', 'waste_percentage', 'notes', 'status'],
  bom_items: ['raw_material_id', 'quantity_required', 'unit_cost', 'notes'],
  contractors: ['name', 'specialty', 'phone', 'address', 'current_balance', 'credited_total', 'status', 'last_settlement_key'],
  production_orders: [
    'order_number', 'product_id', 'bom_id', 'target_warehouse_id', 'total_quantity', 'status', 'start_date', 'due_date',
    'completed_date', 'estimated_unit_cost', 'actual_unit_cost', 'notes', 'product_title',
  ],
  production_order_items: ['variant_id', 'quantity_planned', 'quantity_completed', 'quantity_rejected'],
  production_stages: [
    'contractor_id', 'stage_type', 'status', 'unit_fee', 'total_fee', 'quantity_sent', 'quantity_received', 'quantity_damaged',
    'sent_date', 'received_date', 'notes',
  ],
  contractor_transactions: ['contractor_id', 'type', 'amount', 'entry_key', 'reference_type', 'reference_id', 'description'],
  raw_material_movements: ['raw_material_id', 'type', 'quantity', 'movement_key', 'reference_type', 'reference_id', 'note'],
} as const;

export type ProductionCollection = keyof typeof FIELDS;

const BASE = ['id', 'organization_id', 'date_created', 'date_updated'];

/** The record with only the fields its collection stores. */
export function storedFields(collection: ProductionCollection, record: R): R {
  const keep = new Set<string>([...BASE, ...FIELDS[collection]]);
  return Object.fromEntries(Object.entries(record).filter(([k, v]) => keep.has(k) && v !== undefined));
}

const num = (value: unknown, fallback = 0) => {
  const n = Number(value);
  return value === null || value === '' || value === undefined || !Number.isFinite(n) ? fallback : n;
};
const text = (value: unknown) => (value === undefined || value === null ? '' : String(value));
const textOrNull = (value: unknown) => (value === undefined || value === null || value === '' ? null : String(value));
const idOrNull = (value: unknown) => normalizeId(value) ?? null;

/** A new record of the collection: every field with its default, the given ones laid over. */
export function withDefaults(collection: ProductionCollection, record: R): R {
  const r = storedFields(collection, record);
  switch (collection) {
    case 'raw_materials':
      return {
        ...r,
        name: text(r.name),
        unit: text(r.unit) || 'متر',
        category: text(r.category) || 'fabric',
        warehouse_id: idOrNull(r.warehouse_id),
        current_stock: num(r.current_stock),
        min_stock: 'min_stock' in record ? num(record.min_stock) : null,
        unit_cost: num(r.unit_cost),
        color_hex: textOrNull(r.color_hex),
        description: textOrNull(r.description),
        status: text(r.status) || 'active',
      };
    case 'bill_of_materials':
      return {
        ...r,
        product_id: normalizeId(r.product_id) ?? r.product_id,
        variant_id: idOrNull(r.variant_id),
        name: text(r.name) || 'شناسنامه جدید',
        version: text(r.version) || 'v1.0',
        waste_percentage: num(r.waste_percentage),
        notes: textOrNull(r.notes),
        status: text(r.status) || 'active',
      };
    case 'contractors':
      return {
        ...r,
        name: text(r.name),
        specialty: text(r.specialty) || 'sewing',
        phone: textOrNull(r.phone),
        address: textOrNull(r.address),
        current_balance: num(r.current_balance),
        status: text(r.status) || 'active',
      };
    case 'production_orders':
      return {
        ...r,
        product_id: normalizeId(r.product_id) ?? r.product_id,
        bom_id: idOrNull(r.bom_id),
        target_warehouse_id: idOrNull(r.target_warehouse_id),
        total_quantity: num(r.total_quantity),
        status: text(r.status) || 'draft',
        start_date: textOrNull(r.start_date),
        due_date: textOrNull(r.due_date),
        completed_date: textOrNull(r.completed_date),
        estimated_unit_cost: num(r.estimated_unit_cost),
        actual_unit_cost: num(r.actual_unit_cost),
        notes: textOrNull(r.notes),
      };
    case 'bom_items':
      return {
        ...r,
        raw_material_id: normalizeId(r.raw_material_id) ?? r.raw_material_id ?? null,
        quantity_required: num(r.quantity_required),
        unit_cost: num(r.unit_cost),
        notes: textOrNull(r.notes),
      };
    case 'production_order_items':
      return {
        ...r,
        variant_id: normalizeId(r.variant_id) ?? r.variant_id,
        quantity_planned: num(r.quantity_planned),
        quantity_completed: num(r.quantity_completed),
        quantity_rejected: num(r.quantity_rejected),
      };
    case 'production_stages':
      return {
        ...r,
        contractor_id: idOrNull(r.contractor_id),
        stage_type: text(r.stage_type) || 'sewing',
        status: text(r.status) || 'pending',
        unit_fee: num(r.unit_fee),
        total_fee: num(r.total_fee),
        quantity_sent: num(r.quantity_sent),
        quantity_received: num(r.quantity_received),
        quantity_damaged: num(r.quantity_damaged),
        sent_date: textOrNull(r.sent_date),
        received_date: textOrNull(r.received_date),
        notes: textOrNull(r.notes),
      };
    case 'contractor_transactions':
      return {
        ...r,
        contractor_id: idOrNull(r.contractor_id),
        type: text(r.type) || CONTRACTOR_ENTRY.correction,
        amount: num(r.amount),
        entry_key: textOrNull(r.entry_key),
        reference_type: textOrNull(r.reference_type),
        reference_id: textOrNull(r.reference_id),
        description: textOrNull(r.description),
      };
    case 'raw_material_movements':
      return {
        ...r,
        raw_material_id: idOrNull(r.raw_material_id),
        type: text(r.type) || MATERIAL_MOVEMENT.adjustment,
        quantity: num(r.quantity),
        movement_key: textOrNull(r.movement_key),
        reference_type: textOrNull(r.reference_type),
        reference_id: textOrNull(r.reference_id),
        note: textOrNull(r.note),
      };
  }
}

/**
 * The material cost of one piece of a bill of materials, waste included: each line's quantity × its own
 * unit cost (when not 0, else its material's current one), summed, then × (1 + waste ÷ 100).
 */
export function bomUnitCost(
  lines: readonly R[],
  materials: ReadonlyMap<number, R> | readonly R[],
  wastePercentage: unknown,
): number {
  const byId = Array.isArray(materials) ? new Map(materials.map((m) => [normalizeId(m.id), m] as const)) : (materials as ReadonlyMap<number, R>);
  let sum = 0;
  for (const line of lines) {
    const own = num(line.unit_cost);
    const material = byId.get(normalizeId(line.raw_material_id) as number);
    sum += num(line.quantity_required) * (own !== 0 ? own : num(material?.unit_cost));
  }
  return sum * (1 + num(wastePercentage) / 100);
}

/** Short of material: a reorder point is set (a number) and the stock is at or below it. */
export function isShortOfMaterial(material: R): boolean {
  const min = material.min_stock;
  if (min === null || min === undefined || min === '' || !Number.isFinite(Number(min))) return false;
  return num(material.current_stock) <= Number(min);
}

/** A run split over variants so every piece is planned: the remainder goes one each to the first ones. */
export function splitRun(total: unknown, variantIds: readonly number[]): Map<number, number> {
  const pieces = Math.max(0, Math.floor(num(total)));
  const shares = variantIds.length === 0 ? [] : largestRemainderShares(pieces, variantIds.map(() => 1));
  return new Map(variantIds.map((id, i) => [id, shares[i] ?? 0]));
}

/** The stage rows a new order starts with: one per stage, the first one at work, each sent the whole run. */
export function newOrderStages(total: unknown, firstAtWork = true): R[] {
  return PRODUCTION_STAGES.map((stage_type, i) => ({
    stage_type,
    status: firstAtWork && i === 0 ? 'in_progress' : 'pending',
    contractor_id: null,
    unit_fee: 0,
    total_fee: 0,
    quantity_sent: num(total),
    quantity_received: 0,
  }));
}

/** What completing the order earns each contractor: the sum of its stages' fees above zero. */
export function contractorFees(stages: readonly R[]): Map<number, number> {
  const fees = new Map<number, number>();
  for (const stage of stages) {
    const contractor = normalizeId(stage.contractor_id);
    const fee = num(stage.total_fee);
    if (contractor === undefined || !(fee > 0)) continue;
    fees.set(contractor, (fees.get(contractor) ?? 0) + fee);
  }
  return fees;
}

export type ProductionFigures = {
  active_orders: number;
  short_materials: number;
  contractor_claims: number;
  completed_pieces: number;
};

/** The overview's four figures: orders in work, materials short, what contractors are owed, pieces made. */
export function productionFigures(orders: readonly R[], materials: readonly R[], contractors: readonly R[]): ProductionFigures {
  return {
    active_orders: orders.filter((o) => (ACTIVE_ORDER_STATUSES as readonly unknown[]).includes(o.status)).length,
    short_materials: materials.filter(isShortOfMaterial).length,
    contractor_claims: contractors.reduce((sum, c) => sum + num(c.current_balance), 0),
    completed_pieces: orders.filter((o) => o.status === 'completed').reduce((sum, o) => sum + num(o.total_quantity), 0),
  };
}
