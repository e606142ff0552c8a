import { describe, expect, it } from 'vitest';
import { translate, type TranslationTable } from './translate';

const products = { title: 'محصولات', count: '{count} کالا' };
const table: TranslationTable = {
  fa: {
    products,
    product: products,
    inventory: { safetyStock: 'ذخیره اطمینان', title: 'انبار' },
    onboarding: { stepOf: 'مرحله {current} از {total}', dashboard: { welcome: { title: 'خوش آمدید' } } },
    orders: { itemsCount: '{count} قلم' },
  },
  en: {
    products: { title: 'Products', count: '{count} items' },
    product: { title: 'Products', count: '{count} items' },
    inventory: { title: 'Inventory' },
    onboarding: { stepOf: 'Step {current} of {total}', dashboard: { welcome: { title: 'Welcome' } } },
    orders: { itemsCount: '{count} items' },
  },
};

const t = (locale: string, key: string, second?: unknown, third?: unknown) => translate(table, locale, key, second, third);

describe('translate', () => {
  it.each<[string, string, unknown, unknown, string]>([
    ['en', 'onboarding.stepOf', { current: 2, total: 9 }, undefined, 'Step 2 of 9'],
    ['en', 'inventory.safetyStock', undefined, undefined, 'ذخیره اطمینان'], // missing in English only
    ['en', 'inventory.safetyStock', 'Safety stock', undefined, 'ذخیره اطمینان'],
    ['en', 'nowhere.key', 'Fallback', undefined, 'Fallback'],
    ['en', 'nowhere.key', undefined, undefined, 'nowhere.key'],
    ['en', 'nowhere.key', '', undefined, 'nowhere.key'], // an empty default counts as none
    ['en', 'nowhere.key', { n: 1 }, 'a {n} b {n}', 'a 1 b 1'],
    ['en', 'nowhere.{n}', { n: 1 }, undefined, 'nowhere.1'], // the key itself is filled too
    ['en', 'nowhere.key', 'plain', 'ignored', 'plain'],
    ['en', 'nowhere.key', 42, 'Third', 'Third'], // a number is neither default nor map
    ['fa', 'orders.itemsCount', { count: 3 }, undefined, '3 قلم'],
    ['fa', 'products.title', undefined, undefined, 'محصولات'],
    ['fa', 'product.title', undefined, undefined, 'محصولات'],
    ['en', 'product.title', undefined, undefined, 'Products'],
    ['en', 'onboarding.dashboard.welcome.title', undefined, undefined, 'Welcome'],
    ['en', 'onboarding.dashboard', undefined, undefined, 'onboarding.dashboard'], // a group is not a text
    ['fa', 'onboarding.dashboard', 'Default', undefined, 'Default'],
    ['en', 'inventory.title.deeper', undefined, undefined, 'inventory.title.deeper'],
    ['de', 'inventory.title', undefined, undefined, 'انبار'], // no dictionary: Persian
    ['de', 'products.count', { count: 7 }, undefined, '7 کالا'],
    ['en', 'products.constructor', undefined, undefined, 'products.constructor'], // own entries only
    ['__proto__', 'products.title', undefined, undefined, 'محصولات'],
  ])('%s %s %j %j gives %j', (locale, key, second, third, expected) => {
    expect(t(locale, key, second, third)).toBe(expected);
  });

  it('inserts values literally and in one pass', () => {
    expect(t('en', 'products.count', { count: '$& {count}' })).toBe('$& {count} items');
    expect(t('en', 'onboarding.stepOf', { current: '{total}', total: 9 })).toBe('Step {total} of 9');
    expect(t('en', 'onboarding.stepOf', { current: 1 })).toBe('Step 1 of {total}');
    expect(t('en', 'onboarding.stepOf', { current: '۲', total: 9, unused: 'x' })).toBe('Step ۲ of 9');
  });
});
