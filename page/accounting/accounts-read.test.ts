// What the orders screen and the settlement choice wait for: the accounts, their movements and the
// warehouses' names are asked together, not the movements after the accounts.
import { describe, expect, it, vi } from 'vitest';
import { LocalAccountingStorage } from './local-accounting-storage';
import { SqliteAccountingStorage } from './sqlite-accounting-storage';

type Rows = Array<Record<string, unknown>>;

/** An engine whose reads answer only when told, recording each ask and answer. */
function heldEngine(lists: Record<string, Rows>, sums: Record<string, Map<number, number>> = {}) {
  const calls: string[] = [];
  const held: Array<() => void> = [];
  const hold = <T>(name: string, value: T) =>
    new Promise<T>((done) => {
      calls.push(`ask ${name}`);
      held.push(() => (calls.push(`answer ${name}`), done(value)));
    });
  const engine = {
    getItems: (collection: string) => hold(collection, lists[collection] ?? []),
    sumByField: (_collection: string, _org: number, { groupField }: { groupField: string }) => hold(`sums by ${groupField}`, sums[groupField] ?? new Map()),
  };
  return { engine, calls, held };
}

const LISTS = {
  financial_accounts: [{ id: 1, organization_id: 1, name: 'صندوق', type: 'cashbox', initial_balance: 100 }],
  treasury_transactions: [{ id: 9, organization_id: 1, type: 'deposit', destination_account_id: 1, amount: 50 }],
  warehouses: [{ id: 3, organization_id: 1, name: 'main' }],
};

describe('reading the financial accounts', () => {
  it.each([
    ['localStorage', (engine: never) => new LocalAccountingStorage(engine), 3],
    ['SQLite', (engine: never) => new SqliteAccountingStorage(engine), 4],
  ])('in %s asks every read before any answers', async (_name, make, reads) => {
    const { engine, calls, held } = heldEngine(LISTS, { destination_account_id: new Map([[1, 50]]) });
    const answer = make(engine as never).getFinancialAccounts({ organization_id: 1 });
    await vi.waitFor(() => expect(held.length).toBeGreaterThanOrEqual(reads));
    expect(calls.every((call) => call.startsWith('ask'))).toBe(true);
    held.splice(0).forEach((release) => release());
    const [account] = await answer;
    expect(account).toMatchObject({ id: 1, current_balance: 150 });
  });
});
