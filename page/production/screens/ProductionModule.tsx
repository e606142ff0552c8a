// The production section: one page at a time, chosen by the route, each inside an error boundary made
// anew for it.
import type { ComponentType } from 'react';
import type { ProductionModuleProps } from '../../shell/screen-contracts';
import { ErrorBoundary } from '../../shell/ErrorBoundary';
import { ProductionOverviewPage } from './ProductionOverviewPage';
import { RawMaterialsPage } from './RawMaterialsPage';
import { BomPage } from './BomPage';
import { ProductionOrdersPage } from './ProductionOrdersPage';
import { ContractorsPage } from './ContractorsPage';

export type ProductionPageKey = 'overview' | 'materials' | 'boms' | 'orders' | 'contractors';

/** The page a route opens: the first key the route names, else the overview. */
export function productionPageOf(route: string | undefined): ProductionPageKey {
  const r = route ?? '';
  if (r.includes('materials')) return 'materials';
  if (r.includes('boms')) return 'boms';
  if (r.includes('orders')) return 'orders';
  if (r.includes('contractors')) return 'contractors';
  return 'overview';
}

const PAGES: Record<Exclude<ProductionPageKey, 'overview'>, ComponentType> = {
  materials: RawMaterialsPage,
  boms: BomPage,
  orders: ProductionOrdersPage,
  contractors: ContractorsPage,
};

export function ProductionModule({ activeSubRoute, onNavigate }: ProductionModuleProps) {
  const key = productionPageOf(activeSubRoute);
  const open = (route: string) => onNavigate(route);
  const Page = key === 'overview' ? null : PAGES[key];
  return (
    <div className="flex flex-col gap-6 pb-10">
      <ErrorBoundary key={key} onReset={() => onNavigate('production/overview')}>
        {Page ? <Page /> : <ProductionOverviewPage onOpen={open} />}
      </ErrorBoundary>
    </div>
  );
}
