import { describe, expect, it } from 'vitest';
import { translate, type TranslationTable } from './translate';
import { localText, type CountedText } from './localTexts';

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
    ['fa', 'orders.itemsCount', { count: 3 }, undefined, '۳ قلم'], // a number in a Persian sentence: Persian digits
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

  // English picks the form by its plural rules; Persian keeps its one text (a number with a singular noun).
  const counted: TranslationTable = {
    fa: { customers: { orders: '{count} سفارش', label: 'سفارش', parties: { other: 'سایر', own: 'خودی' } } },
    en: {
      customers: {
        orders: { one: '{count} order', other: '{count} orders' },
        label: { one: 'order', other: 'orders' },
        parties: { other: 'Other party', own: 'Own' },
      },
    },
  };
  const note: CountedText = { fa: '{count} سفارش ثبت شد.', en: { one: '{count} order was saved.', other: '{count} orders were saved.' } };

  it.each<[unknown, string, string, string, string]>([
    [0, '0 orders', '۰ سفارش', '0 orders were saved.', '۰ سفارش ثبت شد.'],
    [1, '1 order', '۱ سفارش', '1 order was saved.', '۱ سفارش ثبت شد.'],
    [2, '2 orders', '۲ سفارش', '2 orders were saved.', '۲ سفارش ثبت شد.'],
    [21, '21 orders', '۲۱ سفارش', '21 orders were saved.', '۲۱ سفارش ثبت شد.'],
    [1.5, '1.5 orders', '۱.۵ سفارش', '1.5 orders were saved.', '۱.۵ سفارش ثبت شد.'],
    ['۱', '۱ order', '۱ سفارش', '۱ order was saved.', '۱ سفارش ثبت شد.'], // already in Persian digits
    ['1,000', '1,000 orders', '1,000 سفارش', '1,000 orders were saved.', '۱,۰۰۰ سفارش ثبت شد.'],
    ['many', 'many orders', 'many سفارش', 'many orders were saved.', 'many سفارش ثبت شد.'], // unreadable: the general form
  ])('count %j: en %j, fa %j; local texts en %j, fa %j', (count, english, persian, localEnglish, localPersian) => {
    expect(translate(counted, 'en', 'customers.orders', { count })).toBe(english);
    expect(translate(counted, 'fa', 'customers.orders', { count })).toBe(persian);
    expect(localText(note, 'en', { count: count as string | number })).toBe(localEnglish);
    expect(localText(note, 'fa', { count: count as string | number })).toBe(localPersian);
  });

  it.each<[string | number, string]>([
    [7, '۷'],
    ['12', '۱۲'],
    ['15%', '۱۵%'],
    ['cashier@a3.test', 'cashier@a3.test'], // an e-mail address as stored
    ['ORD-000123', 'ORD-000123'], // a document code as stored
  ])('a local Persian text shows %j as %j', (value, shown) => {
    expect(localText({ fa: '[{v}]', en: '[{v}]' }, 'fa', { v: value })).toBe(`[${shown}]`);
  });

  it.each<[string, string, unknown, string]>([
    ['en', 'customers.label', { count: 1 }, 'order'], // a label beside a number drawn elsewhere
    ['en', 'customers.label', { count: 3 }, 'orders'],
    ['en', 'customers.label', undefined, 'orders'], // no count: the general form
    ['en', 'customers.orders', { total: 1 }, '{count} orders'],
    ['de', 'customers.orders', { count: 1 }, '1 سفارش'], // no dictionary: Persian's one text
    ['fa', 'customers.orders', { count: '09121234567' }, '09121234567 سفارش'], // a text (a code, a phone) as given
    ['en', 'customers.orders.one', undefined, '{count} order'],
    ['en', 'customers.parties', undefined, 'customers.parties'], // a group that merely has an "other" key
    ['en', 'customers.parties.other', undefined, 'Other party'],
  ])('%s %s %j gives %j', (locale, key, params, expected) => {
    expect(translate(counted, locale, key, params)).toBe(expected);
  });

  it('inserts values literally and in one pass', () => {
    expect(t('en', 'products.count', { count: '$& {count}' })).toBe('$& {count} items');
    expect(t('en', 'onboarding.stepOf', { current: '{total}', total: 9 })).toBe('Step {total} of 9');
    expect(t('en', 'onboarding.stepOf', { current: 1 })).toBe('Step 1 of {total}');
    expect(t('en', 'onboarding.stepOf', { current: '۲', total: 9, unused: 'x' })).toBe('Step ۲ of 9');
  });
});
