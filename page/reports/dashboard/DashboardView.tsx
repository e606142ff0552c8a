// The start page: key figures, the sales chart over a chosen range, the variants running out and the
// latest orders. Every figure is summed by the store; the page shows only the answer to its latest load.
import { lazy, Suspense, useCallback, useEffect, useRef, useState } from 'react';
import { AlertTriangle, Boxes, ClipboardList, Package, Plus, ShoppingCart, Wallet } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatCurrency, formatDateShort, formatNumber, useTranslation } from '../../i18n';
import { failureReason } from '../../i18n/failureText';
import { storageManager } from '../../store/storage';
import { normalizeId, type StoredRecord } from '../../store/records';
import type { DashboardSummary } from '../../store/adapter/summaries';
import { orderAmount } from '../../sales/order-rules';
import { Button, Card, Spinner } from '../../ui';
import type { DashboardViewProps } from '../../shell/screen-contracts';
import type { SalesDay } from '../report-records';
import type { StockFlowDay, StockPicture } from '../analytics-records';
import { StockPanels } from './StockPanels';
import { TIME_RANGES, filledSeries, offersDemoData, rangeDays, readCachedSummary, writeCachedSummary, type TimeRange } from './dashboardData';

const SalesChart = lazy(() => import('./SalesChart').then((m) => ({ default: m.SalesChart })));
const TAG = '[DashboardData]';
const RANGE_KEYS: Record<TimeRange, string> = { '7d': 'dashboard.last7Days', '30d': 'dashboard.last30Days', '90d': 'dashboard.last90Days', all: 'dashboard.allTime' };

function Figure({ icon, title, value, caption, testId }: { icon: React.ReactNode; title: string; value: string; caption?: string; testId: string }) {
  return (
    <Card>
      <div className="flex items-center gap-2 text-xs font-medium text-neutral-500 dark:text-neutral-400">
        {icon}
        {title}
      </div>
      <div className="mt-2 text-xl font-bold text-neutral-900 dark:text-neutral-50" data-testid={testId}>
        {value}
      </div>
      {caption && <div className="mt-1 text-xs text-neutral-500 dark:text-neutral-400">{caption}</div>}
    </Card>
  );
}

