// The section's first page: profit and loss of the chosen period, receivables and payables, expenses by
// category, the latest party entries and shortcuts. Loading only reads; matching sales with the treasury is
// the one explicit action here.
import { writeRefusalText } from '../../account/writeAccess';
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { ArrowDownLeft, ArrowUpRight, FileSpreadsheet, Landmark, Plus, RefreshCw, Scale, Truck, TrendingDown, TrendingUp, Wallet } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatCurrency, formatDate, formatPercent, useTranslation } from '../../i18n';
import { storageManager } from '../../store/storage';
import { normalizeId, type StoredRecord } from '../../store/records';
import { Badge, Button, Card } from '../../ui';
import { guardedMoneyWrite, mayWriteMoney, MoneyWriteDenied } from '../money-write-guard';
import { useSinglePress } from '../useSinglePress';
import { useFigureTexts } from './figureTexts';
import { useMoneyTexts } from './moneyTexts';

type R = StoredRecord;
const TAG = '[AccountingDashboard]';
export type DashboardPeriod = 'all' | 'month' | 'year';

export interface AccountingDashboardProps {
  onNavigateSubRoute?: (route: string) => void;
  onOpenNewExpense?: () => void;
  onOpenNewTransaction?: () => void;
}

const num = (value: unknown) => Number(value) || 0;

/** A category's share of the expenses, whole percent, at most 100. */
export const categoryShare = (amount: unknown, total: unknown) => Math.min(100, Math.round((num(amount) / (num(total) || 1)) * 100));

function FigureCard({ title, value, caption, tone, testId, extra }: { title: string; value: string; caption: ReactNode; tone?: 'red' | 'green'; testId: string; extra?: ReactNode }) {
  const colour = tone === 'red' ? 'text-red-600 dark:text-red-400' : tone === 'green' ? 'text-emerald-600 dark:text-emerald-400' : 'text-neutral-900 dark:text-neutral-50';
  return (
    <Card>
      <div className="text-xs font-medium text-neutral-500 dark:text-neutral-400">{title}</div>
      <div className="mt-2 flex flex-wrap items-center gap-2">
        <span className={`text-lg font-bold lg:text-xl ${colour}`} data-testid={testId}>
          {value}
        </span>
        {extra}
      </div>
      <div className="mt-1 text-xs text-neutral-500 dark:text-neutral-400">{caption}</div>
    </Card>
  );
}

