// The storefront administration's rules: the public link customers get, the settings a save writes, and
// where the simulator's sliders start.
import { latinDigits, storedCode } from '../i18n/numberEntry';
import { cloudServiceAddress } from '../store/cloud/directusClient';
import { storageManager } from '../store/storage';
import { settingsOf, variantsOf, type Row } from './storefrontData';

const env = import.meta.env as Record<string, string | undefined>;
/** The public site that serves storefronts; inside the desktop host the page's own origin is unreachable. */
export const PUBLIC_SITE_URL = (env.VITE_PELMORA_PUBLIC_SITE_URL ?? '').replace(/\/+$/, '');

/** Where the page itself is served from, when customers could reach it there too. */
export function reachableOrigin(location: Pick<Location, 'protocol' | 'hostname' | 'origin'> | undefined = globalThis.window?.location): string {
  if (!location || !/^https?:$/.test(location.protocol)) return '';
  if (/^(localhost|127\.\d+\.\d+\.\d+|\[?::1\]?)$/i.test(location.hostname)) return '';
  return location.origin;
}

/**
 * Where the link points when the shop set no site: the build's public site, else (in cloud mode) the cloud
 * service the program talks to, which serves every shop's storefront and its catalog to anyone, else the
 * page's own origin where customers reach it.
 */
export function defaultPublicSite(inCloud = storageManager.getMode() === 'cloud_synced'): string {
  return PUBLIC_SITE_URL || (inCloud ? cloudServiceAddress() : '') || reachableOrigin();
}

/**
 * The public site as the owner typed it, made plain: an http(s) address without user, query or fragment,
 * and without trailing slashes; "" for an empty field; null for anything else.
 */
export function publicSiteAddress(typed: string): string | null {
  const text = latinDigits(typed.trim());
  if (text === '') return '';
  let address: URL;
  try {
    address = new URL(/^[a-z][a-z0-9+.-]*:\/\//i.test(text) ? text : `https://${text}`);
  } catch {
    return null;
  }
  if (!/^https?:$/.test(address.protocol) || !address.hostname || address.username || address.password || address.search || address.hash) return null;
  return `${address.origin}${address.pathname}`.replace(/\/+$/, '');
}

/** The public site the shop set among its storefront settings; "" when it set none. */
export function storedPublicSite(organization: Row | null): string {
  const stored = settingsOf(organization).public_site_url;
  return typeof stored === 'string' ? (publicSiteAddress(stored) ?? '') : '';
}

/** Every setting the organization holds with the public site set, or taken out for the build's default. */
export function settingsWithPublicSite(organization: Row, site: string): Record<string, unknown> {
  const { public_site_url: _old, ...rest } = settingsOf(organization);
  return site ? { ...rest, public_site_url: site } : rest;
}

/**
 * The storefront's public link: the site the shop set, else the default site, then "/c/" and the slug. A
 * storefront is found by its slug alone, so without one there is no link.
 */
export function publicStorefrontLink(organization: Row | null, fallback = defaultPublicSite()): string | null {
  const slug = typeof organization?.slug === 'string' ? organization.slug.trim() : '';
  const base = storedPublicSite(organization) || fallback;
  if (!base || !slug) return null;
  return `${base}/c/${encodeURIComponent(slug)}`;
}

export interface StorefrontForm {
  bio: string;
  whatsapp_number: string;
  instagram: string;
}

export function formOf(organization: Row | null): StorefrontForm {
  const settings = settingsOf(organization);
  return {
    bio: String(settings.bio ?? ''),
    whatsapp_number: String(settings.whatsapp_number || organization?.phone || ''),
    instagram: String(settings.instagram ?? ''),
  };
}

/** Every setting the organization holds, the form's three as typed, and the catalog switched on. */
export function settingsToSave(organization: Row, form: StorefrontForm): Record<string, unknown> {
  return { ...settingsOf(organization), bio: form.bio, whatsapp_number: storedCode(form.whatsapp_number), instagram: form.instagram, catalog_enabled: true };
}

/** A product's first variant by creation: the lowest id, in whatever order the list came. */
export function firstVariantOf(variants: Row[], product: Row): Row | undefined {
  let first: Row | undefined;
  for (const variant of variantsOf(variants, product)) {
    if (first === undefined || Number(variant.id) < Number(first.id)) first = variant;
  }
  return first;
}

/** A slider starts a little under the middle garment value of its measurement, else at 80. */
export function sliderStart(values: Row[], measurementId: unknown): number {
  const positive = values
    .filter((v) => Number(v.measurement_id) === Number(measurementId) && Number(v.value) > 0)
    .map((v) => Number(v.value));
  if (positive.length === 0) return 80;
  return Math.max(20, positive[Math.floor(positive.length / 2)]! - 4);
}
