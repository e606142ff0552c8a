// The signed-in shell on the device's own data for the ledger screen's browser tests. Until the sales
// and purchasing stores are part of the program, the customers and suppliers are read from the copies.
import { storageManager } from '../../store/storage';
import type { ListOptions } from '../../store/adapter/operations';
import AttributeScreensFixture from '../../catalog/attributes/AttributeScreens.fixture';

const local = storageManager.getLocalAdapter();
for (const [operation, collection] of [['getCustomers', 'customers'], ['getSuppliers', 'suppliers']] as const) {
  const own = local[operation].bind(local);
  local[operation] = async (options?: ListOptions) => {
    const answer = await own(options);
    return answer.length > 0 ? answer : local.engine.getItems(collection, Number(options?.organization_id) || undefined);
  };
}

export default AttributeScreensFixture;
