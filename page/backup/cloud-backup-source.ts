// The organization's records as the cloud service holds them, read page by page for a backup and counted
// for the backup page's figures. Pages follow the id (`id > last`), so a record added meanwhile never
// shifts a page and none is read twice.
import { CloudRequestError, type DirectusClient } from '../store/cloud/directusClient';
import type { CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';
import { CARRIED, CLOUD_PARENT } from '../migration/migration-order';
import type { BackupStore } from './backup-store';

/** Records per page asked of the service. */
export const CLOUD_PAGE_ROWS = 1000;

type Client = Pick<DirectusClient, 'getItems' | 'getPaginatedItems'>;

/** What the service holds of an organization: its record, its members and the carried collections. */
const HELD = new Set<CollectionName>(['organizations', 'organization_users', ...CARRIED]);

export const heldInCloud = (collection: CollectionName): boolean => HELD.has(collection);

/** The service's filter for the organization's records of a collection (children through their parent). */
function scopeOf(collection: CollectionName, organizationId: number): Record<string, unknown> {
  if (collection === 'organizations') return { id: { _eq: organizationId } };
  const parent = CLOUD_PARENT[collection];
  return parent ? { [parent]: { organization_id: { _eq: organizationId } } } : { organization_id: { _eq: organizationId } };
}

/**
 * Whether the service could not be reached at all (no answer, or a gateway's), as opposed to an answer
 * that refuses: only the first lets a backup fall back to the device's copy.
 */
export function isUnreachable(error: unknown): boolean {
  if (error instanceof CloudRequestError) return error.status === undefined || error.status === 502 || error.status === 503 || error.status === 504;
  return error instanceof TypeError || (error instanceof Error && /fetch|network|socket|ECONNREFUSED/i.test(error.message));
}

/** The records of one organization in the service, a page at a time. */
export function cloudBackupSource(client: Client, organizationId: number, pageRows = CLOUD_PAGE_ROWS): Pick<BackupStore, 'parts'> {
  return {
    async *parts(collection) {
      if (!HELD.has(collection)) return;
      const scope = scopeOf(collection, organizationId);
      let after = 0;
      for (;;) {
        const rows = await client.getItems<StoredRecord>(collection, { filter: { _and: [scope, { id: { _gt: after } }] }, sort: 'id', limit: pageRows });
        if (rows.length === 0) return;
        after = Number(rows[rows.length - 1]!.id);
        yield rows;
        if (rows.length < pageRows) return;
      }
    },
  };
}

/**
 * The ids of the organization's records of one collection, a page at a time. `consumed`: the caller
 * deletes each page before asking for the next, so every page starts from the first id left.
 */
export async function* cloudIdPages(client: Client, collection: CollectionName, organizationId: number, pageRows = CLOUD_PAGE_ROWS, consumed = false): AsyncGenerator<number[]> {
  const scope = scopeOf(collection, organizationId);
  let after = 0;
  let last = 0;
  for (;;) {
    const rows = await client.getItems<StoredRecord>(collection, { filter: { _and: [scope, { id: { _gt: after } }] }, fields: 'id', sort: 'id', limit: pageRows });
    const ids = rows.map((row) => Number(row.id)).filter((id) => Number.isInteger(id) && id > 0);
    if (ids.length === 0) return;
    // A page handed out before and still there: the caller's deletion did not take, and asking again would never end.
    if (consumed && ids[0]! <= last) throw new Error(`Records of ${collection} are still in the cloud after their deletion`);
    last = ids[ids.length - 1]!;
    if (!consumed) after = last;
    yield ids;
    if (rows.length < pageRows) return;
  }
}

/** How many records of each collection the service holds for the organization. */
export async function cloudCounts(client: Client, organizationId: number, collections: readonly CollectionName[]): Promise<Record<string, number>> {
  const counts = await Promise.all(
    collections.map(async (collection) => {
      if (!HELD.has(collection)) return [collection, 0] as const;
      const answer = await client.getPaginatedItems(collection, { filter: scopeOf(collection, organizationId), fields: 'id', limit: 1 });
      return [collection, answer.meta.filter_count] as const;
    }),
  );
  return Object.fromEntries(counts);
}
