// The public storefront's records and rules: where a shop's catalog comes from (the local store when this
// device holds the shop, else the service's public answer), which products a visitor sees, their stock
// state, the WhatsApp order link and the purchase request.
import { dialledNumber, storedCode } from '../i18n/numberEntry';
import type { StoredRecord } from '../store/records';

type Id = number | string;
export type Row = StoredRecord & Record<string, any>;

const env = import.meta.env as Record<string, string | undefined>;
/** WhatsApp's click-to-chat address and the number used when the shop gave none (country code first). */
export const WHATSAPP_BASE_URL = (env.VITE_PELMORA_WHATSAPP_URL ?? 'https://wa.me').replace(/\/+$/, '');
export const WHATSAPP_FALLBACK_NUMBER = env.VITE_PELMORA_WHATSAPP_FALLBACK ?? '989120000000';
/** Where the service's public interface is reached from the site that serves the page. */
export const PUBLIC_API_BASE = '/api';

export interface StorefrontData {
  organization: Row | null;
  products: Row[];
  variants: Row[];
  categories: Row[];
  sizes: Row[];
  templates: Row[];
  measurements: Row[];
  values: Row[];
  /** Pictures of a public answer are asset ids of the service; local ones are media references. */
  source: 'local' | 'public' | 'none';
  /** Why nothing shows: the address names no open catalog, or the service could not be reached. */
  failure?: 'not-found' | 'unreachable';
}

export const EMPTY_STOREFRONT: StorefrontData = {
  organization: null, products: [], variants: [], categories: [], sizes: [], templates: [], measurements: [], values: [], source: 'none',
};

export const sameId = (a: unknown, b: unknown) => a !== null && a !== undefined && b !== null && b !== undefined && a !== '' && Number(a) === Number(b);
const list = (value: unknown): Row[] => (Array.isArray(value) ? (value as Row[]) : []);

export function settingsOf(organization: Row | null | undefined): Record<string, any> {
  let settings = organization?.settings;
  if (typeof settings === 'string') {
    try {
      settings = JSON.parse(settings);
    } catch {
      settings = null;
    }
  }
  return settings && typeof settings === 'object' && !Array.isArray(settings) ? settings : {};
}

/**
 * A shop's storefront is open from its first day: only a catalog the owner switched off is closed. The
 * service answers by the same rule.
 */
export function catalogIsOn(organization: Row | null | undefined): boolean {
  const enabled = settingsOf(organization).catalog_enabled;
  return enabled !== false && enabled !== 0 && enabled !== 'false';
}

/** The slug as the shop stored it: an address keeps it percent-encoded, and a visitor may type capitals. */
export function slugFromAddress(text: string): string {
  let decoded = text;
  try {
    decoded = decodeURIComponent(text);
  } catch {
    // a stray "%" stays as it is
  }
  return decoded.trim().toLowerCase().replace(/\s+/g, '-');
}

const isPublished = (product: Row) => product.status === 'published';

export interface LocalReader {
  getOrganizations(): Promise<Row[]>;
  getProducts(options: { organization_id: Id }): Promise<Row[]>;
  getVariants(options: { organization_id: Id }): Promise<Row[]>;
  getCategories(options: { organization_id: Id }): Promise<Row[]>;
  getSizes(options: { organization_id: Id }): Promise<Row[]>;
  getSizeGuideTemplates(options: { organization_id: Id }): Promise<Row[]>;
  getSizeGuideMeasurements(templateId: Id): Promise<Row[]>;
  getSizeGuideValues(templateId: Id): Promise<Row[]>;
}

const quietly = async (read: () => Promise<unknown>): Promise<Row[]> => {
  try {
    return list(await read());
  } catch (error) {
    console.warn('[PublicCatalogView] read failed:', error);
    return [];
  }
};

/** The shop's catalog from this device's own store; only published products are shown. */
export async function loadLocal(reader: LocalReader, organization: Row): Promise<StorefrontData> {
  const options = { organization_id: organization.id as Id };
  const [products, variants, categories, sizes, templates] = await Promise.all([
    quietly(() => reader.getProducts(options)),
    quietly(() => reader.getVariants(options)),
    quietly(() => reader.getCategories(options)),
    quietly(() => reader.getSizes(options)),
    quietly(() => reader.getSizeGuideTemplates(options)),
  ]);
  const details = await Promise.all(
    templates.map((t) => Promise.all([quietly(() => reader.getSizeGuideMeasurements(t.id as Id)), quietly(() => reader.getSizeGuideValues(t.id as Id))])),
  );
  const shown = products.filter(isPublished);
  const shownIds = new Set(shown.map((p) => Number(p.id)));
  return {
    organization,
    products: shown,
    variants: variants.filter((v) => shownIds.has(Number(v.product_id))),
    categories,
    sizes,
    templates,
    measurements: details.flatMap(([m]) => m),
    values: details.flatMap(([, v]) => v),
    source: 'local',
  };
}

