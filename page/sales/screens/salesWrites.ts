// The writes of the orders and customers screens, each one store operation checked against the member's
// flag where it is made: a hidden button is not the only guard.
import type { Permissions } from '../../account/roles';
import { storageManager } from '../../store/storage';
import type { StoredRecord } from '../../store/records';
import { guardedSalesWrite } from '../sales-write-guard';

type R = StoredRecord;
const adapter = () => storageManager.getAdapter();

export function orderWrites(permissions: Partial<Permissions>) {
  const edit = <T,>(run: () => Promise<T>) => guardedSalesWrite(permissions, 'editOrder', run);
  return {
    changeStatus: (orderId: unknown, status: string) => edit(() => adapter().changeOrderStatus(orderId, status)),
    settle: (orderId: unknown, accountId?: number) => edit(() => adapter().settleOrder(orderId, accountId !== undefined ? { account_id: accountId } : {})),
    remove: (orderId: unknown) => edit(() => adapter().deleteOrder(orderId)),
  };
}

export function customerWrites(permissions: Partial<Permissions>) {
  const manage = <T,>(run: () => Promise<T>) => guardedSalesWrite(permissions, 'customer', run);
  return {
    save: (customer: R) => manage(() => adapter().saveCustomer(customer)),
    remove: (customerId: unknown) => manage(() => adapter().deleteCustomer(customerId)),
    importAll: (items: readonly R[], organizationId: number | undefined) => manage(() => adapter().importCustomers(items, { organization_id: organizationId })),
  };
}
