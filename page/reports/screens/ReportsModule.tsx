// The reports section: sales and profit today; the apparel and dead-stock reports are not here yet.
import { useTranslation } from '../../i18n';
import { ScreenNotReady } from '../../shell/ScreenNotReady';
import type { ReportsModuleProps } from '../../shell/screen-contracts';
import { SalesProfitPage } from './SalesProfitPage';

const SALES_ROUTES = new Set(['reports', 'reports/sales', 'reports/sales-profit']);

export function ReportsModule({ activeSubRoute = 'reports' }: ReportsModuleProps) {
  const { t } = useTranslation();
  if (!SALES_ROUTES.has(String(activeSubRoute))) return <ScreenNotReady route={String(activeSubRoute)} />;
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
