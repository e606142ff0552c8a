import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createSqliteBridge, type SqliteBridge } from '../../tests/support/sqlite-bridge';
import { invoke, setBridgeTransport } from '../platform/bridge';
import { batchParts, sendBatch } from './sql-batch-parts';
import { SqlConnection, type SqlStatement } from './sql-connection';

const insert = (id: number, text: string): SqlStatement => ({
  query: 'INSERT INTO items (id, data) VALUES ($1, $2)',
  values: [id, text],
});
const jsonBytes = (part: SqlStatement[]) => new TextEncoder().encode(JSON.stringify(part)).length;

describe('batch parts', () => {
  it.each([
    { name: 'small statements stay one part', texts: ['a', 'b', 'c'], limit: 10_000, parts: [3] },
    { name: 'large ones are cut in order', texts: ['x'.repeat(300), 'y'.repeat(300), 'z'.repeat(300)], limit: 800, parts: [2, 1] },
    { name: 'Persian text is measured in UTF-8 bytes', texts: ['پ'.repeat(200), 'ش'.repeat(200)], limit: 700, parts: [1, 1] },
    { name: 'a statement over the limit goes alone', texts: ['a', 'x'.repeat(2000), 'b'], limit: 700, parts: [1, 1, 1] },
  ])('$name', ({ texts, limit, parts }) => {
    const statements = texts.map((t, i) => insert(i + 1, t));
    const cut = batchParts(statements, limit);
    expect(cut.map((p) => p.length)).toEqual(parts);
    expect(cut.flat()).toEqual(statements);
    for (const part of cut) if (part.length > 1) expect(jsonBytes(part)).toBeLessThanOrEqual(limit);
  });
});

describe('a batch sent in parts', () => {
  let bridge: SqliteBridge;
  let db: SqlConnection;
  const send = (statements: SqlStatement[], limit: number) =>
    sendBatch(
      statements,
      (part) => invoke('plugin:sql|execute_batch', { db: db.name, statements: part }),
      (query) => db.execute(query),
      limit,
    );
  const stored = () => bridge.database('pelmora.db').prepare('SELECT id FROM items ORDER BY id').all();

  beforeEach(async () => {
    bridge = createSqliteBridge();
    setBridgeTransport(bridge.transport);
    db = await SqlConnection.open();
    await db.execute('CREATE TABLE items (id INTEGER PRIMARY KEY, data TEXT NOT NULL)');
    bridge.calls.clear();
  });
  afterEach(() => {
    bridge.close();
    setBridgeTransport(null);
  });

  it('lands whole, in several requests', async () => {
    const statements = [1, 2, 3, 4, 5].map((id) => insert(id, 'x'.repeat(300)));
    expect(await send(statements, 800)).toEqual([[1, 1], [1, 2], [1, 3], [1, 4], [1, 5]]);
    expect(stored()).toEqual([1, 2, 3, 4, 5].map((id) => ({ id })));
    expect(bridge.calls.get('plugin:sql|execute_batch')).toBe(3);
  });

  it('lands not at all when a later part fails, and rejects with its error', async () => {
    const statements = [insert(1, 'x'.repeat(300)), insert(2, 'x'.repeat(300)), insert(1, 'again')];
    await expect(send(statements, 400)).rejects.toMatch(/UNIQUE constraint failed/);
    expect(stored()).toEqual([]);
    expect(await db.batch([insert(7, 'after')])).toEqual([[1, 7]]);
  });
});
