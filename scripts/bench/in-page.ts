// Running benchmark bodies inside the real program's page: timed runs, and the bridge calls of each run
// (for the C++ floor, sale_floor.cpp, to run the very same statements).
import { copyFileSync, existsSync } from 'node:fs';
import type { Desktop } from '../../tests/support/desktop';

export const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
export const ms = (n: number) => `${n.toFixed(1)} ms`;
/** The mean of the middle 80% of the values: finer than a median where the page's timer counts whole milliseconds. */
export function middleMean(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const cut = Math.floor(sorted.length / 10);
  const middle = sorted.slice(cut, sorted.length - cut);
  return middle.reduce((sum, value) => sum + value, 0) / middle.length;
}

/** Runs `body` (an async function body with `adapter`, `store`, `run` and `args`) `runs` times in the page; answers each run's milliseconds. */
export async function timedInPage(desktop: Desktop, body: string, runs: number, ...args: unknown[]): Promise<number[]> {
  const answer = await desktop.executeAsync<{ times?: number[]; error?: string }>(
    `const done = arguments[arguments.length - 1];
     const args = Array.from(arguments).slice(0, -1);
     const adapter = window.__pelmoraAutomation.storageManager.getAdapter();
     const store = adapter.engine;
     const task = async (run) => { ${body} };
     (async () => {
       const times = [];
       for (let run = 0; run < ${runs}; run++) {
         const start = performance.now();
         await task(run);
         times.push(performance.now() - start);
       }
       return times;
     })().then((times) => done({ times }), (error) => done({ error: String(error && error.stack || error) }));`,
    ...args,
  );
  if (answer.error !== undefined) throw new Error(answer.error);
  return answer.times ?? [];
}

export type BridgeCall = Record<string, unknown>;

/**
 * Like timedInPage for runs `first`…`first + runs - 1`, and the SQL bridge calls each run sent (for the C++
 * floor to run the very same statements: each run reads and writes other records than the one before).
 */
export async function timedAndRecorded(desktop: Desktop, body: string, runs: number, first = 0): Promise<{ times: number[]; units: BridgeCall[][] }> {
  const answer = await desktop.executeAsync<{ times?: number[]; units?: string[][]; error?: string }>(
    `const done = arguments[arguments.length - 1];
     const adapter = window.__pelmoraAutomation.storageManager.getAdapter();
     const store = adapter.engine;
     const task = async (run) => { ${body} };
     const original = window.fetch;
     let calls = [];
     // Only the text is kept while timing; it is read after.
     window.fetch = (url, init) => { calls.push([String(url), init.body]); return original(url, init); };
     (async () => {
       const times = [], units = [];
       for (let run = ${first}; run < ${first + runs}; run++) {
         calls = [];
         const start = performance.now();
         await task(run);
         times.push(performance.now() - start);
         units.push(calls);
       }
       return { times, units };
     })().then((answer) => { window.fetch = original; done(answer); },
       (error) => { window.fetch = original; done({ error: String(error && error.stack || error) }); });`,
  );
  if (answer.error !== undefined) throw new Error(answer.error);
  const units = (answer.units ?? []).map((calls) =>
    calls.flatMap(([url, text]) => {
      const command = decodeURIComponent(url!.split('/').pop()!);
      return command.startsWith('plugin:sql|') ? [{ command: command.slice('plugin:sql|'.length), ...(JSON.parse(text!) as BridgeCall) }] : [];
    }),
  );
  return { times: answer.times ?? [], units };
}

/**
 * Like timedInPage, and how long each run waited on bridge calls (from the request sent to its answer
 * read) and how long the local copies its writes left due took to write (timed after the run).
 */
export async function splitInPage(desktop: Desktop, body: string, runs: number): Promise<Array<{ total: number; bridge: number; calls: number; copies: number }>> {
  const answer = await desktop.executeAsync<{ split?: Array<{ total: number; bridge: number; calls: number; copies: number }>; error?: string }>(
    `const done = arguments[arguments.length - 1];
     const adapter = window.__pelmoraAutomation.storageManager.getAdapter();
     const store = adapter.engine;
     const task = async (run) => { ${body} };
     const original = window.fetch;
     let bridge = 0, calls = 0;
     window.fetch = async (url, init) => {
       const start = performance.now();
       try { const answer = await original(url, init); await answer.clone().arrayBuffer(); return answer; }
       finally { bridge += performance.now() - start; calls += 1; }
     };
     (async () => {
       const split = [];
       for (let run = 0; run < ${runs}; run++) {
         bridge = 0; calls = 0;
         const start = performance.now();
         await task(run);
         const total = performance.now() - start;
         const seen = { bridge, calls };
         const copiesStart = performance.now();
         await store.flushMirrors?.();
         split.push({ total, bridge: seen.bridge, calls: seen.calls, copies: performance.now() - copiesStart });
       }
       return split;
     })().then((split) => { window.fetch = original; done({ split }); }, (error) => { window.fetch = original; done({ error: String(error && error.stack || error) }); });`,
  );
  if (answer.error !== undefined) throw new Error(answer.error);
  return answer.split ?? [];
}

/**
 * A copy of the program's database as it stands (with its write-ahead log), for the C++ floor to run the
 * timed runs' statements from the same state: taken while the page is idle between runs.
 */
export function snapshotDatabase(database: string, copy: string): string {
  copyFileSync(database, copy);
  if (existsSync(`${database}-wal`)) copyFileSync(`${database}-wal`, `${copy}-wal`);
  return copy;
}
