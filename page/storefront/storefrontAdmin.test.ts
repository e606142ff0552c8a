import { describe, expect, it } from 'vitest';
import { formOf, publicStorefrontLink, reachableOrigin, settingsToSave, sliderStart } from './storefrontAdmin';

describe('public storefront link', () => {
  it.each([
    ['the configured site and the slug', { slug: 'aria' }, 'https://shop.example', 'https://shop.example/c/aria'],
    ['a Persian slug, encoded', { slug: 'آریا' }, 'https://shop.example', `https://shop.example/c/${encodeURIComponent('آریا')}`],
    ['no link without a slug (an id finds nothing)', { id: 7 }, 'https://shop.example', null],
    ['no link without a reachable site', { slug: 'aria' }, '', null],
  ])('%s', (_case, organization, base, expected) => {
    expect(publicStorefrontLink(organization as never, base)).toBe(expected);
  });

  it.each([
    [{ protocol: 'pelmora:', hostname: 'app', origin: 'null' }, ''],
    [{ protocol: 'http:', hostname: '127.0.0.1', origin: 'http://127.0.0.1:5173' }, ''],
    [{ protocol: 'https:', hostname: 'app.shop.ir', origin: 'https://app.shop.ir' }, 'https://app.shop.ir'],
  ])('takes the page origin only where customers reach it: %o', (location, expected) => {
    expect(reachableOrigin(location)).toBe(expected);
  });
});

describe('storefront settings', () => {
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
