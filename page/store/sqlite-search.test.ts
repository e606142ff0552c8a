// The desktop engine's search tables, reads sent together and kept id counters, over a real SQLite; and
// the longest search statement prepared by the system's own SQLite library, which the host links.
import { execFileSync } from 'node:child_process';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createSqliteBridge, type SqliteBridge } from '../../tests/support/sqlite-bridge';
import { setBridgeTransport, type BridgeRequest } from '../platform/bridge';
import type { FieldMatch } from './record-store';
import type { StoredRecord } from './records';
import { DATA_RESTORED_EVENT, REBUILD_PART, SqliteCollectionStore } from './sqlite-collection-store';
import { schemaStatements } from './sqlite-schema';
import { searchedCollection, searchWords } from './search-index';
import { rebuildSearchTable, searchSchemaStatements, withParentPage } from './sqlite-search';

const ORG = 1;

describe('SQLite engine search and bridge calls', () => {
  let bridge: SqliteBridge;
  let sent: BridgeRequest[];
  const stores: SqliteCollectionStore[] = [];
  const start = async () => {
    setBridgeTransport((request) => {
      sent.push(request);
      return bridge.transport(request);
    });
    const store = new SqliteCollectionStore({ useDatabase: () => true });
    stores.push(store);
    await store.init();
    sent = [];
    return store;
  };
  const db = () => bridge.database('pelmora.db');
  const found = async (store: SqliteCollectionStore, collection: 'products' | 'product_variants', searched: string) =>
    (await store.queryPage(collection, { organizationId: ORG, searched, limit: 100 })).items.map((r) => r.id);

  async function seed(store: SqliteCollectionStore, records: Array<[string, StoredRecord]>) {
    await store.unitOfWork((u) => records.forEach(([c, r]) => u.put(c as 'products', { organization_id: ORG, ...r })));
  }

  beforeEach(() => {
    bridge = createSqliteBridge();
    sent = [];
    vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    stores.splice(0).forEach((s) => s.dispose());
    bridge.close();
    setBridgeTransport(null);
    vi.restoreAllMocks();
  });

  describe('the search tables follow every unit of work', () => {
    let store: SqliteCollectionStore;
    beforeEach(async () => {
      store = await start();
      await seed(store, [
        ['colors', { id: 1, name: 'قرمز' }],
        ['sizes', { id: 1, name: 'XL' }],
        ['brands', { id: 1, name: 'Zara' }],
        ['products', { id: 1, title: 'پیراهن نخی', brand_id: 1 }],
        ['products', { id: 2, title: 'کت', sku: 'KT-۱۲' }],
        ['product_variants', { id: 10, product_id: 1, sku: 'SH-1', color_id: 1, size_id: '1', barcode: '۶۲۶۰۱۲۳' }],
        ['product_variants', { id: 11, product_id: '2', sku: 'KT-12-S' }],
      ]);
    });

    it.each([
      ['a title word', 'products', 'پیراهن', [1]],
      ['a word of two letters (shorter than a trigram)', 'products', 'کت', [2]],
      ['Arabic yeh, and a brand name', 'products', 'پيراهن zara', [1]],
      ['a brand name', 'products', 'zara', [1]],
      ['colour and size of a variant, through the product', 'products', 'قرمز xl', [1]],
      ['a barcode typed in ASCII digits, stored in Persian ones', 'products', '6260123', [1]],
      ['a code typed in Persian digits', 'products', 'kt ۱۲', [2]],
      ['colour and size words, among variants', 'product_variants', 'قرمز XL', [10]],
      ['a product title word, among variants', 'product_variants', 'نخي', [10]],
      ['a word nothing holds', 'product_variants', 'ابریشم', []],
      ['a two-letter word of a variant only, through the product', 'products', 'xl', [1]],
      ['a long word, then a short one of a variant checked on its hits', 'products', 'پیراهن sh', [1]],
      ['a short word in neither a product nor its variants', 'products', 'zz', []],
    ] as const)('finds by %s', async (_case, collection, searched, expected) => {
      expect(await found(store, collection, searched)).toEqual(expected);
    });

    it('follows renames, deletions and new records, including a colour renamed', async () => {
      await seed(store, [['colors', { id: 1, name: 'سبز' }]]);
      expect([await found(store, 'products', 'قرمز'), await found(store, 'product_variants', 'سبز')]).toEqual([[], [10]]);
      await store.deleteItem('product_variants', 10);
      await seed(store, [['products', { id: 3, title: 'پیراهن مردانه' }]]);
      expect([await found(store, 'products', 'سبز'), await found(store, 'products', 'پیراهن')]).toEqual([[], [3, 1]]);
      expect(db().prepare('SELECT COUNT(*) AS n FROM search_product_variants').get()).toEqual({ n: 1 });
    });

    it("finds a product by its variants' short words as they are added, moved, renamed and deleted", async () => {
      const short = async (word: string) => found(store, 'products', word);
      await seed(store, [['product_variants', { id: 12, product_id: 1, sku: 'QZ' }]]);
      expect(await short('qz')).toEqual([1]);
      await seed(store, [['product_variants', { id: 12, product_id: 2, sku: 'QZ' }]]);
      expect(await short('qz')).toEqual([2]);
      await seed(store, [['colors', { id: 1, name: 'یو' }]]);
      expect([await short('یو'), await short('xl')]).toEqual([[1], [1]]);
      await store.deleteItem('product_variants', 12);
      expect(await short('qz')).toEqual([]);
      await seed(store, [['products', { id: 2, title: 'بلوز', sku: 'KT-۱۲' }]]);
      expect([await short('کت'), await short('kt')]).toEqual([[], [2]]);
      db().exec("UPDATE search_meta SET version = 'old'");
      const again = await start();
      expect([await found(again, 'products', 'xl'), await found(again, 'products', 'یو')]).toEqual([[1], [1]]);
    });

    it('is built anew at start when missing or folded another way, and after a restore', async () => {
      db().exec("DELETE FROM search_products; UPDATE search_meta SET version = 'old' WHERE collection = 'products'");
      db().exec("INSERT INTO products (id, organization_id, data) VALUES (4, 1, '{\"id\":4,\"organization_id\":1,\"title\":\"مانتو\"}')");
      expect(await found(store, 'products', 'مانتو')).toEqual([]);
      const again = await start();
      expect(await found(again, 'products', 'مانتو پیراهن')).toEqual([]);
      expect(await found(again, 'products', 'مانتو')).toEqual([4]);
      db().exec("INSERT INTO products (id, organization_id, data) VALUES (5, 1, '{\"id\":5,\"organization_id\":1,\"title\":\"مانتو بلند\"}')");
      window.dispatchEvent(new Event(DATA_RESTORED_EVENT));
      await vi.waitFor(async () => expect(await found(again, 'products', 'مانتو')).toEqual([5, 4]));
      // The restored table's largest id is read again, so new ids stay above it.
      await vi.waitFor(async () => expect(await again.nextId('products')).toBeGreaterThan(5));
    });

    it('is filled anew a part at a time, missing no record at the parts\' edges', async () => {
      const count = REBUILD_PART * 2 + 1;
      db().exec(
        `WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < ${99 + count}) ` +
          "INSERT INTO products (id, organization_id, data) SELECT i, 1, json_object('id', i, 'organization_id', 1, 'title', 'ژاکت k' || i || 'z') FROM n; " +
          "UPDATE search_meta SET version = 'old' WHERE collection = 'products'",
      );
      const again = await start();
      const edges = [100, 99 + REBUILD_PART, 100 + REBUILD_PART, 99 + count];
      const hits = await Promise.all(edges.map(async (id) => (await found(again, 'products', `k${id}z`))[0]));
      expect(hits).toEqual(edges);
      expect((await again.queryPage('products', { organizationId: ORG, searched: 'ژاکت', limit: 1 })).totalCount).toBe(count);
    });

    it('pages a search with its total from one statement', async () => {
      sent = [];
      const page = await store.queryPage('products', { organizationId: ORG, searched: '1', limit: 1, page: 2 });
      expect([page.items.map((p) => p.id), page.totalCount, page.totalPages]).toEqual([[1], 2, 2]);
      expect(sent.map((r) => r.command)).toEqual(['plugin:sql|select']);
      const past = await store.queryPage('products', { organizationId: ORG, searched: '1', limit: 1, page: 5 });
      expect([past.items, past.totalCount]).toEqual([[], 2]);
    });
  });

  describe('short words in lists whose records stand alone (orders, customers)', () => {
    let store: SqliteCollectionStore;
    beforeEach(async () => {
      store = await start();
      await seed(store, [
        ['customers', { id: 1, name: 'علی رضایی', phone: '09121234567' }],
        ['customers', { id: 2, name: 'مریم احمدی', phone: '۰۹۳۵۷۷۷۸۸۹۹' }],
        ['customers', { id: 3, name: 'سارا' }],
        ['customers', { id: 4, organization_id: 2, name: 'علی کریمی' }],
        ['orders', { id: 10, order_number: 'ORD-۱۲', customer_id: 1, status: 'completed', date_created: '2025-03-01T10:00:00.000Z' }],
        ['orders', { id: 11, order_number: 'ORD-13', customer_id: '2', status: 'draft', notes: 'تحویل فوری', date_created: '2025-03-05T10:00:00.000Z' }],
        // Same instant as 11: the later id comes first, as the list orders them.
        ['orders', { id: 12, order_number: 'ORD-112', customer_id: 3, status: 'completed', date_created: '2025-03-05T10:00:00.000Z' }],
        ['orders', { id: 13, order_number: 'ORD-20', customer_name: 'رضا', status: 'completed', date_created: '2025-02-01T10:00:00.000Z' }],
        ['orders', { id: 14, organization_id: 2, order_number: 'ORD-12', customer_id: 4, status: 'completed', date_created: '2025-03-10T10:00:00.000Z' }],
      ]);
    });
    const newestFirst = { field: 'date_created', direction: 'desc' } as const;
    const orders = (searched: string, more: { where?: FieldMatch; page?: number; limit?: number; totalCap?: number } = {}) =>
      store.queryPage('orders', { organizationId: ORG, searched, orderBy: newestFirst, limit: 25, ...more });

    it.each([
      ['one Persian letter, typed as Arabic yeh', 'ي', [11, 10]],
      ['two letters inside a name (another organization left out)', 'لی', [10]],
      ['two letters of a name the order carries', 'رض', [10, 13]],
      ['Persian digits, in an order number and a telephone', '۱۲', [12, 10]],
      ['the same digits typed in ASCII', '12', [12, 10]],
      ['ASCII digits of a telephone stored in Persian digits', '99', [11]],
      ['two short words, both held', 'سا ۱۱', [12]],
      ['two letters nothing holds', 'zz', []],
    ])('orders: %s', async (_case, searched, expected) => {
      const page = await orders(searched);
      expect([page.items.map((o) => o.id), page.totalCount]).toEqual([expected, expected.length]);
    });

    it.each([
      ['ی', [2, 1]],
      ['لی', [1]],
      ['ا', [3, 2, 1]],
      ['۹۹', [2]],
    ])('customers, newest first: "%s"', async (searched, expected) => {
      const page = await store.queryPage('customers', { organizationId: ORG, searched, limit: 25 });
      expect([page.items.map((c) => c.id), page.totalCount]).toEqual([expected, expected.length]);
    });

    it('pages and filters with exact totals, one statement a page', async () => {
      sent = [];
      const second = await orders('ی', { limit: 1, page: 2 });
      expect([second.items.map((o) => o.id), second.totalCount, second.totalPages]).toEqual([[10], 2, 2]);
      expect(sent.map((r) => r.command)).toEqual(['plugin:sql|select']);
      const past = await orders('ی', { limit: 1, page: 5 });
      expect([past.items, past.totalCount]).toEqual([[], 2]);
      const completed = await orders('۱۲', { where: { status: 'completed' } });
      expect([completed.items.map((o) => o.id), completed.totalCount]).toEqual([[12, 10], 2]);
      const drafts = await orders('ی', { where: { status: 'draft' } });
      expect([drafts.items.map((o) => o.id), drafts.totalCount]).toEqual([[11], 1]);
    });

    it('counts short words no further than a cap, the page unchanged', async () => {
      const capped = await orders('ی', { limit: 1, totalCap: 1 });
      expect([capped.items.map((o) => o.id), capped.totalCount, capped.totalIsCapped]).toEqual([[11], 1, true]);
      expect((await orders('ی', { limit: 1, totalCap: 2 })).totalIsCapped).toBeUndefined();
    });

    it('follows a changed date and name, and rebuilds a table an older version left', async () => {
      await seed(store, [['orders', { id: 10, order_number: 'ORD-۱۲', customer_id: 1, status: 'completed', date_created: '2025-04-01T10:00:00.000Z' }]]);
      await seed(store, [['customers', { id: 3, name: 'سارا یزدی' }]]);
      expect((await orders('ی')).items.map((o) => o.id)).toEqual([10, 12, 11]);
      db().exec(
        'DROP TABLE search_orders_fts; DROP TABLE search_orders; ' +
          'CREATE TABLE search_orders (id INTEGER PRIMARY KEY, organization_id INTEGER, parent_id INTEGER, text TEXT NOT NULL, family TEXT); ' +
          "UPDATE search_meta SET version = 'old' WHERE collection = 'orders'",
      );
      store = await start();
      expect((await orders('ی')).items.map((o) => o.id)).toEqual([10, 12, 11]);
    });
  });

  describe('variants found through their own and their product\'s text', () => {
    let store: SqliteCollectionStore;
    beforeEach(async () => {
      store = await start();
      await seed(store, [
        ['colors', { id: 1, name: 'قرمز' }],
        ['colors', { id: 2, name: 'سبز' }],
        ['products', { id: 1, title: 'پیراهن نخی', sku: 'P-100' }],
        ['products', { id: 2, title: 'کت مردانه' }],
        ['products', { id: 3, organization_id: 2, title: 'پیراهن' }],
        ['product_variants', { id: 10, product_id: 1, sku: 'SH-1', color_id: 1 }],
        ['product_variants', { id: 11, product_id: 1, sku: 'SH-2', color_id: 2 }],
        ['product_variants', { id: 12, product_id: 2, sku: 'KT-43', color_id: 1 }],
        ['product_variants', { id: 13, product_id: 2, sku: 'PX', barcode: '۴۳۲۱' }],
        ['product_variants', { id: 14, organization_id: 2, product_id: 3, sku: 'ZR-1' }],
        // Its product is gone: only its own text is searched.
        ['product_variants', { id: 15, product_id: 99, sku: 'نخی-9' }],
      ]);
    });

    const cases = [
      ['a title word', 'پیراهن', [11, 10]],
      ['a title word and a colour', 'پیراهن قرمز', [10]],
      ['a colour alone', 'قرمز', [12, 10]],
      ['a short title word and two digits of a SKU or a barcode', 'کت 43', [13, 12]],
      ['own text, and a product of the word', 'نخی', [15, 11, 10]],
      ['a title word and one digit, in a SKU or a barcode in Persian digits', 'مردانه 4', [13, 12]],
      ['short words only', 'sh', [11, 10]],
      ['a short word of a colour and one of a SKU', 'ق sh', [10]],
      ['a word of the product of another organization', 'zr', []],
      ['a word nothing holds', 'ابریشم', []],
    ] as const;

    it.each(cases)('finds by %s, with an exact total', async (_case, searched, expected) => {
      const page = await store.queryPage('product_variants', { organizationId: ORG, searched, limit: 25 });
      expect([page.items.map((v) => v.id), page.totalCount]).toEqual([expected, expected.length]);
    });

    it.each(cases)('finds by %s alike whether a word leads or one pass reads every row, counted to the end or to a cap', async (_case, searched, expected) => {
      const words = searchWords(searched);
      const read = (driving: string | null, countUpTo?: number) => {
        const values: unknown[] = [];
        const add = (v: unknown) => `$${values.push(v)}`;
        const query = withParentPage(
          add,
          searchedCollection('product_variants')!,
          words,
          driving,
          (c) => `(${c} = ${add(ORG)} OR ${c} IS NULL)`,
          null,
          { limit: 25, offset: 0 },
          countUpTo,
        );
        const rows = db().prepare(query).all(Object.fromEntries(values.map((v, i) => [i + 1, v]))) as Array<{ data: string; total: number }>;
        return [rows.map((r) => (JSON.parse(r.data) as StoredRecord).id), rows[0]?.total ?? 0];
      };
      const ways = [null, ...words.filter((w) => [...w].length >= 3)];
      expect(ways.flatMap((way) => [read(way), read(way, 30)])).toEqual(ways.flatMap(() => [[expected, expected.length], [expected, expected.length]]));
    });

    // Pages of one, so the cap (not the page's end) is where counting stops; a page past the cap counts to its end.
    it.each([
      ['a word with a parent, counted to the cap', 'نخی', 2, 1],
      ['a word with a parent, exactly the cap', 'پیراهن', 2, 1],
      ['short words only, one pass', 'sh', 1, 1],
      ['a word nothing holds', 'ابریشم', 1, 1],
      ['no search', '', 3, 1],
      ['no search, a page past the cap', '', 2, 4],
      ['a word with a parent, a page past the cap', 'نخی', 1, 2],
    ] as const)('a capped total: %s', async (_case, searched, cap, number) => {
      const query = { organizationId: ORG, ...(searched ? { searched } : {}), limit: 1, page: number };
      const exact = await store.queryPage('product_variants', query);
      const capped = await store.queryPage('product_variants', { ...query, totalCap: cap });
      const stop = Math.max(cap, number);
      expect(capped.items).toEqual(exact.items);
      expect([capped.totalCount, capped.totalIsCapped, capped.totalPages]).toEqual(
        exact.totalCount > stop ? [stop, true, stop] : [exact.totalCount, undefined, exact.totalPages],
      );
    });

    it('narrows to a category, and pages with the total', async () => {
      const inCategory = await store.queryPage('product_variants', { organizationId: ORG, searched: 'قرمز', whereIn: { product_id: [2] }, limit: 25 });
      expect([inCategory.items.map((v) => v.id), inCategory.totalCount]).toEqual([[12], 1]);
      const second = await store.queryPage('product_variants', { organizationId: ORG, searched: 'نخی', limit: 2, page: 2 });
      expect([second.items.map((v) => v.id), second.totalCount, second.totalPages]).toEqual([[10], 3, 2]);
      const past = await store.queryPage('product_variants', { organizationId: ORG, searched: 'نخی', limit: 2, page: 5 });
      expect([past.items, past.totalCount]).toEqual([[], 3]);
    });
  });

  describe('bridge calls of a unit of work', () => {
    it('draws ids without asking the database, and sends reads made together as one call', async () => {
      const store = await start();
      await seed(store, [['inventory_items', { id: 1, variant_id: 7, quantity: 3 }], ['inventory_items', { id: 2, variant_id: 8, quantity: 1 }]]);
      sent = [];
      await store.unitOfWork(async (u) => {
        const ids = [await u.nextId('orders'), await u.nextId('order_items'), await u.nextId('order_items')];
        expect(new Set(ids).size).toBe(3);
        const [booked, first, second] = await Promise.all([
          u.findByReference('inventory_movements', 'order', ids[0]),
          u.find('inventory_items', { variant_id: 7 }, ORG),
          u.find('inventory_items', { variant_id: 8 }, ORG),
        ]);
        expect([booked, first.map((r) => r.quantity), second.map((r) => r.quantity)]).toEqual([[], [3], [1]]);
        u.put('orders', { id: ids[0], organization_id: ORG });
      });
      expect(sent.map((r) => r.command)).toEqual(['plugin:sql|select', 'plugin:sql|execute_batch']);
    });

    it('answers each read on its own when one of those sent together fails', async () => {
      const store = await start();
      await seed(store, [['colors', { id: 1, name: 'آبی' }]]);
      db().exec('DROP TABLE sizes');
      const [colors, sizes] = await Promise.all([store.find('colors', { name: 'آبی' }), store.find('sizes', { name: 'S' })]);
      expect([colors.map((c) => c.id), sizes]).toEqual([[1], []]);
    });

    it('keeps ids above those written with their own id, and unique across a failed unit', async () => {
      const store = await start();
      await seed(store, [['orders', { id: 50 }]]);
      db().exec("CREATE TRIGGER refuse BEFORE INSERT ON orders BEGIN SELECT RAISE(ABORT, 'disk full'); END");
      let failed = 0;
      await expect(store.unitOfWork(async (u) => u.put('orders', { id: (failed = await u.nextId('orders')) }))).rejects.toThrow();
      db().exec('DROP TRIGGER refuse');
      const next = await store.nextId('orders');
      expect([failed > 50, next > failed]).toEqual([true, true]);
    });
  });

  it("prepares the longest search statement on the system's SQLite library", async () => {
    const store = await start();
    const words = Array.from({ length: 40 }, (_, i) => (i % 2 ? `واژه${i}` : `${i}`)).join(' ');
    await store.queryPage('products', { organizationId: ORG, searched: words, where: { status: 'published', category_id: 3 }, orderBy: { field: 'title', direction: 'asc' }, limit: 25, page: 3 });
    await store.queryPage('product_variants', { organizationId: ORG, searched: words, limit: 25 });
    await store.queryPage('orders', { organizationId: ORG, searched: 'ab ۱۲ x', where: { status: 'completed' }, orderBy: { field: 'date_created', direction: 'desc' }, limit: 25 });
    const statements = sent.filter((r) => r.command === 'plugin:sql|select').map((r) => r.body as { query: string; values: unknown[] });
    expect(statements.filter((s) => s.query.includes('OFFSET'))).toHaveLength(3);
    const script = `
import json, sqlite3, sys
given = json.load(sys.stdin)
db = sqlite3.connect(':memory:')
for query in given['schema']:
    db.execute(query)
for s in given['statements']:
    db.execute('EXPLAIN ' + s['query'], {str(i + 1): v for i, v in enumerate(s['values'])}).fetchall()
print(sqlite3.sqlite_version)
`;
    // The search tables' own statements (triggers included) as a rebuild sends them.
    const rebuild = (['products', 'product_variants', 'orders'] as const).flatMap((c) => rebuildSearchTable(c, [], 'v').filter((s) => s.values.length === 0).map((s) => s.query));
    const schema = [...schemaStatements().map((s) => s.query), ...searchSchemaStatements(), ...rebuild];
    const version = execFileSync('python3', ['-c', script], { input: JSON.stringify({ schema, statements }), encoding: 'utf8' }).trim();
    expect(version).toMatch(/^3\.\d+\.\d+$/);
  });
});
