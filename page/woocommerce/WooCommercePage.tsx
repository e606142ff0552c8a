// The WooCommerce page: the link's overview with the three manual actions, the variants the shop can match,
// the exchange log and the connection settings with the webhook address. The cloud service talks to the
// shop; the secrets are typed here, sent once to the service and never shown back.
import { failureReason } from '../i18n/failureText';
import { writeRefusalText } from '../account/writeAccess';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { AlertTriangle, Check, Copy, RefreshCw, X } from 'lucide-react';
import { useAuth } from '../account/AuthProvider';
import { useOrganization } from '../account/OrganizationProvider';
import { formatDate, toPersianDigits, useTranslation } from '../i18n';
import { Badge, Button, Card, PageHeader } from '../ui';
import { useDebouncedValue } from '../catalog/products/useDebouncedValue';
import { ListPager } from '../sales/screens/ListPager';
import { storageManager } from '../store/storage';
import type { WooCommercePageProps } from '../shell/screen-contracts';
import type { StoredRecord } from '../store/records';
import type { VariantCodeCounts } from '../catalog/catalog-operations';
import { logSucceeded, withoutSecrets } from './woocommerce-records';
import { webhookAddress, wooImportOrders, wooSyncPrices, wooSyncStock, wooTestConnection } from './woocommerce-relay';
import {
  actionLabel, bannerOf, connectionComplete, DEFAULT_FORM, directionLabel, formOf, isSyncable, siteWithoutScheme, type WooAction, type WooForm,
} from './woocommerce-view';
import { guardedWooWrite, WooWriteDenied } from './woocommerce-write-guard';
import { useWooTexts, type WooTexts } from './woocommerce-texts';

type R = StoredRecord;
type Tab = NonNullable<WooCommercePageProps['initialTab']>;
const TABS: readonly Tab[] = ['overview', 'mappings', 'logs', 'settings'];
const COPIED_MS = 2500;
const inputClass = 'mt-1 w-full rounded-lg border border-neutral-300 bg-transparent px-3 py-2 text-sm dark:border-neutral-700';

const adapter = () => storageManager.getAdapter();
const quietList = (read: () => Promise<R[]>) => read().then((rows) => (Array.isArray(rows) ? rows : []), () => [] as R[]);
const NO_COUNTS: VariantCodeCounts = { all: 0, withCode: 0 };

interface Lists {
  warehouses: R[];
  accounts: R[];
  variantCounts: VariantCodeCounts;
  logs: R[];
}

