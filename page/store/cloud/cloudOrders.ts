// What the cloud stores of orders with lines (sales, purchase orders) share: the local copy of an order
// and its lines, written after the service took it and kept and queued whole when it did not, and the
// deletion that takes back what the order booked before the order goes.
import type { CollectionName } from '../collections';
import { IncompleteSaveError } from '../errors';
import { normalizeId, type StoredRecord } from '../records';
import { SyncManager } from '../sync/SyncManager';
import { isRefusal } from './cloudFailure';
import { cleanInt, isTemporaryId, type CloudStorageBase } from './CloudStorageBase';

type R = StoredRecord;

const message = (error: unknown) => (error instanceof Error ? error.message : String(error));

export interface OrderFamily {
  orders: CollectionName;
  lines: CollectionName;
  /** The line's field that names its order. */
  parent: string;
  /** Store tag for the log ("[CloudSalesStorage]"). */
  tag: string;
  /** What the order is called in log lines and errors ("order", "purchase order"). */
  name: string;
}

export class CloudOrders {
  constructor(
    private readonly base: CloudStorageBase,
    private readonly family: OrderFamily,
  ) {}

  /**
   * The order (and, when given, its only lines) in the local copy; answers the lines written. The copy
   * only mirrors: `quiet` logs a failure and answers the lines as given.
   */
  async copy(order: R, lines: readonly R[] | undefined, quiet = false): Promise<R[]> {
    const { orders, lines: lineCollection, parent } = this.family;
    const orderId = normalizeId(order.id);
    try {
      return await this.base.copies.unitOfWork(async (unit) => {
        const { items: _items, ...plain } = order;
        unit.put(orders, plain);
        if (!lines) return [];
        for (const old of await unit.find(lineCollection, { [parent]: orderId as number })) unit.remove(lineCollection, old.id);
        const written: R[] = [];
        for (const line of lines) {
          const own = normalizeId(line.id);
          const id = own !== undefined && !isTemporaryId(orderId) ? own : await unit.nextId(lineCollection);
          written.push(unit.put(lineCollection, { ...line, id, [parent]: orderId, organization_id: order.organization_id }));
        }
        return written;
      });
    } catch (error) {
      if (!quiet) throw error;
      console.warn(`${this.family.tag} Local copy of the ${this.family.name} not updated:`, message(error));
      return [...(lines ?? [])];
    }
  }

  /** The order and its lines out of the local copy. */
  async removeCopy(id: unknown): Promise<boolean> {
    const wanted = normalizeId(id);
    if (wanted === undefined) return true;
    const { orders, lines, parent } = this.family;
    await this.base.copies.unitOfWork(async (unit) => {
      for (const line of await unit.find(lines, { [parent]: wanted })) unit.remove(lines, line.id);
      unit.remove(orders, wanted);
    });
    return true;
  }

  /**
   * An order the service did not take: in the local copy (a temporary id for a new one) and queued with
   * its lines. A new one answers its creation key (`client_key`), by which it is found once it lands.
   */
  async keepLocally(order: R, lines: R[] | undefined, clientKey?: string): Promise<{ order: R; items: R[] }> {
    SyncManager.mustKeep();
    const { orders } = this.family;
    const given = await SyncManager.withServiceIds(orders, order);
    const stored = normalizeId(given.id) !== undefined ? await this.base.copies.getItemById(orders, given.id) : null;
    const local = await this.base.withTemporaryId(orders, { ...(stored ?? {}), ...given });
    const items = await this.copy(local, lines);
    const created = isTemporaryId(local.id);
    await this.base.syncManager.enqueue({
      action: created ? 'CREATE' : 'UPDATE',
      collection: orders,
      payload: created ? local : { ...order, id: local.id },
      ...(lines ? { children: [items] } : {}),
      ...(created && clientKey ? { clientKey } : {}),
    });
    const key = created ? await SyncManager.clientKeyOf(orders, local.id) : undefined;
    return { order: key ? { ...local, client_key: key } : local, items };
  }

  /**
   * A save that failed part-way. An order the service never took is kept and queued (its answer); one it
   * holds has what it still lacks queued, and the caller hears the save is incomplete.
   */
  async saveFailed(error: unknown, save: { order: R; record: R; held: R | undefined; lines: R[] | undefined; operation: string; clientKey?: string }): Promise<{ order: R; items: R[] }> {
    const { order, record, held, lines } = save;
    if (!held) {
      if (isRefusal(error)) throw error;
      console.warn(`${this.family.tag} Cloud ${save.operation} failed, keeping it locally:`, message(error));
      return this.keepLocally(record, lines, save.clientKey);
    }
    await this.base.syncManager.enqueue({ action: 'UPDATE', collection: this.family.orders, payload: { ...order, id: held.id }, ...(lines ? { children: [lines] } : {}) });
    throw new IncompleteSaveError(`The ${this.family.name} was saved but not all it books: ${message(error)}`, held, error);
  }

  /**
   * Takes back in the service what the order booked (`takeBack`, given the stored order), then removes
   * the order. When the service does not answer, the local copy drops it and the deletion is queued.
   */
  async delete(id: unknown, operation: string, takeBack: (order: R, org: number, serviceId: number) => Promise<void>): Promise<boolean> {
    const { orders, tag } = this.family;
    const mapped = (await SyncManager.serviceIdOf(orders, id)) ?? cleanInt(normalizeId(id));
    const replay = mapped !== null && mapped !== undefined && SyncManager.isReplayDelete(orders, mapped);
    if (!mapped || isTemporaryId(mapped)) return this.base.deleteOrQueue({ collection: orders, id, alsoLocal: true, deleteLocal: (i) => this.removeCopy(i), log: { tag, operation } });
    // Taking back and deleting takes several requests: the deletion is kept in the queue until it is done.
    const end = replay ? null : await SyncManager.intend({ action: 'DELETE', collection: orders, payload: { id: mapped } });
    let begun = false;
    try {
      const org = this.base.requireOrganization();
      const [order] = await this.base.fetchOwn(orders, org, { filter: { id: { _eq: mapped } }, limit: 1 });
      begun = true;
      if (order) await takeBack(order, org, mapped);
    } catch (error) {
      // Refused once part of it may have landed, the deletion stays queued: dropped, it would leave the order half.
      await end?.(isRefusal(error) && !begun);
      if (replay || isRefusal(error)) throw error;
      console.warn(`${tag} ${operation} failed, queued:`, message(error));
      await this.removeCopy(id);
      await this.base.syncManager.enqueue({ action: 'DELETE', collection: orders, payload: { id: mapped } });
      return true;
    }
    try {
      return await this.base.deleteOrQueue({ collection: orders, id, alsoLocal: true, deleteLocal: (i) => this.removeCopy(i), log: { tag, operation } });
    } finally {
      // The deletion sent, or queued again by deleteOrQueue when cut.
      await end?.(false);
    }
  }
}
