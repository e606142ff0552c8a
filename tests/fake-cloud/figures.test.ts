// The fake service keeps the figures as the peer does (the same steps run against the peer in
// page/sales/many-tills.peer.test.ts).
import { afterAll, it } from 'vitest';
import { startFakeCloud, type FakeCloud } from './server.mjs';
import { serviceKeepsFigures } from '../support/figuresScenario';

let fake: FakeCloud;
afterAll(() => fake?.stop());

it('moves stock and balances with their records, refuses a member\'s write of them, and lands a sale whole once', async () => {
  fake = await startFakeCloud();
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
