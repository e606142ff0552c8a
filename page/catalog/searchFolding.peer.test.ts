// The cloud catalog's search against the real Directus peer: the same table of folding cases the engines
// run, stored on the service as typed and found by a query typed in another form.
import { beforeAll, describe, expect, it } from 'vitest';
import { newDevice, uniqueEmail, use } from '../../tests/support/peer';
import { FOLDING_CASES, NOT_FOUND } from '../../tests/fixtures/search/folding-cases';
import { CloudDirectusAdapter } from '../store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../store/cloud/CloudStorageBase';
import type { CloudRecord } from '../store/cloud/directusClient';
import { LocalStorageAdapter } from '../store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../store/adapter/operations';
import { normalizeId } from '../store/records';

let orgId: number;
let shop: StorageAdapter;
let device: ReturnType<typeof newDevice>;
const ids = new Map<string, { product: number; variant: number }>();

beforeAll(async () => {
  device = newDevice();
  const answer = await device.client.register({
    first_name: 'Shirin', last_name: 'Kamali', user_phone: '09120000000', email: uniqueEmail('shirin'),
    password: 'pass-shirin-12345', org_name: 'فروشگاه شیرین', currency: 'TOMAN',
  });
  orgId = Number((answer.organization as CloudRecord).id);
  const client = use(device);
  shop = new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
  for (const [name, title, sku] of FOLDING_CASES) {
    const product = await client.createItem<CloudRecord>('products', { organization_id: orgId, title, status: 'published' });
    const variant = await client.createItem<CloudRecord>('product_variants', { organization_id: orgId, product_id: product.id, sku });
    ids.set(name, { product: Number(product.id), variant: Number(variant.id) });
  }
});

const idsOf = (records: Array<{ id?: unknown }>) => records.map((r) => normalizeId(r.id));

describe('the cloud catalog search on the peer', () => {
  it.each(FOLDING_CASES)('%s: finds the product and its variant', async (name, _title, _sku, query) => {
    const { product, variant } = ids.get(name)!;
    expect(idsOf((await shop.getPaginatedProducts({ organization_id: orgId, search: query, limit: 100 })).items)).toContain(product);
    expect(idsOf((await shop.getPaginatedVariants({ organization_id: orgId, search: query, limit: 100 })).items)).toContain(variant);
  });

  it('answers a search of many words, each asked for in fewer forms so the request stays short', async () => {
    const client = use(device);
    const title = 'مانتو آستین بلند ایرانی آبادان پاییزه زمستانه';
    const product = Number((await client.createItem<CloudRecord>('products', { organization_id: orgId, title, status: 'published' })).id);
    const found = await shop.getPaginatedProducts({ organization_id: orgId, search: 'ایرانی آبادان مانتو استین بلند پاییزه زمستانه', limit: 100 });
    expect(idsOf(found.items)).toEqual([product]);
  });

  it('finds nothing for a word no product holds', async () => {
    expect((await shop.getPaginatedProducts({ organization_id: orgId, search: NOT_FOUND, limit: 100 })).items).toEqual([]);
  });
});
