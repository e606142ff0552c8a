// A workshop's figures against the real peer: the service moves contractors' balances and raw materials'
// stock by the records that cause them, two programs completing, paying and moving stock at once end
// exact, a cut at any request leaves them right once repeated, and no member writes those figures (the fake service runs the same steps, tests/fake-cloud/figures.test.ts).
import { beforeEach, expect, inject, it, vi } from 'vitest';
import { addMember, openShop, use } from '../../tests/support/peer';
import { programOf, serviceKeepsWorkshopFigures, workshopAtOnce, workshopCutAtEachRequest, workshopOffline, workshopRefusedToOthers, type ProductionService } from '../../tests/support/figuresScenario';
import type { CloudRecord } from '../store/cloud/directusClient';
import { isDesktopHost } from '../store/host';
import { MemoryQueueStore } from '../store/sync/queueStore';
import { SyncManager } from '../store/sync/SyncManager';
import { ACTIVE_ORG_KEY } from '../store/records';

vi.mock('../store/host', async (importOriginal) => ({ ...(await importOriginal<object>()), isDesktopHost: vi.fn(() => true) }));

beforeEach(() => {
  vi.mocked(isDesktopHost).mockReturnValue(true);
  SyncManager.useStore(new MemoryQueueStore());
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

it('moves contractors\' balances and materials\' stock with their records, exact with two programs at once, and refuses a member\'s write of them', async () => {
  const shop = await openShop('workshop');
  const manager = await addMember(shop, 'manager');
  const client = use(shop.device);
  const product = await client.createItem<CloudRecord>('products', { organization_id: shop.orgId, title: 'مانتو' });
  const service: ProductionService = { url: inject('peerUrl'), token: client.getToken()!, orgId: shop.orgId, product: Number(product.id) };
  await serviceKeepsWorkshopFigures(service);
  const keeper = await addMember(shop, 'warehouse');
  await workshopRefusedToOthers(service, { url: service.url, token: keeper.client.getToken()! });

  for (const device of [shop.device, manager]) device.storage.setItem(ACTIVE_ORG_KEY, String(shop.orgId));
  await workshopAtOnce(service, [programOf(shop.device), programOf(manager)], 6);
  expect(await SyncManager.getQueue()).toEqual([]);
}, 120_000);

it('a completion, a settlement and a stock change whose answer is lost after any of their requests end right once repeated and the queue sent', async () => {
  const shop = await openShop('workshop-cuts');
  const client = use(shop.device);
  shop.device.storage.setItem(ACTIVE_ORG_KEY, String(shop.orgId));
  const product = await client.createItem<CloudRecord>('products', { organization_id: shop.orgId, title: 'مانتو' });
  const service: ProductionService = { url: inject('peerUrl'), token: client.getToken()!, orgId: shop.orgId, product: Number(product.id) };
  await workshopCutAtEachRequest(service, programOf(shop.device));
}, 180_000);

it('a payment and a stock change made offline show on the device at once and give way to the service\'s figures when the queue lands', async () => {
  const shop = await openShop('workshop-offline');
  const client = use(shop.device);
  shop.device.storage.setItem(ACTIVE_ORG_KEY, String(shop.orgId));
  const product = await client.createItem<CloudRecord>('products', { organization_id: shop.orgId, title: 'مانتو' });
  await workshopOffline({ url: inject('peerUrl'), token: client.getToken()!, orgId: shop.orgId, product: Number(product.id) }, programOf(shop.device));
}, 60_000);
