// The database narrows a product search to candidates before the exact rule decides. However Persian was
// typed or stored (Arabic letters, short vowels, non-joiners, Persian digits), the candidates must hold
// every product the rule finds.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { makeSqliteEngine } from '../../tests/support/store-engines';
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import type { StoredRecord } from '../store/records';
import { productMatches, variantsByProduct } from './catalog-read-fields';
import { candidateProducts, type FindAny } from './product-search-prefilter';

const ORG = 1;

const TITLES = [
  'پيراهن مردانه', // Arabic yeh
  'كت تك', // Arabic kaf
  'مانتوی مُدِلِ بهاره', // short vowels
  'تی‌شرت نخی', // a non-joiner inside the word
  'شلوار جین ۳۲', // Persian digits
  'کیف مدرسة', // teh marbuta
  'آستین بلند XL', // alef with madda, Latin
  'کلاه مؤسسه', // waw with hamza
  'دامن أبی', // alef with hamza
  'ژاکت زمستانی',
];
const PRODUCTS: StoredRecord[] = [
  ...TITLES.map((title, i) => ({ id: i + 1, organization_id: ORG, title })),
  { id: 11, organization_id: ORG + 1, title: 'پیراهن دیگران' },
];
const VARIANTS: StoredRecord[] = [
  { id: 1, organization_id: ORG, product_id: 5, sku: 'JN-32', color_name: 'مشكي' },
  { id: 2, organization_id: ORG, product_id: '2', sku: 'کد-۴۵' },
];

describe('product search candidates from the database', () => {
  let engine: Awaited<ReturnType<typeof makeSqliteEngine>>;
  let findAny: FindAny;
  beforeEach(async () => {
    engine = await makeSqliteEngine();
    const store: SqliteCollectionStore = engine.store;
    await store.unitOfWork((unit) => {
      PRODUCTS.forEach((p) => unit.put('products', p));
      VARIANTS.forEach((v) => unit.put('product_variants', v));
    });
    findAny = (...query) => store.findAny(...query);
  });
  afterEach(() => engine.dispose());

  const byRule = (search: string) => {
    const variantsOf = variantsByProduct(VARIANTS);
    return PRODUCTS.filter((p) => p.organization_id === ORG && productMatches(search, p, variantsOf.get(p.id as number) ?? [], {})).map((p) => p.id);
  };

  // Nothing else in these stored texts holds the words, so the candidates are exactly the matches.
  it.each<[string, number[]]>([
    ['پیراهن', [1]],
    ['پيراهن', [1]], // typed on an Arabic keyboard
    ['کت', [2, 10]],
    ['مدل', [3]],
    ['مدل مانتوی', [3]],
    ['تی', [4, 7]],
    ['شرت', [4]],
    ['تیشرت', []], // the stored non-joiner splits the word
    ['32', [5]],
    ['جین ۳۲', [5]],
    ['مدرسه', [6]],
    ['استین xl', [7]],
    ['موسسه', [8]],
    ['ابی', [9]],
    ['مشکی', [5]], // a variant's colour
    ['شلوار مشکی', [5]],
    ['کد ۴۵', [2]], // a variant's code
    ['ژاکت مشکی', []],
  ])('"%s" finds %j', async (search, expected) => {
    expect(byRule(search)).toEqual(expected);
    const candidates = await candidateProducts(findAny, search, {}, ORG);
    expect(candidates && [...candidates].sort((a, b) => a - b)).toEqual(expected);
  });

  it.each(['پیراهنxl', 'ça', 'x.l'])('cannot narrow "%s": the caller reads every product', async (search) => {
    expect(await candidateProducts(findAny, search, {}, ORG)).toBeNull();
  });
});