export function DashboardView({ onNavigate }: DashboardViewProps) {
  const { t, isPersian } = useTranslation();
  const { activeOrganization, permissions, isOwner, refreshOrganizations } = useOrganization();
  const orgId = normalizeId(activeOrganization?.id);
  const currency = (activeOrganization?.currency as string | undefined) || 'TOMAN';
  const [summary, setSummary] = useState<DashboardSummary | null>(() => (orgId === undefined ? null : readCachedSummary(orgId)));
  const [series, setSeries] = useState<SalesDay[]>([]);
  const [lowStock, setLowStock] = useState<StoredRecord[]>([]);
  const [flow, setFlow] = useState<StockFlowDay[]>([]);
  const [picture, setPicture] = useState<StockPicture | null>(null);
  const [loading, setLoading] = useState(true);
  const [range, setRange] = useState<TimeRange>('30d');
  const [seeding, setSeeding] = useState(false);
  const [seedError, setSeedError] = useState<string | null>(null);
  // The figures on screen are the latest answer, not the kept copy of an earlier visit (offline, say).
  const [fresh, setFresh] = useState(false);
  const latest = useRef(0);

  const load = useCallback(async () => {
    const request = ++latest.current;
    if (orgId === undefined) {
      setSummary(null);
      setSeries([]);
      setLowStock([]);
      setFlow([]);
      setPicture(null);
      setLoading(false);
      return;
    }
    setLoading(true);
    try {
      const adapter = storageManager.getAdapter();
      // Every read starts at once; the key figures are shown as soon as they are in.
      const rest = Promise.all([
        adapter.getSalesSeries({ organizationId: orgId, ...rangeDays(range) }).catch(() => [] as SalesDay[]),
        adapter.getLowStockVariants({ organizationId: orgId, limit: 8 }).catch(() => [] as StoredRecord[]),
        adapter.getStockFlowSeries({ organizationId: orgId, ...rangeDays(range) }).catch(() => [] as StockFlowDay[]),
        adapter.getStockPicture(orgId).catch(() => null),
      ]);
      const figures = await adapter.getDashboardSummary(orgId);
      if (request !== latest.current) return;
      if (figures) {
        setSummary(figures);
        writeCachedSummary(orgId, figures);
      }
      setFresh(figures !== null);
      const [days, low, moved, stock] = await rest;
      if (request !== latest.current) return;
      setSeries(days);
      setLowStock(low);
      setFlow(moved);
      setPicture(stock);
    } catch (error) {
      console.error(`${TAG} Error loading metrics:`, error);
    } finally {
      if (request === latest.current) setLoading(false);
    }
  }, [orgId, range]);

  // Another organization's figures never stay in view while the new ones load.
  useEffect(() => {
    setSummary(orgId === undefined ? null : readCachedSummary(orgId));
    setFresh(false);
    setSeries([]);
    setLowStock([]);
    setFlow([]);
    setPicture(null);
  }, [orgId]);

  useEffect(() => {
    void load();
    const reload = () => void load();
    window.addEventListener('pelmora_data_restored', reload);
    return () => window.removeEventListener('pelmora_data_restored', reload);
  }, [load]);

  const seed = async () => {
    setSeeding(true);
    setSeedError(null);
    try {
      const [{ BackupManager }, { backupMessageText }] = await Promise.all([import('../../backup/BackupManager'), import('../../backup/backup-texts')]);
      const answer = await new BackupManager().seedFashionDemoData(orgId, { isOwner });
      if (answer.success) {
        await refreshOrganizations();
        await load();
      } else setSeedError(backupMessageText(answer.error, isPersian ? 'fa' : 'en'));
    } catch (error) {
      console.error('Error seeding demo data:', error);
      setSeedError(failureReason(error));
    } finally {
      setSeeding(false);
    }
  };

  const count = (value: unknown) => (summary ? formatNumber(Number(value) || 0, isPersian) : '…');
  const money = (value: unknown) => (summary ? formatCurrency(Number(value) || 0, currency, isPersian) : '…');
  const financial = permissions.canViewFinancials === true;
  const empty = offersDemoData(summary, { loading, fresh });
  const orders = summary?.recentOrders ?? [];
  // A low record is named by its warehouse when the shop has more than one.
  const warehouseNames = new Map((summary?.warehouses ?? []).map((w) => [normalizeId(w.id), String(w.name ?? '')]));

  return (
    <div className="space-y-5 p-4 lg:p-6" data-testid="dashboard">
      <div>
        <h1 className="text-xl font-bold text-neutral-900 dark:text-neutral-50">{t('dashboard.heroTitle')}</h1>
        <p className="text-sm text-neutral-500 dark:text-neutral-400">{t('dashboard.heroSubtitle')}</p>
      </div>

      <div className="grid grid-cols-2 gap-4 xl:grid-cols-4">
        <Figure icon={<Package className="h-4 w-4" />} title={t('dashboard.catalogModels')} value={count(summary?.totalProducts)} caption={`${count(summary?.totalVariants)} ${t('dashboard.colorSizeVariants')}`} testId="figure-products" />
        <Figure icon={<Boxes className="h-4 w-4" />} title={t('dashboard.totalWarehouseStock')} value={count(summary?.totalStockCount)} caption={t('dashboard.readyForSale')} testId="figure-stock" />
        {financial ? (
          <Figure icon={<Wallet className="h-4 w-4" />} title={t('dashboard.salesTurnover')} value={money(summary?.totalSalesRevenue)} caption={`${t('dashboard.avgOrder')} ${money(summary?.averageOrderValue)}`} testId="figure-revenue" />
        ) : (
          <Figure icon={<ShoppingCart className="h-4 w-4" />} title={t('dashboard.totalOrders')} value={count(summary?.totalOrdersCount)} caption={t('dashboard.activeOrders')} testId="figure-orders" />
        )}
        <Figure icon={<AlertTriangle className="h-4 w-4" />} title={t('dashboard.stockAlerts')} value={count(summary?.lowStockCount)} caption={`${t('dashboard.outOfStock')}: ${count(summary?.outOfStockCount)}`} testId="figure-low" />
      </div>

      <div className="flex flex-wrap gap-2">
        <Button size="sm" icon={<Plus className="h-4 w-4" />} onClick={() => onNavigate('orders/create')}>{t('dashboard.actionCreateOrder')}</Button>
        <Button size="sm" variant="outline" icon={<Package className="h-4 w-4" />} onClick={() => onNavigate('products/create')}>{t('dashboard.actionCreateProduct')}</Button>
        <Button size="sm" variant="outline" icon={<ClipboardList className="h-4 w-4" />} onClick={() => onNavigate('orders/all')}>{t('dashboard.actionOrdersList')}</Button>
      </div>

      {empty && isOwner && (
        <Card>
          <div className="space-y-3" data-testid="demo-offer">
            <h2 className="text-lg font-bold text-neutral-900 dark:text-neutral-50">{t('dashboard.emptyStateWelcome')}</h2>
            <p className="text-sm text-neutral-600 dark:text-neutral-300">{t('dashboard.emptyStateDesc')}</p>
            <div className="flex flex-wrap gap-2">
              <Button onClick={() => void seed()} isLoading={seeding} disabled={seeding} data-testid="load-demo">{t('dashboard.loadDemoData')}</Button>
              <Button variant="outline" onClick={() => onNavigate('settings/sync')}>{t('dashboard.restoreFromBackup')}</Button>
            </div>
            {seedError && (
              <p role="alert" className="text-sm text-red-700 dark:text-red-300" data-testid="demo-error">
                {seedError}
              </p>
            )}
          </div>
        </Card>
      )}

      <Card>
        <div className="mb-3 flex flex-wrap items-center justify-between gap-2">
          <div>
            <h2 className="font-bold text-neutral-900 dark:text-neutral-50">{t('dashboard.salesTrendTitle')}</h2>
            <p className="text-xs text-neutral-500 dark:text-neutral-400">{t('dashboard.salesTrendSubtitle')}</p>
          </div>
          <div className="inline-flex rounded-full border border-neutral-200 p-0.5 dark:border-neutral-700" role="group" aria-label={t('dashboard.timeRangeLabel')}>
            {TIME_RANGES.map((key) => (
              <button
                key={key}
                type="button"
                aria-pressed={range === key}
                data-testid={`range-${key}`}
                onClick={() => setRange(key)}
                className={`rounded-full px-3 py-1 text-xs font-medium ${range === key ? 'bg-neutral-900 text-white dark:bg-neutral-100 dark:text-neutral-900' : 'text-neutral-600 hover:bg-neutral-100 dark:text-neutral-300 dark:hover:bg-neutral-800'}`}
              >
                {t(RANGE_KEYS[key])}
              </button>
            ))}
          </div>
        </div>
        {range === 'all' && series.length === 0 && !loading ? (
          <p className="py-16 text-center text-sm text-neutral-500 dark:text-neutral-400">{t('dashboard.noDataTimeRange')}</p>
        ) : (
          <Suspense fallback={<div className="flex h-64 items-center justify-center"><Spinner /></div>}>
            <div className="text-neutral-500 dark:text-neutral-400">
              <SalesChart points={filledSeries(series, range)} isPersian={isPersian} currency={currency} labels={{ revenue: t('dashboard.metricRevenue'), orders: t('dashboard.metricOrders') }} />
            </div>
          </Suspense>
        )}
      </Card>

      <StockPanels flow={flow} picture={picture} range={range} loading={loading} currency={currency} canViewFinancials={financial} />

      <div className="grid gap-4 lg:grid-cols-2">
        <Card>
          <h2 className="mb-3 font-bold text-neutral-900 dark:text-neutral-50">{t('dashboard.replenishmentAlert')}</h2>
          {lowStock.length === 0 ? (
            <p className="text-sm text-neutral-500 dark:text-neutral-400">{t('dashboard.idealStockStatus')}</p>
          ) : (
            <ul className="divide-y divide-neutral-100 dark:divide-neutral-800" data-testid="low-stock">
              {lowStock.map((v) => (
                <li key={`${String(v.id)}-${String(v.warehouse_id)}`} className="flex items-center justify-between py-2 text-sm">
                  <span className="text-neutral-800 dark:text-neutral-200">
                    {String(v.product_title ?? '')} <span className="text-xs text-neutral-500" dir="ltr">{String(v.sku ?? '')}</span>
                    {warehouseNames.size > 1 && warehouseNames.has(normalizeId(v.warehouse_id)) && (
                      <span className="ms-1 text-xs text-neutral-500">({warehouseNames.get(normalizeId(v.warehouse_id))})</span>
                    )}
                  </span>
                  <span className={Number(v.stock_quantity) <= 0 ? 'font-semibold text-red-600 dark:text-red-400' : 'font-semibold text-amber-600 dark:text-amber-400'}>
                    {formatNumber(Number(v.stock_quantity) || 0, isPersian)} {t('dashboard.unitsRemaining', { count: Number(v.stock_quantity) || 0 })}
                  </span>
                </li>
              ))}
            </ul>
          )}
        </Card>
        <Card>
          <div className="mb-3 flex items-center justify-between">
            <h2 className="font-bold text-neutral-900 dark:text-neutral-50">{t('dashboard.actionOrdersList')}</h2>
            <button type="button" className="text-xs text-blue-600 hover:underline dark:text-blue-400" onClick={() => onNavigate('orders/all')}>{t('dashboard.viewAll')}</button>
          </div>
          {orders.length === 0 ? (
            <p className="text-sm text-neutral-500 dark:text-neutral-400">{loading ? '…' : t('dashboard.noDataTimeRange')}</p>
          ) : (
            <ul className="divide-y divide-neutral-100 dark:divide-neutral-800" data-testid="recent-orders">
              {orders.map((o) => (
                <li key={String(o.id)} className="flex items-center justify-between py-2 text-sm text-neutral-800 dark:text-neutral-200">
                  <span dir="ltr">{String(o.order_number ?? o.id)}</span>
                  <span className="text-xs text-neutral-500">{formatDateShort(o.date_created ?? o.order_date, isPersian)}</span>
                  {financial && <span>{formatCurrency(orderAmount(o), currency, isPersian)}</span>}
                </li>
              ))}
            </ul>
          )}
        </Card>
      </div>
    </div>
  );
}
