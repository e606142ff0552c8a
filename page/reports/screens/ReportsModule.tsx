// The reports section: sales and profit, apparel analytics and dead stock, chosen by the route.
import { useTranslation } from '../../i18n';
import type { ReportsModuleProps } from '../../shell/screen-contracts';
import { ApparelReportPage } from './ApparelReportPage';
import { InventoryPerformancePage } from './InventoryPerformancePage';
import { SalesProfitPage } from './SalesProfitPage';

export function ReportsModule({ activeSubRoute = 'reports/sales' }: ReportsModuleProps) {
  const { t } = useTranslation();
  const route = String(activeSubRoute);
  if (/apparel|product|catalog/.test(route)) return <ApparelReportPage />;
  if (/inventory|dead-stock/.test(route)) return <InventoryPerformancePage />;
  return (
    <div className="space-y-4 p-4 lg:p-6">
      <div>
        <h1 className="text-xl font-bold text-neutral-900 dark:text-neutral-50">{t('reports.tabSalesProfit')}</h1>
        <p className="text-sm text-neutral-500 dark:text-neutral-400">{t('reports.salesTrendsSubtitle')}</p>
      </div>
      <SalesProfitPage />
    </div>
  );
}
