import { afterEach, describe, expect, it } from 'vitest';
import { defaultPublicSite, firstVariantOf, formOf, publicSiteAddress, publicStorefrontLink, reachableOrigin, settingsToSave, settingsWithPublicSite, sliderStart } from './storefrontAdmin';

describe('public storefront link', () => {
  it.each([
    ['the configured site and the slug', { slug: 'aria' }, 'https://shop.example', 'https://shop.example/c/aria'],
    ['a Persian slug, encoded', { slug: 'آریا' }, 'https://shop.example', `https://shop.example/c/${encodeURIComponent('آریا')}`],
    ['no link without a slug (an id finds nothing)', { id: 7 }, 'https://shop.example', null],
    ['no link without a reachable site', { slug: 'aria' }, '', null],
    ['the site the shop set, over the build\'s', { slug: 'aria', settings: { public_site_url: 'https://aria.shop/store' } }, 'https://shop.example', 'https://aria.shop/store/c/aria'],
    ['the site the shop set, without a build setting', { slug: 'aria', settings: JSON.stringify({ public_site_url: 'https://aria.shop' }) }, '', 'https://aria.shop/c/aria'],
    ['a stored site that is no web address is passed over', { slug: 'aria', settings: { public_site_url: 'javascript:alert(1)' } }, 'https://shop.example', 'https://shop.example/c/aria'],
  ])('%s', (_case, organization, base, expected) => {
    expect(publicStorefrontLink(organization as never, base)).toBe(expected);
  });

  describe('without a site of the shop or the build', () => {
    afterEach(() => localStorage.clear());
    it.each([
      ['in cloud mode, the service the program talks to', 'https://cloud.example.ir/', true, 'https://cloud.example.ir'],
      ['in cloud mode, a service under a path', 'https://example.ir/pelmora/', true, 'https://example.ir/pelmora'],
      ['in local mode, no service (the shop is not there)', 'https://cloud.example.ir', false, ''],
    ])('%s', (_case, service, inCloud, expected) => {
      localStorage.setItem('pelmora_cloud_url', service);
      expect(defaultPublicSite(inCloud)).toBe(expected);
      expect(publicStorefrontLink({ slug: 'aria' } as never, defaultPublicSite(inCloud))).toBe(expected ? `${expected}/c/aria` : null);
    });
  });

  it.each([
    [{ protocol: 'pelmora:', hostname: 'app', origin: 'null' }, ''],
    [{ protocol: 'http:', hostname: '127.0.0.1', origin: 'http://127.0.0.1:5173' }, ''],
    [{ protocol: 'https:', hostname: 'app.shop.ir', origin: 'https://app.shop.ir' }, 'https://app.shop.ir'],
  ])('takes the page origin only where customers reach it: %o', (location, expected) => {
    expect(reachableOrigin(location)).toBe(expected);
  });
});

describe('the public site the owner types', () => {
  it.each([
    ['an address with a trailing slash', 'https://shop.example.com/', 'https://shop.example.com'],
    ['an address with a path', ' http://aria.ir/store// ', 'http://aria.ir/store'],
    ['a host name alone, taken as https', 'shop.example.com', 'https://shop.example.com'],
    ['a port in Persian digits', 'https://shop.example.com:۸۴۴۳', 'https://shop.example.com:8443'],
    ['an empty field: the build\'s default', '   ', ''],
    ['another scheme', 'ftp://shop.example.com', null],
    ['a script address', 'javascript:alert(1)', null],
    ['an address with a user', 'https://me:secret@shop.example.com', null],
    ['an address with a query', 'https://shop.example.com/?ref=1', null],
    ['a text that is no address', 'my shop', null],
  ])('%s', (_case, typed, expected) => {
    expect(publicSiteAddress(typed)).toBe(expected);
  });

  it('is kept with the other storefront settings, and taken out when emptied', () => {
    const organization = { id: 1, settings: { bio: 'Hi', public_site_url: 'https://old.example' } };
    expect(settingsWithPublicSite(organization, 'https://aria.shop')).toEqual({ bio: 'Hi', public_site_url: 'https://aria.shop' });
    expect(settingsWithPublicSite(organization, '')).toEqual({ bio: 'Hi' });
  });
});

describe('storefront settings', () => {
  it('takes a product\'s first variant by creation, whatever the list\'s order', () => {
    const variants = [{ id: 15, product_id: 1 }, { id: 9, product_id: 1 }, { id: 3, product_id: 2 }, { id: 12, product_id: '1' }];
    expect(firstVariantOf(variants, { id: 1 })?.id).toBe(9);
    expect(firstVariantOf(variants, { id: 4 })).toBeUndefined();
  });

  it('fills WhatsApp from the phone and saves it, keeping other settings and switching the catalog on', () => {
    const organization = { id: 1, phone: '021-555', settings: JSON.stringify({ theme: 'dark', catalog_enabled: false }) };
    const form = formOf(organization);
    expect(form).toEqual({ bio: '', whatsapp_number: '021-555', instagram: '' });
    expect(settingsToSave(organization, { ...form, bio: ' Hi ' })).toEqual({
      theme: 'dark', bio: ' Hi ', whatsapp_number: '021-555', instagram: '', catalog_enabled: true,
    });
  });

  it.each([
    [[96, 100, 104, 108], 100],
    [[100, 92], 88],
    [[0, 0], 80],
    [[22], 20],
  ])('starts a slider for values %o at %i', (values, expected) => {
    expect(sliderStart(values.map((value) => ({ measurement_id: 5, value })) as never, 5)).toBe(expected);
  });
});
