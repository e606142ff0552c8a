// The accounting section: one page at a time, chosen by the route, inside an error boundary that is made
// anew for every page. Pages that are not built yet show the "not available yet" card.
import type { ComponentType } from 'react';
import type { AccountingModuleProps } from '../../shell/screen-contracts';
import { ErrorBoundary } from '../../shell/ErrorBoundary';
import { ScreenNotReady } from '../../shell/ScreenNotReady';
import { ExpensesPage } from './ExpensesPage';
import { PersonLedgersPage } from './PersonLedgersPage';

const DASHBOARD = 'accounting/dashboard';

/** The section's pages by route; each later page adds its line. */
export const ACCOUNTING_PAGES: Partial<Record<string, ComponentType>> = {
  'accounting/expenses': ExpensesPage,
  'accounting/persons': PersonLedgersPage,
};

export function AccountingModule({ activeSubRoute, onNavigate }: AccountingModuleProps) {
  const route = activeSubRoute || DASHBOARD;
  const Page = ACCOUNTING_PAGES[route];
  const shown = Page ? route : route === 'accounting' ? DASHBOARD : route;
  return (
    <ErrorBoundary key={shown} onReset={() => onNavigate(DASHBOARD)}>
      {Page ? <Page /> : <ScreenNotReady route={shown} />}
    </ErrorBoundary>
  );
}
