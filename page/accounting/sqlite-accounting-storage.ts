// The accounting store of the desktop program, on the SQLite collection engine.
import type { SqliteCollectionStore } from '../store/sqlite-collection-store';
import { normalizeId, type StoredRecord } from '../store/records';
import type { CollectionName } from '../store/collections';
import { COLLECTION } from './accounting-records';
import { ACCOUNT_MOVE_RULES, amountOf } from './balance-rules';
import { RecordAccountingStorage } from './record-accounting-storage';

export class SqliteAccountingStorage extends RecordAccountingStorage {
  constructor(private readonly sqlite: SqliteCollectionStore) {
    super(sqlite, { defaultAccountWarehouse: async () => null });
  }

  /** Only the fields a figure needs cross the bridge, read by the database. */
  protected override figureRows(collection: CollectionName, fields: readonly string[], organizationId?: number): Promise<StoredRecord[]> {
    return this.sqlite.selectFields(collection, fields, organizationId);
  }

  /** The account rule summed in the database: one grouped sum per side, no transaction read into the page. */
  protected override async computedBalances(accounts: readonly StoredRecord[], organizationId: number): Promise<Map<number, number>> {
    const sums = await Promise.all(
      ACCOUNT_MOVE_RULES.map((rule) =>
        this.sqlite.sumByField(COLLECTION.treasury, organizationId, { groupField: rule.side, sumField: 'amount', matchField: 'type', among: rule.types }),
      ),
    );
    if (sums.some((sum) => sum === null)) return super.computedBalances(accounts, organizationId);
    const balances = new Map<number, number>();
    for (const account of accounts) {
      const id = normalizeId(account.id);
      if (id === undefined) continue;
      let balance = amountOf(account.initial_balance);
      ACCOUNT_MOVE_RULES.forEach((rule, i) => (balance += rule.sign * (sums[i]!.get(id) ?? 0)));
      balances.set(id, balance);
    }
    return balances;
  }
}
