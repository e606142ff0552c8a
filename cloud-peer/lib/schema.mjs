// The program's 47 collections as the peer keeps them. Every collection gets an auto-increment integer `id`.
// Field kinds: text, integer, float, boolean, json, date, timestamp; `ref:<collection>` is an integer that
// Directus knows as a reference (so reads can expand it and permissions can follow it) without a foreign key,
// because the program may point at records that are not (yet) in the cloud; `user` references a Directus
// user; `creator` is filled by Directus with the creating user.
export const COLLECTIONS = {
  organizations: {
    name: 'text', slug: 'text', currency: 'text', timezone: 'text', status: 'text', phone: 'text',
    mobile: 'text', address: 'text', logo: 'text', signature: 'text', settings: 'json',
    date_created: 'timestamp', date_updated: 'timestamp', user_created: 'creator',
  },
  organization_users: {
    organization_id: 'ref:organizations', user_id: 'user', role: 'text', status: 'text',
    date_joined: 'timestamp', first_name: 'text', last_name: 'text', email: 'text', avatar: 'text',
    warehouse_id: 'ref:warehouses', financial_account_id: 'ref:financial_accounts',
    can_change_warehouse: 'boolean',
  },
  categories: {
    organization_id: 'ref:organizations', status: 'text', name: 'text', slug: 'text',
    parent_id: 'ref:categories', image: 'text', description: 'text', sort: 'float',
  },
  collections: {
    organization_id: 'ref:organizations', status: 'text', name: 'text', slug: 'text', image: 'text',
    description: 'text', sort: 'float',
  },
  seasons: {
    organization_id: 'ref:organizations', status: 'text', name: 'text', code: 'text', start_date: 'date',
    end_date: 'date',
  },
  colors: { organization_id: 'ref:organizations', status: 'text', name: 'text', code: 'text', hex: 'text' },
  size_groups: { organization_id: 'ref:organizations', status: 'text', name: 'text', category: 'text' },
  sizes: {
    organization_id: 'ref:organizations', status: 'text', name: 'text', code: 'text',
    size_group_id: 'ref:size_groups', sort: 'float',
  },
  brands: {
    organization_id: 'ref:organizations', status: 'text', name: 'text', code: 'text', logo: 'text',
    description: 'text', date_created: 'timestamp', date_updated: 'timestamp',
  },
  products: {
    organization_id: 'ref:organizations', title: 'text', slug: 'text', status: 'text',
    category_id: 'ref:categories', brand_id: 'ref:brands', collection_id: 'ref:collections',
    season_id: 'ref:seasons', size_guide_template_id: 'ref:size_guide_templates', main_image: 'text',
    tags: 'text', description: 'text', sort: 'float', date_created: 'timestamp', date_updated: 'timestamp',
    brand: 'text', code: 'text', gender: 'text', material: 'text',
  },
  product_variants: {
    organization_id: 'ref:organizations', product_id: 'ref:products', color_id: 'ref:colors',
    size_id: 'ref:sizes', sku: 'text', barcode: 'text', price: 'float', cost: 'float', buy_price: 'float',
    image: 'text', status: 'text', sort: 'float', date_created: 'timestamp', date_updated: 'timestamp',
    cost_price: 'float', wholesale_price: 'float', weight_grams: 'float', color_name: 'text', size_name: 'text',
    product_title: 'text',
  },
  warehouses: {
    organization_id: 'ref:organizations', name: 'text', code: 'text', type: 'text', phone: 'text',
    address: 'text', status: 'text', is_default: 'boolean', date_created: 'timestamp',
    date_updated: 'timestamp',
  },
  warehouse_locations: {
    warehouse_id: 'ref:warehouses', parent_id: 'ref:warehouse_locations', name: 'text', code: 'text',
    type: 'text', barcode: 'text', status: 'text', date_created: 'timestamp',
  },
  inventory_items: {
    organization_id: 'ref:organizations', variant_id: 'ref:product_variants', warehouse_id: 'ref:warehouses',
    location_id: 'ref:warehouse_locations', quantity: 'float', reserved_quantity: 'float',
    damaged_quantity: 'float', available_quantity: 'float', reorder_point: 'float', safety_stock: 'float',
    updated_at: 'timestamp',
  },
  inventory_movements: {
    organization_id: 'ref:organizations', variant_id: 'ref:product_variants', warehouse_id: 'ref:warehouses',
    location_id: 'ref:warehouse_locations', type: 'text', quantity: 'float', reference_type: 'text',
    reference_id: 'text', note: 'text', user_id: 'text', created_at: 'timestamp',
  },
  customers: {
    organization_id: 'ref:organizations', name: 'text', phone: 'text', email: 'text', address: 'text',
    notes: 'text', status: 'text', balance: 'float', credit_limit: 'float', date_created: 'timestamp',
    date_updated: 'timestamp',
  },
  orders: {
    organization_id: 'ref:organizations', order_number: 'text', customer_id: 'ref:customers',
    warehouse_id: 'ref:warehouses', status: 'text', payment_status: 'text', payment_method: 'text',
    currency: 'text', subtotal: 'float', discount: 'float', tax: 'float', total: 'float', notes: 'text',
    user_created: 'text', pos_shift_id: 'ref:pos_shifts', date_created: 'timestamp', date_updated: 'timestamp',
    sale_key: 'text', financial_account_id: 'ref:financial_accounts', settled_at: 'timestamp',
  },
  order_items: {
    organization_id: 'ref:organizations', order_id: 'ref:orders', variant_id: 'ref:product_variants',
    quantity: 'float', unit_price: 'float', unit_cost: 'float', discount: 'float', total: 'float',
    created_at: 'timestamp',
  },
  suppliers: {
    organization_id: 'ref:organizations', name: 'text', contact_name: 'text', phone: 'text', email: 'text',
    address: 'text', notes: 'text', status: 'text', balance: 'float', date_created: 'timestamp',
  },
  purchase_orders: {
    organization_id: 'ref:organizations', supplier_id: 'ref:suppliers', warehouse_id: 'ref:warehouses',
    purchase_number: 'text', purchase_type: 'text', status: 'text', currency: 'text', subtotal: 'float',
    discount: 'float', tax: 'float', total: 'float', notes: 'text', expected_date: 'date',
    date_created: 'timestamp', date_updated: 'timestamp',
  },
  purchase_order_items: {
    organization_id: 'ref:organizations', purchase_order_id: 'ref:purchase_orders',
    variant_id: 'ref:product_variants', raw_material_id: 'ref:raw_materials', quantity_ordered: 'float',
    quantity_received: 'float', unit_cost: 'float', total: 'float', created_at: 'timestamp',
    raw_material_booked: 'float', raw_material_move: 'text',
  },
  stock_transfers: {
    organization_id: 'ref:organizations', from_warehouse_id: 'ref:warehouses',
    to_warehouse_id: 'ref:warehouses', transfer_number: 'text', status: 'text', notes: 'text',
    date_created: 'timestamp', date_updated: 'timestamp',
  },
  stock_transfer_items: {
    transfer_id: 'ref:stock_transfers', organization_id: 'ref:organizations',
    variant_id: 'ref:product_variants', quantity: 'float', created_at: 'timestamp',
  },
  size_guide_templates: {
    organization_id: 'ref:organizations', name: 'text', type: 'text', unit: 'text', description: 'text',
    status: 'text', date_created: 'timestamp',
  },
  size_guide_measurements: {
    template_id: 'ref:size_guide_templates', name: 'text', code: 'text', type: 'text', unit: 'text',
    status: 'text',
  },
  size_guide_values: {
    template_id: 'ref:size_guide_templates', size_id: 'ref:sizes',
    measurement_id: 'ref:size_guide_measurements', value: 'float',
  },
  expense_categories: {
    organization_id: 'ref:organizations', title: 'text', code: 'text', icon: 'text', status: 'text',
    date_created: 'timestamp',
  },
  expenses: {
    organization_id: 'ref:organizations', category_id: 'ref:expense_categories', title: 'text', amount: 'float',
    expense_date: 'text', payment_method: 'text', account_id: 'ref:financial_accounts', paid_to: 'text',
    description: 'text', reference_code: 'text', notes: 'text', receipt_attachment: 'text',
    date_created: 'timestamp',
  },
  person_transactions: {
    organization_id: 'ref:organizations', party_type: 'text', customer_id: 'ref:customers',
    supplier_id: 'ref:suppliers', party_name: 'text', type: 'text', transaction_type: 'text', amount: 'float',
    debit_amount: 'float', credit_amount: 'float', balance_after: 'float', status: 'text',
    reference_number: 'text', reference_code: 'text', description: 'text', transaction_date: 'text',
    order_id: 'ref:orders', purchase_order_id: 'ref:purchase_orders',
    financial_account_id: 'ref:financial_accounts', payment_method: 'text', reference_type: 'text',
    reference_id: 'text', date_created: 'timestamp',
  },
  financial_accounts: {
    organization_id: 'ref:organizations', name: 'text', type: 'text', warehouse_id: 'ref:warehouses',
    bank_name: 'text', account_number: 'text', card_number: 'text', shaba_number: 'text',
    pos_terminal_id: 'text', initial_balance: 'float', current_balance: 'float', is_default: 'boolean',
    status: 'text', date_created: 'timestamp',
  },
  treasury_transactions: {
    organization_id: 'ref:organizations', type: 'text', source_account_id: 'ref:financial_accounts',
    destination_account_id: 'ref:financial_accounts', amount: 'float', tracking_code: 'text',
    transaction_date: 'timestamp', person_transaction_id: 'ref:person_transactions', expense_id: 'ref:expenses',
    order_id: 'ref:orders', description: 'text', receipt_attachment: 'text', reference_type: 'text',
    reference_id: 'text', date_created: 'timestamp',
  },
  cheques: {
    organization_id: 'ref:organizations', type: 'text', sayad_id: 'text', cheque_number: 'text',
    bank_name: 'text', branch_name: 'text', account_number: 'text', drawer_name: 'text',
    customer_id: 'ref:customers', supplier_id: 'ref:suppliers', amount: 'float', issue_date: 'date',
    due_date: 'date', status: 'text', target_account_id: 'ref:financial_accounts', alert_days_before: 'integer',
    image_front: 'text', image_back: 'text', notes: 'text', date_created: 'timestamp',
  },
  landed_costs: {
    organization_id: 'ref:organizations', purchase_order_id: 'ref:purchase_orders', cost_type: 'text',
    title: 'text', amount: 'float', allocation_method: 'text', expense_id: 'ref:expenses', date_applied: 'date',
    applied_at: 'timestamp', notes: 'text', date_created: 'timestamp',
  },
  landed_cost_allocations: {
    landed_cost_id: 'ref:landed_costs', purchase_order_item_id: 'ref:purchase_order_items',
    allocated_amount: 'float', effective_unit_cost: 'float',
  },
  pos_shifts: {
    organization_id: 'ref:organizations', user_id: 'text', warehouse_id: 'ref:warehouses',
    financial_account_id: 'ref:financial_accounts', opening_balance: 'json', closing_balance: 'text',
    status: 'text', opened_at: 'timestamp', closed_at: 'timestamp', notes: 'text',
    total_sales_amount: 'float', total_cash_amount: 'float', total_pos_amount: 'float', total_card_amount: 'float',
    total_credit_amount: 'float', total_orders_count: 'float',
  },
  woocommerce_settings: {
    organization_id: 'ref:organizations', site_url: 'text', consumer_key: 'text', consumer_secret: 'text',
    warehouse_id: 'ref:warehouses', financial_account_id: 'ref:financial_accounts',
    default_customer_id: 'ref:customers', auto_sync_stock: 'boolean', auto_sync_price: 'boolean',
    auto_import_orders: 'boolean', sync_status: 'text', last_sync_at: 'timestamp',
    last_order_import_at: 'timestamp', webhook_secret: 'text', date_created: 'timestamp',
    date_updated: 'timestamp',
  },
  woocommerce_logs: {
    organization_id: 'ref:organizations', action: 'text', direction: 'text', status: 'text', message: 'text',
    details: 'json', date_created: 'timestamp',
  },
  woocommerce_mappings: {
    organization_id: 'ref:organizations', entity_type: 'text', pelmora_id: 'float', external_id: 'text',
    sku: 'text', last_synced_at: 'timestamp', sync_status: 'text',
  },
  feedbacks: { subject: 'text', message: 'text', status: 'text', user_id: 'text', date_created: 'timestamp' },
  catalog_inquiries: {
    organization_id: 'ref:organizations', product_id: 'ref:products', product_title: 'text', size_name: 'text',
    customer_name: 'text', customer_phone: 'text', note: 'text', status: 'text', date_created: 'timestamp',
  },
  raw_materials: {
    organization_id: 'ref:organizations', name: 'text', code: 'text', unit: 'text', category: 'text',
    warehouse_id: 'ref:warehouses', current_stock: 'float', min_stock: 'float', unit_cost: 'float',
    color_hex: 'text', description: 'text', status: 'text', date_created: 'timestamp',
    date_updated: 'timestamp', stock_moves: 'json',
  },
  bill_of_materials: {
    organization_id: 'ref:organizations', product_id: 'ref:products', variant_id: 'ref:product_variants',
    name: 'text', version: 'text', waste_percentage: 'float', notes: 'text', status: 'text',
    date_created: 'timestamp', date_updated: 'timestamp',
  },
  bom_items: {
    bom_id: 'ref:bill_of_materials', raw_material_id: 'ref:raw_materials', quantity_required: 'float',
    unit_cost: 'float', notes: 'text',
  },
  contractors: {
    organization_id: 'ref:organizations', name: 'text', specialty: 'text', phone: 'text', address: 'text',
    current_balance: 'float', status: 'text', date_created: 'timestamp', date_updated: 'timestamp',
    credited_total: 'float',
  },
  production_orders: {
    organization_id: 'ref:organizations', order_number: 'text', product_id: 'ref:products',
    bom_id: 'ref:bill_of_materials', target_warehouse_id: 'ref:warehouses', total_quantity: 'float',
    status: 'text', start_date: 'text', due_date: 'text', completed_date: 'text', estimated_unit_cost: 'float',
    actual_unit_cost: 'float', notes: 'text', date_created: 'timestamp', date_updated: 'timestamp',
    credited_fees: 'json',
  },
  production_order_items: {
    production_order_id: 'ref:production_orders', variant_id: 'ref:product_variants', quantity_planned: 'float',
    quantity_completed: 'float', quantity_rejected: 'float',
  },
  production_stages: {
    production_order_id: 'ref:production_orders', contractor_id: 'ref:contractors', stage_type: 'text',
    status: 'text', unit_fee: 'float', total_fee: 'float', quantity_sent: 'float', quantity_received: 'float',
    quantity_damaged: 'float', sent_date: 'text', received_date: 'text', notes: 'text',
  },
  // What moves a contractor's balance besides its orders' fees: a settlement (negative), a correction.
  contractor_transactions: {
    organization_id: 'ref:organizations', contractor_id: 'ref:contractors', type: 'text', amount: 'float',
    entry_key: 'text', reference_type: 'text', reference_id: 'text', description: 'text', date_created: 'timestamp',
  },
  // What moves a raw material's stock: a receipt, a hand adjustment (signed quantity).
  raw_material_movements: {
    organization_id: 'ref:organizations', raw_material_id: 'ref:raw_materials', type: 'text', quantity: 'float',
    movement_key: 'text', reference_type: 'text', reference_id: 'text', note: 'text', date_created: 'timestamp',
  },
};

