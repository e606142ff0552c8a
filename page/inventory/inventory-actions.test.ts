// What the inventory screens ask of the stores, the same in all three engines: transfers booked by their
// status, hand adjustments that a retry books once, and the low-stock filter applied before paging.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useInventoryEngines, type InventoryEngine, type Refusing } from '../../tests/support/inventory-engines';
import { normalizeId, type StoredRecord } from '../store/records';
import { InventoryError } from './inventory-errors';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));

type Engine = InventoryEngine & Refusing;

const { shop, engines: ENGINES } = useInventoryEngines();

/** Each test works on variants and warehouses of its own, as the fake service lives through the whole file. */
let next = 1000;
const fresh = () => (next += 10);

const SOURCE_HOLDS = 10;

async function onHand(engine: InventoryEngine, variant: number, warehouse: number): Promise<number> {
  const records = (await engine.all('inventory_items')).filter((r) => normalizeId(r.variant_id) === variant && normalizeId(r.warehouse_id) === warehouse);
  return records.reduce((sum, r) => sum + Number(r.quantity), 0);
}

async function journalOf(engine: InventoryEngine, reference: unknown): Promise<Array<[string, number, number]>> {
  return (await engine.all('inventory_movements'))
    .filter((m) => m.reference_type === 'transfer' && String(m.reference_id) === String(reference))
    .sort((a, b) => Number(a.id) - Number(b.id))
    .map((m) => [String(m.type), Number(normalizeId(m.variant_id)), Number(normalizeId(m.warehouse_id))]);
}

interface Shop {
  engine: Engine;
  variants: [number, number];
  source: number;
  destination: number;
  transfer: StoredRecord;
}

type Step = (shop: Shop) => Promise<unknown>;

const send: Step = ({ engine, transfer }) => engine.adapter.saveStockTransfer({ id: transfer.id, status: 'in_transit' });
const complete: Step = ({ engine, transfer }) => engine.adapter.saveStockTransfer({ id: transfer.id, status: 'completed' });
const remove: Step = ({ engine, transfer }) => engine.adapter.deleteStockTransfer(transfer.id);
const pressedTwice = (step: Step): Step => (shop) => Promise.all([step(shop), step(shop)]);
const failingMovement = (step: Step): Step => async (shop) => {
  shop.engine.refuseWrites('inventory_movements');
  await expect(step(shop)).rejects.toThrow();
  shop.engine.acceptWrites('inventory_movements');
};

// Per line: the movements booked (out of the source, into the destination) and where the units end up.
// "back" books the units into the source again, "undo" takes them out of the destination again.
const TRANSFER_CASES: Array<[string, Step[], { journal: Array<'out' | 'in' | 'back' | 'undo'>; source: number; destination: number }]> = [
  ['sent, then completed', [send, complete], { journal: ['out', 'in'], source: 7, destination: 3 }],
  ['sent and completed with every button pressed twice', [pressedTwice(send), pressedTwice(complete)], { journal: ['out', 'in'], source: 7, destination: 3 }],
  ['deleted while in transit', [send, remove], { journal: ['out', 'back'], source: 10, destination: 0 }],
  ['deleted once completed', [send, complete, remove], { journal: ['out', 'in', 'back', 'undo'], source: 10, destination: 0 }],
  ['sent after a failure between the status and the booking', [failingMovement(send), send, complete], { journal: ['out', 'in'], source: 7, destination: 3 }],
  ['completed after a failure between the status and the booking', [send, failingMovement(complete), complete], { journal: ['out', 'in'], source: 7, destination: 3 }],
  ['left a draft', [], { journal: [], source: 10, destination: 0 }],
];

