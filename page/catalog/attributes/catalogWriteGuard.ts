// Catalog writes check the member's flags where they are made, not only by hiding buttons: creating and
// editing need what a product save needs, deleting what a product delete needs (the stores' own table).
import { mayWrite } from '../../account/writeAccess';
import type { Permissions } from '../../account/roles';

export type CatalogWrite = 'edit' | 'delete';

const OPERATION_OF: Record<CatalogWrite, string> = { edit: 'saveProduct', delete: 'deleteProduct' };

export class CatalogWriteDenied extends Error {
  constructor(readonly write: CatalogWrite) {
    super(`Catalog ${write} not allowed for this member`);
    this.name = 'CatalogWriteDenied';
  }
}

export function mayWriteCatalog(permissions: Partial<Permissions>, write: CatalogWrite): boolean {
  return mayWrite(permissions, OPERATION_OF[write]);
}

/** Runs the write when the member holds its flag; otherwise rejects without touching the store. */
export async function guardedCatalogWrite<T>(permissions: Partial<Permissions>, write: CatalogWrite, run: () => Promise<T>): Promise<T> {
  if (!mayWriteCatalog(permissions, write)) throw new CatalogWriteDenied(write);
  return run();
}
