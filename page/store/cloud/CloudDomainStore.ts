// What the cloud stores that write to the service request by request share: the cloud base, the other
// areas' stores they book through, and reads and writes scoped to one organization.
import type { DomainName } from '../adapter/operations';
import type { OrgOptions, StoredRecord } from '../records';
import type { CloudRead, CloudStorageBase } from './CloudStorageBase';

type R = StoredRecord;

export abstract class CloudDomainStore {
  constructor(
    protected readonly base: CloudStorageBase,
    protected readonly stores: Partial<Record<DomainName, object>> = {},
  ) {}

  protected get client() {
    return this.base.client;
  }

  protected org(options?: OrgOptions | null, record?: R): number {
    return this.base.requireOrganization(options, record);
  }

  protected scope(organizationId: number) {
    return this.base.scopeFilter({ organizationId });
  }

  /** A read straight from the service, scoped to the organization; its failure reaches the caller. */
  protected fetch(collection: string, organizationId: number, query: CloudRead): Promise<R[]> {
    return this.base.fetchOwn(collection, organizationId, query);
  }
}
