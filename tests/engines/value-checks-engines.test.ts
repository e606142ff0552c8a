// What each store refuses, whatever screen or import sends it, in the SQLite, localStorage and cloud engines: money
// that is not a number, negative, finer than the toman or beyond the ceiling, a SKU another variant holds,
// an empty name, a negative stock-in; names and telephones lose their control characters. Quantities of
// material are numbers not below zero, their decimals kept.
import 'fake-indexeddb/auto';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useFakeShop } from '../support/cloud';
import { cloudInventory, localInventory, sqliteInventory, type InventoryEngine } from '../support/inventory-engines';
import { isDesktopHost } from '../../page/store/host';
import { normalizeId, type StoredRecord } from '../../page/store/records';
import { ValueError, valueErrorText } from '../../page/store/value-checks';
import { InventoryError } from '../../page/inventory/inventory-errors';

vi.mock('../../page/store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => false) }));
beforeEach(() => vi.mocked(isDesktopHost).mockReturnValue(false));

const shop = useFakeShop();
let ORG = 3;

const ENGINES: Array<[string, () => Promise<InventoryEngine>]> = [
  ['SQLite', () => sqliteInventory(ORG)],
  ['localStorage', () => localInventory(ORG)],
  [
    'cloud',
    async () => {
      ORG = shop.fake.control.addOrganization({ name: `فروشگاه ${Math.random()}` }, shop.ownerId).id;
      return cloudInventory(shop.fake, ORG);
    },
  ],
];

const variant = (fields: StoredRecord): StoredRecord => ({ organization_id: ORG, product_id: 1, sku: `SKU-${Math.random()}`, price: 1000, ...fields });
const sale = (line: StoredRecord): StoredRecord => ({
  sale_key: `key-${Math.random()}`, organization_id: ORG, warehouse_id: 1, payment_method: 'credit',
  lines: [{ variant_id: 1, quantity: 1, unit_price: 1000, ...line }],
});

type Write = (engine: InventoryEngine) => Promise<unknown>;
const CASES: Array<[string, Write, string]> = [
  ['a negative price', (e) => e.adapter.saveVariant(variant({ price: -5000 })), 'negative'],
  ['a price in letters', (e) => e.adapter.saveVariant(variant({ price: 'abc' })), 'notNumber'],
  ['a price beyond the ceiling', (e) => e.adapter.saveVariant(variant({ price: 1e20 })), 'beyondCeiling'],
  ['a price of 1e308', (e) => e.adapter.saveVariant(variant({ cost: 1e308 })), 'beyondCeiling'],
  ['a buy price finer than the toman', (e) => e.adapter.saveVariant(variant({ buy_price: 10.5 })), 'tooPrecise'],
  ['a SKU another variant holds', async (e) => {
    await e.adapter.saveVariant(variant({ sku: 'TWICE' }));
    return e.adapter.saveVariant(variant({ sku: 'TWICE' }));
  }, 'duplicateSku'],
  ['a sale line at 1000.555 toman', (e) => e.adapter.submitSale(sale({ unit_price: 1000.555 }) as never), 'tooPrecise'],
  ['an expense of 0.001', (e) => e.adapter.saveExpense({ organization_id: ORG, title: 'x', amount: 0.001, category_id: 1 }), 'tooPrecise'],
  ['a customer with an empty name', (e) => e.adapter.saveCustomer({ organization_id: ORG, name: ' \u202E ' }), 'emptyName'],
  ['a stock-in of −50', (e) => e.adapter.adjustStock({ organization_id: ORG, variant_id: 1, warehouse_id: 1, type: 'purchase', quantity: -50 }), 'wrongSign'],
  ['a stock-in of 2.5 garments', (e) => e.adapter.adjustStock({ organization_id: ORG, variant_id: 1, warehouse_id: 1, type: 'purchase', quantity: 2.5 }), 'notWhole'],
  ['a tax rate in letters', (e) => e.adapter.submitSale({ ...sale({}), tax_rate: 'abc' } as never), 'taxRateRange'],
  ['a tax rate of −50', (e) => e.adapter.submitSale({ ...sale({}), tax_rate: -50 } as never), 'taxRateRange'],
  ['a tax rate of 1000', (e) => e.adapter.submitSale({ ...sale({}), tax_rate: 1000 } as never), 'taxRateRange'],
  ['1.5 of a garment sold', (e) => e.adapter.submitSale(sale({ quantity: 1.5 }) as never), 'notWhole'],
  ['a sale whose total passes the ceiling', (e) => e.adapter.submitSale(sale({ quantity: 900, unit_price: 9e14 }) as never), 'beyondCeiling'],
  ['a product with an empty title', (e) => e.adapter.saveProduct({ organization_id: ORG, title: ' \u200F ' }), 'emptyTitle'],
  ['a SKU with a NUL', (e) => e.adapter.saveVariant(variant({ sku: 'AB\u0000C' })), 'hiddenCharacters'],
  ['a SKU with a right-to-left mark', (e) => e.adapter.saveVariant(variant({ sku: '\u200FPLM-1' })), 'hiddenCharacters'],
  ['a SKU of 5,000 characters', (e) => e.adapter.saveVariant(variant({ sku: 'X'.repeat(5000) })), 'codeTooLong'],
  ['a barcode with a line break', (e) => e.adapter.saveVariant(variant({ barcode: '626123\n456' })), 'hiddenCharacters'],
  ['a customer whose phone is "call me"', (e) => e.adapter.saveCustomer({ organization_id: ORG, name: 'سارا', phone: 'call me' }), 'notPhone'],
  ['an order line of 1.5 garments', (e) => e.adapter.saveOrder({ organization_id: ORG, status: 'pending', total: 1500 }, [{ variant_id: 1, quantity: 1.5, unit_price: 1000 }]), 'notWhole'],
  ['an order whose total passes the ceiling', (e) => e.adapter.saveOrder({ organization_id: ORG, status: 'pending', total: 9e17 }, [{ variant_id: 1, quantity: 1, unit_price: 1000 }]), 'beyondCeiling'],
  ['a transfer of 1.5 garments', (e) => e.adapter.saveStockTransfer({ organization_id: ORG, from_warehouse_id: 1, to_warehouse_id: 2, status: 'draft' }, [{ variant_id: 1, quantity: 1.5 }]), 'notWhole'],
  ['a purchase of 2.5 garments', (e) => e.adapter.savePurchaseOrder({ organization_id: ORG, supplier_id: 1, warehouse_id: 1, purchase_type: 'product', status: 'draft' }, [{ variant_id: 1, quantity_ordered: 2.5, unit_cost: 100 }]), 'notWhole'],
  ['a purchase line costing past the ceiling', (e) => e.adapter.savePurchaseOrder({ organization_id: ORG, supplier_id: 1, warehouse_id: 1, purchase_type: 'product', status: 'draft' }, [{ variant_id: 1, quantity_ordered: 2, unit_cost: 1e16 }]), 'beyondCeiling'],
  ['a purchase whose total passes the ceiling', (e) => e.adapter.savePurchaseOrder({ organization_id: ORG, supplier_id: 1, warehouse_id: 1, purchase_type: 'product', status: 'draft' }, [{ variant_id: 1, quantity_ordered: 900, unit_cost: 9e14 }]), 'beyondCeiling'],
  ['a supplier whose phone is "call me"', (e) => e.adapter.saveSupplier({ organization_id: ORG, name: 'پارچه‌سرا', phone: 'call me' }), 'notPhone'],
];

describe.each(ENGINES)('values the %s stores refuse', (_name, make) => {
  let engine: InventoryEngine;
  beforeEach(async () => {
    engine = await make();
  });
  afterEach(() => engine.dispose());

  it.each(CASES)('%s is refused with its reason and nothing is written', async (_case, write, reason) => {
    const before = { variants: (await engine.all('product_variants')).length, movements: (await engine.all('inventory_movements')).length };
    const refusal = await write(engine).then(() => null, (error: unknown) => error);
    expect(refusal instanceof ValueError ? refusal.problem : refusal instanceof InventoryError ? refusal.reason : refusal).toBe(reason);
    if (refusal instanceof ValueError) expect(valueErrorText(refusal, 'fa')).not.toMatch(/[{}]/);
    const after = { variants: (await engine.all('product_variants')).length, movements: (await engine.all('inventory_movements')).length };
    expect(after.variants - before.variants).toBe(reason === 'duplicateSku' ? 1 : 0);
    expect(after.movements).toBe(before.movements);
  });

  it('takes a treasury amount typed in Persian digits as the number it reads', async () => {
    const account = await engine.adapter.saveFinancialAccount({ organization_id: ORG, name: 'صندوق', type: 'cash', current_balance: 0 });
    const saved = await engine.adapter.saveTreasuryTransaction({ organization_id: ORG, type: 'deposit', destination_account_id: account.id, amount: '۱۰۰', description: 'واریز' });
    const stored = (await engine.all('treasury_transactions')).find((t) => normalizeId(t.id) === normalizeId(saved.id));
    expect(stored?.amount).toBe(100);
  });

  it('keeps a customer without its control and direction-override characters', async () => {
    const saved = await engine.adapter.saveCustomer({ organization_id: ORG, name: 'سارا\u202E\u0007 احمدی\n', phone: '\u2066۰۹۱۲\u0000۳۴۵۶۷۸۹\u2069' });
    const stored = (await engine.all('customers')).find((c) => normalizeId(c.id) === normalizeId(saved.id));
    expect([stored?.name, stored?.phone]).toEqual(['سارا احمدی', '09123456789']);
  });
});

type MaterialWrite = (engine: InventoryEngine, material: unknown) => Promise<unknown>;
const MATERIAL_CASES: Array<[string, MaterialWrite, string]> = [
  ['a material with a negative stock', (e) => e.adapter.saveRawMaterial({ organization_id: ORG, name: 'پارچه', current_stock: -3 }), 'negative'],
  ['a material with its stock in letters', (e) => e.adapter.saveRawMaterial({ organization_id: ORG, name: 'پارچه', current_stock: 'abc' }), 'notNumber'],
  ['a material with a reorder level beyond the ceiling', (e) => e.adapter.saveRawMaterial({ organization_id: ORG, name: 'پارچه', min_stock: 1e308 }), 'beyondCeiling'],
  ['a stored material set to a negative stock', (e, material) => e.adapter.saveRawMaterial({ id: material, current_stock: -0.5 }), 'negative'],
  [
    'a bill of materials with a quantity in letters',
    (e, material) => e.adapter.saveBillOfMaterials({ organization_id: ORG, product_id: 1, name: 'مانتو' }, [{ raw_material_id: material, quantity_required: '1.5 متر' }]),
    'notNumber',
  ],
];

describe.each(ENGINES)('raw-material quantities the %s stores take', (_name, make) => {
  let engine: InventoryEngine;
  let material: unknown;
  beforeEach(async () => {
    engine = await make();
    material = (await engine.adapter.saveRawMaterial({ organization_id: ORG, name: 'نخ', current_stock: 4 })).id;
  });
  afterEach(() => engine.dispose());

  it.each(MATERIAL_CASES)('%s is refused with its reason and nothing is written', async (_case, write, reason) => {
    const before = { materials: await engine.all('raw_materials'), bills: (await engine.all('bill_of_materials')).length };
    const refusal = await write(engine, material).then(() => null, (error: unknown) => error);
    expect(refusal instanceof ValueError ? refusal.problem : refusal).toBe(reason);
    expect(valueErrorText(refusal as ValueError, 'fa')).not.toMatch(/[{}]/);
    expect({ materials: await engine.all('raw_materials'), bills: (await engine.all('bill_of_materials')).length }).toEqual(before);
  });

  it('keeps the decimals of a quantity, typed in either digit set', async () => {
    const saved = await engine.adapter.saveRawMaterial({ organization_id: ORG, name: 'پارچه کرپ', current_stock: 12.75, min_stock: '۲٫۵' });
    await engine.adapter.adjustRawMaterialStock(saved.id, -0.25);
    const stored = (await engine.all('raw_materials')).find((m) => normalizeId(m.id) === normalizeId(saved.id));
    expect([stored?.current_stock, stored?.min_stock]).toEqual([12.5, 2.5]);
  });
});
