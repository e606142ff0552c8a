// The shop's storefront administration: the public link and its QR code (drawn here, no outside service),
// the storefront settings kept in the organization record, the showcase's products, a simulator of the
// size engine and a live preview. Texts are Persian in every interface language.
import { failureReason } from '../i18n/failureText';
import { useEffect, useMemo, useState, type FormEvent } from 'react';
import { Check, Copy, Download, Eye, Link2, Search } from 'lucide-react';
import QRCode from 'qrcode';
import { useOrganization } from '../account/OrganizationProvider';
import { formatCurrency, toPersianDigits, useTranslation } from '../i18n';
import { Button, Card, PageHeader } from '../ui';
import { ProductThumbnail } from '../ui/ProductThumbnail';
import { recommendSize, type FitPreference } from '../sizeguides/fitEngine';
import { storageManager } from '../store/storage';
import type { OnlineCatalogAdminViewProps } from '../shell/screen-contracts';
import { PublicCatalogView } from './PublicCatalogView';
import { firstVariantOf, formOf, publicStorefrontLink, settingsToSave, sliderStart, type StorefrontForm } from './storefrontAdmin';
import { catalogIsOn, sameId, type LocalReader, type Row } from './storefrontData';

type Tab = NonNullable<OnlineCatalogAdminViewProps['initialTab']>;
const TABS: readonly Tab[] = ['overview', 'products', 'size-engine'];
const FITS: readonly [FitPreference, string][] = [['snug', 'جذب'], ['regular', 'معمولی'], ['relaxed', 'آزاد']];
const COPIED_MS = 2000;
const SAVED_MS = 3000;

const reader = () => storageManager.getAdapter() as unknown as LocalReader;
const quietly = (read: () => Promise<unknown>) =>
  read().then((rows) => (Array.isArray(rows) ? (rows as Row[]) : []), () => [] as Row[]);

interface Lists {
  products: Row[];
  variants: Row[];
  templates: Row[];
  sizes: Row[];
}

/** The QR code of the link as a PNG data address, drawn in the page. */
function useQrCode(text: string | null, width: number): string {
  const [url, setUrl] = useState('');
  useEffect(() => {
    let current = true;
    setUrl('');
    if (text) {
      QRCode.toDataURL(text, { width, margin: 1, errorCorrectionLevel: 'M' })
        .then((made) => current && setUrl(made))
        .catch((error: unknown) => console.warn('[OnlineCatalogAdminView] QR code:', error));
    }
    return () => {
      current = false;
    };
  }, [text, width]);
  return url;
}

