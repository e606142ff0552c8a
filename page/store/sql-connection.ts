// The host's SQL plugin, as the SQLite engine uses it.
import { invoke } from '../platform/bridge';
import { sendBatch } from './sql-batch-parts';

export const DATABASE_NAME = 'sqlite:pelmora.db';

export interface SqlStatement {
  query: string;
  values: unknown[];
}

/**
 * A statement with the text of the one before it is sent without its text (the host reuses the previous
 * one): a unit's writes repeat a few texts many times, and the request's size is part of its cost.
 */
export function withoutRepeatedTexts(statements: readonly SqlStatement[]): Array<Partial<SqlStatement>> {
  return statements.map((s, i) => (i > 0 && s.query === statements[i - 1]!.query ? { values: s.values } : s));
}

/** JSON carries no booleans SQLite can bind, and no undefined. */
function bindable(values: readonly unknown[]): unknown[] {
  return values.map((v) => (v === undefined ? null : typeof v === 'boolean' ? (v ? 1 : 0) : v));
}

export class SqlConnection {
  private constructor(readonly name: string) {}

  static async open(name: string = DATABASE_NAME): Promise<SqlConnection> {
    const answered = await invoke<unknown>('plugin:sql|load', { db: name });
    return new SqlConnection(typeof answered === 'string' && answered !== '' ? answered : name);
  }

  execute(query: string, values: readonly unknown[] = []): Promise<[number, number]> {
    return invoke('plugin:sql|execute', { db: this.name, query, values: bindable(values) });
  }

  select<T = Record<string, unknown>>(query: string, values: readonly unknown[] = []): Promise<T[]> {
    return invoke('plugin:sql|select', { db: this.name, query, values: bindable(values) });
  }

  /** Runs the statements as one transaction: all of them or none (in parts when too large for one request). */
  batch(statements: readonly SqlStatement[]): Promise<Array<[number, number]>> {
    return sendBatch(
      statements.map((s) => ({ query: s.query, values: bindable(s.values) })),
      (part) => invoke('plugin:sql|execute_batch', { db: this.name, statements: withoutRepeatedTexts(part) }),
      (query) => this.execute(query),
    );
  }
}