export function AccountingDashboard({ onNavigateSubRoute, onOpenNewExpense, onOpenNewTransaction }: AccountingDashboardProps) {
  const { t, isPersian } = useTranslation();
  const ft = useFigureTexts();
  const mt = useMoneyTexts();
  const { activeOrganization, permissions } = useOrganization();
  const orgId = normalizeId(activeOrganization?.id);
  const currency = (activeOrganization?.currency as string | undefined) || 'TOMAN';
  const money = (value: unknown) => formatCurrency(num(value), currency, isPersian);

  const [period, setPeriod] = useState<DashboardPeriod>('all');
  const [loading, setLoading] = useState(true);
  const [summary, setSummary] = useState<R | null>(null);
  const [entries, setEntries] = useState<R[]>([]);
  const [loadFailed, setLoadFailed] = useState(false);
  const [notice, setNotice] = useState<{ ok: boolean; text: string } | null>(null);
  const [reconciling, once] = useSinglePress();
  const latest = useRef(0);

  const load = useCallback(async () => {
    const request = ++latest.current;
    setLoading(true);
    try {
      const adapter = storageManager.getAdapter();
      const options = orgId === undefined ? {} : { organization_id: orgId };
      const [pl, recent] = await Promise.all([adapter.getProfitLossSummary({ ...options, period }), adapter.getPersonTransactions({ ...options, limit: 5 })]);
      if (request !== latest.current) return;
      setSummary(pl ?? null);
      setEntries((recent ?? []).slice(0, 5));
      setLoadFailed(false);
    } catch (error) {
      console.error(`${TAG} Error loading financial data:`, error);
      if (request === latest.current) setLoadFailed(true);
    } finally {
      if (request === latest.current) setLoading(false);
    }
  }, [orgId, period]);

  useEffect(() => {
    void load();
  }, [load]);

  const reconcile = () =>
    void once(async () => {
      setNotice(null);
      try {
        await guardedMoneyWrite(permissions, () => storageManager.getAdapter().reconcileOrdersWithTreasury(orgId));
        setNotice({ ok: true, text: ft('reconcileDone') });
      } catch (error) {
        console.error(`${TAG} Reconciliation failed:`, error);
        const reason = error instanceof MoneyWriteDenied ? mt('notAllowed') : (writeRefusalText(error, !isPersian) ?? (error instanceof Error ? error.message : String(error)));
        setNotice({ ok: false, text: ft('reconcileFailed', { reason }) });
        return;
      }
      await load();
    });

  const shown = (value: unknown) => (loading && !summary ? '...' : money(value));
  const net = num(summary?.net_profit);
  const margin = summary?.net_margin_percentage;
  const marginText = formatPercent(margin === undefined || margin === null ? 0 : num(margin), isPersian);
  const receivables = num(summary?.total_receivables);
  const payables = num(summary?.total_payables);
  const categories = (summary?.expenses_by_category as R[] | undefined) ?? [];
  const unknownLines = num(summary?.unknown_cost_lines);
  const periods: Array<[DashboardPeriod, string]> = [
    ['all', t('accounting.periodAll')],
    ['month', t('accounting.periodThisMonth')],
    ['year', t('accounting.periodThisYear')],
  ];
  const link = (label: string, route: string) =>
    onNavigateSubRoute && (
      <button type="button" className="text-xs text-blue-600 hover:underline dark:text-blue-400" onClick={() => onNavigateSubRoute(route)}>
        {label}
      </button>
    );

  return (
    <div className="space-y-5" data-testid="accounting-dashboard">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <div className="flex items-center gap-2">
          <span className="text-sm text-neutral-500 dark:text-neutral-400">{ft('periodLabel')}</span>
          <div className="inline-flex rounded-full border border-neutral-200 p-0.5 dark:border-neutral-700" role="group">
            {periods.map(([key, label]) => (
              <button
                key={key}
                type="button"
                aria-pressed={period === key}
                data-testid={`period-${key}`}
                onClick={() => setPeriod(key)}
                className={`rounded-full px-3 py-1 text-xs font-medium ${period === key ? 'bg-neutral-900 text-white dark:bg-neutral-100 dark:text-neutral-900' : 'text-neutral-600 hover:bg-neutral-100 dark:text-neutral-300 dark:hover:bg-neutral-800'}`}
              >
                {label}
              </button>
            ))}
          </div>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          {mayWriteMoney(permissions) && (
            <Button variant="outline" size="sm" icon={<Scale className="h-4 w-4" />} title={ft('reconcileHint')} onClick={reconcile} disabled={reconciling} isLoading={reconciling} data-testid="reconcile">
              {ft('reconcile')}
            </Button>
          )}
          {onOpenNewExpense && (
            <Button variant="outline" size="sm" icon={<Plus className="h-4 w-4" />} onClick={onOpenNewExpense}>
              <span className="hidden md:inline">{t('accounting.newExpense')}</span>
              <span className="md:hidden">{ft('newExpenseShort')}</span>
            </Button>
          )}
          {onOpenNewTransaction && (
            <Button size="sm" icon={<Wallet className="h-4 w-4" />} onClick={onOpenNewTransaction}>
              <span className="hidden md:inline">{t('accounting.newTransaction')}</span>
              <span className="md:hidden">{ft('newEntryShort')}</span>
            </Button>
          )}
          <Button variant="ghost" size="sm" title={t('common.refresh')} aria-label={t('common.refresh')} onClick={() => void load()} icon={<RefreshCw className={`h-4 w-4 ${loading ? 'animate-spin' : ''}`} />} data-testid="dashboard-refresh" />
        </div>
      </div>

      {notice && (
        <div role="status" data-testid="reconcile-notice" className={`rounded-lg border px-4 py-2 text-sm ${notice.ok ? 'border-emerald-200 bg-emerald-50 text-emerald-800 dark:border-emerald-900 dark:bg-emerald-950 dark:text-emerald-300' : 'border-red-200 bg-red-50 text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-300'}`}>
          {notice.text}
        </div>
      )}
      {loadFailed && (
        <div role="alert" className="rounded-lg border border-red-200 bg-red-50 px-4 py-2 text-sm text-red-800 dark:border-red-900 dark:bg-red-950 dark:text-red-300">
          {ft('loadFailed')}
        </div>
      )}
      {summary?.local_fallback === true && (
        <div role="status" data-testid="local-fallback" className="rounded-lg border border-amber-200 bg-amber-50 px-4 py-2 text-sm text-amber-800 dark:border-amber-900 dark:bg-amber-950 dark:text-amber-300">
          {ft('localFallback')}
        </div>
      )}

      <div className="grid grid-cols-2 gap-4 xl:grid-cols-4">
        <FigureCard title={t('accounting.totalRevenue')} value={shown(summary?.total_revenue)} caption={ft('revenueCaption')} testId="figure-revenue" />
        <FigureCard title={t('accounting.totalCogs')} value={shown(summary?.total_cogs)} caption={ft('cogsCaption')} testId="figure-cogs" />
        <FigureCard title={t('accounting.totalExpenses')} value={shown(summary?.total_expenses)} caption={ft('expensesCaption')} tone="red" testId="figure-expenses" />
        <FigureCard
          title={t('accounting.netProfit')}
          value={shown(net)}
          caption={ft('grossCaption', { amount: money(summary?.gross_profit) })}
          tone={net >= 0 ? 'green' : 'red'}
          testId="figure-net"
          extra={
            <Badge variant={net >= 0 ? 'success' : 'error'}>
              {net >= 0 ? <TrendingUp className="me-1 inline h-3 w-3" /> : <TrendingDown className="me-1 inline h-3 w-3" />}
              <span data-testid="net-margin">{marginText}</span>
            </Badge>
          }
        />
      </div>
      {unknownLines > 0 && <p className="text-xs text-amber-700 dark:text-amber-400" data-testid="unknown-cost">{ft('unknownCost', { count: unknownLines })}</p>}

      <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
        <FigureCard title={t('accounting.receivables')} value={shown(receivables)} caption={ft('receivablesCaption')} tone="green" testId="figure-receivables" />
        <FigureCard title={t('accounting.payables')} value={shown(payables)} caption={ft('payablesCaption')} tone="red" testId="figure-payables" />
        <FigureCard title={t('accounting.netWorkingCapital')} value={shown(receivables - payables)} caption={ft('workingCaption')} testId="figure-working" />
      </div>

      <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
        <Card title={t('accounting.topExpenseCategories')} action={link(ft('seeAll'), 'accounting/expenses')}>
          {categories.length === 0 ? (
            <p className="py-6 text-center text-sm text-neutral-500">{t('accounting.noExpenses')}</p>
          ) : (
            <ul className="space-y-3" data-testid="expense-categories">
              {categories.map((c, index) => {
                const share = categoryShare(c.amount, summary?.total_expenses);
                return (
                  <li key={String(c.category_id ?? index)}>
                    <div className="flex items-center justify-between gap-2 text-sm">
                      <span className="truncate">{String(c.category_title ?? c.title ?? '')}</span>
                      <span className="whitespace-nowrap">
                        {money(c.amount)} <span className="text-xs text-neutral-500">({formatPercent(share, isPersian, 0)})</span>
                      </span>
                    </div>
                    <div className="mt-1 h-1.5 rounded-full bg-neutral-100 dark:bg-neutral-800">
                      <div className="h-1.5 rounded-full bg-red-500" style={{ width: `${share}%` }} />
                    </div>
                  </li>
                );
              })}
            </ul>
          )}
          <div className="mt-4 flex justify-between border-t border-neutral-200 pt-3 text-sm font-medium dark:border-neutral-800">
            <span>{ft('totalExpenses')}</span>
            <span>{money(summary?.total_expenses)}</span>
          </div>
        </Card>

        <Card title={t('accounting.recentTransactions')} action={link(ft('ledgers'), 'accounting/persons')}>
          {entries.length === 0 ? (
            <p className="py-6 text-center text-sm text-neutral-500">{t('accounting.noTransactions')}</p>
          ) : (
            <ul className="divide-y divide-neutral-100 dark:divide-neutral-800" data-testid="recent-entries">
              {entries.map((e, index) => {
                const receive = e.transaction_type === 'receive_money';
                const pay = e.transaction_type === 'pay_money';
                const tile = receive ? 'bg-emerald-50 text-emerald-600 dark:bg-emerald-950' : pay ? 'bg-red-50 text-red-600 dark:bg-red-950' : 'bg-blue-50 text-blue-600 dark:bg-blue-950';
                return (
                  <li key={String(e.id ?? index)} className="flex items-center gap-3 py-2.5">
                    <span className={`flex h-8 w-8 shrink-0 items-center justify-center rounded-lg ${tile}`}>
                      {receive ? <ArrowDownLeft className="h-4 w-4" /> : <ArrowUpRight className="h-4 w-4" />}
                    </span>
                    <div className="min-w-0 flex-1">
                      <div className="truncate text-sm font-medium">{String(e.party_name || ft('unknownParty'))}</div>
                      <div className="truncate text-xs text-neutral-500">{String(e.description || (receive ? ft('received') : ft('paid')))}</div>
                    </div>
                    <div className="text-end">
                      <div className={`whitespace-nowrap text-sm font-medium ${receive ? 'text-emerald-600 dark:text-emerald-400' : ''}`}>
                        {receive ? '+' : '-'}
                        {money(e.amount)}
                      </div>
                      <div className="text-xs text-neutral-500">{formatDate(e.transaction_date, isPersian)}</div>
                    </div>
                  </li>
                );
              })}
            </ul>
          )}
          {onOpenNewTransaction && (
            <Button variant="outline" size="sm" className="mt-3 w-full" icon={<Plus className="h-4 w-4" />} onClick={onOpenNewTransaction}>
              {t('accounting.newTransaction')}
            </Button>
          )}
        </Card>
      </div>

      {onNavigateSubRoute && (
        <div className="grid grid-cols-1 gap-4 md:grid-cols-3">
          {(
            [
              ['navigation.landedCosts', ft('landedCaption'), 'accounting/landed-costs', <Truck key="i" className="h-5 w-5" />],
              ['navigation.taxReports', ft('taxCaption'), 'accounting/tax', <Landmark key="i" className="h-5 w-5" />],
              ['navigation.accountingExport', ft('exportCaption'), 'accounting/export', <FileSpreadsheet key="i" className="h-5 w-5" />],
            ] as const
          ).map(([title, caption, route, icon]) => (
            <Card key={route} onClick={() => onNavigateSubRoute(route)} className="cursor-pointer hover:border-neutral-400 dark:hover:border-neutral-500">
              <div className="flex items-center gap-3">
                <span className="text-neutral-500">{icon}</span>
                <div>
                  <div className="text-sm font-medium">{t(title)}</div>
                  <div className="text-xs text-neutral-500">{caption}</div>
                </div>
              </div>
            </Card>
          ))}
        </div>
      )}
    </div>
  );
}
