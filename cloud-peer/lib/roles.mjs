// What each member role may do, as the service enforces it: the five roles with their seventeen flags (the
// same table the program's screens follow; a unit test keeps the two equal), and for every collection the
// flag that reads it and the flags that write it. Permissions (lib/access.mjs), the tenancy hook and the test
// double all read this one table.

export const ROLE_NAMES = ['owner', 'manager', 'warehouse', 'sales', 'viewer'];

export const PERMISSION_FLAGS = [
  'canManageOrgSettings',
  'canManageUsers',
  'canViewProducts',
  'canEditProducts',
  'canDeleteProducts',
  'canViewInventory',
  'canManageInventory',
  'canViewOrders',
  'canCreateOrders',
  'canEditOrders',
  'canViewPurchasing',
  'canManagePurchasing',
  'canViewCustomers',
  'canManageCustomers',
  'canViewFinancials',
  'canViewProduction',
  'canManageProduction',
];

// One letter per flag in PERMISSION_FLAGS order: Y grants, - denies.
const ROWS = {
  owner: 'YYYYYYYYYYYYYYYYY',
  manager: '-YYYYYYYYYYYYYYYY',
  warehouse: '--Y--YYY--YY---Y-',
  sales: '--Y--Y-YYY--YY---',
  viewer: '--Y--Y-Y----Y----',
};

export const ROLE_FLAGS = Object.freeze(
  Object.fromEntries(
    Object.entries(ROWS).map(([role, row]) => [role, Object.freeze(Object.fromEntries(PERMISSION_FLAGS.map((flag, i) => [flag, row[i] === 'Y'])))]),
  ),
);

/** The role a stored name stands for: "admin" is the owner; empty, missing or unknown is a viewer. */
export function roleKey(name) {
  const lower = typeof name === 'string' ? name.trim().toLowerCase() : '';
  if (ROLE_NAMES.includes(lower)) return lower;
  if (lower === 'admin' || lower === 'administrator') return 'owner';
  return 'viewer';
}

/** Whether the stored role holds any of the flags. */
export function roleMay(role, flags) {
  if (flags.includes(ANY_MEMBER)) return true;
  const held = ROLE_FLAGS[roleKey(role)];
  return flags.some((flag) => held[flag]);
}

/** A membership without a status is active; suspended, invited and every other status reach nothing. */
export function isActiveMember(member) {
  const status = typeof member?.status === 'string' ? member.status.trim().toLowerCase() : member?.status;
  return status === undefined || status === null || status === '' || status === 'active';
}

export const ANY_MEMBER = 'anyMember';

const products = { read: ['canViewProducts'], write: ['canEditProducts'] };
const inventory = { read: ['canViewInventory'], write: ['canManageInventory'] };
const purchasing = { read: ['canViewPurchasing'], write: ['canManagePurchasing'] };
const money = { read: ['canViewFinancials'], write: ['canViewFinancials'] };
const production = { read: ['canViewProduction'], write: ['canManageProduction'] };
const orderFlags = ['canCreateOrders', 'canEditOrders'];

/**
 * Per collection: `read`, `create`, `update`, `delete` as lists of flags (any of them grants; ANY_MEMBER is
 * every active member); `write` stands for the three writes where they are the same. The organization
 * record, memberships and feedback have rules of their own in lib/access.mjs and the tenancy hook.
 */
