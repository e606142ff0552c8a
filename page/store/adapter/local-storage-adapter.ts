// Local mode in a plain browser, and the cloud adapter's own local copy: the domain stores over
// localStorage.
import type { CollectionName } from '../collections';
import { LocalCollectionStore } from '../local-collection-store';
import type { OrgOptions, StoredRecord } from '../records';
import { writeOrganization } from '../record-family';
import { ADAPTER_GAPS, LocalAdapterBase, type DomainFactories } from './local-adapter-base';
import { domainRegistration } from './domain-registry';

export class LocalStorageAdapter extends LocalAdapterBase<LocalCollectionStore> {
  constructor(
    engine: LocalCollectionStore = new LocalCollectionStore(),
    factories: DomainFactories<LocalCollectionStore> = domainRegistration().local,
  ) {
    super(engine, factories, ADAPTER_GAPS.local);
    domainRegistration().startLocal(engine);
  }

  /** Without an organization: the stored active one; refused without either. */
  override async reconcileOrdersWithTreasury(organizationId?: unknown): Promise<void> {
    return this.salesStorage.reconcileOrdersWithTreasury(writeOrganization({ organization_id: organizationId }));
  }

  override recordMovement(movement: StoredRecord): Promise<StoredRecord> {
    return this.inventoryStorage.saveInventoryMovement(movement);
  }

  getItem<T>(collection: CollectionName, defaultValue: T): T {
    return this.engine.getItem(collection, defaultValue);
  }
  setItem(collection: CollectionName, value: unknown): void {
    this.engine.setItem(collection, value);
  }
  generateUniqueId(records: readonly StoredRecord[]): number {
    return this.engine.generateUniqueId(records);
  }
  getActiveOrgId(options?: OrgOptions | null): number | undefined {
    return this.engine.getActiveOrgId(options);
  }
  filterByOrg<T extends StoredRecord>(records: readonly T[], options?: OrgOptions | null): T[] {
    return this.engine.filterByOrg(records, options);
  }
}
