// The screens the router can draw. Each business area adds its screen here when it lands, one line each;
// a screen's code is not in the first load, so that stays small: it is fetched while the page is idle after
// the start (see useFetchAhead.ts), or when the screen is opened before that. A route whose screen is
// missing shows the "not available yet" card inside the layout.
import { createElement, lazy, useState, type ComponentType } from 'react';
import type { ScreenName } from './routes';

// Each screen takes the inputs its route row passes (see screen-contracts.ts).
export type Screen = ComponentType<any>;

/** Each screen's code loader, in the order the screens are listed; one load per screen, a failed one tried again. */
const loaders: Array<() => Promise<unknown>> = [];

/**
 * The named export of a module, loaded on first use or ahead of it (`screenLoaders`). A screen whose code
 * is there already is drawn at once: it never waits behind the loading placeholder.
 */
export function screen<K extends string>(load: () => Promise<Record<K, Screen>>, name: K, fetchedAhead: Array<() => Promise<unknown>> = loaders): Screen {
  let loaded: Screen | undefined;
  let loading: Promise<Screen> | undefined;
  const fetch = () =>
    (loading ??= load().then(
      (module) => (loaded = module[name]),
      (error: unknown) => {
        loading = undefined;
        throw error;
      },
    ));
  fetchedAhead.push(fetch);
  const Late = lazy(() => fetch().then((component) => ({ default: component })));
  function Drawn(props: Record<string, unknown>) {
    // Chosen once per opening, so the screen is never made again when its code arrives.
    const [Component] = useState<Screen>(() => loaded ?? Late);
    return createElement(Component, props);
  }
  Drawn.displayName = name;
  return Drawn;
}

/** Loaders of every screen's code, to fetch it ahead of its first opening. */
export const screenLoaders = (): ReadonlyArray<() => Promise<unknown>> => loaders;

export const SCREENS: Partial<Record<ScreenName, Screen>> = {
  ProductsView: screen(() => import('../catalog/products/ProductsView'), 'ProductsView'),
  VariantsView: screen(() => import('../catalog/products/VariantsView'), 'VariantsView'),
  CategoriesView: screen(() => import('../catalog/attributes/CategoriesView'), 'CategoriesView'),
  CollectionsView: screen(() => import('../catalog/attributes/CollectionsView'), 'CollectionsView'),
  BrandsView: screen(() => import('../catalog/attributes/BrandsView'), 'BrandsView'),
  SeasonsView: screen(() => import('../catalog/attributes/SeasonsView'), 'SeasonsView'),
  ColorsView: screen(() => import('../catalog/attributes/ColorsView'), 'ColorsView'),
  SizeGroupsView: screen(() => import('../catalog/attributes/SizeGroupsView'), 'SizeGroupsView'),
  SizesView: screen(() => import('../catalog/attributes/SizesView'), 'SizesView'),
  SizeGuidesView: screen(() => import('../sizeguides/SizeGuidesView'), 'SizeGuidesView'),
  AccountingModule: screen(() => import('../accounting/screens/AccountingModule'), 'AccountingModule'),
  ProductionModule: screen(() => import('../production/screens/ProductionModule'), 'ProductionModule'),
  InventoryView: screen(() => import('../inventory/screens/InventoryView'), 'InventoryView'),
  MovementsView: screen(() => import('../inventory/screens/MovementsView'), 'MovementsView'),
  WarehousesView: screen(() => import('../inventory/screens/WarehousesView'), 'WarehousesView'),
  LocationsView: screen(() => import('../inventory/screens/LocationsView'), 'LocationsView'),
  TransfersView: screen(() => import('../inventory/screens/TransfersView'), 'TransfersView'),
  BarcodePrintView: screen(() => import('../printing/BarcodePrintView'), 'BarcodePrintView'),
  OnlineCatalogAdminView: screen(() => import('../storefront/OnlineCatalogAdminView'), 'OnlineCatalogAdminView'),
  PurchaseRequestsView: screen(() => import('../storefront/requests/PurchaseRequestsView'), 'PurchaseRequestsView'),
  SettingsPage: screen(() => import('../settings/SettingsPage'), 'SettingsPage'),
  BackupPage: screen(() => import('../backup/BackupPage'), 'BackupPage'),
  OrdersView: screen(() => import('../sales/screens/OrdersView'), 'OrdersView'),
  CustomersView: screen(() => import('../sales/screens/CustomersView'), 'CustomersView'),
  CreateOrderView: screen(() => import('../pos/CreateOrderView'), 'CreateOrderView'),
  SuppliersView: screen(() => import('../purchasing/screens/SuppliersView'), 'SuppliersView'),
  PurchaseOrdersView: screen(() => import('../purchasing/screens/PurchaseOrdersView'), 'PurchaseOrdersView'),
  DashboardView: screen(() => import('../reports/dashboard/DashboardView'), 'DashboardView'),
  ReportsModule: screen(() => import('../reports/screens/ReportsModule'), 'ReportsModule'),
  WooCommercePage: screen(() => import('../woocommerce/WooCommercePage'), 'WooCommercePage'),
};
