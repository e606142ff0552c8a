// Money actions of every kind in the real program (SQLite engine), killed with -9 at random moments
// (some while it starts, some while it restores its own backup), restarted each time on the same
// folders. After each kill the database is compared with what every action asked for (check-actions.ts).
// See actions.sh.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { it } from 'vitest';
import { startDesktop, type Desktop } from '../../tests/support/desktop';
import { ACTOR, actUntil, START_STOCK, VARIANT_COST, VARIANTS, type ActionEntry } from './actions-driver';
import { checkActions, tallyLine, type Records, type Verdict } from './check-actions';
import { acknowledgedByKind, COLLECTIONS_CHECKED, endAfterDriverFailure, keepCycle, KillPoints, programPid, sleep } from './crash-support';

const KILLS = Number(process.env.CRASH_KILLS ?? 100);

// The SQLite engine, and on the first start the shop the actions work in.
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
        u.put('organizations', { id: 1, name: 'پوشاک نمونه', slug: 'crash', status: 'active' });
        u.put('warehouses', { id: 1, organization_id: 1, name: 'فروشگاه', is_default: true });
        u.put('warehouses', { id: 2, organization_id: 1, name: 'انبار' });
        u.put('customers', { id: 1, organization_id: 1, name: 'سارا', balance: 0 });
        u.put('suppliers', { id: 1, organization_id: 1, name: 'تولیدی نگین', balance: 0 });
        u.put('contractors', { id: 1, organization_id: 1, name: 'خیاطی رضا', specialty: 'sewing', current_balance: 0 });
        u.put('products', { id: 1, organization_id: 1, title: 'پیراهن کتان' });
        for (const variant of ${JSON.stringify(VARIANTS)}) {
          u.put('product_variants', { id: variant, organization_id: 1, product_id: 1, sku: 'CR-' + variant, price: 150000, cost: ${VARIANT_COST} });
          u.put('inventory_items', { id: variant, organization_id: 1, variant_id: variant, warehouse_id: 1, quantity: ${START_STOCK}, reserved_quantity: 0, damaged_quantity: 0 });
        }
      });
    }
    await adapter.getFinancialAccounts({ organization_id: 1 });
  })().then(() => done('ok'), (error) => done(String(error && error.stack || error)));`;

// The shop's backup file, written through the save command to the place the run names.
const BACKUP = `
  const done = arguments[arguments.length - 1];
  (async () => {
    const manager = await window.__pelmoraAutomation.backupManager();
    const result = await manager.exportBackupFile({ id: 1, name: 'پوشاک نمونه' });
    return result.saved ? 'saved ' + result.path : 'not saved';
  })().then(done, (error) => done(String(error && error.stack || error)));`;

// Restores a backup file's text over the shop, as the backup page does; window.__restored says when it ended.
const RESTORE = `
  const done = arguments[arguments.length - 1];
  const text = arguments[0];
  window.__restored = false;
  (async () => {
    const manager = await window.__pelmoraAutomation.backupManager();
    const file = new Blob([text], { type: 'application/json' });
    const inspection = await manager.inspectBackupFile(file);
    if (!inspection.valid) throw new Error('the backup is not valid');
    const result = await manager.restoreBackup(file, inspection, { mode: 'replace', organizationId: 1 }, { isOwner: true });
    if (!result.success) throw new Error(JSON.stringify(result.error));
    window.__restored = true;
    return 'ok';
  })().then(done, (error) => done(String(error && error.stack || error)));`;

it(`kills the program ${KILLS} times while it sells, settles, cancels, deletes, receives, transfers, completes production and restores a backup`, async () => {
  const home = mkdtempSync(join(tmpdir(), 'pelmora-crash-'));
  const configFolder = join(home, 'config');
  const database = join(configFolder, 'com.pelmora.app', 'pelmora.db');
  const backupPath = join(home, 'backups', 'shop.json');
  mkdirSync(dirname(backupPath), { recursive: true });
  const log: ActionEntry[] = [];
  const points = new KillPoints();
  let verdict: Verdict = { acknowledged: 0, lost: [], partial: [], wrong: [], stock: [] };
  let kills = 0;
  let driverFailures = 0;
  // What a killed restore left: the shop as it was before it, or the backup's.
  const restores = { before: 0, backup: 0 };
  try {
    for (let kill = 1; kill <= KILLS; kill++) {
      let desktop: Desktop | undefined;
      let cycle: ActionEntry[] = [];
      // Set on a restore round: how many logged actions the backup holds.
      let backupHolds: number | undefined;
      try {
        desktop = await startDesktop({ binary: resolve('scripts/crash/with-folder.sh'), env: { PELMORA_CRASH_HOME: home, HOME: home, PELMORA_SAVE_PATH: backupPath } });
        // One kill in eight falls while the program starts and opens its database.
        if (kill % 8 === 0) {
          await sleep(Math.random() * 1_500);
          const pid = programPid(configFolder);
          if (pid !== undefined) {
            process.kill(pid, 'SIGKILL');
            kills += 1;
            points.count('start');
          }
        } else if (kill % 8 === 4) {
          // A restore of the program's own backup, killed at a random moment: the shop is then wholly the
          // one before the restore or wholly the backup's.
          await desktop.waitFor('return !!window.__pelmoraAutomation', 60_000);
          const opened = await desktop.executeAsync<string>(OPEN);
          if (opened !== 'ok') throw new Error(`the store did not open: ${opened}`);
          rmSync(backupPath, { force: true });
          const saved = await desktop.executeAsync<string>(BACKUP);
          if (saved !== `saved ${backupPath}`) throw new Error(`the backup was not saved: ${saved}`);
          backupHolds = log.length;
          await desktop.execute(ACTOR, kill, 1, 1, 2, 1, 1, 1, 1);
          await actUntil((script, ...args) => desktop!.execute(script, ...args), Date.now() + Math.random() * 2_000, cycle);
          // The actions' last one may still run: the restore starts once it has ended.
          await desktop.waitFor('return !window.__actor || window.__actor.state().done !== false', 60_000).catch(() => undefined);
          Object.assign(cycle[cycle.length - 1] ?? {}, cycle.length ? await desktop.execute<ActionEntry>('return window.__actor.state()') : {});
          void desktop.executeAsync<string>(RESTORE, readFileSync(backupPath, 'utf8')).catch(() => undefined);
          await sleep(Math.random() * 2_000);
          const restored = await desktop.execute<boolean>('return window.__restored === true').catch(() => false);
          const pid = programPid(configFolder);
          if (pid === undefined) throw new Error('the program is not running');
          process.kill(pid, 'SIGKILL');
          kills += 1;
          points.count(restored ? 'after a restore' : 'during a restore');
        } else {
          await desktop.waitFor('return !!window.__pelmoraAutomation', 60_000);
          const opened = await desktop.executeAsync<string>(OPEN);
          if (opened !== 'ok') throw new Error(`the store did not open: ${opened}`);
          await desktop.execute(ACTOR, kill, 1, 1, 2, 1, 1, 1, 1);
          await actUntil((script, ...args) => desktop!.execute(script, ...args), Date.now() + Math.random() * 3_000, cycle);
          const pid = programPid(configFolder);
          if (pid === undefined) throw new Error('the program is not running');
          process.kill(pid, 'SIGKILL');
          kills += 1;
          points.countAfter(cycle);
        }
      } catch (error) {
        endAfterDriverFailure(configFolder, error);
        driverFailures += 1;
      } finally {
        await desktop?.quit().catch(() => undefined);
      }
      keepCycle(log, cycle);
      await sleep(300);
      const records = JSON.parse(execFileSync('python3', ['scripts/crash/dump_records.py', database, ...COLLECTIONS_CHECKED], { encoding: 'utf8', maxBuffer: 1 << 30 })) as Records;
      verdict = checkActions(records, log, { organization: 1, warehouses: [1, 2], costByTime: true });
      if (backupHolds !== undefined) {
        // Wholly the backup's shop: the actions after it are undone, and later rounds go on from it.
        const back = checkActions(records, log.slice(0, backupHolds), { organization: 1, warehouses: [1, 2], costByTime: true });
        const whole = (v: Verdict) => v.lost.length + v.partial.length + v.wrong.length + v.stock.length === 0;
        if (!whole(verdict) && whole(back)) {
          log.length = backupHolds;
          verdict = back;
          restores.backup += 1;
        } else if (whole(verdict)) restores.before += 1;
      }
      const faults = [...verdict.lost, ...verdict.partial, ...verdict.wrong, ...verdict.stock];
      console.log(`kill ${kill}: ${records.orders?.length ?? 0} orders stored, ${verdict.acknowledged} actions acknowledged` + (faults.length ? ` ${JSON.stringify(verdict).slice(0, 600)}` : ''));
    }
  } finally {
    console.log(`sqlite: ${tallyLine(kills, verdict)}; kills fell ${points.describe()}; killed restores left the shop before them ${restores.before}, the backup's ${restores.backup}; acknowledged ${acknowledgedByKind(log)}` + (driverFailures ? ` (driver failures: ${driverFailures})` : ''));
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
  // A run that proved nothing fails: the driver broke, or nothing was acknowledged.
  if (driverFailures > 0) throw new Error(`the driver failed ${driverFailures} times`);
  if (verdict.acknowledged === 0) throw new Error('no action was acknowledged');
  if (verdict.lost.length + verdict.partial.length + verdict.wrong.length + verdict.stock.length > 0) throw new Error('the database does not hold what was asked');
});