describe.each(ENGINES)('transfers in the %s engine', (_name, make) => {
  let engine: Engine;
  beforeEach(async () => {
    engine = await make();
  });
  afterEach(() => engine.dispose());

  async function draftTransfer(quantities: [number, number] = [3, 3]): Promise<Shop> {
    const base = fresh();
    const variants: [number, number] = [base, base + 1];
    const [source, destination] = [base + 2, base + 3];
    for (const variant of variants) {
      await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: variant, warehouse_id: source, type: 'purchase', quantity: SOURCE_HOLDS });
    }
    const transfer = await engine.adapter.saveStockTransfer(
      { organization_id: shop.orgId, from_warehouse_id: source, to_warehouse_id: destination, transfer_number: `TRF-${100000 + base}`, status: 'draft' },
      variants.map((variant, i) => ({ variant_id: variant, quantity: quantities[i] })),
    );
    return { engine, variants, source, destination, transfer };
  }

  it.each(TRANSFER_CASES)('%s: one movement each way per line, stock conserved', async (_case, steps, expected) => {
    const state = await draftTransfer();
    for (const step of steps) await step(state);

    const { variants, source, destination } = state;
    const movementOf = (kind: string, variant: number): [string, number, number] =>
      kind === 'out' ? ['transfer_out', variant, source]
      : kind === 'in' ? ['transfer_in', variant, destination]
      : kind === 'back' ? ['transfer_in', variant, source]
      : ['transfer_out', variant, destination];
    const journal = await journalOf(engine, state.transfer.id);
    const wanted = expected.journal.flatMap((kind) => variants.map((variant) => movementOf(kind, variant)));
    expect([...journal].sort()).toEqual([...wanted].sort());
    for (const variant of variants) {
      expect([await onHand(engine, variant, source), await onHand(engine, variant, destination)]).toEqual([expected.source, expected.destination]);
    }
  });

  it('refuses to send more than the source holds and books nothing', async () => {
    const state = await draftTransfer([3, SOURCE_HOLDS + 1]);
    const refusal = await send(state).catch((error: unknown) => error);
    expect(refusal).toBeInstanceOf(InventoryError);
    expect((refusal as InventoryError).reason).toBe('insufficientStock');
    expect(await journalOf(engine, state.transfer.id)).toEqual([]);
    expect(await onHand(engine, state.variants[0], state.source)).toBe(SOURCE_HOLDS);
  });
  it('refuses to delete a completed transfer whose goods were since sold at the destination, and changes nothing', async () => {
    const state = await draftTransfer();
    await send(state);
    await complete(state);
    const [sold, kept] = state.variants;
    await engine.adapter.recordMovement({ organization_id: shop.orgId, variant_id: sold, warehouse_id: state.destination, type: 'sale', quantity: 2 });
    const before = await journalOf(engine, state.transfer.id);

    const refusal = await remove(state).catch((error: unknown) => error);
    expect(refusal).toBeInstanceOf(InventoryError);
    expect((refusal as InventoryError).reason).toBe('destinationSold');
    expect((refusal as InventoryError).detail.values).toEqual({ sku: `#${sold}`, held: 1, wanted: 3 });
    expect(await journalOf(engine, state.transfer.id)).toEqual(before);
    expect([await onHand(engine, sold, state.source), await onHand(engine, sold, state.destination)]).toEqual([7, 1]);
    expect([await onHand(engine, kept, state.source), await onHand(engine, kept, state.destination)]).toEqual([7, 3]);
    expect((await engine.all('stock_transfers')).find((t) => normalizeId(t.id) === normalizeId(state.transfer.id))).toMatchObject({ status: 'completed' });
  });
});

