// Reads asked for together (in the same turn, e.g. through Promise.all) cross the bridge as one select:
// each statement becomes one arm of a UNION ALL, tagged with its place and padded to the widest.
// A bridge call costs far more than the statements, so a unit's reads sent together cost about one.
import type { SqlConnection } from './sql-connection';

type Row = Record<string, unknown>;

interface Queued {
  query: string;
  values: readonly unknown[];
  columns: readonly string[];
  resolve(rows: Row[]): void;
  reject(error: unknown): void;
}

/** Microtask turns a read waits for others, so reads started together at slightly different depths still meet. */
const GATHER_TURNS = 16;

/** A statement's numbered placeholders moved past `offset`, to follow another's in one statement. */
export const shiftParams = (query: string, offset: number) => query.replace(/\$(\d+)/g, (_, n: string) => `$${Number(n) + offset}`);

export class ReadBatch {
  private queued: Queued[] = [];

  constructor(private readonly db: SqlConnection) {}

  /**
   * Rows of one statement, which must answer exactly `columns` (in order) and must not rely on its
   * row order unless it is sent alone (`alone`).
   */
  select<T = Row>(query: string, values: readonly unknown[], columns: readonly string[], alone = false): Promise<T[]> {
    if (alone) return this.db.select<T>(query, values);
    return new Promise<T[]>((resolve, reject) => {
      this.queued.push({ query, values, columns, resolve: resolve as (rows: Row[]) => void, reject });
      if (this.queued.length === 1) this.gather(GATHER_TURNS);
    });
  }

  private gather(turns: number): void {
    if (turns > 0) queueMicrotask(() => this.gather(turns - 1));
    else void this.flush();
  }

  private async flush(): Promise<void> {
    const queued = this.queued;
    this.queued = [];
    if (queued.length === 1) {
      const [only] = queued as [Queued];
      return this.db.select<Row>(only.query, only.values).then(only.resolve, only.reject);
    }
    const width = Math.max(...queued.map((q) => q.columns.length));
    const values: unknown[] = [];
    const arms = queued.map((q, i) => {
      const query = shiftParams(q.query, values.length);
      values.push(...q.values);
      const columns = Array.from({ length: width }, (_, j) => (j < q.columns.length ? `"${q.columns[j]}"` : 'NULL') + ` AS c${j}`);
      return `SELECT ${i} AS q, ${columns.join(', ')} FROM (${query})`;
    });
    let rows: Row[];
    try {
      rows = await this.db.select<Row>(arms.join(' UNION ALL '), values);
    } catch {
      // One statement failed: each is sent alone, so each caller gets its own answer or error.
      for (const q of queued) void this.db.select<Row>(q.query, q.values).then(q.resolve, q.reject);
      return;
    }
    const answers = queued.map((): Row[] => []);
    for (const row of rows) {
      const q = queued[Number(row.q)];
      if (!q) continue;
      const named: Row = {};
      q.columns.forEach((column, j) => (named[column] = row[`c${j}`]));
      answers[Number(row.q)]!.push(named);
    }
    queued.forEach((q, i) => q.resolve(answers[i]!));
  }
}
