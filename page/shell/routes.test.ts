import { describe, expect, it, vi } from 'vitest';
import { ROLES, type RoleName } from '../account/roles';
import { resolveRoute, ROUTE_KEYS } from './routes';

const allowed = (role: RoleName, key: string) => resolveRoute(key, ROLES[role].permissions, () => {}).allowed;
const rolesAllowed = (key: string) => (Object.keys(ROLES) as RoleName[]).filter((role) => allowed(role, key));

describe('the route guard', () => {
  it.each([
    ['dashboard', ['owner', 'manager', 'warehouse', 'sales', 'viewer']],
    ['accounting/tax', ['owner', 'manager']],
    ['accounting', ['owner', 'manager']],
    ['orders/create', ['owner', 'manager', 'sales']],
    ['orders/all', ['owner', 'manager', 'warehouse', 'sales', 'viewer']],
    ['customers/all', ['owner', 'manager', 'sales', 'viewer']],
    ['inventory/transfers', ['owner', 'manager', 'warehouse']],
    ['inventory/overview', ['owner', 'manager', 'warehouse', 'sales', 'viewer']],
    ['products/barcodes', ['owner', 'manager', 'warehouse', 'sales', 'viewer']],
    ['products/create', ['owner', 'manager']],
    ['products/all', ['owner', 'manager', 'warehouse', 'sales', 'viewer']],
    ['purchasing/orders/create', ['owner', 'manager', 'warehouse']],
    ['production/boms', ['owner', 'manager', 'warehouse', 'sales', 'viewer']],
    ['reports/inventory', ['owner', 'manager', 'warehouse', 'sales', 'viewer']],
    ['reports', ['owner', 'manager', 'warehouse', 'sales', 'viewer']],
    ['reports/apparel', ['owner', 'manager', 'warehouse', 'sales', 'viewer']],
    ['sales/woocommerce/logs', ['owner', 'manager', 'warehouse', 'sales', 'viewer']],
    ['sales/catalog/size-engine', ['owner', 'manager', 'warehouse', 'sales', 'viewer']],
    ['settings/appearance', ['owner', 'manager']],
    ['settings/updater', ['owner', 'manager']],
    ['no/such/route', ['owner', 'manager', 'warehouse', 'sales', 'viewer']],
  ])('%s opens for %j', (key, roles) => {
    expect(rolesAllowed(key)).toEqual(roles);
  });

  it('lets "reports/apparel" through only with orders or financials in view', () => {
    expect(resolveRoute('reports/apparel', { canViewProducts: true }, () => {}).allowed).toBe(false);
    expect(resolveRoute('reports/apparel', { canViewFinancials: true }, () => {}).allowed).toBe(true);
  });

  it('draws the dashboard for a key no row names', () => {
    expect(resolveRoute('nowhere', {}, () => {}).screen).toBe('DashboardView');
    expect(ROUTE_KEYS).not.toContain('nowhere');
  });
});

describe('the tabbed sales pages', () => {
  it.each([
    ['sales/catalog', 'overview'],
    ['catalog', 'overview'],
    ['online_catalog', 'overview'],
    ['sales/catalog/products', 'products'],
    ['sales/catalog/size-engine', 'size-engine'],
  ])('the storefront administration opens %s on %s', (key, tab) => {
    expect(resolveRoute(key, ROLES.owner.permissions, () => {}).inputs.initialTab).toBe(tab);
  });

  it.each([
    ['sales/woocommerce', 'overview'],
    ['woocommerce', 'overview'],
    ['orders/woocommerce', 'overview'],
    ['sales/woocommerce/overview', 'overview'],
    ['sales/woocommerce/mappings', 'mappings'],
    ['sales/woocommerce/logs', 'logs'],
    ['sales/woocommerce/settings', 'settings'],
  ])('the WooCommerce page opens %s on %s', (key, tab) => {
    expect(resolveRoute(key, ROLES.owner.permissions, () => {}).inputs.initialTab).toBe(tab);
  });

  it('turns a tab click into its route', () => {
    const navigate = vi.fn();
    const catalog = resolveRoute('catalog', ROLES.owner.permissions, navigate).inputs as { onTabChange: (tab: string) => void };
    const woo = resolveRoute('woocommerce', ROLES.owner.permissions, navigate).inputs as { onNavigateTab: (tab: string) => void };
    catalog.onTabChange('overview');
    catalog.onTabChange('products');
    woo.onNavigateTab('overview');
    woo.onNavigateTab('mappings');
    expect(navigate.mock.calls.map(([route]) => route)).toEqual([
      'sales/catalog',
      'sales/catalog/products',
      'sales/woocommerce',
      'sales/woocommerce/mappings',
    ]);
  });

  it('passes each page the inputs of its row', () => {
    const navigate = vi.fn();
    const owner = ROLES.owner.permissions;
    expect(resolveRoute('products/create', owner, navigate).inputs).toEqual({ initialCreateMode: true });
    expect(resolveRoute('purchasing/orders/create', owner, navigate).inputs).toEqual({ initialCreateMode: true });
    expect(resolveRoute('settings/members', owner, navigate).inputs).toMatchObject({ activeSubRoute: 'settings/members' });
    (resolveRoute('orders/all', owner, navigate).inputs.onNavigateToCreate as () => void)();
    (resolveRoute('orders/create', owner, navigate).inputs.onOrderCreated as () => void)();
    expect(navigate.mock.calls.map(([route]) => route)).toEqual(['orders/create', 'orders/all']);
  });
});
