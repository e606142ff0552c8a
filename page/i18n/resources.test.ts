import { describe, expect, it } from 'vitest';
import { resources } from './resources';

const TABLE_ORDER = [
  'common', 'navigation', 'dashboard', 'products', 'product', 'orders', 'order', 'inventory', 'purchasing',
  'customers', 'customer', 'sizeguides', 'settings', 'auth', 'reports', 'accounting', 'woocommerce',
  'onboarding', 'production',
];
const ALIASES = [['product', 'products'], ['order', 'orders'], ['customer', 'customers']] as const;
const allDictionariesWritten = Object.keys(import.meta.glob('./locales/fa/*.json')).length === 16;

describe.each(['fa', 'en'] as const)('the %s resource table', (language) => {
  const table = resources[language];

  it('lists its namespaces in the agreed order', () => {
    const names = Object.keys(table);
    if (allDictionariesWritten) expect(names).toEqual(TABLE_ORDER);
    else expect(names).toEqual(TABLE_ORDER.filter((name) => names.includes(name)));
  });

  // The program runs on Linux (and one day elsewhere): no text may name one platform's folders or rituals.
  it('names no one platform', () => {
    const platformWords = /Windows|ویندوز|AppData/;
    const named = Object.entries(table).flatMap(([namespace, dictionary]) =>
      Object.entries(dictionary as Record<string, unknown>).filter(([, text]) => typeof text === 'string' && platformWords.test(text)).map(([key]) => `${namespace}.${key}`),
    );
    expect([...new Set(named)]).toEqual([]);
  });

  it('gives each alias the very dictionary of its namespace', () => {
    for (const [alias, namespace] of ALIASES) {
      if (!(namespace in table)) continue;
      expect(table[alias]).toBe(table[namespace]);
    }
  });
});
