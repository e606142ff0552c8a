// Which page each route key draws, with which inputs, and who may open it. The router alone decides
// access; the sidebar and the palette only choose what to offer.
import type { Permissions } from '../account/roles';
import type { Navigate, RouteKey } from './screen-contracts';

export type ScreenName =
  | 'DashboardView'
  | 'ProductsView'
  | 'VariantsView'
  | 'CategoriesView'
  | 'CollectionsView'
  | 'BrandsView'
  | 'SeasonsView'
  | 'ColorsView'
  | 'SizeGroupsView'
  | 'SizesView'
  | 'SizeGuidesView'
  | 'InventoryView'
  | 'BarcodePrintView'
  | 'MovementsView'
  | 'WarehousesView'
  | 'LocationsView'
  | 'TransfersView'
  | 'OrdersView'
  | 'CreateOrderView'
  | 'CustomersView'
  | 'OnlineCatalogAdminView'
  | 'PurchaseRequestsView'
  | 'WooCommercePage'
  | 'SuppliersView'
  | 'PurchaseOrdersView'
  | 'ProductionModule'
  | 'AccountingModule'
  | 'ReportsModule'
  | 'SettingsPage'
  | 'BackupPage';

type Flags = Partial<Permissions>;
type Allow = (flags: Flags) => boolean;
type Inputs = (key: RouteKey, navigate: Navigate) => Record<string, unknown>;

interface RouteRow {
  keys: readonly RouteKey[];
  screen: ScreenName;
  allow: Allow;
  inputs?: Inputs;
}

const anyRole: Allow = () => true;
const any = (...flags: (keyof Permissions)[]): Allow => (granted) => flags.some((flag) => granted[flag] === true);

/** Tab of the storefront administration a key opens. */
export function catalogTabOf(key: RouteKey): 'overview' | 'products' | 'size-engine' {
  if (key.includes('products')) return 'products';
  if (key.includes('size-engine')) return 'size-engine';
  return 'overview';
}

/** Tab of the WooCommerce page a key opens. */
export function wooCommerceTabOf(key: RouteKey): 'overview' | 'mappings' | 'logs' | 'settings' {
  if (key.includes('mappings')) return 'mappings';
  if (key.includes('logs')) return 'logs';
  if (key.includes('settings')) return 'settings';
  return 'overview';
}

const tabRoute = (base: RouteKey) => (tab: string) => (tab === 'overview' ? base : `${base}/${tab}`);

const catalogInputs: Inputs = (key, navigate) => ({
  initialTab: catalogTabOf(key),
  onTabChange: (tab: string) => navigate(tabRoute('sales/catalog')(tab)),
});
const wooCommerceInputs: Inputs = (key, navigate) => ({
  initialTab: wooCommerceTabOf(key),
  onNavigateTab: (tab: string) => navigate(tabRoute('sales/woocommerce')(tab)),
});
const moduleInputs: Inputs = (key, navigate) => ({ activeSubRoute: key, onNavigate: navigate });
const viewFlag = any('canViewProducts');

