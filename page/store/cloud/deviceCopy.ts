// The device's copy of what it may need without the service: the records the service answers or takes
// are laid over the cloud engine's offline copies (in the database file inside the desktop host), so the
// stores' fallbacks find them when the service cannot be reached. Writes to the copy are gathered and
// made once per turn, one unit for all collections; a failed one is logged and never fails the read.
import type { CollectionName } from '../collections';
import { errorText } from '../errors';
import type { LocalCollectionStore } from '../local-collection-store';
import { TEMPORARY_ID_FLOOR, normalizeId, type StoredRecord } from '../records';

type R = StoredRecord;

/**
 * The catalog with its variants and stock, customers, accounts and their money, warehouses, shifts,
 * settings, and what the screens show offline: the members' names (the cashier of a shift), the orders
 * (the accounting dashboard's figures), expense categories, production orders (their lines and stages the production store keeps).
 */
export const KEPT_ON_DEVICE: ReadonlySet<string> = new Set<CollectionName>([
  'organization_users',
  'orders',
  'expense_categories',
  'production_orders',
  'organizations',
  'products',
  'product_variants',
  'inventory_items',
  'categories',
  'collections',
  'brands',
  'seasons',
  'colors',
  'size_groups',
  'sizes',
  'customers',
  'financial_accounts',
  'treasury_transactions',
  'warehouses',
  'warehouse_locations',
  'pos_shifts',
]);

interface Gathered {
  rows: Map<number, R>;
  gone: Set<number>;
  /** Organizations whose whole list was answered: what the copy holds beyond it is gone from the service. */
  whole: Set<number>;
}

export interface KeepOptions {
  /** The organization the rows were asked for; a row that does not name one is filed under it. */
  organizationId?: number;
  /** The answer is the organization's whole list. */
  whole?: boolean;
}

const isTemporary = (id: number) => id >= TEMPORARY_ID_FLOOR;

/**
 * A row as the device's copy stores it: a member answered with its service user joined keeps the user's
 * id as its reference and the user's names as its own, the way the local stores read a member.
 */
function asStored(collection: string, row: R): R {
  const user = row.user_id;
  if (collection !== 'organization_users' || !user || typeof user !== 'object') return row;
  const joined = user as R;
  const { user_id: _joined, ...rest } = row;
  const names: R = {};
  for (const field of ['first_name', 'last_name', 'email']) {
    const own = rest[field];
    if ((own === undefined || own === null || own === '') && joined[field] !== undefined && joined[field] !== null) names[field] = joined[field];
  }
  return { ...rest, ...names, ...(joined.id !== undefined && joined.id !== null ? { user_id: joined.id } : {}) };
}
const owner = (record: R) => normalizeId(record.organization_id);

export class DeviceCopy {
  private gathered = new Map<CollectionName, Gathered>();
  private writing: Promise<void> = Promise.resolve();
  private scheduled = false;

  constructor(private readonly copies: LocalCollectionStore) {}

  private of(collection: CollectionName): Gathered {
    let g = this.gathered.get(collection);
    if (!g) this.gathered.set(collection, (g = { rows: new Map(), gone: new Set(), whole: new Set() }));
    return g;
  }

  /** Rows the service answered or took, laid over the copy's records of the same ids. */
  keep(collection: string, rows: readonly R[], options: KeepOptions = {}): void {
    if (!KEPT_ON_DEVICE.has(collection)) return;
    const g = this.of(collection as CollectionName);
    for (const row of rows) {
      const id = normalizeId(row.id);
      if (id === undefined || isTemporary(id)) continue;
      const stored = asStored(collection, row);
      const filed = options.organizationId !== undefined && collection !== 'organizations' && owner(stored) === undefined ? { ...stored, organization_id: options.organizationId } : stored;
      g.rows.set(id, { ...(g.rows.get(id) ?? {}), ...filed });
      g.gone.delete(id);
    }
    if (options.whole && options.organizationId !== undefined) g.whole.add(options.organizationId);
    this.schedule();
  }

  /** A record the service no longer holds. */
  drop(collection: string, id: unknown): void {
    const wanted = normalizeId(id);
    if (!KEPT_ON_DEVICE.has(collection) || wanted === undefined) return;
    const g = this.of(collection as CollectionName);
    g.rows.delete(wanted);
    g.gone.add(wanted);
    this.schedule();
  }

  /** Resolves when everything kept so far is in the copy. */
  settled(): Promise<void> {
    return this.writing;
  }

  private schedule(): void {
    if (this.scheduled) return;
    this.scheduled = true;
    this.writing = this.writing.then(
      () =>
        new Promise<void>((resolve) => {
          setTimeout(() => {
            this.scheduled = false;
            const batch = this.gathered;
            this.gathered = new Map();
            this.write(batch).then(resolve, (error: unknown) => {
              console.warn('[DeviceCopy] The device copy was not updated:', errorText(error));
              resolve();
            });
          }, 0);
        }),
    );
  }

  private async write(batch: Map<CollectionName, Gathered>): Promise<void> {
    if (batch.size === 0) return;
    await this.copies.unitOfWork(async (unit) => {
      const lists = await Promise.all([...batch.keys()].map((collection) => unit.getItems(collection)));
      [...batch].forEach(([collection, g], i) => {
        const held = new Map<number, R>();
        for (const record of lists[i]!) {
          const id = normalizeId(record.id);
          if (id !== undefined) held.set(id, record);
        }
        for (const [id, row] of g.rows) {
          const before = held.get(id);
          const merged = { ...(before ?? {}), ...row };
          if (!before || JSON.stringify(before) !== JSON.stringify(merged)) unit.put(collection, merged);
        }
        for (const id of g.gone) if (held.has(id)) unit.remove(collection, id);
        for (const [id, record] of held) {
          const org = collection === 'organizations' ? id : owner(record);
          if (!isTemporary(id) && !g.rows.has(id) && org !== undefined && g.whole.has(org)) unit.remove(collection, id);
        }
      });
    });
  }
}
