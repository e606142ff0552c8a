import { describe, expect, it, vi } from 'vitest';
import { createPurchaseRequestStore, purchaseRequestQuery, PurchaseRequestRefused, type PurchaseRequestService } from './purchaseRequests';

function service(): PurchaseRequestService & { calls: unknown[][] } {
  const calls: unknown[][] = [];
  return {
    calls,
    getPaginatedItems: vi.fn(async (...args: unknown[]) => {
      calls.push(['list', ...args]);
      return {
        data: [{ id: 4, product_title: 'پیراهن کتان', size_name: 'M', customer_name: 'سارا', customer_phone: '0912 123 4567', note: null, status: 'new', date_created: '2026-12-17T08:00:00Z' }],
        meta: { total_count: 9, filter_count: 1 },
      };
    }) as never,
    updateItem: vi.fn(async (...args: unknown[]) => {
      calls.push(['update', ...args]);
      return {};
    }) as never,
    deleteItem: vi.fn(async (...args: unknown[]) => {
      calls.push(['delete', ...args]);
      return true as const;
    }) as never,
  };
}

describe('purchase requests', () => {
  it.each([
    ['new', '', { _and: [{ organization_id: { _eq: 7 } }, { status: { _neq: 'handled' } }] }, undefined],
    ['handled', ' سارا ', { _and: [{ organization_id: { _eq: 7 } }, { status: { _eq: 'handled' } }] }, 'سارا'],
    ['all', '0912', { _and: [{ organization_id: { _eq: 7 } }] }, '0912'],
  ] as const)('asks the service for one page of the shop\'s %s requests, searched there', (filter, search, wanted, words) => {
    const query = purchaseRequestQuery(7, filter, search, 2);
    expect(query).toMatchObject({ filter: wanted, sort: ['-date_created', '-id'], page: 2, limit: 20 });
    expect(query.search).toBe(words);
  });

  it('reads a page with its filtered total and plain fields', async () => {
    const store = createPurchaseRequestStore(service());
    expect(await store.list(7, 'new', '', 1)).toEqual({
      items: [{ id: 4, productTitle: 'پیراهن کتان', sizeName: 'M', customerName: 'سارا', customerPhone: '0912 123 4567', note: '', handled: false, createdAt: '2026-12-17T08:00:00Z' }],
      total: 1,
    });
  });

  it('changes and deletes only inside the active shop, and only with the permission to edit orders', async () => {
    const double = service();
    const store = createPurchaseRequestStore(double);
    await store.setHandled(7, { canEditOrders: true }, 4, true);
    await store.setHandled(7, { canEditOrders: true }, 4, false);
    await store.remove(7, { canEditOrders: true }, 4);
    expect(double.calls).toEqual([
      ['update', 'catalog_inquiries', 4, { status: 'handled' }, { organization_id: { _eq: 7 } }],
      ['update', 'catalog_inquiries', 4, { status: 'new' }, { organization_id: { _eq: 7 } }],
      ['delete', 'catalog_inquiries', 4, { organization_id: { _eq: 7 } }],
    ]);

    const refusals: [string, Promise<unknown>][] = [
      ['permission', store.setHandled(7, { canViewOrders: true, canEditOrders: false }, 4, true)],
      ['permission', store.remove(7, {}, 4)],
      ['noOrganization', store.remove(null, { canEditOrders: true }, 4)],
      ['noOrganization', store.list(undefined, 'all', '', 1)],
    ];
    for (const [reason, attempt] of refusals) {
      await expect(attempt).rejects.toEqual(expect.objectContaining({ reason }));
      await expect(attempt).rejects.toBeInstanceOf(PurchaseRequestRefused);
    }
    expect(double.calls).toHaveLength(3);
  });
});
