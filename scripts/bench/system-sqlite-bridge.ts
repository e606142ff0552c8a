// The host's SQL commands on the system's SQLite library (the one the program links), through a python3
// process whose sqlite3 module links it too: the benchmarks then measure the library and connection
// settings that ship, not better-sqlite3's bundled newer SQLite.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import type { BridgeTransport } from '../../page/platform/bridge';

export interface SystemSqliteBridge {
  transport: BridgeTransport;
  /** The library's version, e.g. "3.40.1". */
  version: Promise<string>;
  close(): void;
}

/** Milliseconds the bridges' requests have taken so far, all together. */
let requestMs = 0;
export const requestTime = () => requestMs;

export function createSystemSqliteBridge(directory: string): SystemSqliteBridge {
  const child = spawn('python3', [new URL('./system_sqlite_bridge.py', import.meta.url).pathname, directory], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const waiting: Array<(line: string) => void> = [];
  lines.on('line', (line) => waiting.shift()?.(line));
  const next = () => new Promise<string>((done) => waiting.push(done));
  const version = next().then((line) => (JSON.parse(line) as { version: string }).version);
  // Answers come back in the order asked, one at a time, as on the plugin's writer connection.
  let queue: Promise<unknown> = version;
  // BENCH_TRACE=<ms>: each request that takes longer is printed with the start of its first statement.
  const trace = Number(process.env.BENCH_TRACE ?? 'NaN');
  const transport: BridgeTransport = ({ command, body }) => {
    const result = queue.then(async () => {
      const answer = next();
      const started = performance.now();
      child.stdin.write(`${JSON.stringify({ command, body })}\n`);
      const line = await answer;
      const took = performance.now() - started;
      requestMs += took;
      if (took > trace) {
        const b = body as { query?: string; statements?: Array<{ query: string }> } | undefined;
        const statements = b?.statements ?? (b?.query ? [b] : []);
        console.log(`    [${took.toFixed(0)} ms] ${command} ×${statements.length}: ${String(statements[0]?.query ?? '').slice(0, 110)}`);
      }
      const reply = JSON.parse(line) as { ok: boolean; value: unknown };
      if (!reply.ok) throw reply.value;
      return reply.value;
    });
    queue = result.catch(() => undefined);
    return result;
  };
  return { transport, version, close: () => child.stdin.end() };
}
