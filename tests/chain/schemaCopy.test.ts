// The form Directus's per-process schema copy is kept in: every entry comes back as Directus would have read
// it, including the compressed ones it keeps in the same store, and each read is a copy of its own.
import { createRequire } from 'node:module';
import { describe, expect, it } from 'vitest';
import { useSchemaCopyForms } from '../../cloud-peer/lib/schema-copy.mjs';
import { compress, decompress } from '../../cloud-peer/node_modules/@directus/api/dist/utils/compress.js';

const require = createRequire(import.meta.url);
type Store = { get(key: string): Promise<any>; set(key: string, value: unknown, ttl?: number): Promise<boolean>; clear(): Promise<void> };
const Keyv = require('../../cloud-peer/node_modules/keyv') as new (options: object) => Store;
const newStore = () => new Keyv({ namespace: 'system-cache_schema' });

const SCHEMA = {
  collections: {
    orders: {
      collection: 'orders', primary: 'id', singleton: false, note: ':starts with a colon', accountability: 'all',
      fields: { total: { field: 'total', defaultValue: null, nullable: true, precision: 18, special: [], validation: { _and: [{ total: { _gte: 0 } }] } } },
    },
  },
  relations: [{ collection: 'order_lines', field: 'order_id', related_collection: 'orders', meta: null, schema: { on_delete: 'CASCADE' } }],
};

describe('the schema copy', () => {
  it('reads back every entry as the default form does, the compressed ones as well', async () => {
    const plain = newStore();
    const faster = newStore();
    expect(await useSchemaCopyForms(faster)).toBe(true);
    const foreignKeys = await compress([{ table: 'order_lines', column: 'order_id', foreign_key_table: 'orders' }]);
    for (const store of [plain, faster]) {
      await store.set('schema', SCHEMA);
      await store.set('foreignKeys', foreignKeys, 60_000);
    }
    expect(await faster.get('schema')).toEqual(await plain.get('schema'));
    expect(await faster.get('schema')).toEqual(SCHEMA);
    const kept = await faster.get('foreignKeys');
    expect(Buffer.isBuffer(kept)).toBe(true);
    expect(await decompress(kept)).toEqual(await decompress(await plain.get('foreignKeys')));
  });

  it('gives each request a copy of its own', async () => {
    const store = newStore();
    await useSchemaCopyForms(store);
    await store.set('schema', SCHEMA);
    const first = await store.get('schema');
    first.collections.orders.fields.total.nullable = false;
    delete first.collections.orders;
    expect(await store.get('schema')).toEqual(SCHEMA);
  });

  it('drops what was kept in the old form, and leaves a store it does not know alone', async () => {
    const store = newStore();
    await store.set('schema', SCHEMA);
    await useSchemaCopyForms(store);
    expect(await store.get('schema')).toBeUndefined();
    expect(await useSchemaCopyForms({})).toBe(false);
    expect(await useSchemaCopyForms(undefined)).toBe(false);
  });
});
