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

it('measures the bridge against its floor', async () => {
  const bridge = await desktop.executeAsync<Timings>(
    `const [selects, inserts, done] = arguments;
     const db = 'sqlite:bench.db';
     const call = async (command, args) => {
       const response = await fetch('pelmora-ipc://localhost/' + encodeURIComponent('plugin:sql|' + command), {
         method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ db, ...args }),
       });
       if (!response.ok) throw new Error(await response.text());
       return response.json();
     };
     const insert = 'INSERT INTO bench (id, data) VALUES ($1, $2)';
     const data = '{"title":"پیراهن","sku":"SH-001","price":1250000}';
     (async () => {
       await call('load', {});
       await call('execute', { query: 'CREATE TABLE IF NOT EXISTS bench (id INTEGER PRIMARY KEY, data TEXT NOT NULL)', values: [] });
       await call('execute', { query: 'DELETE FROM bench', values: [] });
       await call('execute', { query: insert, values: [1, '{"title":"one row"}'] });
       let start = performance.now();
       for (let i = 0; i < selects; i++) await call('select', { query: 'SELECT id, data FROM bench WHERE id = $1', values: [1] });
       const select = (performance.now() - start) / 1000 / selects;
       start = performance.now();
       for (let i = 0; i < inserts; i++) await call('execute', { query: insert, values: [100000 + i, data] });
       const oneByOne = (performance.now() - start) / 1000;
       start = performance.now();
       await call('execute', { query: 'BEGIN TRANSACTION', values: [] });
       for (let i = 0; i < inserts; i++) await call('execute', { query: insert, values: [200000 + i, data] });
       await call('execute', { query: 'COMMIT', values: [] });
       const oneTransaction = (performance.now() - start) / 1000;
       start = performance.now();
       const statements = Array.from({ length: inserts }, (_, i) => ({ query: insert, values: [300000 + i, data] }));
       await call('execute_batch', { statements });
       const oneBatch = (performance.now() - start) / 1000;
       done({ select, oneByOne, oneTransaction, oneBatch });
     })().catch((error) => done({ error: String(error) }));`,
    SELECTS,
    INSERTS,
  );
  if ('error' in bridge) throw new Error(String((bridge as { error: unknown }).error));

  const floor = JSON.parse(
    execFileSync(FLOOR_BINARY, [join(desktop.home, 'floor.db'), String(SELECTS), String(INSERTS)], { encoding: 'utf8' }),
  ) as Timings;

  const ms = (seconds: number) => `${(seconds * 1000).toFixed(3)} ms`;
  const rows = [
    ['one-row select (each)', ms(bridge.select), ms(floor.select), bridge.select / floor.select],
    [`${INSERTS} inserts one by one`, ms(bridge.oneByOne), ms(floor.oneByOne), bridge.oneByOne / floor.oneByOne],
    [`${INSERTS} inserts in one transaction (execute)`, ms(bridge.oneTransaction), ms(floor.oneTransaction), bridge.oneTransaction / floor.oneTransaction],
    [`${INSERTS} inserts as one batch (execute_batch)`, ms(bridge.oneBatch ?? 0), ms(floor.oneTransaction), (bridge.oneBatch ?? 0) / floor.oneTransaction],
  ] as const;
  console.log('\nbridge benchmark (bridge, floor = same statements in C++ directly, ratio)');
  for (const [name, through, direct, ratio] of rows) {
    console.log(`  ${name.padEnd(48)} ${through.padStart(14)} ${direct.padStart(14)} ${ratio.toFixed(1).padStart(8)}×`);
  }
});
