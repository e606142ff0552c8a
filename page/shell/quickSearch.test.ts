import { describe, expect, it, vi } from 'vitest';
import { accessOf } from '../account/memberRole';
import type { RoleName } from '../account/roles';
import { translate } from '../i18n/translate';
import { resources } from '../i18n/resources';
import { foldPaletteText, PALETTE_ENTRY_COUNT, paletteEntries, searchPalette, type PaletteContext } from './quickSearch';

function context(role: RoleName, locale = 'fa', extra: Partial<PaletteContext> = {}): PaletteContext {
  const access = accessOf(role);
  return {
    t: (key, second, third) => translate(resources, locale, key, second, third),
    permissions: access.permissions,
    isOwner: access.isOwner,
    desktop: false,
    setTheme: () => {},
    onSyncNow: () => {},
    onOpenCreateOrg: () => {},
    onOpenFeedback: () => {},
    ...extra,
  };
}

const ids = (role: RoleName, query: string, locale = 'fa', extra: Partial<PaletteContext> = {}) =>
  searchPalette(paletteEntries(context(role, locale, extra)), query).map((e) => e.id);

describe('the palette entries', () => {
  it('hold the 46 entries, all present for an owner in the desktop host', () => {
    expect(PALETTE_ENTRY_COUNT).toBe(46);
    expect(paletteEntries(context('owner', 'fa', { desktop: true }))).toHaveLength(46);
  });

  it('list the first ten present entries for an empty query', () => {
    expect(ids('owner', '')).toEqual([
      'nav_dashboard', 'nav_order_create', 'nav_order_all', 'nav_customers', 'nav_inv_overview',
      'nav_inv_barcodes', 'nav_inv_movements', 'nav_inv_transfers', 'nav_inv_warehouses', 'nav_inv_locations',
    ]);
    expect(ids('sales', '   ')).toEqual([
      'nav_dashboard', 'nav_order_create', 'nav_order_all', 'nav_customers', 'nav_inv_overview',
      'nav_inv_barcodes', 'nav_inv_movements', 'nav_prod_all', 'nav_prod_variants', 'nav_prod_sizeguides',
    ]);
  });

  it.each([
    ['the Arabic kaf and yeh', '\u0643\u064A\u0641', ['nav_prod_all']],
    ['a non-joiner between words', 'راهنمای\u200Cسایز', ['nav_prod_sizeguides']],
    ['a word typed without its non-joiner', 'دستهبندی', ['nav_cat_categories']],
    ['a word typed with a space for its non-joiner', 'دسته بندی', ['nav_cat_categories']],
    ['spaces around LIGHT', '  LIGHT ', ['nav_set_appearance', 'act_theme_light']],
    ['sync in Persian', 'sync', ['nav_wc_overview', 'nav_set_sync', 'act_sync_now']],
  ])('match %s', (_name, query, expected) => {
    expect(ids('owner', query)).toEqual(expected);
  });

  it('search the titles of the interface language', () => {
    expect(ids('owner', 'event logs', 'en')).toEqual(['nav_wc_logs']);
    expect(ids('owner', 'event logs', 'fa')).toEqual([]);
  });

  it('offer the updater only inside the desktop host', () => {
    expect(ids('owner', 'update')).toEqual([]);
    expect(ids('owner', 'update', 'fa', { desktop: true })).toEqual(['nav_set_updater']);
  });

  it('leave out the actions that are not given', () => {
    const none = { onSyncNow: undefined, onOpenCreateOrg: undefined, onOpenFeedback: undefined };
    expect(ids('owner', 'sync', 'fa', none)).toEqual(['nav_wc_overview', 'nav_set_sync']);
  });

  it('run the theme actions with their mode', () => {
    const setTheme = vi.fn();
    const entries = paletteEntries(context('viewer', 'fa', { setTheme }));
    for (const id of ['act_theme_light', 'act_theme_dark', 'act_theme_system']) entries.find((e) => e.id === id)!.action!();
    expect(setTheme.mock.calls).toEqual([['light'], ['dark'], ['system']]);
  });
});

describe('the palette folding', () => {
  it.each([
    ['\u064A\u0649\u0643', '\u06CC\u06CC\u06A9'],
    ['  A\u200BB\u200C  C  ', 'a b c'],
    ['\u0629', '\u0629'],
    ['\u0623\u0622', '\u0623\u0622'],
  ])('folds %j to %j', (text, folded) => {
    expect(foldPaletteText(text)).toBe(folded);
  });
});
