// The single holder of the storage mode and the active adapter.
import { LocalStorageAdapter } from './adapter/local-storage-adapter';
import type { ListOptions, PageOptions, StorageAdapter, StorageMode } from './adapter/operations';
import { paginate } from './paging';
import type { Page } from './record-store';
import { SqliteStorageAdapter } from './adapter/sqlite-storage-adapter';
import { createCloudAdapter } from './adapter/cloud-adapter-factory';
import { STORAGE_MODE_KEY, TOKEN_KEY, readKey } from './cloud/sessionKeys';
import { isDesktopHost } from './host';
import type { StoredRecord } from './records';

export { STORAGE_MODE_KEY };
export const STORAGE_MODE_CHANGED_EVENT = 'pelmora_storage_mode_changed';

export interface StorageManagerParts {
  createLocal(): LocalStorageAdapter;
  createSqlite(): SqliteStorageAdapter;
  createCloud(): StorageAdapter;
  isDesktop(): boolean;
}

const defaultParts: StorageManagerParts = {
  createLocal: () => new LocalStorageAdapter(),
  createSqlite: () => new SqliteStorageAdapter(),
  createCloud: createCloudAdapter,
  isDesktop: isDesktopHost,
};

type R = StoredRecord;
const unsupported = (operation: string) => () => Promise.reject(new Error(`${operation} not supported by active adapter`));
const empty = () => Promise.resolve([]);
const none = () => Promise.resolve(null);
const notDeleted = () => Promise.resolve(false);

export class StorageManager {
  private readonly localAdapter: LocalStorageAdapter;
  private readonly sqliteAdapter: SqliteStorageAdapter;
  private readonly cloudAdapter: StorageAdapter;
  private readonly desktop: boolean;
  private activeAdapter: StorageAdapter;

  constructor(parts: StorageManagerParts = defaultParts) {
    this.localAdapter = parts.createLocal();
    this.sqliteAdapter = parts.createSqlite();
    this.cloudAdapter = parts.createCloud();
    this.desktop = parts.isDesktop();
    this.activeAdapter = this.initialAdapter();
  }

  private initialAdapter(): StorageAdapter {
    // In a browser a stored session means the cloud, unless the user chose the local mode while signed in.
    if (!this.desktop && typeof window !== 'undefined' && readKey(TOKEN_KEY) && readKey(STORAGE_MODE_KEY) !== 'local_offline') {
      try {
        localStorage.setItem(STORAGE_MODE_KEY, 'cloud_synced');
      } catch {
        // The mode is chosen all the same.
      }
      return this.cloudAdapter;
    }
    return this.adapterFor(readKey(STORAGE_MODE_KEY) ?? 'local_offline');
  }

  private adapterFor(mode: string): StorageAdapter {
    if (mode === 'cloud_synced') return this.cloudAdapter;
    return this.desktop ? this.sqliteAdapter : this.localAdapter;
  }

  getAdapter(): StorageAdapter {
    return this.activeAdapter;
  }

  getMode(): StorageMode {
    return this.activeAdapter.mode;
  }

  /** Stores and announces the mode text as given; any text but "cloud_synced" means local. */
  setMode(mode: string): void {
    try {
      localStorage.setItem(STORAGE_MODE_KEY, mode);
    } catch {
      // Switching still takes effect for this session.
    }
    this.activeAdapter = this.adapterFor(mode);
    if (typeof window !== 'undefined') window.dispatchEvent(new CustomEvent(STORAGE_MODE_CHANGED_EVENT, { detail: mode }));
  }

  /**
   * A session that resumes by itself (the program started again, the profile was read again) works in the
   * cloud, unless the user chose the local mode while signed in: that choice stays. Signing in is a choice
   * of the cloud and goes through `setMode`.
   */
  resumeCloudSession(): void {
    if (readKey(STORAGE_MODE_KEY) === 'local_offline' && this.activeAdapter !== this.cloudAdapter) return;
    this.setMode('cloud_synced');
  }

  isDesktopSqlite(): boolean {
    return this.desktop && this.activeAdapter === this.sqliteAdapter;
  }

  getLocalAdapter(): LocalStorageAdapter {
    return this.localAdapter;
  }
  getSqliteAdapter(): SqliteStorageAdapter {
    return this.sqliteAdapter;
  }
  getCloudAdapter(): StorageAdapter {
    return this.cloudAdapter;
  }

  /** Calls the active adapter's operation, or answers `lacking` when that adapter has none. */
  private forward<T>(operation: keyof StorageAdapter, lacking: () => Promise<unknown>, args: unknown[]): Promise<T> {
    const adapter = this.activeAdapter as unknown as Record<string, ((...a: unknown[]) => Promise<unknown>) | undefined>;
    const call = adapter[operation];
    return (call ? call.apply(adapter, args) : lacking()) as Promise<T>;
  }

