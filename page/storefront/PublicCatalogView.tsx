// A shop's public storefront: its published products with stock state and price, search and category
// filter, size advice, a WhatsApp order link and a purchase request. Texts are Persian, right to left, in
// every interface language; every shop-given text is drawn as text, never as markup.
import { useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { Check, Phone, Ruler, Search, Share2, ShoppingBag, Sparkles, Store, X } from 'lucide-react';
import { dialledNumber, formatCurrency, toPersianDigits } from '../i18n';
import { Button, Modal } from '../ui';
import { ProductThumbnail } from '../ui/ProductThumbnail';
import { SizeAdvisorDialog } from '../sizeguides/SizeAdvisorDialog';
import {
  EMPTY_STOREFRONT, filterProducts, findLocalShop, inStock, inquiryBody, loadLocal, loadPublic, publicPictureUrl, sameId,
  sendInquiry, settingsOf, TooManyInquiries, sizeOfFirstVariant, variantsOf, whatsappLink, type LocalReader, type Row, type StorefrontData,
} from './storefrontData';

export interface PublicCatalogViewProps {
  organizationSlug?: string | null;
  /** The page is the service's public storefront: no shop lives in this browser, so none is looked for. */
  fromService?: boolean;
  previewOrg?: Row | null;
  onClosePreview?: () => void;
}

const CONFIRM_MS = 2000;
const DEFAULT_BIO = 'کاتالوگ رسمی پوشاک و منسوجات، با قابلیت انتخاب هوشمند سایز';

// The storage code is loaded only where a shop may live in this browser, not on the public storefront.
const reader = async () => (await import('../store/storage')).storageManager.getAdapter() as unknown as LocalReader;

async function loadStorefront(slug: string | null, previewOrg: Row | null | undefined, fromService: boolean): Promise<StorefrontData> {
  if (previewOrg) return loadLocal(await reader(), previewOrg);
  if (!slug) return EMPTY_STOREFRONT;
  if (fromService) return loadPublic(slug);
  let organizations: Row[] = [];
  try {
    organizations = ((await (await reader()).getOrganizations()) as Row[]) ?? [];
  } catch {
    organizations = [];
  }
  const local = findLocalShop(organizations, slug);
  return local ? loadLocal(await reader(), local) : loadPublic(slug);
}

function Picture({ reference, alt, source, className }: { reference: unknown; alt: string; source: StorefrontData['source']; className: string }) {
  const [failed, setFailed] = useState(false);
  const url = source === 'public' ? publicPictureUrl(reference) : '';
  useEffect(() => setFailed(false), [url]);
  if (source !== 'public') return <ProductThumbnail src={reference} alt={alt} className={className} />;
  if (!url || failed) return <ProductThumbnail src={null} alt={alt} className={className} />;
  return (
    <div className={`overflow-hidden ${className}`}>
      <img src={url} alt={alt} loading="lazy" onError={() => setFailed(true)} className="h-full w-full object-cover" />
    </div>
  );
}

function priceText(variant: Row | undefined, fallback: string): string {
  const price = Number(variant?.price);
  return variant && variant.price !== null && variant.price !== undefined && price !== 0 ? formatCurrency(price, 'TOMAN', true) : fallback;
}

export function PublicCatalogView({ organizationSlug, fromService = false, previewOrg, onClosePreview }: PublicCatalogViewProps) {
  const slug = organizationSlug || (previewOrg?.slug as string | undefined) || null;
  const [data, setData] = useState<StorefrontData>(EMPTY_STOREFRONT);
  const [loading, setLoading] = useState(true);
  const [search, setSearch] = useState('');
  const [category, setCategory] = useState<'all' | number | string>('all');
  const [openProduct, setOpenProduct] = useState<Row | null>(null);
  const [chosenVariant, setChosenVariant] = useState<Row | null>(null);
  // The chosen size belongs to one product: opening another starts from that product's own size.
  const [chosen, setChosen] = useState<{ productId: unknown; size: Row | null } | null>(null);
  const [advisorProduct, setAdvisorProduct] = useState<Row | null>(null);
  const [advisorOpen, setAdvisorOpen] = useState(false);
  const [requestOpen, setRequestOpen] = useState(false);
  const [fields, setFields] = useState({ name: '', phone: '', note: '' });
  const [submitting, setSubmitting] = useState(false);
  const [submitted, setSubmitted] = useState(false);
  const [requestError, setRequestError] = useState<'failed' | 'tooMany' | null>(null);
  const [copied, setCopied] = useState(false);
  const [reloads, setReloads] = useState(0);
  const toppedUp = useRef(new Set<number>());

  useEffect(() => {
    let current = true;
    setLoading(true);
    toppedUp.current = new Set();
    loadStorefront(slug, previewOrg, fromService)
      .then((loaded) => current && setData(loaded))
      .catch((error) => console.warn('[PublicCatalogView] Error loading catalog:', error))
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [slug, previewOrg, fromService, reloads]);

  // A product whose template's measurements were not loaded gets them once while the view lives.
  useEffect(() => {
    const templateId = Number(openProduct?.size_guide_template_id);
    if (!openProduct || !templateId || data.source !== 'local') return;
    if (toppedUp.current.has(templateId) || data.measurements.some((m) => sameId(m.template_id, templateId))) return;
    toppedUp.current.add(templateId);
    let current = true;
    reader()
      .then((local) => Promise.all([local.getSizeGuideMeasurements(templateId), local.getSizeGuideValues(templateId)]))
      .then(([measurements, values]) => {
        if (current) setData((d) => ({ ...d, measurements: [...d.measurements, ...(measurements ?? [])], values: [...d.values, ...(values ?? [])] }));
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [openProduct, data.source, data.measurements]);

  const organization = data.organization;
  const settings = settingsOf(organization);
  const shown = useMemo(() => filterProducts(data.products, data.variants, search, category), [data.products, data.variants, search, category]);
  const callNumber = (organization?.phone as string) || (settings.whatsapp_number as string) || '';
  const title = (organization?.name as string) || 'کاتالوگ آنلاین';
  const monogram = Array.from(String(organization?.name || 'Pelmora'))[0] ?? 'P';

  const advised = advisorProduct ?? openProduct;
  const chosenSize = chosen && openProduct && sameId(chosen.productId, openProduct.id) ? chosen.size : null;
  const advisorTemplate = advised
    ? (data.templates.find((t) => sameId(t.id, advised.size_guide_template_id)) ?? data.templates[0] ?? null)
    : null;

  function openDetails(product: Row) {
    const first = variantsOf(data.variants, product)[0] ?? null;
    setOpenProduct(product);
    setChosenVariant(first);
    if (!chosen || !sameId(chosen.productId, product.id)) {
      setChosen({ productId: product.id, size: sizeOfFirstVariant(product, data.variants, data.sizes) });
    }
  }

  function openAdvisor(product: Row | null) {
    if (data.templates.length === 0) return;
    if (product && !sameId(product.id, openProduct?.id)) setAdvisorProduct(product);
    setAdvisorOpen(true);
  }

  async function share() {
    if (!navigator.clipboard) return;
    try {
      await navigator.clipboard.writeText(window.location.href);
      setCopied(true);
      setTimeout(() => setCopied(false), CONFIRM_MS);
    } catch {
      // the clipboard was refused; nothing to confirm
    }
  }

  async function submitRequest(event: FormEvent) {
    event.preventDefault();
    if (!openProduct || !organization || !fields.phone.trim() || !fields.name.trim()) return;
    setSubmitting(true);
    setRequestError(null);
    try {
      await sendInquiry(inquiryBody(organization, openProduct, chosenSize, fields));
      setSubmitted(true);
      setTimeout(() => {
        setRequestOpen(false);
        setSubmitted(false);
        setFields({ name: '', phone: '', note: '' });
      }, CONFIRM_MS);
    } catch (error) {
      console.warn('[Inquiry] Error:', error);
      setRequestError(error instanceof TooManyInquiries ? 'tooMany' : 'failed');
    } finally {
      setSubmitting(false);
    }
  }

  if (loading) {
    return (
      <div dir="rtl" className="flex min-h-screen items-center justify-center bg-neutral-50 text-neutral-500 dark:bg-neutral-950" data-testid="storefront-loading">
        در حال بارگذاری کاتالوگ...
      </div>
    );
  }

  const openVariants = openProduct ? variantsOf(data.variants, openProduct) : [];
  const detailPicture = openProduct ? openProduct.main_image || chosenVariant?.image : null;

  return (
    <div dir="rtl" lang="fa" className="min-h-screen bg-neutral-50 pb-16 text-neutral-900 dark:bg-neutral-950 dark:text-neutral-100" data-testid="storefront">
      {previewOrg && onClosePreview && (
        <div className="sticky top-0 z-30 flex items-center justify-between gap-3 bg-indigo-600 px-4 py-2 text-sm text-white">
          <span>پیش‌نمایش زنده ویترین اینترنتی برند</span>
          <button type="button" onClick={onClosePreview} className="rounded-lg bg-white/15 px-3 py-1 font-medium hover:bg-white/25">
            بازگشت به پنل مدیریت
          </button>
        </div>
      )}

      <header className="border-b border-neutral-200 bg-white dark:border-neutral-800 dark:bg-neutral-900">
        <div className="mx-auto flex max-w-6xl flex-wrap items-center gap-4 px-4 py-6">
          <div className="flex h-14 w-14 shrink-0 items-center justify-center rounded-2xl bg-neutral-900 text-2xl font-black text-white dark:bg-white dark:text-neutral-900">
            {monogram}
          </div>
          <div className="min-w-0 flex-1">
            <h1 className="truncate text-xl font-black" data-testid="storefront-title">{title}</h1>
            <p dir="auto" className="mt-1 text-right text-sm text-neutral-500 dark:text-neutral-400" data-testid="storefront-bio">{(settings.bio as string) || DEFAULT_BIO}</p>
          </div>
          <div className="flex gap-2">
            <Button variant="outline" size="sm" onClick={share} icon={copied ? <Check className="h-4 w-4" /> : <Share2 className="h-4 w-4" />}>
              {copied ? 'لینک کپی شد' : 'اشتراک‌گذاری'}
            </Button>
            {callNumber && (
              <a href={`tel:${dialledNumber(callNumber)}`} className="inline-flex items-center gap-1.5 rounded-xl bg-emerald-600 px-3 py-2 text-sm font-medium text-white hover:bg-emerald-700">
                <Phone className="h-4 w-4" /> تماس با فروشگاه
              </a>
            )}
          </div>
        </div>
      </header>

      <main className="mx-auto max-w-6xl px-4">
        {data.failure ? (
          <div className="mt-16 text-center" data-testid="storefront-unavailable">
            <Store className="mx-auto h-12 w-12 text-neutral-300" />
            {data.failure === 'not-found' ? (
              <p className="mt-4 font-bold">این کاتالوگ در دسترس نیست.</p>
            ) : (
              <>
                <p className="mt-4 font-bold">اتصال به فروشگاه برقرار نشد.</p>
                <Button className="mt-4" variant="outline" onClick={() => setReloads((n) => n + 1)}>
                  تلاش دوباره
                </Button>
              </>
            )}
          </div>
        ) : (
          <>
            <div className="relative mt-6">
              <Search className="pointer-events-none absolute right-3 top-1/2 h-4 w-4 -translate-y-1/2 text-neutral-400" />
              <input
                value={search}
                onChange={(e) => setSearch(e.target.value)}
                placeholder="جستجوی مدل، نام پوشاک یا کد کالا..."
                className="w-full rounded-xl border border-neutral-200 bg-white py-3 pl-10 pr-10 text-sm outline-none focus:border-neutral-400 dark:border-neutral-800 dark:bg-neutral-900"
                data-testid="storefront-search"
              />
              {search && (
                <button type="button" aria-label="پاک کردن" onClick={() => setSearch('')} className="absolute left-3 top-1/2 -translate-y-1/2 text-neutral-400">
                  <X className="h-4 w-4" />
                </button>
              )}
            </div>

            <div className="mt-4 flex gap-2 overflow-x-auto pb-1">
              {[{ id: 'all' as const, name: `همه (${toPersianDigits(data.products.length, true)})` }, ...data.categories].map((c) => {
                const selected = c.id === 'all' ? category === 'all' : category !== 'all' && sameId(c.id, category);
                return (
                  <button
                    key={String(c.id)}
                    type="button"
                    onClick={() => setCategory(c.id === 'all' ? 'all' : (c.id as number))}
                    className={`shrink-0 rounded-full px-4 py-1.5 text-sm font-medium ${selected ? 'bg-neutral-900 text-white dark:bg-white dark:text-neutral-900' : 'bg-white text-neutral-600 ring-1 ring-neutral-200 dark:bg-neutral-900 dark:text-neutral-300 dark:ring-neutral-800'}`}
                  >
                    {String(c.name ?? '')}
                  </button>
                );
              })}
            </div>

            {shown.length === 0 ? (
              <div className="mt-16 text-center" data-testid="storefront-empty">
                <ShoppingBag className="mx-auto h-12 w-12 text-neutral-300" />
                <p className="mt-4 font-bold">کالایی با این مشخصات یافت نشد</p>
                <p className="mt-1 text-sm text-neutral-500">لطفاً عنوان جستجو یا فیلتر دسته‌بندی را تغییر دهید.</p>
              </div>
            ) : (
              <div className="mt-6 grid grid-cols-2 gap-4 md:grid-cols-3 lg:grid-cols-4">
                {shown.map((product) => {
                  const own = variantsOf(data.variants, product);
                  const first = own[0];
                  const available = inStock(own);
                  const name = String(product.title ?? '');
                  return (
                    <div
                      key={String(product.id)}
                      role="button"
                      tabIndex={0}
                      onClick={() => openDetails(product)}
                      onKeyDown={(e) => e.key === 'Enter' && openDetails(product)}
                      className="group cursor-pointer overflow-hidden rounded-2xl border border-neutral-200 bg-white text-right transition hover:shadow-md dark:border-neutral-800 dark:bg-neutral-900"
                      data-testid="storefront-card"
                    >
                      <div className="relative">
                        <Picture reference={product.main_image || first?.image} alt={name} source={data.source} className="aspect-[3/4] w-full bg-neutral-100 dark:bg-neutral-800" />
                        <span className={`absolute right-2 top-2 rounded-full px-2 py-0.5 text-xs font-bold ${available ? 'bg-emerald-100 text-emerald-700' : 'bg-rose-100 text-rose-700'}`}>
                          {available ? 'موجود' : 'ناموجود'}
                        </span>
                        {product.size_guide_template_id ? (
                          <button
                            type="button"
                            title="راهنمای هوشمند سایز"
                            aria-label="راهنمای هوشمند سایز"
                            onClick={(e) => {
                              e.stopPropagation();
                              openAdvisor(product);
                            }}
                            className="absolute left-2 top-2 rounded-full bg-white/90 p-1.5 text-indigo-600 shadow"
                          >
                            <Ruler className="h-4 w-4" />
                          </button>
                        ) : null}
                      </div>
                      <div className="p-3">
                        <h2 className="line-clamp-2 text-sm font-bold">{name}</h2>
                        {first?.sku ? <p className="mt-1 text-xs text-neutral-500" dir="rtl">کد: {String(first.sku)}</p> : null}
                        <div className="mt-2 flex items-center justify-between text-sm">
                          <span className="font-bold">{priceText(first, 'استعلام قیمت')}</span>
                          <span className="text-xs text-neutral-400">مشاهده</span>
                        </div>
                      </div>
                    </div>
                  );
                })}
              </div>
            )}
          </>
        )}
      </main>

      {openProduct && (
        <Modal isOpen onClose={() => setOpenProduct(null)} title={String(openProduct.title ?? '')} maxWidth="2xl">
          <div dir="rtl" className="grid gap-4 sm:grid-cols-2" data-testid="storefront-detail">
            <Picture reference={detailPicture} alt={String(openProduct.title ?? '')} source={data.source} className="aspect-[3/4] w-full rounded-xl bg-neutral-100 dark:bg-neutral-800" />
            <div className="flex flex-col gap-3 text-right">
              {chosenVariant?.sku ? <p className="text-sm text-neutral-500">کد کالا: {String(chosenVariant.sku)}</p> : null}
              <p className="text-lg font-black">{priceText(chosenVariant ?? undefined, 'تماس جهت استعلام')}</p>
              {openVariants.length > 1 && (
                <div className="flex flex-wrap gap-2">
                  {sizeChoices(openVariants).map((group) => {
                    const first = group[0]!;
                    const size = data.sizes.find((s) => sameId(s.id, first.size_id));
                    // A size of several colours picks the chosen colour where it has it.
                    const pick = group.find((v) => sameId(v.color_id, chosenVariant?.color_id)) ?? first;
                    const chosenHere = group.some((v) => sameId(v.id, chosenVariant?.id));
                    return (
                      <button
                        key={String(first.id)}
                        type="button"
                        data-testid="storefront-size-chip"
                        aria-pressed={chosenHere}
                        onClick={() => {
                          setChosenVariant(pick);
                          setChosen({ productId: openProduct.id, size: size ?? null });
                        }}
                        className={`rounded-lg px-3 py-1 text-sm ring-1 ${chosenHere ? 'bg-neutral-900 text-white ring-neutral-900 dark:bg-white dark:text-neutral-900' : 'ring-neutral-300 dark:ring-neutral-700'}`}
                      >
                        {String(size?.name ?? first.color_name ?? first.sku ?? '')}
                      </button>
                    );
                  })}
                </div>
              )}
              {openProduct.description ? <p dir="auto" className="line-clamp-4 text-right whitespace-pre-line text-sm text-neutral-600 dark:text-neutral-300">{String(openProduct.description)}</p> : null}
              {openProduct.size_guide_template_id ? (
                <div className="rounded-xl bg-indigo-50 p-3 dark:bg-indigo-950/40">
                  <p className="flex items-center gap-1 font-bold text-indigo-700 dark:text-indigo-300">
                    <Sparkles className="h-4 w-4" /> راهنمای هوشمند سایز
                  </p>
                  <p className="text-xs text-neutral-500">محاسبه دقیق بر اساس اندازه لباس</p>
                  <Button size="sm" className="mt-2" onClick={() => openAdvisor(null)}>
                    یافتن سایز من
                  </Button>
                  {chosenSize && (
                    <p className="mt-2 text-sm" data-testid="storefront-chosen-size">
                      سایز انتخابی شما: <b>{String(chosenSize.name ?? '')}</b>
                    </p>
                  )}
                </div>
              ) : null}
              <a
                href={whatsappLink(organization, openProduct, chosenSize)}
                target="_blank"
                rel="noopener noreferrer"
                className="rounded-xl bg-emerald-600 px-4 py-2.5 text-center font-bold text-white hover:bg-emerald-700"
                data-testid="storefront-whatsapp"
              >
                سفارش در واتساپ
              </a>
              <Button
                variant="outline"
                onClick={() => {
                  setRequestError(null);
                  setRequestOpen(true);
                }}
              >
                ثبت درخواست خرید
              </Button>
            </div>
          </div>
        </Modal>
      )}

      {openProduct && requestOpen && (
        <Modal isOpen onClose={() => setRequestOpen(false)} title={`درخواست خرید «${String(openProduct.title ?? '')}»`} maxWidth="md">
          {submitted ? (
            <div dir="rtl" className="py-6 text-center" data-testid="storefront-request-done">
              <Check className="mx-auto h-10 w-10 text-emerald-600" />
              <p className="mt-3 font-bold">درخواست شما با موفقیت ثبت شد</p>
              <p className="mt-1 text-sm text-neutral-500">فروشگاه در اسرع وقت جهت هماهنگی با شما تماس خواهد گرفت.</p>
            </div>
          ) : (
            <form dir="rtl" onSubmit={submitRequest} className="flex flex-col gap-3 text-right" data-testid="storefront-request">
              <label className="text-sm">
                نام و نام خانوادگی
                <input required value={fields.name} onChange={(e) => setFields({ ...fields, name: e.target.value })} placeholder="مثلاً سارا احمدی" className="mt-1 w-full rounded-lg border border-neutral-300 bg-transparent px-3 py-2 dark:border-neutral-700" name="customer_name" />
              </label>
              <label className="text-sm">
                شماره تماس همراه
                <input required type="tel" inputMode="tel" value={fields.phone} onChange={(e) => setFields({ ...fields, phone: e.target.value })} placeholder="۰۹۱۲۳۴۵۶۷۸۹" className="mt-1 w-full rounded-lg border border-neutral-300 bg-transparent px-3 py-2 dark:border-neutral-700" name="customer_phone" />
              </label>
              {chosenSize && <p className="text-sm">سایز انتخابی: <b>{String(chosenSize.name ?? '')}</b></p>}
              <label className="text-sm">
                توضیحات (اختیاری)
                <textarea rows={2} value={fields.note} onChange={(e) => setFields({ ...fields, note: e.target.value })} placeholder="رنگ دلخواه یا یادداشت تحویل..." className="mt-1 w-full rounded-lg border border-neutral-300 bg-transparent px-3 py-2 dark:border-neutral-700" name="note" />
              </label>
              {requestError && (
                <p role="alert" className="rounded-lg bg-rose-50 p-2 text-sm text-rose-700 dark:bg-rose-950/40 dark:text-rose-300" data-testid="storefront-request-error">
                  {requestError === 'tooMany'
                    ? 'در چند دقیقه گذشته درخواست‌های زیادی ثبت شده است. کمی بعد دوباره بفرستید، یا از واتساپ سفارش دهید.'
                    : 'درخواست شما ثبت نشد. اتصال را بررسی کنید و دوباره بفرستید، یا از واتساپ سفارش دهید.'}
                </p>
              )}
              <Button type="submit" disabled={submitting}>
                {submitting ? 'در حال ثبت...' : 'ارسال درخواست'}
              </Button>
            </form>
          )}
        </Modal>
      )}

      {advisorOpen && advised && advisorTemplate && (
        <SizeAdvisorDialog
          isOpen
          productTitle={String(advised.title ?? '')}
          template={advisorTemplate as { id: number }}
          measurements={data.measurements as never}
          values={data.values as never}
          availableSizes={data.sizes as (Row & { id: number })[]}
          onSelectSize={(size) => setChosen({ productId: advised.id, size })}
          onClose={() => {
            setAdvisorOpen(false);
            setAdvisorProduct(null);
          }}
        />
      )}
    </div>
  );
}

/** The variants of a product by size, each size once in the order first met; a variant without a size stands alone. */
function sizeChoices(variants: readonly Row[]): Row[][] {
  const groups = new Map<string, Row[]>();
  for (const v of variants) {
    const key = v.size_id !== null && v.size_id !== undefined && v.size_id !== '' ? `size:${String(v.size_id)}` : `variant:${String(v.id)}`;
    groups.set(key, [...(groups.get(key) ?? []), v]);
  }
  return [...groups.values()];
}
