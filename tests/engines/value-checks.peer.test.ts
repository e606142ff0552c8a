// What the cloud stores refuse before anything reaches the real Directus peer: a tax rate outside 0–100,
// half a garment, a total past the ceiling, an empty title, hidden characters in codes, a phone that is
// not one, and a treasury amount typed in Persian digits taken as its number.
import { beforeAll, describe, expect, it } from 'vitest';
import { openShop, use, type PeerShop } from '../support/peer';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import type { CloudRecord } from '../../page/store/cloud/directusClient';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { normalizeId } from '../../page/store/records';
import { ValueError } from '../../page/store/value-checks';

let shop: PeerShop;
let adapter: StorageAdapter;
const ids = { product: 0, variant: 0, warehouse: 0 };

beforeAll(async () => {
  shop = await openShop('negar');
  const client = use(shop.device);
  adapter = new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
  ids.product = Number((await client.createItem<CloudRecord>('products', { organization_id: shop.orgId, title: 'مانتو', status: 'published' })).id);
  ids.variant = Number((await client.createItem<CloudRecord>('product_variants', { organization_id: shop.orgId, product_id: ids.product, sku: 'MN-1', price: 1000 })).id);
  ids.warehouse = Number((await client.createItem<CloudRecord>('warehouses', { organization_id: shop.orgId, name: 'انبار', status: 'active' })).id);
  await adapter.recordMovement({ organization_id: shop.orgId, variant_id: ids.variant, warehouse_id: ids.warehouse, type: 'purchase', quantity: 100 });
});

const sale = (line: Record<string, unknown>, extra: Record<string, unknown> = {}) =>
  adapter.submitSale({
    sale_key: `key-${Math.random()}`, organization_id: shop.orgId, warehouse_id: ids.warehouse, payment_method: 'credit',
    lines: [{ variant_id: ids.variant, quantity: 1, unit_price: 1000, ...line }], ...extra,
  } as never);

const CASES: Array<[string, () => Promise<unknown>, string]> = [
  ['a tax rate in letters', () => sale({}, { tax_rate: 'abc' }), 'taxRateRange'],
  ['a tax rate of −50', () => sale({}, { tax_rate: -50 }), 'taxRateRange'],
  ['a tax rate of 1000', () => sale({}, { tax_rate: 1000 }), 'taxRateRange'],
  ['1.5 of a garment sold', () => sale({ quantity: 1.5 }), 'notWhole'],
  ['a total past the ceiling', () => sale({ quantity: 900, unit_price: 9e14 }), 'beyondCeiling'],
  ['a product with an empty title', () => adapter.saveProduct({ organization_id: shop.orgId, title: '  ' }), 'emptyTitle'],
  ['a SKU with a NUL', () => adapter.saveVariant({ organization_id: shop.orgId, product_id: ids.product, sku: 'A\u0000B' }), 'hiddenCharacters'],
  ['a SKU of 5,000 characters', () => adapter.saveVariant({ organization_id: shop.orgId, product_id: ids.product, sku: 'X'.repeat(5000) }), 'codeTooLong'],
  ['a barcode with a line break', () => adapter.saveVariant({ organization_id: shop.orgId, product_id: ids.product, sku: 'MN-2', barcode: '626\n1' }), 'hiddenCharacters'],
  ['a customer whose phone is "call me"', () => adapter.saveCustomer({ organization_id: shop.orgId, name: 'سارا', phone: 'call me' }), 'notPhone'],
  ['a customer named only U+202E', () => adapter.saveCustomer({ organization_id: shop.orgId, name: '\u202E' }), 'emptyName'],
];

describe('values the cloud stores refuse on the peer', () => {
  it.each(CASES)('%s is refused with its reason and the service holds nothing new', async (_case, write, reason) => {
    const client = use(shop.device);
    const scope = { filter: { organization_id: { _eq: shop.orgId } } };
    const count = async () => Promise.all(['orders', 'products', 'product_variants', 'customers'].map(async (c) => (await client.getItems(c, scope)).length));
    const before = await count();
    const refusal = await Promise.resolve().then(write).then(() => null, (error: unknown) => error);
    expect(refusal instanceof ValueError ? refusal.problem : refusal).toBe(reason);
    expect(await count()).toEqual(before);
  });

  it('takes a treasury amount typed "۱۰۰" as 100', async () => {
    const account = await adapter.saveFinancialAccount({ organization_id: shop.orgId, name: 'صندوق فروش', type: 'cashbox', initial_balance: 0 });
    const saved = await adapter.saveTreasuryTransaction({ organization_id: shop.orgId, type: 'deposit', destination_account_id: account.id, amount: '۱۰۰', description: 'واریز' });
    const [stored] = await use(shop.device).getItems('treasury_transactions', { filter: { id: { _eq: normalizeId(saved.id) } } });
    expect(stored?.amount).toBe(100);
  });
});
