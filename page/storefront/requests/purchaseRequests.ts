// Purchase requests that storefront visitors leave for the shop. They reach the cloud service only (a
// visitor cannot reach a device), so they are read and changed there, always inside the active shop.
import type { Permissions } from '../../account/roles';
import { directusClient, type CloudRecord, type ItemsQuery, type PaginatedItems } from '../../store/cloud/directusClient';

const COLLECTION = 'catalog_inquiries';
export const PURCHASE_REQUEST_PAGE_SIZE = 20;

export type PurchaseRequestFilter = 'new' | 'handled' | 'all';

export interface PurchaseRequest {
  id: number;
  productTitle: string;
  sizeName: string;
  customerName: string;
  customerPhone: string;
  note: string;
  handled: boolean;
  createdAt: string;
}

/** The calls this store makes; tests hand in a double. */
export type PurchaseRequestService = Pick<typeof directusClient, 'getPaginatedItems' | 'updateItem' | 'deleteItem'>;

/** A refused change, named so the screen can say it in the user's language. */
export class PurchaseRequestRefused extends Error {
  constructor(readonly reason: 'permission' | 'noOrganization') {
    super(reason === 'permission' ? 'Changing purchase requests needs the permission to edit orders' : 'Active organization ID required');
    this.name = 'PurchaseRequestRefused';
  }
}

const text = (value: unknown) => (value === null || value === undefined ? '' : String(value));

function fromRecord(record: CloudRecord): PurchaseRequest {
  return {
    id: Number(record.id),
    productTitle: text(record.product_title),
    sizeName: text(record.size_name),
    customerName: text(record.customer_name),
    customerPhone: text(record.customer_phone),
    note: text(record.note),
    handled: text(record.status) === 'handled',
    createdAt: text(record.date_created),
  };
}

const inShop = (organizationId: number) => ({ organization_id: { _eq: organizationId } });

/** The service's query for one page of the shop's requests: newest first, searched in the service. */
export function purchaseRequestQuery(organizationId: number, filter: PurchaseRequestFilter, search: string, page: number): ItemsQuery {
  const conditions: Record<string, unknown>[] = [inShop(organizationId)];
  if (filter === 'new') conditions.push({ status: { _neq: 'handled' } });
  if (filter === 'handled') conditions.push({ status: { _eq: 'handled' } });
  const words = search.trim();
  return {
    filter: { _and: conditions },
    sort: ['-date_created', '-id'],
    page: Math.max(1, page),
    limit: PURCHASE_REQUEST_PAGE_SIZE,
    ...(words ? { search: words } : {}),
  };
}

function requireOrganization(organizationId: number | null | undefined): number {
  if (!organizationId || !Number.isFinite(organizationId)) throw new PurchaseRequestRefused('noOrganization');
  return organizationId;
}

function requireEditing(permissions: Partial<Permissions>): void {
  if (permissions.canEditOrders !== true) throw new PurchaseRequestRefused('permission');
}

export function createPurchaseRequestStore(service: PurchaseRequestService = directusClient) {
  return {
    async list(organizationId: number | null | undefined, filter: PurchaseRequestFilter, search: string, page: number) {
      const shop = requireOrganization(organizationId);
      const answer: PaginatedItems = await service.getPaginatedItems(COLLECTION, purchaseRequestQuery(shop, filter, search, page));
      return { items: answer.data.map(fromRecord), total: answer.meta.filter_count };
    },

    /** Marks a request handled, or back to new; only inside the active shop. */
    async setHandled(organizationId: number | null | undefined, permissions: Partial<Permissions>, id: number, handled: boolean) {
      const shop = requireOrganization(organizationId);
      requireEditing(permissions);
      await service.updateItem(COLLECTION, id, { status: handled ? 'handled' : 'new' }, inShop(shop));
    },

    async remove(organizationId: number | null | undefined, permissions: Partial<Permissions>, id: number) {
      const shop = requireOrganization(organizationId);
      requireEditing(permissions);
      await service.deleteItem(COLLECTION, id, inShop(shop));
    },
  };
}

export const purchaseRequestStore = createPurchaseRequestStore();