describe.each(ENGINES)('a hand adjustment in the %s engine', (_name, make) => {
  let engine: Engine;
  beforeEach(async () => {
    engine = await make();
  });
  afterEach(() => engine.dispose());

  const manualMovements = async (variant: number) =>
    (await engine.all('inventory_movements')).filter((m) => m.reference_type === 'manual' && normalizeId(m.variant_id) === variant);

  it('retried after a failure books once under the reference drawn the first time', async () => {
    const variant = fresh();
    const warehouse = variant + 1;
    await engine.seed('inventory_items', [{ id: variant, organization_id: shop.orgId, variant_id: variant, warehouse_id: warehouse, quantity: 4, reorder_point: 5, safety_stock: 2 }]);
    let reference: string | undefined;
    const adjustment = () => ({
      organization_id: shop.orgId,
      variant_id: variant,
      warehouse_id: warehouse,
      type: 'purchase' as const,
      quantity: 6,
      reference_id: reference,
      thresholds: { reorder_point: 9 },
    });
    // The first try fails at the movement; the last one repeats an adjustment that already landed.
    engine.refuseWrites('inventory_movements');
    await expect(engine.adapter.adjustStock(adjustment(), (drawn) => (reference = drawn))).rejects.toThrow();
    engine.acceptWrites('inventory_movements');
    expect(reference).toMatch(/^MAN-\d{5}$/);
    await engine.adapter.adjustStock(adjustment(), (drawn) => (reference = drawn));
    await engine.adapter.adjustStock(adjustment(), (drawn) => (reference = drawn));

    expect((await manualMovements(variant)).map((m) => [m.type, m.quantity, m.reference_id])).toEqual([['purchase', 6, reference]]);
    const [record] = (await engine.all('inventory_items')).filter((r) => normalizeId(r.variant_id) === variant);
    expect(record).toMatchObject({ quantity: 10, reorder_point: 9, safety_stock: 2 });
  });

  it.each([
    ['a negative count', { type: 'adjustment', quantity: -2 }, 'negativeCount'],
  ] as const)('refuses %s and books nothing', async (_case, given, reason) => {
    const variant = fresh();
    const refusal = await engine.adapter.adjustStock({ organization_id: shop.orgId, variant_id: variant, warehouse_id: variant + 1, ...given }).catch((e: unknown) => e);
    expect((refusal as InventoryError).reason).toBe(reason);
    expect(await manualMovements(variant)).toEqual([]);
  });

  it('lowers the stock for a type that can only lower it, whatever the sign given', async () => {
    const variant = fresh();
    await engine.seed('inventory_items', [{ id: variant, organization_id: shop.orgId, variant_id: variant, warehouse_id: variant + 1, quantity: 8 }]);
    await engine.adapter.adjustStock({ organization_id: shop.orgId, variant_id: variant, warehouse_id: variant + 1, type: 'damage', quantity: -3 });
    expect(await onHand(engine, variant, variant + 1)).toBe(5);
  });
});

describe.each(ENGINES)('the stock list in the %s engine', (_name, make) => {
  let engine: Engine;
  beforeEach(async () => {
    engine = await make();
  });
  afterEach(() => engine.dispose());

  it('finds low stock beyond the first page, by on hand against thresholds where 0 counts as missing', async () => {
    const warehouse = fresh();
    const base = warehouse * 100;
    const records: StoredRecord[] = [];
    // 30 records well stocked fill the first page (newest first); the low ones are older.
    for (let i = 0; i < 30; i++) records.push({ id: base + i, variant_id: base + i, warehouse_id: warehouse, quantity: 50, reorder_point: 5, safety_stock: 2 });
    records.push(
      { id: base + 40, variant_id: base + 40, warehouse_id: warehouse, quantity: 3, reorder_point: 0, safety_stock: 0 },
      { id: base + 41, variant_id: base + 41, warehouse_id: warehouse, quantity: 8, reorder_point: 8, safety_stock: 1 },
      { id: base + 42, variant_id: base + 42, warehouse_id: warehouse, quantity: 10, available_quantity: 0, reorder_point: 5, safety_stock: 2 },
    );
    const low = records.slice(30).map((r, i) => ({ ...r, id: base - 10 + i }));
    // Another organization's low record in the same warehouse counts nowhere.
    const stranger = { id: base + 50, organization_id: shop.orgId + 1000, variant_id: base + 50, warehouse_id: warehouse, quantity: 1, reorder_point: 5, safety_stock: 2 };
    await engine.seed('inventory_items', [...low, ...records.slice(0, 30)].map((r) => ({ organization_id: shop.orgId, ...r })).concat(stranger));

    const page = await engine.adapter.getPaginatedInventoryItems({ organization_id: shop.orgId, warehouse_id: warehouse, low_stock: true, page: 1, limit: 25 });
    expect(page.totalCount).toBe(2);
    expect(page.items.map((r) => normalizeId(r.variant_id)).sort()).toEqual([base + 40, base + 41]);
    const all = await engine.adapter.getPaginatedInventoryItems({ organization_id: shop.orgId, warehouse_id: warehouse, page: 1, limit: 25 });
    expect(all.totalCount).toBe(33);

    // The figures cover the warehouse, not the page; the cloud's come from the service's own endpoint.
    if (engine.adapter.mode === 'cloud_synced') return;
    expect(await engine.adapter.getInventorySummary(shop.orgId, warehouse)).toEqual({
      totalItems: 33,
      totalQuantity: 30 * 50 + 3 + 8 + 10,
      totalAvailable: 30 * 50 + 3 + 8 + 10,
      totalReserved: 0,
      totalDamaged: 0,
      lowStockCount: 2,
    });
  });

  it.each([
    ['a SKU, in any case', 'sku-w'],
    ['a word of the product title', 'کتان'],
  ])('searches the stock by %s before paging', async (_case, search) => {
    const base = fresh() * 100;
    const warehouse = base + 99;
    await engine.seed('products', [
      { id: base, organization_id: shop.orgId, title: 'پیراهن کتان' },
      { id: base + 1, organization_id: shop.orgId, title: 'شلوار جین' },
    ]);
    await engine.seed('product_variants', [
      { id: base + 2, organization_id: shop.orgId, product_id: base, sku: `SKU-W${base}` },
      { id: base + 3, organization_id: shop.orgId, product_id: base + 1, sku: `JNS-${base}` },
    ]);
    const stock = [base + 2, base + 3].map((variant, i) => ({ id: base + 10 + i, organization_id: shop.orgId, variant_id: variant, warehouse_id: warehouse, quantity: 4 }));
    await engine.seed('inventory_items', stock);
    const found = await engine.adapter.getPaginatedInventoryItems({ organization_id: shop.orgId, warehouse_id: warehouse, search, page: 1, limit: 25 });
    expect(found.items.map((r) => normalizeId(r.variant_id))).toEqual([base + 2]);
    expect(found.totalCount).toBe(1);
  });
});

