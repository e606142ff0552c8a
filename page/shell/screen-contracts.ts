// Inputs of the screens that other domains draw and the router places. Each domain builds its screen to
// these inputs.
export type RouteKey = string;
export type Navigate = (route: RouteKey) => void;

/** Inventory pages: no inputs; each reads the session and organization contexts itself. */
export type InventoryPageProps = Record<string, never>;

export interface AccountingModuleProps {
  activeSubRoute?: RouteKey;
  onNavigate: Navigate;
}

export interface OrdersViewProps {
  onNavigateToCreate: () => void;
}

export interface CreateOrderViewProps {
  /** Accepted and not called: a saved sale keeps the page open. */
  onOrderCreated?: () => void;
}

export interface ProductionModuleProps {
  activeSubRoute?: RouteKey;
  onNavigate: Navigate;
}

export interface PurchaseOrdersViewProps {
  initialCreateMode?: true;
}

export interface DashboardViewProps {
  onNavigate: Navigate;
}

export interface ReportsModuleProps {
  activeSubRoute?: RouteKey;
  onNavigate?: Navigate;
}

export interface WooCommercePageProps {
  initialTab?: 'overview' | 'mappings' | 'logs' | 'settings';
  onNavigateTab?: (tab: string) => void;
}

export type { PublicCatalogViewProps } from '../storefront/PublicCatalogView';

export interface OnlineCatalogAdminViewProps {
  initialTab?: 'overview' | 'products' | 'size-engine';
  onTabChange?: (tab: string) => void;
}

export interface SettingsPageProps {
  activeSubRoute?: RouteKey;
  onNavigate: Navigate;
}

/** Element id of the full-screen sales terminal's root. */
export const FULLSCREEN_POS_TERMINAL_ID = 'fullscreen-pos-terminal';