export const COLLECTION_ACCESS = {
  organizations: { read: [ANY_MEMBER], write: ['canManageOrgSettings'] },
  organization_users: { read: [ANY_MEMBER], write: ['canManageUsers'] },
  categories: products,
  collections: products,
  seasons: products,
  colors: products,
  size_groups: products,
  sizes: products,
  brands: products,
  products: { ...products, delete: ['canDeleteProducts'] },
  product_variants: { ...products, delete: ['canDeleteProducts'] },
  size_guide_templates: products,
  size_guide_measurements: products,
  size_guide_values: products,
  warehouses: inventory,
  warehouse_locations: inventory,
  inventory_items: inventory,
  inventory_movements: inventory,
  stock_transfers: inventory,
  stock_transfer_items: inventory,
  customers: { read: ['canViewCustomers'], write: ['canManageCustomers'] },
  orders: { read: ['canViewOrders'], create: ['canCreateOrders'], update: ['canEditOrders'], delete: ['canEditOrders'] },
  order_items: { read: ['canViewOrders'], create: orderFlags, update: ['canEditOrders'], delete: ['canEditOrders'] },
  catalog_inquiries: { read: ['canViewOrders'], write: ['canEditOrders'] },
  suppliers: purchasing,
  purchase_orders: purchasing,
  purchase_order_items: purchasing,
  landed_costs: purchasing,
  landed_cost_allocations: purchasing,
  expense_categories: money,
  expenses: money,
  person_transactions: money,
  treasury_transactions: money,
  cheques: money,
  // The till reads the accounts a sale is paid into.
  financial_accounts: { read: ['canViewFinancials', 'canCreateOrders'], write: ['canViewFinancials'] },
  // A seller works its own shifts (see OWN_SHIFT); closing another member's shift is a money write.
  pos_shifts: money,
  woocommerce_settings: { read: [ANY_MEMBER], write: ['canManageOrgSettings'] },
  woocommerce_logs: { read: [ANY_MEMBER], write: ['canManageOrgSettings'] },
  woocommerce_mappings: { read: [ANY_MEMBER], write: ['canManageOrgSettings'] },
  raw_materials: production,
  bill_of_materials: production,
  bom_items: production,
  contractors: production,
  production_orders: production,
  production_order_items: production,
  production_stages: production,
  contractor_transactions: production,
  // A receipt moves its materials' stock: the purchasing side reads what it booked.
  raw_material_movements: { read: ['canViewProduction', 'canViewPurchasing'], write: ['canManageProduction'] },
};

export const ACTIONS = ['read', 'create', 'update', 'delete'];

/** The flags that grant the action on the collection (ANY_MEMBER for every active member). */
export function flagsFor(collection, action) {
  const entry = COLLECTION_ACCESS[collection];
  if (!entry) return [];
  return entry[action] ?? (action === 'read' ? [] : entry.write ?? []);
}

/**
 * An action's booked effects carry its reference (`reference_type`, `reference_id`): they are written under
 * the flags of the action they belong to, and the record they name must be the organization's own.
 */
export const BOOKED_EFFECTS = ['inventory_movements', 'treasury_transactions', 'person_transactions', 'raw_material_movements'];
export const EFFECT_REFERENCES = {
  order: { collection: 'orders', flags: orderFlags },
  purchase_order: { collection: 'purchase_orders', flags: ['canManagePurchasing'] },
  transfer: { collection: 'stock_transfers', flags: ['canManageInventory'] },
  contractor_settlement: { collection: null, flags: ['canManageProduction'] },
};

/**
 * Figures an action keeps up to date on records it does not own (stock levels, balances): written under the
 * action's flags, these fields only.
 */
export const BOOKED_FIGURES = {
  inventory_items: {
    flags: ['canManageInventory', ...orderFlags, 'canManagePurchasing', 'canManageProduction'],
    fields: ['organization_id', 'variant_id', 'warehouse_id', 'location_id', 'quantity', 'reserved_quantity', 'damaged_quantity', 'available_quantity', 'updated_at'],
  },
  customers: { flags: orderFlags, fields: ['balance', 'date_updated'] },
  suppliers: { flags: ['canManagePurchasing'], fields: ['balance'] },
  raw_materials: { flags: ['canManagePurchasing'], fields: ['unit_cost', 'date_updated'] },
};

/** A seller opens, works and closes its own shift and reads the open ones (the till shows them). */
export const OWN_SHIFT = { collection: 'pos_shifts', flags: ['canCreateOrders'], owner: 'user_id' };

/** Fields no member reads through any query; only the relay reads them, in the service. */
export const SECRET_FIELDS = { woocommerce_settings: ['consumer_secret', 'webhook_secret'] };