describe.each(ENGINES)('deleting warehouses and locations in the %s engine', (_name, make) => {
  let engine: Engine;
  beforeEach(async () => {
    engine = await make();
  });
  afterEach(() => engine.dispose());

  const reasonOf = (attempt: Promise<unknown>) => attempt.then(() => 'deleted', (error: unknown) => (error as InventoryError).reason);

  it('keeps a warehouse that holds stock or that a location or transfer names, and deletes an unused one', async () => {
    const base = fresh() * 100;
    const [stocked, located, transferred, unused] = [base + 1, base + 2, base + 3, base + 4];
    await engine.seed('warehouses', [stocked, located, transferred, unused].map((id) => ({ id, organization_id: shop.orgId, name: `W${id}` })));
    await engine.seed('inventory_items', [{ id: base, organization_id: shop.orgId, variant_id: base, warehouse_id: stocked, quantity: 2 }]);
    await engine.seed('warehouse_locations', [{ id: base, warehouse_id: located, name: 'قفسه' }]);
    await engine.seed('stock_transfers', [{ id: base, organization_id: shop.orgId, from_warehouse_id: unused + 100, to_warehouse_id: transferred, status: 'draft' }]);

    expect(await Promise.all([stocked, located, transferred, unused].map((id) => reasonOf(engine.adapter.deleteWarehouse(id))))).toEqual([
      'warehouseInUse',
      'warehouseInUse',
      'warehouseInUse',
      'deleted',
    ]);
    const left = (await engine.all('warehouses')).map((w) => normalizeId(w.id)).filter((id) => id !== undefined && id > base);
    expect(left.sort()).toEqual([stocked, located, transferred]);
  });

  it('keeps a location that stock or another location names', async () => {
    const base = fresh() * 100;
    await engine.seed('warehouses', [{ id: base, organization_id: shop.orgId, name: 'W' }]);
    await engine.seed('warehouse_locations', [
      { id: base + 1, warehouse_id: base, name: 'راهرو' },
      { id: base + 2, warehouse_id: base, parent_id: base + 1, name: 'قفسه' },
      { id: base + 3, warehouse_id: base, name: 'جعبه' },
      { id: base + 4, warehouse_id: base, name: 'خالی' },
    ]);
    await engine.seed('inventory_items', [{ id: base, organization_id: shop.orgId, variant_id: base, warehouse_id: base, location_id: base + 3, quantity: 1 }]);
    const results = [];
    for (const id of [base + 1, base + 3, base + 4]) results.push(await reasonOf(engine.adapter.deleteWarehouseLocation(id)));
    expect(results).toEqual(['locationInUse', 'locationInUse', 'deleted']);
  });
});