// Collections whose changes the program queues while the service is away: each creation it replays
// carries a key of its own (`client_key`), so a replay cut short finds what already landed.
export const QUEUED_COLLECTIONS = [
  'organizations', 'organization_users', 'categories', 'collections', 'brands', 'seasons', 'colors', 'sizes',
  'size_groups', 'products', 'product_variants', 'warehouses', 'warehouse_locations', 'inventory_movements',
  'stock_transfers', 'customers', 'orders', 'pos_shifts', 'suppliers', 'purchase_orders', 'expense_categories',
  'expenses', 'person_transactions', 'financial_accounts', 'treasury_transactions', 'cheques', 'landed_costs',
  'landed_cost_allocations', 'woocommerce_settings', 'raw_materials', 'bill_of_materials', 'contractors',
  'production_orders', 'contractor_transactions', 'raw_material_movements', 'woocommerce_logs', 'woocommerce_mappings', 'size_guide_templates', 'size_guide_measurements',
  'size_guide_values',
];
for (const collection of QUEUED_COLLECTIONS) COLLECTIONS[collection].client_key = 'text';

/** Fields the program writes on Directus users besides the built-in ones. */
export const USER_FIELDS = { user_phone: 'text' };

/** Child collections that belong to an organization through their parent record. */
export const PARENTS = {
  warehouse_locations: 'warehouse_id',
  order_items: 'order_id',
  purchase_order_items: 'purchase_order_id',
  stock_transfer_items: 'transfer_id',
  size_guide_measurements: 'template_id',
  size_guide_values: 'template_id',
  landed_cost_allocations: 'landed_cost_id',
  bom_items: 'bom_id',
  production_order_items: 'production_order_id',
  production_stages: 'production_order_id',
};

