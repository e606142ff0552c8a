// The WooCommerce link: its settings, log and record mappings: the operations every storage adapter offers
// for them. Optional members are the operations that not every adapter offers; callers test for them first.
import type { ListOptions } from '../store/adapter/operations';
import type { StoredRecord } from '../store/records';

type R = StoredRecord;

export interface WooCommerceOperations {
  getWooCommerceSettings(options?: ListOptions): Promise<R | null>;
  saveWooCommerceSettings(settings: R): Promise<R>;
  getWooCommerceLogs(options?: ListOptions): Promise<R[]>;
  addWooCommerceLog(entry: R): Promise<R>;
  getIntegrationMappings(options?: ListOptions): Promise<R[]>;
  saveIntegrationMapping(mapping: R): Promise<R>;
}

export type WooCommerceStore = WooCommerceOperations;
