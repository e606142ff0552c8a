import { describe, expect, it } from 'vitest';
import { accessOf } from '../account/memberRole';
import type { RoleName } from '../account/roles';
import { groupOfRoute, isItemCurrent, sidebarEntries } from './navigation';

const t = (key: string, fallback?: unknown) => (typeof fallback === 'string' ? fallback : key);

function offered(role: RoleName, desktop = false) {
  const access = accessOf(role);
  const entries = sidebarEntries({ t, permissions: access.permissions, isOwner: access.isOwner, desktop });
  return Object.fromEntries(entries.map((e) => [e.key, e.isSingle ? e.route : e.items!.map((i) => i.route)]));
}

describe('the sidebar entries', () => {
  it('offer the warehouse role its sales, settings and no accounting', () => {
    const entries = offered('warehouse');
    expect(entries.orders).toEqual(['orders/all']);
    expect(entries.settings).toEqual(['settings/appearance']);
    expect(entries.accounting).toBeUndefined();
    expect(offered('warehouse', true).settings).toEqual(['settings/appearance', 'settings/updater']);
  });

  it('offer the sales role no purchasing and three inventory pages', () => {
    const entries = offered('sales');
    expect(entries.purchasing).toBeUndefined();
    expect(entries.inventory).toEqual(['inventory/overview', 'inventory/barcodes', 'inventory/movements']);
  });

  it('list the groups of each role in table order', () => {
    expect(Object.keys(offered('owner'))).toEqual([
      'dashboard', 'orders', 'inventory', 'products', 'production', 'purchasing', 'accounting', 'reports', 'online_catalog', 'woocommerce', 'settings',
    ]);
    expect(Object.keys(offered('viewer'))).toEqual([
      'dashboard', 'orders', 'inventory', 'products', 'production', 'reports', 'online_catalog', 'woocommerce', 'settings',
    ]);
    expect(offered('viewer').orders).toEqual(['orders/all', 'customers/all']);
  });

  it('offer each report only to members the report route lets in', () => {
    const none = Object.fromEntries(Object.keys(accessOf('owner').permissions).map((flag) => [flag, false]));
    const reports = (granted: string[]) =>
      sidebarEntries({ t, permissions: { ...none, ...Object.fromEntries(granted.map((f) => [f, true])) } as never, isOwner: false, desktop: false })
        .find((e) => e.key === 'reports')?.items?.map((i) => i.route) ?? [];
    // The apparel report counts sales: the catalog flag alone does not open it.
    expect(reports(['canViewProducts'])).toEqual([]);
    expect(reports(['canViewProducts', 'canViewOrders'])).toEqual(['reports/sales', 'reports/apparel']);
    expect(reports(['canViewFinancials', 'canViewInventory'])).toEqual(['reports/sales', 'reports/apparel', 'reports/inventory']);
  });
});

describe('the current entry', () => {
  const owner = accessOf('owner');
  const entries = sidebarEntries({ t, permissions: owner.permissions, isOwner: true, desktop: false });

  it.each([
    ['orders/woocommerce', 'woocommerce', ['sales/woocommerce']],
    ['woocommerce', 'woocommerce', ['sales/woocommerce']],
    ['sales/woocommerce/logs', 'woocommerce', ['sales/woocommerce', 'sales/woocommerce/logs']],
    ['reports', 'reports', ['reports/sales']],
    ['reports/sales-profit', 'reports', ['reports/sales']],
    ['reports/dead-stock', 'reports', ['reports/inventory']],
    ['settings', 'settings', ['settings/org']],
    ['online_catalog', 'online_catalog', ['sales/catalog']],
    ['unknown/key', null, []],
  ])('on %s opens %s with %j current', (route, group, current) => {
    expect(groupOfRoute(entries, route)).toBe(group);
    const items = entries.flatMap((e) => e.items ?? []).filter((i) => isItemCurrent(i.route, route));
    expect(items.map((i) => i.route)).toEqual(current);
  });
});
