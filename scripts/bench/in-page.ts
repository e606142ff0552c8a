// Running benchmark bodies inside the real program's page: timed runs, and the bridge calls of one run
// (for the C++ floor, sale_floor.cpp, to run the very same statements).
import type { Desktop } from '../../tests/support/desktop';

export const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;
export const ms = (n: number) => `${n.toFixed(1)} ms`;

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

/** The SQL bridge calls of one run of `body` (with `run` = the given number), as the page sent them. */
export async function recordBridgeCalls(desktop: Desktop, body: string, run: number): Promise<Array<Record<string, unknown>>> {
  const recorded = await desktop.executeAsync<Array<Record<string, unknown>> | { error: string }>(
    `const done = arguments[arguments.length - 1];
     const adapter = window.__pelmoraAutomation.storageManager.getAdapter();
     const store = adapter.engine;
     const calls = [];
     const original = window.fetch;
     window.fetch = (url, init) => {
       const command = decodeURIComponent(String(url).split('/').pop());
       if (command.startsWith('plugin:sql|')) calls.push({ command: command.slice('plugin:sql|'.length), ...JSON.parse(init.body) });
       return original(url, init);
     };
     const run = ${run};
     (async () => { ${body} })().then(() => { window.fetch = original; done(calls); }, (error) => { window.fetch = original; done({ error: String(error) }); });`,
  );
  if (!Array.isArray(recorded)) throw new Error(recorded.error);
  return recorded;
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