export function WooCommercePage({ initialTab = 'overview', onNavigateTab }: WooCommercePageProps) {
  const { t, isRtl } = useTranslation();
  const x = useWooTexts();
  const { isCloudAuthenticated } = useAuth();
  const { activeOrganization, permissions } = useOrganization();
  const organizationId = (activeOrganization as R | null)?.id as number | undefined;
  const [tab, setTab] = useState<Tab>(TABS.includes(initialTab) ? initialTab : 'overview');
  const [form, setForm] = useState<WooForm>({ ...DEFAULT_FORM });
  const [lists, setLists] = useState<Lists>({ warehouses: [], accounts: [], variantCounts: NO_COUNTS, logs: [] });
  const [loading, setLoading] = useState(true);
  const [busy, setBusy] = useState<Record<WooAction | 'save', boolean>>({ test: false, stock: false, prices: false, import: false, save: false });
  const [banner, setBanner] = useState<{ text: string; ok: boolean } | null>(null);
  const [copied, setCopied] = useState(false);
  const latest = useRef(0);

  useEffect(() => setTab(TABS.includes(initialTab) ? initialTab : 'overview'), [initialTab]);

  async function load() {
    const request = ++latest.current;
    setLoading(true);
    const options = { organization_id: organizationId };
    try {
      const [settings, warehouses, accounts, variantCounts, logs] = await Promise.all([
        adapter().getWooCommerceSettings(options).catch(() => null),
        quietList(() => adapter().getWarehouses(options)),
        quietList(() => adapter().getFinancialAccounts(options)),
        adapter().countVariantsWithCode(options).catch(() => NO_COUNTS),
        quietList(() => adapter().getWooCommerceLogs({ ...options, limit: 100 })),
      ]);
      if (request !== latest.current) return;
      setForm(formOf(settings));
      setLists({ warehouses, accounts, variantCounts, logs });
    } catch (error) {
      console.error('[WooCommercePage] loadData error:', error);
    } finally {
      if (request === latest.current) setLoading(false);
    }
  }

  useEffect(() => {
    void load();
  }, [organizationId]);

  const { all, withCode } = lists.variantCounts;
  const counts = { all, syncable: withCode, missing: all - withCode };

  function choose(next: Tab) {
    setTab(next);
    onNavigateTab?.(next);
  }

  const setRunning = (key: WooAction | 'save', on: boolean) => setBusy((b) => ({ ...b, [key]: on }));

  /** Saves the form (a typed secret goes to the service only) and takes the saved record as the form. */
  async function saveForm(extra: Partial<WooForm> = {}) {
    const saved = await guardedWooWrite(permissions, () =>
      adapter().saveWooCommerceSettings({ ...form, ...extra, organization_id: organizationId }),
    );
    setForm(formOf(withoutSecrets(saved)));
  }

  const failureText = (error: unknown, fallback: string) =>
    error instanceof WooWriteDenied ? x.notAllowed : (writeRefusalText(error, !isRtl) ?? (error instanceof Error && error.message ? failureReason(error) : fallback));

  async function runAction(action: Exclude<WooAction, 'test'>) {
    if (!connectionComplete(form)) {
      setBanner({ text: action === 'stock' ? x.incompleteStock : x.incomplete, ok: false });
      return;
    }
    setRunning(action, true);
    setBanner(null);
    try {
      const answer = await guardedWooWrite(permissions, () => {
        if (action === 'stock') return wooSyncStock({ organization_id: organizationId, warehouse_id: form.warehouse_id });
        if (action === 'prices') return wooSyncPrices({ organization_id: organizationId });
        return wooImportOrders({ organization_id: organizationId, warehouse_id: form.warehouse_id, financial_account_id: form.financial_account_id });
      });
      setBanner(bannerOf(x, action, answer));
      if (answer.success) await load();
    } catch (error) {
      setBanner({ text: failureText(error, x.failedRequest[action]), ok: false });
    } finally {
      setRunning(action, false);
    }
  }

  async function testConnection() {
    if (!connectionComplete(form)) {
      setBanner({ text: x.incompleteTest, ok: false });
      return;
    }
    setRunning('test', true);
    setBanner(null);
    try {
      // A connection typed now is stored first: the service tests what it holds.
      if (form.id === undefined || form.consumer_secret !== '') await saveForm();
      const answer = await guardedWooWrite(permissions, () => wooTestConnection({ organization_id: organizationId }));
      setBanner(bannerOf(x, 'test', answer));
      if (answer.success) await saveForm({ sync_status: 'connected', consumer_secret: '', webhook_secret: '' });
    } catch (error) {
      setBanner({ text: failureText(error, x.failedRequest.test), ok: false });
    } finally {
      setRunning('test', false);
    }
  }

  async function save(event: FormEvent) {
    event.preventDefault();
    setRunning('save', true);
    setBanner(null);
    try {
      await saveForm();
      setBanner({ text: t('woocommerce.saveSuccess'), ok: true });
    } catch (error) {
      setBanner({ text: failureText(error, x.saveFailed), ok: false });
    } finally {
      setRunning('save', false);
    }
  }

  const hook = webhookAddress(organizationId);
  async function copyHook() {
    setCopied(true);
    setTimeout(() => setCopied(false), COPIED_MS);
    await navigator.clipboard?.writeText(hook).catch(() => undefined);
  }

  const noSite = form.site_url.trim() === '';
  const actionsOff = noSite || !isCloudAuthenticated;
  const warehouseName = lists.warehouses.find((w) => Number(w.id) === form.warehouse_id)?.name as string | undefined;
  const tabLabels: Record<Tab, string> = {
    overview: t('woocommerce.overviewTab'),
    mappings: t('woocommerce.mappingsTab'),
    logs: lists.logs.length > 0 ? `${t('woocommerce.logsTab')} (${toPersianDigits(lists.logs.length)})` : t('woocommerce.logsTab'),
    settings: t('woocommerce.settingsTab'),
  };

  return (
    <div dir={isRtl ? 'rtl' : 'ltr'} data-testid="woocommerce-page">
      <PageHeader
        title={
          <span className="flex items-center gap-2">
            {t('woocommerce.title')}
            <Badge variant={noSite ? 'warning' : 'success'}>{noSite ? x.needsSetup : x.configured}</Badge>
          </span>
        }
        subtitle={t('woocommerce.subtitle')}
        actions={
          <div className="flex flex-wrap gap-2">
            <Button variant="outline" onClick={() => void load()} disabled={loading} icon={<RefreshCw className="h-4 w-4" />}>{x.refresh}</Button>
            <Button onClick={() => void testConnection()} disabled={busy.test || actionsOff}>{busy.test ? x.checking : x.check}</Button>
          </div>
        }
      />

      {!isCloudAuthenticated && (
        <p className="mb-4 rounded-lg bg-amber-50 p-3 text-sm text-amber-800 dark:bg-amber-950/40 dark:text-amber-300" data-testid="woo-needs-cloud">{x.needsCloud}</p>
      )}

      {banner && (
        <div role={banner.ok ? 'status' : 'alert'} data-testid="woo-banner" className={`mb-4 flex items-start gap-2 rounded-lg p-3 text-sm ${banner.ok ? 'bg-emerald-50 text-emerald-800 dark:bg-emerald-950/40 dark:text-emerald-300' : 'bg-rose-50 text-rose-800 dark:bg-rose-950/40 dark:text-rose-300'}`}>
          {banner.ok ? <Check className="h-4 w-4 shrink-0" /> : <AlertTriangle className="h-4 w-4 shrink-0" />}
          <span className="flex-1">{banner.text}</span>
          <button type="button" onClick={() => setBanner(null)} aria-label={x.close} className="rounded p-0.5 hover:bg-black/5"><X className="h-4 w-4" /></button>
        </div>
      )}

      <div className="mb-6 flex flex-wrap gap-2 border-b border-neutral-200 dark:border-neutral-800" role="tablist">
        {TABS.map((id) => (
          <button key={id} type="button" role="tab" aria-selected={tab === id} onClick={() => choose(id)}
            className={`-mb-px border-b-2 px-4 py-2 text-sm font-medium ${tab === id ? 'border-neutral-900 text-neutral-900 dark:border-white dark:text-white' : 'border-transparent text-neutral-500'}`}>
            {tabLabels[id]}
          </button>
        ))}
      </div>

      {tab === 'overview' && (
        <div className="flex flex-col gap-6">
          <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
            <Card title={x.storeCard}>
              <p dir="ltr" className="truncate text-start font-mono text-sm">{noSite ? x.notSet : siteWithoutScheme(form.site_url)}</p>
              <p className="mt-1 text-xs text-neutral-500">{noSite ? x.needsAddress : x.ready}</p>
            </Card>
            <Card title={x.variantsCard}>
              <p className="text-2xl font-bold">{toPersianDigits(counts.all)} <span className="text-sm font-normal">{x.items(counts.all)}</span></p>
              <p className="mt-1 text-xs text-neutral-500">{toPersianDigits(counts.syncable)} {x.withSku}</p>
            </Card>
            <Card title={x.warehouseCard}>
              <p className="text-sm font-medium">{warehouseName ?? x.allWarehouses}</p>
              <p className="mt-1 text-xs text-neutral-500">{x.autoDeduct}</p>
            </Card>
            <Card title={x.logsCard}>
              <p className="text-2xl font-bold">{toPersianDigits(lists.logs.length)} <span className="text-sm font-normal">{x.records(lists.logs.length)}</span></p>
              <p className="mt-1 text-xs text-neutral-500">{x.latest}{lists.logs[0] ? formatDate(lists.logs[0].date_created) : x.none}</p>
            </Card>
          </div>

          <Card title={x.actionsPanel}>
            <div className="grid gap-4 md:grid-cols-3">
              {([
                ['stock', x.stockHeading, x.stockLine, x.stockButton, x.stockRunning],
                ['prices', x.pricesHeading, x.pricesLine, x.pricesButton, x.pricesRunning],
                ['import', x.importHeading, x.importLine, x.importButton, x.importRunning],
              ] as const).map(([key, heading, line, label, running]) => (
                <div key={key} className="flex flex-col gap-2 rounded-lg border border-neutral-200 p-4 dark:border-neutral-800">
                  <h4 className="text-sm font-semibold">{heading}</h4>
                  <p className="flex-1 text-xs text-neutral-500">{line}</p>
                  <Button data-testid={`woo-${key}`} onClick={() => void runAction(key)} disabled={busy[key] || actionsOff}>{busy[key] ? running : label}</Button>
                </div>
              ))}
            </div>
          </Card>

          {counts.missing > 0 && (
            <div className="rounded-lg bg-amber-50 p-4 text-sm text-amber-800 dark:bg-amber-950/40 dark:text-amber-300" data-testid="woo-missing-sku">
              <p className="font-semibold">{toPersianDigits(counts.missing)}{x.missingHeading}</p>
              <p className="mt-1">{x.missingLine}</p>
              <button type="button" className="mt-2 underline" onClick={() => choose('mappings')}>{x.missingLink}</button>
            </div>
          )}
        </div>
      )}

      {tab === 'mappings' && <MappingsTab x={x} organizationId={organizationId} />}
      {tab === 'logs' && <LogsTab x={x} logs={lists.logs} loading={loading} onReload={() => void load()} />}

      {tab === 'settings' && (
        <div className="grid gap-6 xl:grid-cols-2">
          <Card title={x.authCard}>
            <form onSubmit={save} className="flex flex-col gap-3" data-testid="woo-settings">
              <label className="text-sm">{x.siteUrl}<span className="text-rose-600">*</span>
                <input name="site_url" type="url" required dir="ltr" value={form.site_url} onChange={(e) => setForm({ ...form, site_url: e.target.value })} placeholder="https://shop.example.com" className={inputClass} />
                <span className="mt-1 block text-xs text-neutral-500">{x.siteHint}</span>
              </label>
              <label className="text-sm">{x.consumerKey}<span className="text-rose-600">*</span>
                <input name="consumer_key" required dir="ltr" value={form.consumer_key} onChange={(e) => setForm({ ...form, consumer_key: e.target.value })} placeholder="ck_xxxxxxxxxxxxxxxxxxxxxxxx" className={inputClass} />
              </label>
              <SecretField x={x} name="consumer_secret" label={x.consumerSecret} placeholder="cs_xxxxxxxxxxxxxxxxxxxxxxxx" required={form.id === undefined}
                stored={form.id !== undefined} value={form.consumer_secret} disabled={!isCloudAuthenticated} onChange={(v) => setForm({ ...form, consumer_secret: v })} />
              <div className="rounded-lg bg-neutral-100 p-3 text-xs dark:bg-neutral-900">
                <p className="font-semibold">{x.helpTitle}</p>
                <p className="mt-1">{x.helpSteps}</p>
              </div>
              <label className="text-sm">{x.warehouse}
                <select name="warehouse_id" value={form.warehouse_id ?? ''} onChange={(e) => setForm({ ...form, warehouse_id: e.target.value ? Number(e.target.value) : null })} className={inputClass}>
                  <option value="">{x.warehouseAll}</option>
                  {lists.warehouses.map((w) => <option key={String(w.id)} value={String(w.id)}>{String(w.name ?? '')}{w.is_default ? x.warehouseDefault : ''}</option>)}
                </select>
                <span className="mt-1 block text-xs text-neutral-500">{x.warehouseHint}</span>
              </label>
              <label className="text-sm">{x.account}
                <select name="financial_account_id" value={form.financial_account_id ?? ''} onChange={(e) => setForm({ ...form, financial_account_id: e.target.value ? Number(e.target.value) : null })} className={inputClass}>
                  <option value="">{x.accountNone}</option>
                  {lists.accounts.map((a) => <option key={String(a.id)} value={String(a.id)}>{String(a.name ?? '')} ({String(a.type ?? '')})</option>)}
                </select>
                <span className="mt-1 block text-xs text-neutral-500">{x.accountHint}</span>
              </label>
              <fieldset className="flex flex-col gap-2 text-sm">
                <legend className="mb-1 font-semibold">{x.behaviour}</legend>
                {([
                  ['auto_sync_stock', x.autoStock, x.autoStockLine],
                  ['auto_sync_price', x.autoPrice, x.autoPriceLine],
                  ['auto_import_orders', x.autoOrders, x.autoOrdersLine],
                ] as const).map(([field, label, line]) => (
                  <label key={field} className="flex items-start gap-2">
                    <input type="checkbox" name={field} checked={form[field]} onChange={(e) => setForm({ ...form, [field]: e.target.checked })} className="mt-1" />
                    <span>{label}<span className="block text-xs text-neutral-500">{line}</span></span>
                  </label>
                ))}
              </fieldset>
              <div className="flex flex-wrap gap-2">
                <Button type="submit" disabled={busy.save}>{busy.save ? x.saving : x.save}</Button>
                <Button type="button" variant="outline" onClick={() => void testConnection()} disabled={busy.test || actionsOff}>{busy.test ? x.testing : x.test}</Button>
              </div>
            </form>
          </Card>

          <Card title={x.webhookCard}>
            <p className="text-sm">{x.webhookLine}</p>
            <div className="mt-3 flex gap-2">
              <input readOnly dir="ltr" value={hook} data-testid="woo-webhook" className={`${inputClass} mt-0 font-mono`} />
              <Button type="button" variant="outline" onClick={() => void copyHook()} icon={copied ? <Check className="h-4 w-4" /> : <Copy className="h-4 w-4" />}>{copied ? x.copied : x.copy}</Button>
            </div>
            <div className="mt-4">
              <SecretField x={x} name="webhook_secret" label={x.webhookSecret} placeholder={x.webhookSecretPlaceholder} required={false}
                stored={false} value={form.webhook_secret} disabled={!isCloudAuthenticated} onChange={(v) => setForm({ ...form, webhook_secret: v })} />
              <p className="mt-1 text-xs text-neutral-500">{x.webhookSecretHint}</p>
            </div>
            <div className="mt-4 text-sm">
              <p className="font-semibold">{x.stepsTitle}</p>
              <p>{x.step1}</p>
              <p>{x.step2[0]}<b>{x.step2[1]}</b>{x.step2[2]}</p>
              <p>{x.step3[0]}<b>{x.step3[1]}</b>{x.step3[2]}</p>
              <p>{x.step4}</p>
            </div>
          </Card>
        </div>
      )}
    </div>
  );
}

