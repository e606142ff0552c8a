// The public storefront of the fake service, under /public-catalog as on the peer (the page reaches it under
// "/api"); the rules are the peer's own.
import { PublicCatalogError, inquiryLimiter, inquiryRecord, publicCatalogAnswer, publicShop } from '../../cloud-peer/lib/public-catalog.mjs';
import { SITE_HEADERS, decodedSlug, siteFile, sitePage, storefrontSlugOf } from '../../cloud-peer/lib/storefront-site.mjs';
import { ServiceError } from './http.mjs';
import { insert, rows } from './state.mjs';

const PREFIX = '/public-catalog/';

function reader(state) {
  return async (collection, where) =>
    rows(state, collection).filter((row) => Object.entries(where).every(([name, value]) => {
      const held = row[name] !== null && typeof row[name] === 'object' ? row[name].id : row[name];
      return String(held ?? '') === String(value);
    }));
}

export async function publicCatalogRoute(state, call) {
  if (!call.path.startsWith(PREFIX)) return undefined;
  const rest = call.path.slice(PREFIX.length);
  try {
    if (rest === 'inquiry' && call.method === 'POST') {
      const kept = await inquiryRecord(reader(state), call.body);
      state.inquiryLimiter ??= inquiryLimiter();
      state.inquiryLimiter.take(call.address ?? '', kept.organization_id);
      const record = insert(state, 'catalog_inquiries', kept);
      return { data: { id: record.id } };
    }
    if (call.method !== 'GET' || !rest || rest.includes('/')) return undefined;
    let slug;
    try {
      slug = decodeURIComponent(rest);
    } catch {
      return undefined;
    }
    const answer = await publicCatalogAnswer(reader(state), slug);
    if (!answer) throw new PublicCatalogError(404, 'No public catalog at this address', 'NOT_FOUND');
    return { raw: answer, type: 'application/json' };
  } catch (error) {
    if (error instanceof PublicCatalogError) throw new ServiceError(error.status, error.message, error.code);
    throw error;
  }
}

/** The storefront page at "/c/<slug>" and "/catalog/<slug>" and its files, as the peer serves them. */
export async function storefrontSiteRoute(state, call, rawPath) {
  if (call.method !== 'GET') return undefined;
  const file = siteFile(state.storefrontDir, rawPath);
  if (file) return { raw: file.body, type: file.type };
  const piece = storefrontSlugOf(rawPath);
  if (piece === null) return undefined;
  const page = sitePage(state.storefrontDir);
  if (!page) throw new ServiceError(503, 'The storefront is not available yet.', 'SERVICE_UNAVAILABLE');
  const slug = decodedSlug(piece);
  const shop = slug === null ? null : await publicShop(reader(state), slug);
  return { raw: page, type: 'text/html; charset=utf-8', status: shop ? 200 : 404, headers: SITE_HEADERS };
}