const ROUTES: readonly RouteRow[] = [
  { keys: ['dashboard'], screen: 'DashboardView', allow: anyRole, inputs: (_k, navigate) => ({ onNavigate: navigate }) },
  { keys: ['products/all'], screen: 'ProductsView', allow: viewFlag },
  // Creating a product is a write: the route itself asks for the editing flag.
  { keys: ['products/create'], screen: 'ProductsView', allow: any('canEditProducts'), inputs: () => ({ initialCreateMode: true }) },
  { keys: ['products/variants'], screen: 'VariantsView', allow: viewFlag },
  { keys: ['products/categories'], screen: 'CategoriesView', allow: viewFlag },
  { keys: ['products/collections'], screen: 'CollectionsView', allow: viewFlag },
  { keys: ['products/brands'], screen: 'BrandsView', allow: viewFlag },
  { keys: ['products/seasons'], screen: 'SeasonsView', allow: viewFlag },
  { keys: ['products/colors'], screen: 'ColorsView', allow: viewFlag },
  { keys: ['products/size-groups'], screen: 'SizeGroupsView', allow: viewFlag },
  { keys: ['products/sizes'], screen: 'SizesView', allow: viewFlag },
  { keys: ['products/size-guides'], screen: 'SizeGuidesView', allow: viewFlag },
  { keys: ['inventory/overview'], screen: 'InventoryView', allow: any('canViewInventory') },
  { keys: ['inventory/barcodes', 'products/barcodes'], screen: 'BarcodePrintView', allow: any('canViewInventory') },
  { keys: ['inventory/movements'], screen: 'MovementsView', allow: any('canViewInventory') },
  { keys: ['inventory/warehouses'], screen: 'WarehousesView', allow: any('canManageInventory') },
  { keys: ['inventory/locations'], screen: 'LocationsView', allow: any('canManageInventory') },
  { keys: ['inventory/transfers'], screen: 'TransfersView', allow: any('canManageInventory') },
  {
    keys: ['orders/all'],
    screen: 'OrdersView',
    allow: any('canViewOrders', 'canViewProducts'),
    inputs: (_k, navigate) => ({ onNavigateToCreate: () => navigate('orders/create') }),
  },
  {
    keys: ['orders/create'],
    screen: 'CreateOrderView',
    allow: any('canCreateOrders'),
    inputs: (_k, navigate) => ({ onOrderCreated: () => navigate('orders/all') }),
  },
  { keys: ['customers/all'], screen: 'CustomersView', allow: any('canViewCustomers') },
  {
    keys: ['sales/catalog', 'sales/catalog/products', 'sales/catalog/size-engine', 'catalog', 'online_catalog'],
    screen: 'OnlineCatalogAdminView',
    allow: any('canViewOrders', 'canViewProducts'),
    inputs: catalogInputs,
  },
  { keys: ['sales/catalog/requests'], screen: 'PurchaseRequestsView', allow: any('canViewOrders') },
  {
    keys: ['sales/woocommerce', 'orders/woocommerce', 'woocommerce'],
    screen: 'WooCommercePage',
    allow: any('canViewOrders', 'canViewProducts'),
    inputs: wooCommerceInputs,
  },
  {
    keys: ['sales/woocommerce/overview', 'sales/woocommerce/mappings', 'sales/woocommerce/logs', 'sales/woocommerce/settings'],
    screen: 'WooCommercePage',
    allow: anyRole,
    inputs: wooCommerceInputs,
  },
  { keys: ['purchasing/suppliers'], screen: 'SuppliersView', allow: any('canViewPurchasing') },
  { keys: ['purchasing/orders'], screen: 'PurchaseOrdersView', allow: any('canViewPurchasing') },
  {
    keys: ['purchasing/orders/create'],
    screen: 'PurchaseOrdersView',
    allow: any('canViewPurchasing'),
    inputs: () => ({ initialCreateMode: true }),
  },
  {
    keys: ['production', 'production/overview', 'production/materials', 'production/boms', 'production/orders', 'production/contractors'],
    screen: 'ProductionModule',
    allow: any('canViewInventory', 'canViewProducts', 'canViewPurchasing'),
    inputs: moduleInputs,
  },
  {
    keys: [
      'accounting',
      'accounting/dashboard',
      'accounting/expenses',
      'accounting/persons',
      'accounting/accounts',
      'accounting/cheques',
      'accounting/landed-costs',
      'accounting/tax',
      'accounting/export',
    ],
    screen: 'AccountingModule',
    allow: any('canViewFinancials'),
    inputs: moduleInputs,
  },
  { keys: ['reports/apparel'], screen: 'ReportsModule', allow: any('canViewOrders', 'canViewFinancials'), inputs: moduleInputs },
  {
    keys: ['reports', 'reports/sales', 'reports/sales-profit', 'reports/inventory', 'reports/dead-stock'],
    screen: 'ReportsModule',
    allow: anyRole,
    inputs: moduleInputs,
  },
  {
    keys: ['settings', 'settings/org', 'settings/general', 'settings/members', 'settings/sync', 'settings/appearance', 'settings/updater', 'settings/backup'],
    screen: 'SettingsPage',
    allow: any('canManageOrgSettings', 'canManageUsers'),
    inputs: moduleInputs,
  },
];

const BY_KEY = new Map<RouteKey, RouteRow>(ROUTES.flatMap((row) => row.keys.map((key) => [key, row] as const)));
const FALLBACK = ROUTES[0]!;

export interface ResolvedRoute {
  screen: ScreenName;
  allowed: boolean;
  inputs: Record<string, unknown>;
}

/** The page of a key (a key no row names draws the dashboard), whether the member may open it, and its inputs. */
export function resolveRoute(key: RouteKey, permissions: Flags, navigate: Navigate): ResolvedRoute {
  const row = BY_KEY.get(key) ?? FALLBACK;
  return { screen: row.screen, allowed: row.allow(permissions), inputs: row.inputs?.(key, navigate) ?? {} };
}

/** Every key the table names, for tests and the palette's checks. */
export const ROUTE_KEYS: readonly RouteKey[] = [...BY_KEY.keys()];