export function OnlineCatalogAdminView({ initialTab = 'overview', onTabChange }: OnlineCatalogAdminViewProps) {
  const { activeOrganization, permissions, updateActiveOrganization } = useOrganization();
  const { t } = useTranslation();
  const organization = activeOrganization as Row | null;
  const organizationId = organization?.id as number | string | undefined;
  const [tab, setTab] = useState<Tab>(TABS.includes(initialTab) ? initialTab : 'overview');
  const [lists, setLists] = useState<Lists>({ products: [], variants: [], templates: [], sizes: [] });
  const [productCount, setProductCount] = useState<number | null>(null);
  const [form, setForm] = useState<StorefrontForm>(() => formOf(organization));
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const [preview, setPreview] = useState(false);
  const [search, setSearch] = useState('');

  const link = publicStorefrontLink(organization);
  const qrSmall = useQrCode(link, 160);
  const qrPrint = useQrCode(link, 500);
  const enabled = catalogIsOn(organization);

  // Refilled when another organization becomes active, not when a save answers the same one.
  useEffect(() => setForm(formOf(organization)), [organizationId]);

  // The size guides are few; the products tab's lists (every product and variant) are read only once that
  // tab is opened, and the tab's count comes from one page's total.
  const showsProducts = tab === 'products';
  useEffect(() => {
    if (organizationId === undefined) return;
    let current = true;
    const options = { organization_id: organizationId };
    Promise.all([quietly(() => reader().getSizeGuideTemplates(options)), quietly(() => reader().getSizes(options))])
      .then(([templates, sizes]) => current && setLists((now) => ({ ...now, templates, sizes })))
      .catch((error) => console.warn('[OnlineCatalogAdminView] loadData error:', error));
    storageManager
      .getAdapter()
      .getPaginatedProducts({ organization_id: organizationId, page: 1, limit: 1 })
      .then((page) => current && setProductCount(page.totalCount))
      .catch((error: unknown) => console.warn('[OnlineCatalogAdminView] product count:', error));
    return () => {
      current = false;
    };
  }, [organizationId]);

  useEffect(() => {
    if (organizationId === undefined || !showsProducts) return;
    let current = true;
    const options = { organization_id: organizationId };
    Promise.all([quietly(() => reader().getProducts(options)), quietly(() => reader().getVariants(options))])
      .then(([products, variants]) => {
        if (!current) return;
        setLists((now) => ({ ...now, products, variants }));
        setProductCount(products.length);
      })
      .catch((error) => console.warn('[OnlineCatalogAdminView] loadData error:', error));
    return () => {
      current = false;
    };
  }, [organizationId, showsProducts]);

  function choose(next: Tab) {
    setTab(next);
    onTabChange?.(next);
  }

  async function copyLink() {
    if (!link || !navigator.clipboard) return;
    try {
      await navigator.clipboard.writeText(link);
      setCopied(true);
      setTimeout(() => setCopied(false), COPIED_MS);
    } catch {
      // the clipboard was refused
    }
  }

  async function save(event: FormEvent) {
    event.preventDefault();
    if (!organization) return;
    setMessage(null);
    if (!permissions.canManageOrgSettings) {
      setMessage(t('settings.ownerOnlyEdit'));
      return;
    }
    setSaving(true);
    try {
      await updateActiveOrganization({ ...organization, settings: settingsToSave(organization, form) });
      setSaved(true);
      setTimeout(() => setSaved(false), SAVED_MS);
    } catch (error) {
      console.warn('[OnlineCatalogAdminView] Error saving settings:', error);
      setMessage(`تنظیمات ویترین ذخیره نشد: ${failureReason(error, 'fa')}`);
    } finally {
      setSaving(false);
    }
  }

  const tabLabels: Record<Tab, string> = {
    overview: 'تنظیمات کاتالوگ',
    products: productCount === null ? 'کالاهای ویترین' : `کالاهای ویترین (${toPersianDigits(productCount)})`,
    'size-engine': 'شبیه‌ساز موتور سایز',
  };

  return (
    <div dir="rtl" lang="fa" data-testid="catalog-admin">
      <PageHeader
        title="کاتالوگ دیجیتال"
        subtitle="ویترین اینترنتی اختصاصی برند شما با موتور هوشمند تطبیق سایز و ثبت سفارش مستقیم"
        actions={
          <div className="flex gap-2">
            <Button variant="outline" onClick={copyLink} disabled={!link} icon={copied ? <Check className="h-4 w-4" /> : <Link2 className="h-4 w-4" />}>
              {copied ? 'لینک کپی شد' : 'کپی لینک ویترین'}
            </Button>
            <Button onClick={() => setPreview(true)} disabled={!organization} icon={<Eye className="h-4 w-4" />}>
              مشاهده ویترین آنلاین
            </Button>
          </div>
        }
      />

      <div className="mb-6 flex gap-2 border-b border-neutral-200 dark:border-neutral-800" role="tablist">
        {TABS.map((id) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={tab === id}
            onClick={() => choose(id)}
            className={`-mb-px border-b-2 px-4 py-2 text-sm font-medium ${tab === id ? 'border-neutral-900 text-neutral-900 dark:border-white dark:text-white' : 'border-transparent text-neutral-500'}`}
          >
            {tabLabels[id]}
          </button>
        ))}
      </div>

      {tab === 'overview' && (
        <div className="grid gap-6 lg:grid-cols-2">
          <Card title="لینک عمومی ویترین" subtitle="جهت قرار دادن در بیو اینستاگرام و پیام‌رسان‌ها">
            {link ? (
              <>
                <div className="flex items-center gap-2 rounded-lg bg-neutral-100 p-2 dark:bg-neutral-900">
                  <span dir="ltr" className="flex-1 truncate text-left font-mono text-sm" data-testid="catalog-link">{link}</span>
                  <button type="button" aria-label="کپی لینک ویترین" onClick={copyLink} className="rounded p-1 text-neutral-500 hover:bg-neutral-200 dark:hover:bg-neutral-800">
                    {copied ? <Check className="h-4 w-4 text-emerald-600" /> : <Copy className="h-4 w-4" />}
                  </button>
                </div>
                <div className="mt-4 flex items-center gap-4">
                  {qrSmall ? <img src={qrSmall} alt="QR Code" width={160} height={160} className="rounded-lg bg-white p-1" data-testid="catalog-qr" /> : <div className="h-40 w-40" />}
                  <div className="text-sm">
                    <p className="font-bold">بارکد QR اختصاصی کاتالوگ</p>
                    <p className="mt-1 text-neutral-500">مناسب چاپ اتیکت و برچسب بسته‌بندی</p>
                    {qrPrint && (
                      <a href={qrPrint} download="pelmora-qr.png" className="mt-3 inline-flex items-center gap-1 text-indigo-600 hover:underline">
                        <Download className="h-4 w-4" /> دانلود فایل جهت چاپ
                      </a>
                    )}
                  </div>
                </div>
              </>
            ) : (
              <p className="text-sm text-amber-700 dark:text-amber-400" data-testid="catalog-no-link">
                {organization?.slug
                  ? 'نشانی عمومی ویترین تنظیم نشده است؛ نشانی سایتی که ویترین را به مشتریان نشان می‌دهد در تنظیمات برنامه (تنظیمات عمومی، «نشانی عمومی ویترین») قرار دهید.'
                  : 'این سازمان هنوز نامک (slug) ندارد؛ آن را در مشخصات سازمان تعیین کنید.'}
              </p>
            )}
            <p className={`mt-4 text-sm ${enabled ? 'text-emerald-700 dark:text-emerald-400' : 'text-neutral-500'}`} data-testid="catalog-state">
              {enabled ? 'ویترین برای مشتریان فعال است.' : 'ویترین خاموش است؛ با ذخیره تنظیمات دوباره برای مشتریان فعال می‌شود.'}
            </p>
          </Card>

          <Card title="تنظیمات ویترین اینترنتی" subtitle="مشخصات تماس و معرفی برند به خریداران">
            {saved && <p className="mb-3 rounded-lg bg-emerald-50 p-2 text-sm text-emerald-700 dark:bg-emerald-950/40 dark:text-emerald-300" role="status">تنظیمات ویترین با موفقیت ذخیره شد.</p>}
            {message && <p className="mb-3 rounded-lg bg-rose-50 p-2 text-sm text-rose-700 dark:bg-rose-950/40 dark:text-rose-300" role="alert" data-testid="catalog-message">{message}</p>}
            <form onSubmit={save} className="flex flex-col gap-3" data-testid="catalog-settings">
              <label className="text-sm">
                معرفی برند / فروشگاه (بیوگرافی)
                <textarea name="bio" rows={3} value={form.bio} onChange={(e) => setForm({ ...form, bio: e.target.value })} placeholder="مثال: عرضه جدیدترین کالکشن‌های پوشاک با پارچه‌های باکیفیت و دوخت استاندارد..." className="mt-1 w-full rounded-lg border border-neutral-300 bg-transparent px-3 py-2 dark:border-neutral-700" />
              </label>
              <label className="text-sm">
                شماره واتساپ جهت دریافت سفارشات
                <input name="whatsapp_number" type="tel" inputMode="tel" value={form.whatsapp_number} onChange={(e) => setForm({ ...form, whatsapp_number: e.target.value })} placeholder="۰۹۱۲۳۴۵۶۷۸۹" className="mt-1 w-full rounded-lg border border-neutral-300 bg-transparent px-3 py-2 dark:border-neutral-700" />
                <span className="mt-1 block text-xs text-neutral-500">سفارشات مشتریان مستقیماً به این خط هدایت خواهد شد.</span>
              </label>
              <label className="text-sm">
                شناسه اینستاگرام
                <input name="instagram" dir="ltr" value={form.instagram} onChange={(e) => setForm({ ...form, instagram: e.target.value })} placeholder="@yourbrand" className="mt-1 w-full rounded-lg border border-neutral-300 bg-transparent px-3 py-2 dark:border-neutral-700" />
              </label>
              <Button type="submit" disabled={saving || !organization}>{saving ? 'در حال ذخیره...' : 'ذخیره تنظیمات'}</Button>
            </form>
          </Card>
        </div>
      )}

      {tab === 'products' && <ProductsTab lists={lists} search={search} onSearch={setSearch} />}
      {tab === 'size-engine' && <SizeEngineTab templates={lists.templates} sizes={lists.sizes} />}

      {preview && organization && (
        <div className="fixed inset-0 z-50 overflow-y-auto bg-neutral-50 dark:bg-neutral-950" data-testid="catalog-preview">
          <PublicCatalogView previewOrg={organization} onClosePreview={() => setPreview(false)} />
        </div>
      )}
    </div>
  );
}

