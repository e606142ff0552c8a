// What a visitor of a shop's public storefront may see and send, shared by the peer's endpoint and the fake
// service. `read(collection, where)` answers the rows whose fields equal every member of `where`.
// A visitor sees only a shop whose catalog is not switched off, found by its slug (never its id), only its
// published products, and only what a customer is shown: no cost or buy prices, no stock counts.

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const HIDDEN_STATUSES = new Set(['archived', 'inactive', 'draft', 'deleted']);

export class PublicCatalogError extends Error {
  constructor(status, message, code) {
    super(message);
    this.status = status;
    this.code = code;
  }
}

/** The same rule the program uses when it stores a slug: trimmed, lower case, white space runs as "-". */
export function normaliseSlug(text) {
  return String(text ?? '').trim().toLowerCase().replace(/\s+/g, '-');
}

function settingsOf(organization) {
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

/** A shop's catalog is open from its first day; only one the owner switched off is closed. */
function catalogEnabled(organization) {
  const enabled = settingsOf(organization).catalog_enabled;
  return enabled !== false && enabled !== 0 && enabled !== 'false';
}

function text(value) {
  return value === null || value === undefined ? '' : String(value);
}

function idOf(value) {
  const id = value !== null && typeof value === 'object' ? value.id : value;
  const number = Number(id);
  return Number.isInteger(number) && number > 0 ? number : null;
}

/** Pictures travel only as asset ids; anything else (outside addresses, inline data) is left out. */
function pictureOf(value) {
  const id = value !== null && typeof value === 'object' ? value.id : value;
  return typeof id === 'string' && UUID.test(id) ? id.toLowerCase() : null;
}

const visible = (row) => !HIDDEN_STATUSES.has(text(row.status).toLowerCase());

/** The one shop whose stored slug is the given one and whose catalog is on, else null. */
export async function publicShop(read, slug) {
  const wanted = normaliseSlug(slug);
  if (!wanted) return null;
  const found = (await read('organizations', { slug: wanted })).filter((o) => normaliseSlug(o.slug) === wanted);
  if (found.length !== 1) return null;
  const [organization] = found;
  if (!catalogEnabled(organization) || text(organization.status).toLowerCase() === 'suspended') return null;
  return organization;
}

function publicOrganization(organization) {
  const settings = settingsOf(organization);
  return {
    id: organization.id,
    name: text(organization.name),
    slug: text(organization.slug),
    phone: text(organization.phone),
    logo: pictureOf(organization.logo),
    settings: {
      bio: text(settings.bio),
      whatsapp_number: text(settings.whatsapp_number),
      instagram: text(settings.instagram),
    },
  };
}

function sumBy(rows, key, field) {
  const sums = new Map();
  for (const row of rows) {
    const id = idOf(row[key]);
    if (id !== null) sums.set(id, (sums.get(id) ?? 0) + (Number(row[field]) || 0));
  }
  return sums;
}

/** The storefront's answer for a slug, or null when no enabled shop has it. */
export async function publicCatalogAnswer(read, slug) {
  const organization = await publicShop(read, slug);
  if (!organization) return null;
  const organization_id = organization.id;
  const products = (await read('products', { organization_id })).filter((p) => text(p.status) === 'published');
  const productIds = new Set(products.map((p) => p.id));
  const variants = (await read('product_variants', { organization_id })).filter(
    (v) => productIds.has(idOf(v.product_id)) && visible(v),
  );
  const stock = sumBy(await read('inventory_items', { organization_id }), 'variant_id', 'quantity');
  const categoryIds = new Set(products.map((p) => idOf(p.category_id)).filter((id) => id !== null));
  const categories = (await read('categories', { organization_id })).filter((c) => categoryIds.has(c.id) && visible(c));
  const templateIds = new Set(products.map((p) => idOf(p.size_guide_template_id)).filter((id) => id !== null));
  const templates = (await read('size_guide_templates', { organization_id })).filter((t) => templateIds.has(t.id));
  const measurements = [];
  const values = [];
  for (const template of templates) {
    measurements.push(...(await read('size_guide_measurements', { template_id: template.id })));
    values.push(...(await read('size_guide_values', { template_id: template.id })));
  }
  const sizes = (await read('sizes', { organization_id })).filter(visible);

  return {
    organization: publicOrganization(organization),
    products: products.map((p) => ({
      id: p.id,
      title: text(p.title),
      status: 'published',
      category_id: idOf(p.category_id),
      main_image: pictureOf(p.main_image),
      description: text(p.description),
      size_guide_template_id: idOf(p.size_guide_template_id),
    })),
    variants: variants.map((v) => ({
      id: v.id,
      product_id: idOf(v.product_id),
      sku: text(v.sku),
      price: Number(v.price) || 0,
      image: pictureOf(v.image),
      size_id: idOf(v.size_id),
      color_name: text(v.color_name),
      in_stock: (stock.get(v.id) ?? 0) > 0,
    })),
    categories: categories.map((c) => ({ id: c.id, name: text(c.name), sort: Number(c.sort) || 0 })),
    sizeGuides: {
      templates: templates.map((t) => ({ id: t.id, name: text(t.name), type: text(t.type), unit: text(t.unit), description: text(t.description) })),
      measurements: measurements.map((m) => ({
        id: m.id, template_id: idOf(m.template_id), name: text(m.name), code: text(m.code), type: text(m.type), unit: text(m.unit),
      })),
      values: values.map((v) => ({
        id: v.id, template_id: idOf(v.template_id), measurement_id: idOf(v.measurement_id), size_id: idOf(v.size_id), value: Number(v.value) || 0,
      })),
      sizes: sizes.map((s) => ({ id: s.id, name: text(s.name), code: text(s.code), sort: Number(s.sort) || 0 })),
    },
  };
}

const LIMITS = { customer_name: 120, customer_phone: 32, note: 1000, size_name: 60 };
// ASCII or Persian/Arabic-Indic digits, with the usual separators; at least five digits.
const PHONE = /^\+?[0-9۰-۹٠-٩ ()-]+$/;

function field(body, name, required) {
  const value = body?.[name];
  if (value === undefined || value === null) {
    if (required) throw new PublicCatalogError(400, `"${name}" is required`, 'INVALID_PAYLOAD');
    return '';
  }
  if (typeof value !== 'string') throw new PublicCatalogError(400, `"${name}" must be text`, 'INVALID_PAYLOAD');
  const trimmed = value.trim();
  if (required && !trimmed) throw new PublicCatalogError(400, `"${name}" is required`, 'INVALID_PAYLOAD');
  if (trimmed.length > LIMITS[name]) throw new PublicCatalogError(400, `"${name}" is too long`, 'INVALID_PAYLOAD');
  return trimmed;
}

/**
 * Checks a visitor's purchase request and answers the record to keep. The product must be a published
 * product of a shop whose catalog is on; its title is taken from the record, not from the visitor.
 */
export async function inquiryRecord(read, body, now = new Date()) {
  if (!body || typeof body !== 'object' || Array.isArray(body)) {
    throw new PublicCatalogError(400, 'The request must be a JSON object', 'INVALID_PAYLOAD');
  }
  const customer_name = field(body, 'customer_name', true);
  const customer_phone = field(body, 'customer_phone', true);
  const digits = customer_phone.replace(/[^0-9۰-۹٠-٩]/g, '').length;
  if (!PHONE.test(customer_phone) || digits < 5) throw new PublicCatalogError(400, '"customer_phone" is not a phone number', 'INVALID_PAYLOAD');
  const note = field(body, 'note', false);
  const size_name = field(body, 'size_name', false);
  const organizationId = idOf(body.organization_id);
  const productId = idOf(body.product_id);
  const notFound = () => new PublicCatalogError(404, 'No such product in a public catalog', 'NOT_FOUND');
  if (organizationId === null || productId === null) throw notFound();
  const [organization] = await read('organizations', { id: organizationId });
  if (!organization || !catalogEnabled(organization) || text(organization.status).toLowerCase() === 'suspended') throw notFound();
  const [product] = await read('products', { id: productId, organization_id: organizationId });
  if (!product || text(product.status) !== 'published') throw notFound();
  return {
    organization_id: organizationId,
    product_id: productId,
    product_title: text(product.title),
    size_name,
    customer_name,
    customer_phone,
    note,
    status: 'new',
    date_created: now.toISOString(),
  };
}

/** How many purchase requests are kept per window: from one visitor's address, and for one shop. */
export const INQUIRY_LIMITS = Object.freeze({ windowMs: 10 * 60_000, perAddress: 10, perShop: 60 });

/**
 * Refuses a purchase request once the visitor's address or the shop has used its window: `byAddress` and
 * `byShop` are the times (ms) of the requests kept in the window, oldest first. Throws a 429 naming when the
 * oldest of them leaves the window.
 */
export function checkInquiryLimit(byAddress, byShop, now, limits = INQUIRY_LIMITS) {
  const full = byAddress.length >= limits.perAddress ? byAddress : byShop.length >= limits.perShop ? byShop : null;
  if (!full) return;
  const retryAfterSeconds = Math.max(1, Math.ceil((full[0] + limits.windowMs - now) / 1000));
  const error = new PublicCatalogError(429, 'Too many purchase requests; try again in a few minutes', 'RATE_LIMITED');
  error.retryAfterSeconds = retryAfterSeconds;
  throw error;
}

/**
 * Counts kept purchase requests in a sliding window, per visitor address and per shop, so a script cannot
 * flood a shop's list. `take` throws a 429 once either has used its window, and counts nothing then. This
 * one keeps its counts in memory (one process); the peer keeps them in its database, which every instance shares.
 */
export function inquiryLimiter(limits = INQUIRY_LIMITS, clock = () => Date.now()) {
  const seen = new Map(); // key -> times of kept requests, oldest first
  const recent = (key, now) => {
    const times = (seen.get(key) ?? []).filter((time) => now - time < limits.windowMs);
    if (times.length) seen.set(key, times);
    else seen.delete(key);
    return times;
  };
  return {
    take(address, organizationId) {
      const now = clock();
      // Forget addresses that went quiet, so a stream of new addresses cannot grow the table for ever.
      if (seen.size > 10_000) for (const key of [...seen.keys()]) recent(key, now);
      const byAddress = recent(`address:${address}`, now);
      const byShop = recent(`shop:${organizationId}`, now);
      checkInquiryLimit(byAddress, byShop, now, limits);
      seen.set(`address:${address}`, [...byAddress, now]);
      seen.set(`shop:${organizationId}`, [...byShop, now]);
    },
  };
}
