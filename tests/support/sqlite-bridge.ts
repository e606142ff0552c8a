// A real SQLite behind the bridge, for page tests: answers the host's SQL commands over better-sqlite3
// the way the host's plugin does.
//
//   const bridge = createSqliteBridge();          // databases in memory (or { directory } for files)
//   setBridgeTransport(bridge.transport);         // the page's invoke now reaches it
//   bridge.database('pelmora.db').exec('...');    // look behind the page's back
//   bridge.close(); setBridgeTransport(null);
//
// Semantics kept: "$N" placeholders bound by name, integral numbers bound as 64-bit integers, one
// connection per database (so statements run in the order sent), execute_batch as one transaction, and
// failures answered with SQLite's own error text. Arguments cross a JSON round trip, as on the real bridge.
import Database from 'better-sqlite3';
import path from 'node:path';
import type { BridgeRequest, BridgeTransport } from '../../page/platform/bridge';

type Db = Database.Database;
type Extra = (body: Record<string, unknown>) => unknown;

export interface SqliteBridge {
  transport: BridgeTransport;
  /** The open database by file name ("pelmora.db"), for direct inspection. */
  database(file: string): Db;
  /** Counts calls per command, for tests that check how the page talks to the host. */
  calls: Map<string, number>;
  close(): void;
}

const PLAIN_FILE = /^[A-Za-z0-9_.-]+$/;

function fileOf(name: unknown): string {
  const text = String(name ?? '');
  const file = text.startsWith('sqlite:') ? text.slice('sqlite:'.length) : '';
  if (!PLAIN_FILE.test(file) || file === '.' || file === '..') throw `invalid database name: ${text}`;
  return file;
}

function bind(values: unknown): Record<string, unknown> {
  const params: Record<string, unknown> = {};
  (Array.isArray(values) ? values : []).forEach((value, i) => {
    params[String(i + 1)] = typeof value === 'number' && Number.isInteger(value) ? BigInt(value) : value;
  });
  return params;
}

function run(db: Db, query: unknown, values: unknown, all: boolean): unknown {
  const statement = db.prepare(String(query));
  const params = bind(values);
  const args = Object.keys(params).length > 0 ? [params] : [];
  if (all && statement.reader) return statement.all(...args);
  const result = statement.run(...args);
  return [result.changes, Number(result.lastInsertRowid)];
}

export function createSqliteBridge(options: { directory?: string; extra?: Record<string, Extra> } = {}): SqliteBridge {
  const open = new Map<string, Db>();
  const calls = new Map<string, number>();

  const connection = (name: unknown): Db => {
    const file = fileOf(name);
    const db = open.get(file);
    if (!db) throw `database ${String(name)} is not loaded`;
    return db;
  };

  const commands: Record<string, (body: Record<string, unknown>) => unknown> = {
    'plugin:sql|load': (body) => {
      const file = fileOf(body.db);
      if (!open.has(file)) {
        const db = new Database(options.directory ? path.join(options.directory, file) : ':memory:');
        db.pragma('journal_mode = WAL');
        db.pragma('foreign_keys = ON');
        open.set(file, db);
      }
      return body.db;
    },
    'plugin:sql|execute': (body) => run(connection(body.db), body.query, body.values, false),
    'plugin:sql|select': (body) => run(connection(body.db), body.query, body.values, true),
    'plugin:sql|execute_batch': (body) => {
      const db = connection(body.db);
      const statements = Array.isArray(body.statements) ? (body.statements as Array<Record<string, unknown>>) : [];
      // A statement without a text repeats the one before it, as the host takes it.
      let query: unknown;
      return db.transaction(() => statements.map((s) => run(db, (query = s.query ?? query), s.values, false)))();
    },
    'plugin:sql|close': (body) => {
      const file = fileOf(body.db);
      open.get(file)?.close();
      open.delete(file);
      return true;
    },
    ...options.extra,
  };

  const transport: BridgeTransport = async ({ command, body }: BridgeRequest) => {
    calls.set(command, (calls.get(command) ?? 0) + 1);
    const handler = commands[command];
    if (!handler) throw `Command ${command} not found`;
    const args = JSON.parse(JSON.stringify(body)) as Record<string, unknown>;
    await Promise.resolve();
    try {
      return JSON.parse(JSON.stringify(handler(args) ?? null));
    } catch (error) {
      throw error instanceof Error ? error.message : error;
    }
  };

  return {
    transport,
    calls,
    database: (file) => {
      const db = open.get(file);
      if (!db) throw new Error(`database ${file} is not loaded`);
      return db;
    },
    close: () => {
      for (const db of open.values()) db.close();
      open.clear();
    },
  };
}