function ProductsTab({ lists, search, onSearch }: { lists: Lists; search: string; onSearch: (text: string) => void }) {
  const needle = search.toLowerCase();
  const shown = lists.products.filter((p) => String(p.title ?? '').toLowerCase().includes(needle));
  const withTemplate = lists.products.filter((p) => p.size_guide_template_id).length;
  return (
    <Card noPadding>
      <div className="flex flex-wrap items-center justify-between gap-3 p-4">
        <div className="relative w-full max-w-sm">
          <Search className="pointer-events-none absolute right-3 top-1/2 h-4 w-4 -translate-y-1/2 text-neutral-400" />
          <input value={search} onChange={(e) => onSearch(e.target.value)} placeholder="جستجو در بین کالاها..." className="w-full rounded-lg border border-neutral-300 bg-transparent py-2 pl-3 pr-9 text-sm dark:border-neutral-700" />
        </div>
        <p className="text-sm text-neutral-500">کالاهای دارای قالب سایز: {toPersianDigits(withTemplate)} از {toPersianDigits(lists.products.length)}</p>
      </div>
      <div className="overflow-x-auto">
        <table className="w-full text-right text-sm" data-testid="catalog-products">
          <thead className="bg-neutral-50 text-neutral-500 dark:bg-neutral-900">
            <tr>
              {['تصویر و نام کالا', 'کد کالا', 'قیمت', 'قالب راهنمای سایز', 'وضعیت ویترین'].map((h) => (
                <th key={h} className="px-4 py-2 font-medium">{h}</th>
              ))}
            </tr>
          </thead>
          <tbody>
            {shown.map((product) => {
              const first = firstVariantOf(lists.variants, product);
              const template = lists.templates.find((t) => sameId(t.id, product.size_guide_template_id));
              const published = product.status === 'published';
              return (
                <tr key={String(product.id)} className="border-t border-neutral-100 dark:border-neutral-800">
                  <td className="flex items-center gap-3 px-4 py-2">
                    <ProductThumbnail src={product.main_image || first?.image} alt={String(product.title ?? '')} />
                    <span className="font-medium">{String(product.title ?? '')}</span>
                  </td>
                  <td className="px-4 py-2 font-mono">{first?.sku ? String(first.sku) : '-'}</td>
                  <td className="px-4 py-2">{first?.price && Number(first.price) !== 0 ? formatCurrency(first.price) : '-'}</td>
                  <td className="px-4 py-2">{template ? String(template.name ?? '') : 'بدون قالب سایز'}</td>
                  <td className="px-4 py-2">
                    {/* Customers see published products only; the list says which ones that is. */}
                    <span className={`rounded-full px-2 py-0.5 text-xs ${published ? 'bg-emerald-100 text-emerald-700' : 'bg-neutral-100 text-neutral-500 dark:bg-neutral-800'}`}>
                      {published ? 'فعال در ویترین' : 'پنهان از ویترین (منتشر نشده)'}
                    </span>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </Card>
  );
}

function SizeEngineTab({ templates, sizes }: { templates: Row[]; sizes: Row[] }) {
  const [templateId, setTemplateId] = useState<number | null>(null);
  const [measurements, setMeasurements] = useState<Row[]>([]);
  const [values, setValues] = useState<Row[]>([]);
  const [body, setBody] = useState<Record<string, number>>({});
  const [fit, setFit] = useState<FitPreference>('regular');

  useEffect(() => {
    if (templateId === null && templates[0]) setTemplateId(Number(templates[0].id));
  }, [templates, templateId]);

  useEffect(() => {
    if (templateId === null) return;
    let current = true;
    Promise.all([quietly(() => reader().getSizeGuideMeasurements(templateId)), quietly(() => reader().getSizeGuideValues(templateId))]).then(
      ([m, v]) => {
        if (!current) return;
        setMeasurements(m);
        setValues(v);
        setBody(Object.fromEntries(m.map((one) => [String(one.id), sliderStart(v, one.id)])));
      },
    );
    return () => {
      current = false;
    };
  }, [templateId]);

  const template = templates.find((t) => sameId(t.id, templateId));
  const own = measurements.filter((m) => sameId(m.template_id, templateId));
  const result = useMemo(
    () => (template && own.length > 0 ? recommendSize({ byMeasurementId: body, fitPreference: fit }, template as { id: number }, own as never, values as never, sizes as never) : null),
    [template, own, body, fit, values, sizes],
  );

  return (
    <div className="grid gap-6 lg:grid-cols-2">
      <Card title="تنظیمات شبیه‌ساز راهنمای سایز">
        <label className="text-sm">
          انتخاب قالب راهنمای سایز:
          <select value={templateId ?? ''} onChange={(e) => setTemplateId(Number(e.target.value))} className="mt-1 w-full rounded-lg border border-neutral-300 bg-transparent px-3 py-2 dark:border-neutral-700" data-testid="simulator-template">
            {templates.map((t) => (
              <option key={String(t.id)} value={String(t.id)}>{String(t.name ?? '')}</option>
            ))}
          </select>
        </label>
        <p className="mt-4 text-sm font-bold">اندازه‌های فرضی بدن (بر اساس ابعاد این قالب):</p>
        {own.length === 0 ? (
          <p className="mt-2 text-sm text-neutral-500">برای این قالب هیچ اندازه تخصصی تعریف نشده است.</p>
        ) : (
          own.map((m) => {
            const value = body[String(m.id)] ?? 80;
            return (
              <label key={String(m.id)} className="mt-3 block text-sm">
                <span className="flex justify-between">
                  <span>{String(m.name ?? '')}</span>
                  <span>{toPersianDigits(value, true)} {String(m.unit || 'cm')}</span>
                </span>
                <input type="range" min={20} max={160} step={1} value={value} onChange={(e) => setBody({ ...body, [String(m.id)]: Number(e.target.value) })} className="w-full" />
              </label>
            );
          })
        )}
        <p className="mt-4 text-sm font-bold">استایل فیت:</p>
        <div className="mt-2 flex gap-2">
          {FITS.map(([id, label]) => (
            <button key={id} type="button" aria-pressed={fit === id} onClick={() => setFit(id)} className={`rounded-lg px-3 py-1 text-sm ring-1 ${fit === id ? 'bg-neutral-900 text-white ring-neutral-900 dark:bg-white dark:text-neutral-900' : 'ring-neutral-300 dark:ring-neutral-700'}`}>
              {label}
            </button>
          ))}
        </div>
      </Card>

      <Card title="نتیجه محاسبات موتور سایز">
        {result?.recommendedSize ? (
          <div data-testid="simulator-result">
            <p className="text-sm text-neutral-500">سایز پیشنهادی نهایی:</p>
            <p className="text-2xl font-black">سایز {String(result.recommendedSize.name ?? '')}</p>
            <p className="mt-1 text-sm">{result.fitDescriptionFa}</p>
            <p className="mt-1 text-sm font-bold">{toPersianDigits(result.matchScore, true)}٪ تطابق</p>
            {result.comparisons.length > 0 && (
              <>
                <p className="mt-4 text-sm font-bold">تحلیل جزئیات آزادی و فیت اندازه‌ها:</p>
                <ul className="mt-2 flex flex-col gap-2">
                  {result.comparisons.map((c) => (
                    <li key={String(c.measurementId)} className="flex items-center justify-between gap-2 rounded-lg bg-neutral-50 p-2 text-sm dark:bg-neutral-900">
                      <span>{c.measurementName}</span>
                      <span className="text-neutral-500">بدن: {toPersianDigits(c.userBodyValue, true)} · لباس: {toPersianDigits(c.garmentValue, true)}</span>
                      <span className={`rounded-full px-2 py-0.5 text-xs ${c.status === 'ideal' ? 'bg-emerald-100 text-emerald-700' : c.status === 'tight_risk' ? 'bg-rose-100 text-rose-700' : 'bg-amber-100 text-amber-700'}`}>{c.noteFa}</span>
                    </li>
                  ))}
                </ul>
              </>
            )}
          </div>
        ) : (
          <p className="text-sm text-neutral-500">برای این قالب جدول اندازه تعریف نشده است.</p>
        )}
      </Card>
    </div>
  );
}
