// Catalog writes check the member's flags where they are made, not only by hiding buttons: creating and
// editing need canEditProducts, deleting needs canDeleteProducts.
import type { Permissions } from '../../account/roles';

export type CatalogWrite = 'edit' | 'delete';

const FLAG_OF: Record<CatalogWrite, keyof Permissions> = { edit: 'canEditProducts', delete: 'canDeleteProducts' };

export class CatalogWriteDenied extends Error {
  constructor(readonly write: CatalogWrite) {
    super(`Catalog ${write} not allowed for this member`);
    this.name = 'CatalogWriteDenied';
  }
}

export function mayWriteCatalog(permissions: Partial<Permissions>, write: CatalogWrite): boolean {
  return permissions[FLAG_OF[write]] === true;
}

/** Runs the write when the member holds its flag; otherwise rejects without touching the store. */
export async function guardedCatalogWrite<T>(permissions: Partial<Permissions>, write: CatalogWrite, run: () => Promise<T>): Promise<T> {
  if (!mayWriteCatalog(permissions, write)) throw new CatalogWriteDenied(write);
  return run();
}
