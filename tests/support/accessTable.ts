// What each member may do to an organization's records, as one table that the real service (peer tests)
// and the fake service (unit tests) are both held to.

export type Who = 'owner' | 'manager' | 'warehouse' | 'sales' | 'viewer' | 'suspended' | 'invited' | 'stranger';
export const WHO: Who[] = ['owner', 'manager', 'warehouse', 'sales', 'viewer', 'suspended', 'invited', 'stranger'];

/** The memberships of the shop's members besides its owner (the stranger owns another shop). */
export const MEMBERS: [Who, string, string][] = [
  ['manager', 'manager', 'active'],
  ['warehouse', 'warehouse', 'active'],
  ['sales', 'sales', 'active'],
  ['viewer', 'viewer', 'active'],
  ['suspended', 'sales', 'suspended'],
  ['invited', 'manager', 'invited'],
];

// One letter per member in WHO order: Y allowed, - refused.
export const ACCESS_TABLE: [string, string, string][] = [
  ['orders', 'read', 'YYYYY---'],
  ['orders', 'create', 'YY-Y----'],
  ['orders', 'update', 'YY-Y----'],
  ['orders', 'delete', 'YY-Y----'],
  ['treasury_transactions', 'read', 'YY------'],
  ['treasury_transactions', 'create', 'YY------'],
  ['treasury_transactions', 'update', 'YY------'],
  ['treasury_transactions', 'delete', 'YY------'],
  ['products', 'read', 'YYYYY---'],
  ['products', 'create', 'YY------'],
  ['products', 'update', 'YY------'],
  ['products', 'delete', 'YY------'],
  ['organization_users', 'read', 'YYYYY---'],
  ['organization_users', 'create', 'YY------'],
  ['organization_users', 'update', 'YY------'],
  ['organization_users', 'delete', 'YY------'],
  ['woocommerce_settings', 'read', 'YYYYY---'],
  ['woocommerce_settings', 'create', 'Y-------'],
  ['woocommerce_settings', 'update', 'Y-------'],
  ['woocommerce_settings', 'delete', 'Y-------'],
];

let spare = 0;

/** A new record of the collection in the organization. */
export function freshRecord(collection: string, orgId: number): Record<string, unknown> {
  spare += 1;
  const org = { organization_id: orgId };
  switch (collection) {
    case 'orders':
      return { ...org, order_number: `ACC-${spare}`, status: 'pending', total: 1000 };
    case 'treasury_transactions':
      return { ...org, type: 'deposit', amount: 1000, reference_type: 'manual', reference_id: `m-${spare}` };
    case 'products':
      return { ...org, title: `کالای ${spare}` };
    case 'organization_users':
      return { ...org, email: `spare.${spare}.${process.pid}@example.com`, first_name: 'spare', role: 'viewer', status: 'active' };
    default:
      return { ...org, site_url: `https://shop-${spare}.test`, consumer_key: 'ck_1', consumer_secret: 'cs_hidden_1' };
  }
}

/** A harmless change of a record of the collection. */
export const CHANGE: Record<string, Record<string, unknown>> = {
  orders: { notes: 'changed' },
  treasury_transactions: { description: 'changed' },
  products: { description: 'changed' },
  organization_users: { first_name: 'changed' },
  woocommerce_settings: { auto_sync_stock: true },
};

export interface AccessCalls {
  /** The owner makes a record and answers its id. */
  made(collection: string): Promise<number>;
  read(who: Who, collection: string, id: number): Promise<unknown[]>;
  create(who: Who, collection: string): Promise<unknown>;
  update(who: Who, collection: string, id: number): Promise<unknown>;
  remove(who: Who, collection: string, id: number): Promise<unknown>;
}

async function succeeds(run: () => Promise<unknown>): Promise<boolean> {
  try {
    await run();
    return true;
  } catch {
    return false;
  }
}

/** The row of the table the service answers: who of WHO did it. */
export async function accessRow(calls: AccessCalls, collection: string, action: string): Promise<Record<Who, string>> {
  const outcome = {} as Record<Who, string>;
  for (const who of WHO) {
    let done: boolean;
    if (action === 'read') done = (await calls.read(who, collection, await calls.made(collection))).length === 1;
    else if (action === 'create') done = await succeeds(() => calls.create(who, collection));
    else {
      const id = await calls.made(collection);
      done = await succeeds(() => (action === 'update' ? calls.update(who, collection, id) : calls.remove(who, collection, id)));
    }
    outcome[who] = done ? 'Y' : '-';
  }
  return outcome;
}

export const expectedRow = (letters: string): Record<Who, string> =>
  Object.fromEntries(WHO.map((who, i) => [who, letters[i]])) as Record<Who, string>;