/** Alias fields that let permissions follow memberships from an organization and from a user. */
export const MEMBERS_FIELD = 'members';
export const MEMBERSHIPS_FIELD = 'memberships';

/** Fields of a write the collection does not store (the id aside); the service refuses such a write. */
export function unknownFields(collection, payload) {
  const fields = COLLECTIONS[collection];
  if (!fields || !payload || typeof payload !== 'object') return [];
  return Object.keys(payload).filter((field) => field !== 'id' && !(field in fields));
}

/** The reason the service gives when a write names fields the collection does not store. */
export const unknownFieldsReason = (collection, fields) => `Unknown field${fields.length > 1 ? 's' : ''} ${fields.map((f) => `"${f}"`).join(', ')} in collection "${collection}"`;

export function referenceTarget(kind) {
  return kind.startsWith('ref:') ? kind.slice(4) : null;
}

/** How a record of the collection reaches its organization: its own field, its parent, or both. */
export function ownerPaths(collection) {
  const fields = COLLECTIONS[collection];
  const paths = [];
  if (collection !== 'organizations' && fields.organization_id) paths.push(['organization_id']);
  const parentField = PARENTS[collection];
  if (parentField) {
    const parent = referenceTarget(fields[parentField]);
    for (const path of ownerPaths(parent)) paths.push([parentField, ...path]);
  }
  return paths;
}
