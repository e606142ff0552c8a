// Bridge round trips against the same statements run directly on SQLite (the floor); see bridge.sh.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { afterAll, beforeAll, it } from 'vitest';
import { startDesktop, type Desktop } from '../../tests/support/desktop';

const SELECTS = Number(process.env.BENCH_SELECTS ?? 1000);
const INSERTS = Number(process.env.BENCH_INSERTS ?? 10000);
const FLOOR_BINARY = process.env.BENCH_FLOOR_BINARY ?? 'build/bench/bridge_floor';

interface Timings {
  select: number;
  oneByOne: number;
  oneTransaction: number;
  oneBatch?: number;
}

let desktop: Desktop;
beforeAll(async () => {
  desktop = await startDesktop();
  await desktop.waitFor(`return document.readyState === 'complete'`);
});
afterAll(async () => {
  await desktop?.quit();
});

// Runs `body` in the page with `call(command, args)` at hand and answers the seconds it took. A run must end
// within the driver's script timeout, so long phases are measured in parts.
async function timed(body: string, ...args: unknown[]): Promise<number> {
  const answer = await desktop.executeAsync<{ seconds?: number; error?: string }>(
    `const done = arguments[arguments.length - 1];
     const args = Array.from(arguments).slice(0, -1);
     const call = async (command, callArgs) => {
       const response = await fetch('pelmora-ipc://localhost/' + encodeURIComponent('plugin:sql|' + command), {
         method: 'POST', headers: { 'Content-Type': 'application/json' },
         body: JSON.stringify({ db: 'sqlite:bench.db', ...callArgs }),
       });
       if (!response.ok) throw new Error(await response.text());
       return response.json();
     };
     const insert = 'INSERT INTO bench (id, data) VALUES ($1, $2)';
     const data = '{"title":"پیراهن","sku":"SH-001","price":1250000}';
     const start = performance.now();
     (async () => { ${body} })().then(
       () => done({ seconds: (performance.now() - start) / 1000 }),
       (error) => done({ error: String(error) }));`,
    ...args,
  );
  if (answer.error !== undefined) throw new Error(answer.error);
  return answer.seconds ?? 0;
}

// Inserts ids from..from+count one call at a time, in parts that each end within the script timeout.
async function insertsOneByOne(from: number, count: number): Promise<number> {
  let seconds = 0;
  for (let done = 0; done < count; done += 1000) {
    seconds += await timed(
      `const [first, count] = args;
       for (let i = 0; i < count; i++) await call('execute', { query: insert, values: [first + i, data] });`,
      from + done,
      Math.min(1000, count - done),
    );
  }
  return seconds;
}

it('measures the bridge against its floor', async () => {
  await timed(`await call('load', {});
    await call('execute', { query: 'CREATE TABLE IF NOT EXISTS bench (id INTEGER PRIMARY KEY, data TEXT NOT NULL)', values: [] });
    await call('execute', { query: 'DELETE FROM bench', values: [] });
    await call('execute', { query: insert, values: [1, '{"title":"one row"}'] });`);
  const bridge: Timings = {
    select:
      (await timed(
        `for (let i = 0; i < args[0]; i++) await call('select', { query: 'SELECT id, data FROM bench WHERE id = $1', values: [1] });`,
        SELECTS,
      )) / SELECTS,
    oneByOne: await insertsOneByOne(100000, INSERTS),
    oneTransaction:
      (await timed(`await call('execute', { query: 'BEGIN TRANSACTION', values: [] });`)) +
      (await insertsOneByOne(200000, INSERTS)) +
      (await timed(`await call('execute', { query: 'COMMIT', values: [] });`)),
    oneBatch: await timed(
      `const statements = Array.from({ length: args[0] }, (_, i) => ({ query: insert, values: [300000 + i, data] }));
       await call('execute_batch', { statements });`,
      INSERTS,
    ),
  };

  const floor = JSON.parse(
    execFileSync(FLOOR_BINARY, [join(desktop.home, 'floor.db'), String(SELECTS), String(INSERTS)], { encoding: 'utf8' }),
  ) as Timings;

  const ms = (seconds: number) => `${(seconds * 1000).toFixed(3)} ms`;
  const row = (name: string, through: number, direct: number) =>
    `  ${name.padEnd(48)} ${ms(through).padStart(14)} ${ms(direct).padStart(14)} ${(through / direct).toFixed(1).padStart(8)}×`;
  console.log('\nbridge benchmark (bridge, floor = same statements in C++ directly, ratio)');
  console.log(row('one-row select (each)', bridge.select, floor.select));
  console.log(row(`${INSERTS} inserts one by one`, bridge.oneByOne, floor.oneByOne));
  console.log(row(`${INSERTS} inserts in one transaction (execute)`, bridge.oneTransaction, floor.oneTransaction));
  console.log(row(`${INSERTS} inserts as one batch (execute_batch)`, bridge.oneBatch ?? 0, floor.oneTransaction));
});
