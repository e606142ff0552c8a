// The fake service takes a new purchase order, transfer or expense killed after any of its requests, or met by a network that sends a request again,
// as the peer does (the same steps run against the peer in page/sales/many-tills.peer.test.ts): the replay finishes it, whole once.
import { afterAll, beforeAll, beforeEach, it, vi } from 'vitest';
import { startFakeCloud, type FakeCloud } from './server.mjs';
import { newPurchaseKilledAtEachRequest, newTransferKilledAtEachRequest, NEW_PURCHASES, NEW_TRANSFERS, RESENT_TRANSFERS, transferWithRequestsSentAgain, expenseKilledAsTheQueueLetsGo } from '../support/killedSaves';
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

/** A shop of its own for each case: its owner signs in, and a program is made as the desktop makes one. */
function newShop(name: string) {
  const email = `owner-${name.replace(/\W+/g, '-')}@kills.test`;
  const owner = fake.control.addUser({ email, password: 'pass-1234' });
  const orgId = fake.control.addOrganization({ name }, owner.id).id;
  const [warehouse, other] = fake.control.seed('warehouses', [{ organization_id: orgId, name: 'Main' }, { organization_id: orgId, name: 'Second' }]);
  const variants = fake.control.seed('product_variants', [{ organization_id: orgId, sku: `K-${orgId}-1`, cost: 40_000 }, { organization_id: orgId, sku: `K-${orgId}-2`, cost: 40_000 }]);
  fake.control.seed('inventory_items', variants.map((v) => ({ organization_id: orgId, variant_id: v.id, warehouse_id: warehouse!.id, quantity: 100, reserved_quantity: 0, damaged_quantity: 0, available_quantity: 100 })));
  localStorage.setItem(ACTIVE_ORG_KEY, String(orgId));
  const program = (): StorageAdapter => {
    const tokens = fake.control.signIn(email);
    const client = new DirectusClient(fake.url);
    client.setToken(tokens.access_token, tokens.refresh_token);
    return new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
  };
  const asking = { url: fake.url, token: fake.control.signIn(email).access_token, orgId, warehouse: Number(warehouse!.id), stock: 100 };
  return { asking, program, other: Number(other!.id), variants: [Number(variants[0]!.id), Number(variants[1]!.id)] as const };
}

it.each(NEW_PURCHASES)('a new purchase order %s, killed after any of the requests that takes, is finished by the replay', async (how, whole) => {
  const { asking, program, variants } = newShop(`purchase ${how}`);
  await newPurchaseKilledAtEachRequest({ ...asking, variant: variants[0] }, program, how, whole);
}, 120_000);

it.each(NEW_TRANSFERS)('a new transfer %s, killed after any of the requests that takes, is finished by the replay', async (how, whole) => {
  const { asking, program, other, variants } = newShop(`transfer ${how}`);
  await newTransferKilledAtEachRequest({ ...asking, other, variants }, program, how, whole);
}, 120_000);

it.each(RESENT_TRANSFERS)('a transfer %s, is whole', async (how) => {
  const { asking, program, other, variants } = newShop(`resent ${how.slice(0, 30)}`);
  await transferWithRequestsSentAgain({ ...asking, other, variant: variants[0] }, program, how);
}, 120_000);

it('an expense killed the moment the queue lets go of it has its one withdrawal after the replay', async () => {
  const { asking, program } = newShop('expense let go');
  const [cashbox] = fake.control.seed('financial_accounts', [{ organization_id: asking.orgId, name: 'Cashbox', type: 'cashbox', balance: 100_000_000, is_active: true }]);
  await expenseKilledAsTheQueueLetsGo({ ...asking, account: Number(cashbox!.id) }, program);
}, 120_000);
