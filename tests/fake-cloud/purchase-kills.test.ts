// The fake service takes a new purchase order killed after any of its requests as the peer does (the same
// steps run against the peer in page/sales/many-tills.peer.test.ts): the replay finishes it, whole once.
import { afterAll, beforeAll, beforeEach, it, vi } from 'vitest';
import { startFakeCloud, type FakeCloud } from './server.mjs';
import { newPurchaseKilledAtEachRequest, NEW_PURCHASES } from '../support/killedSaves';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import { DirectusClient } from '../../page/store/cloud/directusClient';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { ACTIVE_ORG_KEY } from '../../page/store/records';
import { isDesktopHost } from '../../page/store/host';
import { MemoryQueueStore } from '../../page/store/sync/queueStore';
import { SyncManager } from '../../page/store/sync/SyncManager';

vi.mock('../../page/store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

let fake: FakeCloud;
beforeAll(async () => {
  fake = await startFakeCloud();
});
afterAll(() => fake?.stop());
beforeEach(() => {
  vi.mocked(isDesktopHost).mockReturnValue(true);
  SyncManager.useStore(new MemoryQueueStore());
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

it.each(NEW_PURCHASES)('a new purchase order %s, killed after any of the requests that takes, is finished by the replay', async (how, whole) => {
  const email = `owner-${how.replace(/\W+/g, '-')}@purchases.test`;
  const owner = fake.control.addUser({ email, password: 'pass-1234' });
  const orgId = fake.control.addOrganization({ name: how }, owner.id).id;
  const [warehouse] = fake.control.seed('warehouses', [{ organization_id: orgId, name: 'Main' }]);
  const [variant] = fake.control.seed('product_variants', [{ organization_id: orgId, sku: `P-${orgId}`, cost: 40_000 }]);
  fake.control.seed('inventory_items', [{ organization_id: orgId, variant_id: variant!.id, warehouse_id: warehouse!.id, quantity: 100, reserved_quantity: 0, damaged_quantity: 0, available_quantity: 100 }]);
  localStorage.setItem(ACTIVE_ORG_KEY, String(orgId));
  const program = (): StorageAdapter => {
    const tokens = fake.control.signIn(email);
    const client = new DirectusClient(fake.url);
    client.setToken(tokens.access_token, tokens.refresh_token);
    return new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
  };
  const shop = { url: fake.url, token: fake.control.signIn(email).access_token, orgId, warehouse: warehouse!.id, variant: variant!.id, stock: 100 };
  await newPurchaseKilledAtEachRequest(shop, program, how, whole);
}, 120_000);