function SecretField({ x, name, label, placeholder, required, stored, value, disabled, onChange }: {
  x: WooTexts; name: string; label: string; placeholder: string; required: boolean; stored: boolean; value: string; disabled: boolean; onChange: (value: string) => void;
}) {
  return (
    <label className="text-sm">{label}{required && <span className="text-rose-600">*</span>}
      <input name={name} type="password" autoComplete="new-password" dir="ltr" required={required && !disabled} disabled={disabled} value={value}
        onChange={(e) => onChange(e.target.value)} placeholder={stored ? x.secretStored : placeholder} className={inputClass} />
      {disabled && <span className="mt-1 block text-xs text-amber-700 dark:text-amber-400">{x.secretNeedsCloud}</span>}
    </label>
  );
}

/** One page of variants at a time, searched by the store in their SKU, barcode and product title. */
function MappingsTab({ x, organizationId }: { x: WooTexts; organizationId: number | undefined }) {
  const [searchText, setSearchText] = useState('');
  const search = useDebouncedValue(searchText).trim();
  // The page belongs to the search it was chosen for: a new search starts at page 1.
  const [paging, setPaging] = useState({ search: '', page: 1 });
  const page = paging.search === search ? paging.page : 1;
  const [pageSize, setPageSize] = useState(25);
  const [shown, setShown] = useState<{ rows: R[]; total: number }>({ rows: [], total: 0 });
  const latest = useRef(0);

  useEffect(() => {
    const request = ++latest.current;
    const options = { organization_id: organizationId, page, limit: pageSize, ...(search ? { search } : {}) };
    adapter().getPaginatedVariants(options).then(
      (answer) => {
        if (request === latest.current) setShown({ rows: answer.items, total: answer.totalCount });
      },
      (error) => console.error('[WooCommercePage] variants page error:', error),
    );
  }, [organizationId, search, page, pageSize]);

  return (
    <Card noPadding>
      <div className="p-4">
        <h3 className="font-semibold">{x.mappingsHeading}</h3>
        <p className="mt-1 text-sm text-neutral-500">{x.mappingsLine}</p>
        <input value={searchText} onChange={(e) => setSearchText(e.target.value)} placeholder={x.mappingsSearch} className={`${inputClass} max-w-sm`} data-testid="woo-mapping-search" />
      </div>
      <div className="overflow-x-auto">
        <table className="w-full text-start text-sm" data-testid="woo-mappings">
          <thead className="bg-neutral-50 text-neutral-500 dark:bg-neutral-900">
            <tr>{x.mappingColumns.map((h) => <th key={h} className="px-4 py-2 text-start font-medium">{h}</th>)}</tr>
          </thead>
          <tbody>
            {shown.rows.length === 0 && <tr><td colSpan={6} className="px-4 py-6 text-center text-neutral-500">{x.noVariants}</td></tr>}
            {shown.rows.map((v) => (
              <tr key={String(v.id)} className="border-t border-neutral-100 dark:border-neutral-800">
                <td className="px-4 py-2">#{toPersianDigits(String(v.id))}</td>
                <td className="px-4 py-2">{String(v.product_title || v.sku || `${x.variantNo}${String(v.id)}`)}</td>
                <td className="px-4 py-2 text-start font-mono"><span dir="ltr">{String(v.sku || '-')}</span></td>
                <td className="px-4 py-2 text-start font-mono"><span dir="ltr">{String(v.barcode || '-')}</span></td>
                <td className="px-4 py-2">{isSyncable(v) ? <Badge variant="success">{x.syncable}</Badge> : <Badge variant="warning">{x.noSku}</Badge>}</td>
                <td className="px-4 py-2">{Number(v.price) > 0 ? `${toPersianDigits(Number(v.price).toLocaleString('en-US'))}${x.currency}` : '-'}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
      <ListPager page={page} pageSize={pageSize} total={shown.total} onPage={(next) => setPaging({ search, page: next })} onPageSize={setPageSize} />
    </Card>
  );
}

function LogsTab({ x, logs, loading, onReload }: { x: WooTexts; logs: R[]; loading: boolean; onReload: () => void }) {
  return (
    <Card noPadding>
      <div className="flex flex-wrap items-start justify-between gap-3 p-4">
        <div>
          <h3 className="font-semibold">{x.logsHeading}</h3>
          <p className="mt-1 text-sm text-neutral-500">{x.logsLine}</p>
        </div>
        <Button variant="outline" onClick={onReload} disabled={loading} icon={<RefreshCw className="h-4 w-4" />}>{x.logsRefresh}</Button>
      </div>
      <div className="overflow-x-auto">
        <table className="w-full text-start text-sm" data-testid="woo-logs">
          <thead className="bg-neutral-50 text-neutral-500 dark:bg-neutral-900">
            <tr>{x.logColumns.map((h) => <th key={h} className="px-4 py-2 text-start font-medium">{h}</th>)}</tr>
          </thead>
          <tbody>
            {logs.length === 0 && <tr><td colSpan={5} className="px-4 py-6 text-center text-neutral-500">{x.noLogs}</td></tr>}
            {logs.map((log) => (
              <tr key={String(log.id)} className="border-t border-neutral-100 dark:border-neutral-800">
                <td className="px-4 py-2 whitespace-nowrap">{formatDate(log.date_created)}</td>
                <td className="px-4 py-2">{actionLabel(x, log.action)}</td>
                <td className="px-4 py-2">{directionLabel(x, log.direction)}</td>
                <td className="px-4 py-2">{logSucceeded(log) ? <Badge variant="success">{x.succeeded}</Badge> : <Badge variant="danger">{x.failed}</Badge>}</td>
                <td className="px-4 py-2">{String(log.message ?? '')}</td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </Card>
  );
}
