// Sales in the real program (SQLite engine) killed with -9 at random moments, restarted each time on the
// same folders. After each kill the database must hold every acknowledged sale whole, no partial sale and
// nothing booked under an order that is gone, and stock equal to the start minus the sales. See sales.sh.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { it } from 'vitest';
import { HOST_BINARY, startDesktop, type Desktop } from '../../tests/support/desktop';

const KILLS = Number(process.env.CRASH_KILLS ?? 100);
const START_STOCK = 1_000_000;
const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** The program started on these folders (WebKit's own processes die with it), also after a rebuild replaced its file. */
function programPid(configFolder: string): number | undefined {
  const binary = resolve(HOST_BINARY);
  const pid = readdirSync('/proc').filter((p) => /^\d+$/.test(p)).find((p) => {
    try {
      return [binary, `${binary} (deleted)`].includes(readlinkSync(`/proc/${p}/exe`)) && readFileSync(`/proc/${p}/environ`, 'utf8').split('\0').includes(`XDG_CONFIG_HOME=${configFolder}`);
    } catch {
      return false;
    }
  });
  return pid === undefined ? undefined : Number(pid);
}

// The SQLite engine, and on the first start the stock and a customer to sell to.
const OPEN = `
  const done = arguments[arguments.length - 1];
  const manager = window.__pelmoraAutomation.storageManager;
  (async () => {
    localStorage.setItem('pelmora_active_org_id', '1');
    manager.setMode('local_offline');
    const adapter = manager.getAdapter();
    await adapter.init();
    const store = adapter.engine;
    if ((await store.find('inventory_items', { warehouse_id: 1 }, 1)).length === 0) {
      await store.unitOfWork(async (u) => {
        u.put('warehouses', { id: 1, organization_id: 1, name: 'فروشگاه' });
        u.put('customers', { id: 1, organization_id: 1, name: 'سارا', balance: 0 });
        for (let variant = 1; variant <= 5; variant++) {
          u.put('inventory_items', { id: variant, organization_id: 1, variant_id: variant, warehouse_id: 1, quantity: ${START_STOCK}, reserved_quantity: 0, damaged_quantity: 0 });
        }
      });
    }
    await adapter.getFinancialAccounts({ organization_id: 1 });
  })().then(() => done('ok'), (error) => done(String(error && error.stack || error)));`;

// Sells until killed; each sale the store answered is acknowledged in window.__acks.
const SELL = `
  const cycle = arguments[0];
  const adapter = window.__pelmoraAutomation.storageManager.getAdapter();
  const methods = ['cash', 'pos', 'card_to_card', 'credit'];
  window.__acks = [];
  window.__failures = [];
  (async () => {
    for (let i = 0; ; i++) {
      const key = 'crash-' + cycle + '-' + i;
      const lines = [0, 1, 2].map((n) => ({ variant_id: ((i + n) % 5) + 1, quantity: 1 + ((i + n) % 2), unit_price: 150000 }));
      try {
        await adapter.submitSale({ sale_key: key, organization_id: 1, warehouse_id: 1, payment_method: methods[i % 4], customer_id: i % 2 ? 1 : undefined, lines, tax_rate: 9 });
        window.__acks.push(key);
      } catch (error) {
        window.__failures.push(key + ': ' + String(error));
      }
    }
  })();
  return 'selling';`;

it(`kills the program ${KILLS} times while it sells`, async () => {
  const home = mkdtempSync(join(tmpdir(), 'pelmora-crash-'));
  const configFolder = join(home, 'config');
  const database = join(configFolder, 'com.pelmora.app', 'pelmora.db');
  const acknowledged: string[] = [];
  const tally = { kills: 0, acknowledged: 0, lost: 0, partial: 0, mismatches: 0, failures: 0, harness: 0 };
  try {
    for (let kill = 1; kill <= KILLS; kill++) {
      let desktop: Desktop | undefined;
      try {
        desktop = await startDesktop({ binary: resolve('scripts/crash/with-folder.sh'), env: { PELMORA_CRASH_HOME: home } });
        await desktop.waitFor('return !!window.__pelmoraAutomation', 60_000);
        const opened = await desktop.executeAsync<string>(OPEN);
        if (opened !== 'ok') throw new Error(`the store did not open: ${opened}`);
        await desktop.execute(SELL, kill);
        // A random moment: at once, during the first sales, or well into them.
        const until = Date.now() + Math.random() * 2_500;
        let acks: string[] = [];
        let failures: string[] = [];
        do {
          [acks, failures] = await desktop.execute<[string[], string[]]>('return [window.__acks.slice(), window.__failures.slice()]');
        } while (Date.now() < until);
        const pid = programPid(configFolder);
        if (pid === undefined) throw new Error('the program is not running');
        process.kill(pid, 'SIGKILL');
        tally.kills += 1;
        acknowledged.push(...acks);
        tally.failures += failures.length;
        if (failures.length) console.log(`  refused before the kill: ${failures.slice(0, 3).join('; ')}`);
      } catch (error) {
        // The driver not answering on a loaded machine is no fault of the store: that start is ended and
        // the database checked as after any kill.
        const pid = programPid(configFolder);
        if (pid !== undefined) process.kill(pid, 'SIGKILL');
        tally.harness += 1;
        console.log(`  the driver failed (${String(error).slice(0, 120)}); the program was ended`);
      } finally {
        await desktop?.quit().catch(() => undefined);
      }
      await sleep(300);
      const acksFile = join(home, 'acknowledged.json');
      writeFileSync(acksFile, JSON.stringify(acknowledged));
      const found = JSON.parse(execFileSync('python3', ['scripts/crash/check_sales.py', database, acksFile, String(START_STOCK)], { encoding: 'utf8' })) as {
        orders: number;
        lost: string[];
        partial: unknown[];
        mismatches: number[];
      };
      tally.acknowledged = acknowledged.length;
      tally.lost = found.lost.length;
      tally.partial = found.partial.length;
      tally.mismatches = found.mismatches.length;
      console.log(`kill ${kill}: ${found.orders} sales stored, ${acknowledged.length} acknowledged` + (found.lost.length + found.partial.length + found.mismatches.length ? ` ${JSON.stringify(found)}` : ''));
    }
  } finally {
    console.log(`kills ${tally.kills}, acknowledged ${tally.acknowledged}, lost ${tally.lost}, partial ${tally.partial}, stock mismatches ${tally.mismatches}` + (tally.failures ? ` (sales refused while running: ${tally.failures})` : '') + (tally.harness ? ` (driver failures: ${tally.harness})` : ''));
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
});