/** The local shop with this slug (never matched by id) whose catalog is not switched off. */
export function findLocalShop(organizations: Row[], slug: string): Row | null {
  const wanted = slugFromAddress(slug);
  const found = organizations.find((o) => typeof o.slug === 'string' && slugFromAddress(o.slug) === wanted);
  return found && catalogIsOn(found) ? found : null;
}

/** The service's public answer for the slug; its variants carry a stock state, never a count. */
export async function loadPublic(slug: string, fetcher: typeof fetch = fetch): Promise<StorefrontData> {
  let answer: Response;
  try {
    answer = await fetcher(`${PUBLIC_API_BASE}/public-catalog/${encodeURIComponent(slugFromAddress(slug))}`, {
      credentials: 'omit',
      headers: { Accept: 'application/json' },
    });
  } catch {
    return { ...EMPTY_STOREFRONT, failure: 'unreachable' };
  }
  let body: any = null;
  try {
    body = await answer.json();
  } catch {
    body = null;
  }
  if (!answer.ok || !body || typeof body !== 'object' || !body.organization) {
    const notFound = answer.status === 404 || (answer.ok && body !== null);
    return { ...EMPTY_STOREFRONT, failure: notFound ? 'not-found' : 'unreachable' };
  }
  const guides = body.sizeGuides ?? {};
  return {
    organization: body.organization as Row,
    products: list(body.products).filter(isPublished),
    variants: list(body.variants).map((v) => ({ ...v, stock_quantity: v.in_stock === false ? 0 : 1 })),
    categories: list(body.categories),
    sizes: list(guides.sizes),
    templates: list(guides.templates),
    measurements: list(guides.measurements),
    values: list(guides.values),
    source: 'public',
  };
}

export function variantsOf(variants: Row[], product: Row): Row[] {
  return variants.filter((v) => sameId(v.product_id, product.id));
}

/** No variants, or one with stock above 0 (a variant without a count counts as in stock). */
export function inStock(productVariants: Row[]): boolean {
  if (productVariants.length === 0) return true;
  return productVariants.some((v) => Number(v.stock_quantity ?? 1) > 0);
}

/** Products whose title or one variant's SKU holds the search (case aside), in the chosen category. */
export function filterProducts(products: Row[], variants: Row[], search: string, category: 'all' | Id): Row[] {
  const needle = search.toLowerCase();
  return products.filter((product) => {
    if (category !== 'all' && !sameId(product.category_id, category)) return false;
    if (!needle) return true;
    if (String(product.title ?? '').toLowerCase().includes(needle)) return true;
    return variantsOf(variants, product).some((v) => String(v.sku ?? '').toLowerCase().includes(needle));
  });
}

/** The size of the product's first variant, when it is one of the loaded sizes. */
export function sizeOfFirstVariant(product: Row, variants: Row[], sizes: Row[]): Row | null {
  const first = variantsOf(variants, product)[0];
  if (!first) return null;
  return sizes.find((s) => sameId(s.id, first.size_id)) ?? null;
}

export function whatsappLink(organization: Row | null, product: Row, size: Row | null): string {
  const settings = settingsOf(organization);
  // wa.me takes the number's digits alone, in Latin digits, whatever digits the shop typed.
  const number = dialledNumber(settings.whatsapp_number || organization?.phone || WHATSAPP_FALLBACK_NUMBER).replace('+', '');
  const sizePart = size ? ` با سایز ${size.name ?? ''}` : '';
  const message = `سلام وقت بخیر، من در ویترین آنلاین محصول «${product.title ?? ''}»${sizePart} را دیدم و قصد ثبت سفارش دارم.`;
  return `${WHATSAPP_BASE_URL}/${number}?text=${encodeURIComponent(message)}`;
}

export interface InquiryFields {
  name: string;
  phone: string;
  note: string;
}

export function inquiryBody(organization: Row, product: Row, size: Row | null, fields: InquiryFields): Record<string, unknown> {
  return {
    organization_id: organization.id,
    product_id: product.id,
    product_title: product.title,
    ...(size ? { size_name: size.name } : {}),
    customer_name: fields.name,
    customer_phone: storedCode(fields.phone),
    note: fields.note,
  };
}

/** The service refused a purchase request because too many came in a short time. */
export class TooManyInquiries extends Error {
  constructor() {
    super('Too many purchase requests');
    this.name = 'TooManyInquiries';
  }
}

/** Sends a purchase request; a refusal or a network failure rejects, so the visitor is told. */
export async function sendInquiry(body: Record<string, unknown>, fetcher: typeof fetch = fetch): Promise<void> {
  const answer = await fetcher(`${PUBLIC_API_BASE}/public-catalog/inquiry`, {
    method: 'POST',
    credentials: 'omit',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (answer.status === 429) throw new TooManyInquiries();
  if (!answer.ok) throw new Error(`Purchase request refused (${answer.status})`);
}

/** A public answer's picture is an asset id of the service; anything else is not drawn. */
export function publicPictureUrl(reference: unknown): string {
  return typeof reference === 'string' && /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i.test(reference)
    ? `${PUBLIC_API_BASE}/assets/${reference}`
    : '';
}
