// The demo shop, its CSV files and wiping the shop in cloud mode against a real Directus peer: the demo
// lands published, a CSV file holds the service's rows, a wipe in pages removes every record of the
// organization and nothing of another, the organization and its owner stay, and the demo loads again.
import { describe, expect, it, vi } from 'vitest';
import { openShop, use, type PeerShop } from '../../tests/support/peer';
import { cloudScope } from '../migration/cloud-migration';
import { LocalIdMapStore } from '../migration/id-map';
import { CARRIED } from '../migration/migration-order';
import { StagingStore } from '../migration/staging-store';
import { DEMO_VARIANT_SKUS } from './demo-data';

const offered: Array<{ blob: Blob; name: string }> = [];
vi.mock('../shared/download', () => ({ offerDownload: (blob: Blob, name: string) => offered.push({ blob, name }) }));

const { BackupManager } = await import('./BackupManager');

const idMaps = new LocalIdMapStore();
const owner = { isOwner: true };

function manager(shop: PeerShop) {
  const client = use(shop.device);
  const records = { client, copies: new StagingStore(), service: client.getBaseUrl(), queued: async () => 0 };
  return new BackupManager(new StagingStore(), 4, async () => ({ client, idMaps }), async () => records);
}

async function counts(shop: PeerShop): Promise<Record<string, number>> {
  const client = use(shop.device);
  const found: Record<string, number> = {};
  for (const collection of CARRIED) {
    const n = (await client.getItems(collection, { filter: cloudScope(collection, shop.orgId), fields: 'id' })).length;
    if (n > 0) found[collection] = n;
  }
  return found;
}

describe('demo data, CSV export and wiping in cloud mode', () => {
  it('seeds, exports, wipes only the organization’s records and seeds again', async () => {
    const [shop, neighbour] = [await openShop('wipe'), await openShop('neighbour')];
    await use(neighbour.device).createItem('products', { organization_id: neighbour.orgId, title: 'همسایه', status: 'published' });
    const theirs = await counts(neighbour);

    const seeded = await manager(shop).seedFashionDemoData(shop.orgId, owner);
    expect(seeded).toMatchObject({ success: true, cloud: true });
    const variants = await use(shop.device).getItems('product_variants', { filter: { organization_id: { _eq: shop.orgId } }, fields: 'sku,status' });
    expect(variants.map((v) => [v.sku, v.status]).sort()).toEqual([...DEMO_VARIANT_SKUS].sort().map((sku) => [sku, 'published']));

    expect(await manager(shop).exportToCsv('product_variants', shop.orgId)).toEqual({ offered: true, source: 'cloud' });
    const csv = await offered[0]!.blob.text();
    expect(csv.split('\n')).toHaveLength(1 + DEMO_VARIANT_SKUS.length);
    for (const sku of DEMO_VARIANT_SKUS) expect(csv).toContain(`"${sku}"`);
    expect(csv).not.toMatch(/client_key|user_created/);

    const wiped = await manager(shop).clearLocalData(shop.orgId, owner);
    expect(wiped).toMatchObject({ success: true, cloud: true });
    expect(await counts(shop)).toEqual({});
    expect(await counts(neighbour)).toEqual(theirs);
    const client = use(shop.device);
    expect(await client.getItems('organizations', { filter: { id: { _eq: shop.orgId } }, fields: 'id' })).toHaveLength(1);
    expect(await client.getItems('organization_users', { filter: { organization_id: { _eq: shop.orgId } }, fields: 'role' })).toEqual([{ role: 'owner' }]);
    expect(await manager(shop).exportToCsv('product_variants', shop.orgId)).toEqual({ offered: false, source: 'cloud' });

    expect(await manager(shop).seedFashionDemoData(shop.orgId, owner)).toMatchObject({ success: true, cloud: true });
    expect((await counts(shop)).product_variants).toBe(DEMO_VARIANT_SKUS.length);
  }, 120_000);
});
