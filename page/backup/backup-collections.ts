// What a backup holds and how a row is found to belong to an organization. Built on the store's list of
// collections, so a collection added there is backed up, restored and cleared without a change here.
import { COLLECTIONS, type CollectionName } from '../store/collections';
import type { StoredRecord } from '../store/records';

/** The store's collections in their order, with feedbacks moved to the end. */
export const BACKUP_COLLECTIONS: readonly CollectionName[] = [...COLLECTIONS.filter((c) => c !== 'feedbacks'), 'feedbacks'];

/**
 * Child rows that may carry no organization, with the reference to the parent that does. Every parent
 * comes before its children in the backup order, so one pass in that order finds them.
 */
export const PARENT_OF: Partial<Record<CollectionName, { field: string; parent: CollectionName }>> = {
  warehouse_locations: { field: 'warehouse_id', parent: 'warehouses' },
  product_variants: { field: 'product_id', parent: 'products' },
  inventory_items: { field: 'variant_id', parent: 'product_variants' },
  order_items: { field: 'order_id', parent: 'orders' },
  purchase_order_items: { field: 'purchase_order_id', parent: 'purchase_orders' },
  stock_transfer_items: { field: 'transfer_id', parent: 'stock_transfers' },
  size_guide_measurements: { field: 'template_id', parent: 'size_guide_templates' },
  size_guide_values: { field: 'template_id', parent: 'size_guide_templates' },
  sizes: { field: 'size_group_id', parent: 'size_groups' },
  landed_cost_allocations: { field: 'landed_cost_id', parent: 'landed_costs' },
  bom_items: { field: 'bom_id', parent: 'bill_of_materials' },
  production_order_items: { field: 'production_order_id', parent: 'production_orders' },
  production_stages: { field: 'production_order_id', parent: 'production_orders' },
};

/** Collections some child collection names as its parent. */
export const PARENT_COLLECTIONS = new Set(Object.values(PARENT_OF).map((p) => p!.parent));

/** A reference as a number: a number, an expanded record's id, or a numeric text; else undefined. */
export function referenceOf(value: unknown): number | undefined {
  if (typeof value === 'number') return Number.isFinite(value) ? value : undefined;
  if (value && typeof value === 'object') return referenceOf((value as { id?: unknown }).id);
  if (typeof value === 'string' && value.trim() !== '') {
    const n = Number(value);
    return Number.isFinite(n) ? n : undefined;
  }
  return undefined;
}

/** The organization a row carries itself (none when the field is missing or null). */
export const carriedOrganization = (row: StoredRecord): number | undefined => referenceOf(row.organization_id);

/**
 * Tells, collection after collection in backup order, which rows belong to one organization. It keeps the
 * ids of the organization's parent rows it has seen, so children without an organization are found
 * through them.
 */
export class OrganizationScope {
  private readonly owned = new Map<CollectionName, Set<number>>();

  constructor(readonly organizationId: number | undefined) {}

  belongs(collection: CollectionName, row: StoredRecord): boolean {
    const org = this.organizationId;
    let yes: boolean;
    if (org === undefined) yes = true;
    else if (collection === 'organizations') yes = referenceOf(row.id) === org;
    else if (carriedOrganization(row) === org) yes = true;
    else {
      const link = PARENT_OF[collection];
      const parent = link ? referenceOf(row[link.field]) : undefined;
      yes = parent !== undefined && (this.owned.get(link!.parent)?.has(parent) ?? false);
    }
    if (yes && PARENT_COLLECTIONS.has(collection)) {
      const id = referenceOf(row.id);
      if (id !== undefined) {
        let set = this.owned.get(collection);
        if (!set) this.owned.set(collection, (set = new Set()));
        set.add(id);
      }
    }
    return yes;
  }
}
