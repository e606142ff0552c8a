// The fake service keeps the figures as the peer does (the same steps run against the peer in
// page/sales/many-tills.peer.test.ts and page/production/workshop-figures.peer.test.ts).
import { afterAll, beforeAll, expect, it } from 'vitest';
import { startFakeCloud, type FakeCloud } from './server.mjs';
import { startWooDouble } from '../woocommerce-double/server.mjs';
import { firstStockRecordOnce, serviceKeepsFigures, serviceKeepsShiftTotals, serviceKeepsWorkshopFigures, workshopAtOnce, workshopCutAtEachRequest, workshopRefusedToOthers, type ProductionService } from '../support/figuresScenario';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import { DirectusClient } from '../../page/store/cloud/directusClient';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import type { StorageAdapter } from '../../page/store/adapter/operations';
import { ACTIVE_ORG_KEY } from '../../page/store/records';

let fake: FakeCloud;
beforeAll(async () => {
  fake = await startFakeCloud();
});
afterAll(() => fake?.stop());

it('moves stock and balances with their records, refuses a member\'s write of them, and lands a sale whole once', async () => {
  const owner = fake.control.addUser({ email: 'owner@figures.test', password: 'pass-1234' });
  const orgId = fake.control.addOrganization({ name: 'Figures' }, owner.id).id;
  const [warehouse] = fake.control.seed('warehouses', [{ organization_id: orgId, name: 'Main' }]);
  const [variant, fresh] = fake.control.seed('product_variants', [{ organization_id: orgId, sku: 'F-1', cost: 50 }, { organization_id: orgId, sku: 'F-2' }]);
  fake.control.seed('inventory_items', [{ organization_id: orgId, variant_id: variant!.id, warehouse_id: warehouse!.id, quantity: 10, reserved_quantity: 0, damaged_quantity: 0, available_quantity: 10 }]);
  const [customer] = fake.control.seed('customers', [{ organization_id: orgId, name: 'Mina', balance: 0 }]);
  await serviceKeepsFigures({
    url: fake.url,
    token: fake.control.signIn('owner@figures.test').access_token,
    orgId,
    warehouse: warehouse!.id,
    variant: variant!.id,
    fresh: fresh!.id,
    customer: customer!.id,
  });
});

it('makes a variant\'s first stock record once on every path that makes one, a catalog save racing a first movement included', async () => {
  const woo = await startWooDouble({ secret: 'cs_first_stock' });
  try {
    const owner = fake.control.addUser({ email: 'owner@first.test', password: 'pass-1234' });
    const orgId = fake.control.addOrganization({ name: 'First' }, owner.id).id;
    const [warehouse] = fake.control.seed('warehouses', [{ organization_id: orgId, name: 'Main' }]);
    fake.control.seed('woocommerce_settings', [{ organization_id: orgId, site_url: woo.url, consumer_key: woo.key, consumer_secret: woo.secret, webhook_secret: 'whsec-first', warehouse_id: warehouse!.id }]);
    localStorage.setItem(ACTIVE_ORG_KEY, String(orgId));
    const program = (): StorageAdapter => {
      const tokens = fake.control.signIn('owner@first.test');
      const client = new DirectusClient(fake.url);
      client.setToken(tokens.access_token, tokens.refresh_token);
      return new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
    };
    await firstStockRecordOnce({
      url: fake.url, token: fake.control.signIn('owner@first.test').access_token, orgId, warehouse: warehouse!.id, programs: [program(), program()],
      async webOrder(sku) {
        const order = woo.control.addOrder({ status: 'processing', line_items: [{ sku, quantity: 1, price: 1 }] });
        expect((await woo.control.sendWebhook({ url: `${fake.url}/woocommerce/webhook?org_id=${orgId}`, order, secret: 'whsec-first' })).status).toBe(200);
      },
    });
  } finally {
    await woo.stop();
  }
});

it('keeps a closed shift\'s totals as its sales land late, are cancelled, refunded or removed', async () => {
  const owner = fake.control.addUser({ email: 'owner@shifts.test', password: 'pass-1234' });
  const orgId = fake.control.addOrganization({ name: 'Shifts' }, owner.id).id;
  const [warehouse] = fake.control.seed('warehouses', [{ organization_id: orgId, name: 'Main' }]);
  const [variant, fresh] = fake.control.seed('product_variants', [{ organization_id: orgId, sku: 'S-1', cost: 50 }, { organization_id: orgId, sku: 'S-2' }]);
  const [customer] = fake.control.seed('customers', [{ organization_id: orgId, name: 'Mina', balance: 0 }]);
  await serviceKeepsShiftTotals({ url: fake.url, token: fake.control.signIn('owner@shifts.test').access_token, orgId, warehouse: warehouse!.id, variant: variant!.id, fresh: fresh!.id, customer: customer!.id });
});

it('moves contractors\' balances and materials\' stock with their records, exact with two programs at once, and refuses a member\'s write of them', async () => {
  const owner = fake.control.addUser({ email: 'owner@workshop.test', password: 'pass-1234' });
  const manager = fake.control.addUser({ email: 'manager@workshop.test', password: 'pass-1234' });
  const keeper = fake.control.addUser({ email: 'keeper@workshop.test', password: 'pass-1234' });
  const orgId = fake.control.addOrganization({ name: 'Workshop' }, owner.id).id;
  fake.control.addMember(orgId, manager.id, 'manager');
  fake.control.addMember(orgId, keeper.id, 'warehouse');
  const [product] = fake.control.seed('products', [{ organization_id: orgId, title: 'مانتو' }]);
  const service: ProductionService = { url: fake.url, token: fake.control.signIn('owner@workshop.test').access_token, orgId, product: product!.id };
  await serviceKeepsWorkshopFigures(service);
  await workshopRefusedToOthers(service, { url: fake.url, token: fake.control.signIn('keeper@workshop.test').access_token });

  localStorage.setItem(ACTIVE_ORG_KEY, String(orgId));
  const programOf = (email: string): StorageAdapter => {
    const tokens = fake.control.signIn(email);
    const client = new DirectusClient(fake.url);
    client.setToken(tokens.access_token, tokens.refresh_token);
    return new CloudDirectusAdapter({ base: new CloudStorageBase({ client, localAdapter: new LocalStorageAdapter() }) }) as unknown as StorageAdapter;
  };
  await workshopAtOnce(service, [programOf('owner@workshop.test'), programOf('manager@workshop.test')], 6);
  // Outside the desktop program nothing is queued: the repeat alone finishes what a cut left.
  await workshopCutAtEachRequest(service, programOf('owner@workshop.test'));
});
