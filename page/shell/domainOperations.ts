// The adapter's operation set, put together from the business areas: each area declares its operations in
// its own folder, and this file above them names each area's operations and store in the store layer's
// `DomainOperationSets` and `DomainStores` (which know no area themselves).
import type { OrganizationOperations, OrganizationStore } from '../account/orgOperations';
import type { AccountingOperations, AccountingStore } from '../accounting/accounting-operations';
import type { CatalogOperations, CatalogStore } from '../catalog/catalog-operations';
import type { InventoryOperations, InventoryStore } from '../inventory/inventory-operations';
import type { ProductionOperations, ProductionStore } from '../production/production-operations';
import type { ProcurementOperations, ProcurementStore } from '../purchasing/purchasing-operations';
import type { AnalyticsOperations } from '../reports/analytics-records';
import type { ReportsOperations } from '../reports/report-records';
import type { SalesOperations, SalesStore } from '../sales/sales-operations';
import type { WooCommerceOperations, WooCommerceStore } from '../woocommerce/woocommerce-operations';

declare module '../store/adapter/operations' {
  interface DomainOperationSets {
    organization: OrganizationOperations;
    catalog: CatalogOperations;
    inventory: InventoryOperations;
    sales: SalesOperations;
    procurement: ProcurementOperations;
    accounting: AccountingOperations;
    woocommerce: WooCommerceOperations;
    production: ProductionOperations;
    reports: ReportsOperations;
    analytics: AnalyticsOperations;
  }

  interface DomainStores {
    organization: OrganizationStore;
    catalog: CatalogStore;
    inventory: InventoryStore;
    sales: SalesStore;
    procurement: ProcurementStore;
    accounting: AccountingStore;
    woocommerce: WooCommerceStore;
    production: ProductionStore;
  }
}
