// The accounting section: one page at a time, chosen by the route, inside an error boundary that is made
// anew for every page. Pages that are not built yet show the "not available yet" card.
import type { ComponentType } from 'react';
import type { AccountingModuleProps, RouteKey } from '../../shell/screen-contracts';
import { ErrorBoundary } from '../../shell/ErrorBoundary';
import { ScreenNotReady } from '../../shell/ScreenNotReady';
import { AccountingDashboard } from './AccountingDashboard';
import { AccountingExportPage } from './AccountingExportPage';
import { ChequesPage } from './ChequesPage';
import { ExpensesPage } from './ExpensesPage';
import { FinancialAccountsPage } from './FinancialAccountsPage';
import { LandedCostsPage } from './LandedCostsPage';
import { PersonLedgersPage } from './PersonLedgersPage';
import { VatReportPage } from './VatReportPage';

const DASHBOARD = 'accounting/dashboard';

/** The section's pages by route; each later page adds its line. */
export const ACCOUNTING_PAGES: Partial<Record<string, ComponentType>> = {
  'accounting/expenses': ExpensesPage,
  'accounting/persons': PersonLedgersPage,
  'accounting/tax': VatReportPage,
  'accounting/export': AccountingExportPage,
  'accounting/accounts': FinancialAccountsPage,
  'accounting/cheques': ChequesPage,
  'accounting/landed-costs': LandedCostsPage,
};

/** Routes of the section whose page is still to come; every other key shows the dashboard. */
const PENDING_PAGES = new Set(['accounting/landed-costs']);

export function AccountingModule({ activeSubRoute, onNavigate }: AccountingModuleProps) {
  const route = activeSubRoute || DASHBOARD;
  const Page = ACCOUNTING_PAGES[route];
  const shown = Page || PENDING_PAGES.has(route) ? route : DASHBOARD;
  const go = (to: string) => onNavigate(to as RouteKey);
  return (
    <ErrorBoundary key={shown} onReset={() => onNavigate(DASHBOARD)}>
      {Page ? (
        <Page />
      ) : PENDING_PAGES.has(route) ? (
        <ScreenNotReady route={shown} />
      ) : (
        <AccountingDashboard onNavigateSubRoute={go} onOpenNewExpense={() => go('accounting/expenses')} onOpenNewTransaction={() => go('accounting/persons')} />
      )}
    </ErrorBoundary>
  );
}
