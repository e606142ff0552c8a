// The dashboard's stock cards: in and out per day over the chosen range, the category ring, the stock
// health bands, real stock per warehouse and the products selling best.
import { lazy, Suspense } from 'react';
import { formatCurrency, formatNumber, toPersianDigits, useTranslation } from '../../i18n';
import { Badge, Card, Spinner } from '../../ui';
import { ProductThumbnail } from '../../ui/ProductThumbnail';
import type { StockFlowDay, StockPicture } from '../analytics-records';
import type { TimeRange } from './dashboardData';
import { categorySlices, filledFlow, healthBands, warehouseName } from './stockFigures';

const StockFlowChart = lazy(() => import('./StockCharts').then((m) => ({ default: m.StockFlowChart })));
const CategoryRing = lazy(() => import('./StockCharts').then((m) => ({ default: m.CategoryRing })));
const chartFallback = (height: string) => <div className={`flex ${height} items-center justify-center`}><Spinner /></div>;

export interface StockPanelsProps {
  flow: readonly StockFlowDay[];
  picture: StockPicture | null;
  range: TimeRange;
  loading: boolean;
  currency: string;
  canViewFinancials: boolean;
}

export function StockPanels({ flow, picture, range, loading, currency, canViewFinancials }: StockPanelsProps) {
  const { t, isPersian } = useTranslation();
  const count = (n: number) => formatNumber(n, isPersian);
  const units = (n: number) => t('dashboard.unitsCount', { count: n });
  const points = filledFlow(flow, range);
  const slices = categorySlices(picture?.categories ?? [], isPersian);
  const sliceTotal = slices.reduce((s, x) => s + x.value, 0);
  const bands = healthBands(picture?.health ?? { adequate: 0, moderate: 0, low: 0, out_of_stock: 0 }, isPersian);
  const warehouses = picture?.warehouses ?? [];
  const listed = warehouses.filter((w) => w.id !== null).length;
  const muted = 'text-sm text-neutral-500 dark:text-neutral-400';

  return (
    <div className="space-y-4" data-testid="stock-panels">
      <Card title={t('dashboard.stockFlowTitle')} subtitle={t('dashboard.stockFlowSubtitle')}>
        {points.length === 0 ? (
          <p className={`py-16 text-center ${muted}`}>{loading ? '…' : t('dashboard.noMovementTimeRange')}</p>
        ) : (
          <Suspense fallback={chartFallback('h-64')}>
            <div className="text-neutral-500 dark:text-neutral-400">
              <StockFlowChart points={points} isPersian={isPersian} labels={{ inflow: t('dashboard.stockInflow'), outflow: t('dashboard.stockOutflow'), date: t('dashboard.date'), units }} />
            </div>
          </Suspense>
        )}
      </Card>

      <div className="grid gap-4 md:grid-cols-2 xl:grid-cols-3">
        <Card title={t('dashboard.categoryComposition')} subtitle={t('dashboard.categoryCompSubtitle')}>
          {sliceTotal === 0 ? (
            <p className={`py-12 text-center ${muted}`}>{t('dashboard.noCategoryData')}</p>
          ) : (
            <Suspense fallback={chartFallback('h-48')}>
              <CategoryRing slices={slices} isPersian={isPersian} labels={{ totalStock: t('dashboard.totalStockLabel'), modelsLabel: t('dashboard.modelsCountLabel'), models: (n) => t('dashboard.modelsCount', { count: n }), units }} />
            </Suspense>
          )}
          <ul className="mt-2 space-y-1.5 text-sm" data-testid="category-list">
            {slices.slice(0, 5).map((s) => (
              <li key={s.name} className="flex items-center justify-between gap-2 text-neutral-700 dark:text-neutral-300">
                <span className="flex min-w-0 items-center gap-2">
                  <span className="h-2.5 w-2.5 shrink-0 rounded-full" style={{ backgroundColor: s.color }} />
                  <span className="truncate">{s.name}</span>
                </span>
                <span className="shrink-0 text-xs text-neutral-500 dark:text-neutral-400">
                  {count(s.value)} {units(s.value)} ({toPersianDigits(sliceTotal > 0 ? Math.round((s.value / sliceTotal) * 100) : 0, isPersian)}%)
                </span>
              </li>
            ))}
          </ul>
        </Card>

        <Card title={t('dashboard.stockHealthTitle')} subtitle={t('dashboard.stockHealthSubtitle')}>
          <ul className="space-y-3" data-testid="stock-health">
            {bands.map((band) => (
              <li key={band.key}>
                <div className="flex items-center justify-between gap-2 text-sm text-neutral-700 dark:text-neutral-300">
                  <span className="flex items-center gap-2">
                    <span className="h-2.5 w-2.5 rounded-full" style={{ backgroundColor: band.color }} />
                    {band.name}
                  </span>
                  <span className="text-xs text-neutral-500 dark:text-neutral-400">
                    {count(band.value)} {t('products.variantUnit', { count: band.value })} ({toPersianDigits(band.percentage, isPersian)}%)
                  </span>
                </div>
                <div className="mt-1 h-1.5 rounded-full bg-neutral-100 dark:bg-neutral-800">
                  <div className="h-1.5 rounded-full" style={{ width: `${band.percentage}%`, backgroundColor: band.color }} />
                </div>
              </li>
            ))}
          </ul>
          <p className="mt-4 rounded-lg bg-neutral-50 p-2 text-xs text-neutral-600 dark:bg-neutral-800/60 dark:text-neutral-300">
            <b>{t('dashboard.smartStockRecommendation')}</b> {t('dashboard.smartStockTip')}
          </p>
        </Card>

        <Card title={t('dashboard.warehouseDistribution')} subtitle={t('dashboard.warehouseDistSubtitle')}>
          {warehouses.length === 0 ? (
            <p className={muted}>{loading ? '…' : t('dashboard.noWarehousesDefined')}</p>
          ) : (
            <ul className="space-y-2" data-testid="warehouse-split">
              {warehouses.map((w) => (
                <li key={String(w.id)} className="rounded-lg border border-neutral-200 p-2.5 text-sm dark:border-neutral-800">
                  <div className="flex items-center justify-between gap-2">
                    <span className="font-medium text-neutral-800 dark:text-neutral-200">{warehouseName(w, listed, isPersian)}</span>
                    <Badge size="sm">{`${count(w.variantsCount)} ${t('dashboard.activeVariantsCount', { count: w.variantsCount })}`}</Badge>
                  </div>
                  <div className="mt-1 text-xs text-neutral-500 dark:text-neutral-400">
                    {t('dashboard.stockQuantityLabel')} {count(w.units)} {units(w.units)}
                  </div>
                  {canViewFinancials && w.value > 0 && (
                    <div className="text-xs text-neutral-500 dark:text-neutral-400">
                      {t('dashboard.stockValueLabel')} {formatCurrency(w.value, currency, isPersian)}
                    </div>
                  )}
                </li>
              ))}
            </ul>
          )}
        </Card>
      </div>

      <Card title={t('dashboard.topSellingModels')} subtitle={t('dashboard.topSellingSubtitle')}>
        {(picture?.topProducts ?? []).length === 0 ? (
          <p className={muted}>{loading ? '…' : t('dashboard.noProductsInCatalog')}</p>
        ) : (
          <ul className="divide-y divide-neutral-100 dark:divide-neutral-800" data-testid="top-products">
            {picture!.topProducts.map((p) => (
              <li key={p.id} className="flex items-center gap-3 py-2 text-sm">
                <ProductThumbnail src={p.image ?? undefined} alt={p.title ?? ''} fallbackText={p.title ?? undefined} />
                <div className="min-w-0 flex-1">
                  <div className="truncate font-medium text-neutral-800 dark:text-neutral-200">{p.title ?? (isPersian ? 'محصول بدون عنوان' : 'Untitled Product')}</div>
                  <div className="text-xs text-neutral-500 dark:text-neutral-400">
                    {p.categoryName ?? (isPersian ? 'دسته‌بندی نشده' : 'Uncategorized')} | {count(p.variantsCount)} {t('products.variantUnit', { count: p.variantsCount })}
                  </div>
                </div>
                <div className="shrink-0 text-end text-xs">
                  <div className="font-semibold text-emerald-700 dark:text-emerald-400">{count(p.soldCount)} {t('reports.unitsSold')}</div>
                  <div className="text-neutral-500 dark:text-neutral-400">{count(p.totalStock)} {t('dashboard.unitsInStock')}</div>
                </div>
              </li>
            ))}
          </ul>
        )}
      </Card>
    </div>
  );
}
