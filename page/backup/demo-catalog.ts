// The demo catalog's codes, and the mend of shops seeded while its products and variants were stored as
// "active", a status no screen knows: at start every engine publishes them (the database by one
// statement per table, the localStorage copies and the cloud service by reading the few records the codes
// name). Other records keep their status; safe to run at every start.
import type { DirectusClient } from '../store/cloud/directusClient';
import type { CollectionName } from '../store/collections';
import type { RecordStore } from '../store/record-store';

/** The demo catalog's codes, by which a shop seeded before its products were published is found. */
export const DEMO_PRODUCT_CODES = ['PRD-1001', 'PRD-1002', 'PRD-1003', 'PRD-1004'];
export const DEMO_VARIANT_SKUS = ['COAT-BLK-M', 'COAT-BLK-L', 'COAT-CRM-M', 'HD-GRY-L', 'HD-GRY-XL', 'HD-GRN-L', 'JEAN-BLU-38', 'JEAN-BLU-40', 'SHOE-WHT-38', 'SHOE-WHT-39'];

const DEMO_CODES: ReadonlyArray<[CollectionName, string, readonly string[]]> = [
  ['products', 'code', DEMO_PRODUCT_CODES],
  ['product_variants', 'sku', DEMO_VARIANT_SKUS],
];

const PUBLISHED = { status: 'published' };

/** The SQLite engine's statements. */
export function demoStatusMend(field: (name: string) => string): string[] {
  const list = (values: readonly string[]) => values.map((v) => `'${v}'`).join(', ');
  return DEMO_CODES.map(
    ([table, codeField, codes]) =>
      `UPDATE ${table} SET data = json_set(data, '$.status', 'published') WHERE ${field('status')} = 'active' AND ${field(codeField)} IN (${list(codes)})`,
  );
}

/** In a record store (localStorage, the cloud engine's device copy): one read per table, one unit when anything needs it. */
export async function publishDemoCatalog(store: RecordStore): Promise<number> {
  const found = await Promise.all(DEMO_CODES.map(([collection, field, codes]) => store.findIn(collection, field, codes)));
  const stale = found.map((rows) => rows.filter((row) => row.status === 'active'));
  if (stale.every((rows) => rows.length === 0)) return 0;
  return store.unitOfWork((u) => {
    let n = 0;
    stale.forEach((rows, i) => {
      for (const row of rows) {
        u.put(DEMO_CODES[i]![0], { ...row, ...PUBLISHED });
        n++;
      }
    });
    return n;
  });
}

const published = new WeakMap<RecordStore, Promise<number>>();

/** `publishDemoCatalog` once per store and start; a failure is logged, and tried again at the next start. */
export function publishDemoCatalogOnce(store: RecordStore): Promise<number> {
  let done = published.get(store);
  if (!done) {
    done = publishDemoCatalog(store).catch((error: unknown) => {
      console.warn('[DemoCatalog] The demo catalog could not be published:', error);
      return 0;
    });
    published.set(store, done);
  }
  return done;
}

/** In the cloud service, for one organization: one read and at most one change request per table. */
export async function publishDemoCatalogInService(client: Pick<DirectusClient, 'getItems' | 'updateItems'>, organizationId: number): Promise<number> {
  const found = await Promise.all(
    DEMO_CODES.map(([collection, field, codes]) =>
      client.getItems(collection, { filter: { _and: [{ organization_id: { _eq: organizationId } }, { status: { _eq: 'active' } }, { [field]: { _in: [...codes] } }] }, fields: 'id' }),
    ),
  );
  const changed = await Promise.all(
    found.map((rows, i) =>
      client.updateItems(
        DEMO_CODES[i]![0],
        rows.map((row) => row.id as number),
        PUBLISHED,
      ),
    ),
  );
  return changed.reduce((n, rows) => n + rows.length, 0);
}