  getWarehouses = (options?: ListOptions) => this.activeAdapter.getWarehouses(options);
  getFinancialAccounts = (options?: ListOptions) => this.activeAdapter.getFinancialAccounts(options);
  getProducts = (options?: ListOptions) => this.activeAdapter.getProducts(options);
  getVariants = (options?: ListOptions) => this.activeAdapter.getVariants(options);
  getProductVariants = (options?: ListOptions) => this.activeAdapter.getVariants(options);
  getInventoryItems = (options?: ListOptions) => this.activeAdapter.getInventoryItems(options);

  getPosShifts = (...a: [ListOptions?]) => this.forward<R[]>('getPosShifts', empty, a);
  getPosShiftPage = (options: PageOptions) => this.forward<Page>('getPosShiftPage', async () => paginate([], options), [options]);
  getWooCommerceLogs = (...a: [ListOptions?]) => this.forward<R[]>('getWooCommerceLogs', empty, a);
  getIntegrationMappings = (...a: [ListOptions?]) => this.forward<R[]>('getIntegrationMappings', empty, a);
  getFeedbacks = (...a: [ListOptions?]) => this.forward<R[]>('getFeedbacks', empty, a);
  getRawMaterials = (...a: [ListOptions?]) => this.forward<R[]>('getRawMaterials', empty, a);
  getBillOfMaterials = (...a: [ListOptions?]) => this.forward<R[]>('getBillOfMaterials', empty, a);
  getContractors = (...a: [ListOptions?]) => this.forward<R[]>('getContractors', empty, a);
  getProductionOrders = (...a: [ListOptions?]) => this.forward<R[]>('getProductionOrders', empty, a);

  getActivePosShift = (...a: [unknown, unknown]) => this.forward<R | null>('getActivePosShift', none, a);
  getWooCommerceSettings = (...a: [ListOptions?]) => this.forward<R | null>('getWooCommerceSettings', none, a);
  getRawMaterialById = (...a: [unknown]) => this.forward<R | null>('getRawMaterialById', none, a);
  getBomByProductId = (...a: [unknown]) => this.forward<R | null>('getBomByProductId', none, a);
  getContractorById = (...a: [unknown]) => this.forward<R | null>('getContractorById', none, a);
  getProductionOrderById = (...a: [unknown]) => this.forward<R | null>('getProductionOrderById', none, a);

  deletePosShift = (...a: [unknown]) => this.forward<boolean>('deletePosShift', notDeleted, a);
  deleteRawMaterial = (...a: [unknown]) => this.forward<boolean>('deleteRawMaterial', notDeleted, a);
  deleteBillOfMaterials = (...a: [unknown]) => this.forward<boolean>('deleteBillOfMaterials', notDeleted, a);
  deleteContractor = (...a: [unknown]) => this.forward<boolean>('deleteContractor', notDeleted, a);
  deleteProductionOrder = (...a: [unknown]) => this.forward<boolean>('deleteProductionOrder', notDeleted, a);

  // A write the adapter cannot do is refused, never answered as if it were saved.
  addWooCommerceLog = (...a: [R]) => this.forward<R>('addWooCommerceLog', unsupported('addWooCommerceLog'), a);
  saveIntegrationMapping = (...a: [R]) => this.forward<R>('saveIntegrationMapping', unsupported('saveIntegrationMapping'), a);
  submitFeedback = (...a: [{ subject: string; message: string; user_id?: unknown }]) =>
    this.forward<R>('submitFeedback', unsupported('submitFeedback'), a);
  saveTreasuryTransaction = (...a: [R]) => this.forward<R>('saveTreasuryTransaction', unsupported('saveTreasuryTransaction'), a);
  savePosShift = (...a: [R]) => this.forward<R>('savePosShift', unsupported('savePosShift'), a);
  closePosShift = (...a: [unknown, number, string?]) => this.forward<R>('closePosShift', unsupported('closePosShift'), a);
  saveWooCommerceSettings = (...a: [R]) => this.forward<R>('saveWooCommerceSettings', unsupported('saveWooCommerceSettings'), a);
  saveRawMaterial = (...a: [R]) => this.forward<R>('saveRawMaterial', unsupported('saveRawMaterial'), a);
  saveBillOfMaterials = (...a: [R, R[]?]) => this.forward<R>('saveBillOfMaterials', unsupported('saveBillOfMaterials'), a);
  saveContractor = (...a: [R]) => this.forward<R>('saveContractor', unsupported('saveContractor'), a);
  saveProductionOrder = (...a: [R, R[]?, R[]?]) => this.forward<R>('saveProductionOrder', unsupported('saveProductionOrder'), a);
}
