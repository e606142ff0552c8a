// What the list screens cost in memory on the shop of 10,000 products and 100,000 variants: each process's
// PSS with the database open, after each screen is opened in turn, and after leaving them for a light one.
// See screens-memory.sh.
import { it } from 'vitest';
import { memoryRun, pause } from './memory-run';

const run = memoryRun('build/bench/screens-memory.txt');

const SCREENS: Array<[string, string]> = [
  ['inventory/overview', '[data-testid="stock-row"]'],
  ['inventory/transfers', '[data-testid="transfers-view"]'],
  ['purchasing/orders', '[data-testid="purchase-orders-view"]'],
  ['inventory/barcodes', '[data-testid="label-row"]'],
  ['inventory/warehouses', '[data-testid="warehouses-view"]'],
];

it('measures the memory of each list screen', async () => {
  await run.signIn();
  await run.openDatabase();
  await pause(5000);
  run.perProcess('database open');
  const desktop = run.desktop();
  for (const [route, shown] of SCREENS) {
    const start = Date.now();
    await desktop.execute(`window.__pelmoraShell.navigate(${JSON.stringify(route)})`);
    await desktop.waitFor(`return document.querySelector(${JSON.stringify(shown)}) !== null`, 300_000);
    const drawn = Date.now() - start;
    await pause(5000);
    run.perProcess(`${route} (drawn in ${drawn} ms)`);
  }
  await pause(10_000);
  run.perProcess('ten seconds after the last');
});
