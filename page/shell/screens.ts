// The screens the router can draw. Each business area adds its screen here when it lands, one line each;
// a screen's code is fetched when it is first opened, so the first load stays small. A route whose
// screen is missing shows the "not available yet" card inside the layout.
import { lazy, type ComponentType } from 'react';
import type { ScreenName } from './routes';

// Each screen takes the inputs its route row passes (see screen-contracts.ts).
export type Screen = ComponentType<any>;

/** The named export of a module, loaded on first use. */
function screen<K extends string>(load: () => Promise<Record<K, Screen>>, name: K): Screen {
  return lazy(() => load().then((module) => ({ default: module[name] })));
}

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
