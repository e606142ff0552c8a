// Money actions in the real program's cloud engine, killed with -9 at random moments: while the service is
// down (the actions go into the queue kept in the program's database) and while the queue is replayed
// with the service running. After each whole replay the service is compared with what every action asked
// for (check-actions.ts). See actions.sh.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { it } from 'vitest';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import { startDesktop, type Desktop } from '../../tests/support/desktop';
import { signInWithCloud } from '../../tests/support/desktopSteps';
import { ACTOR, actUntil, START_STOCK, VARIANTS, type ActionEntry } from './actions-driver';
import { checkActions, tallyLine, type Records, type Verdict } from './check-actions';
import { COLLECTIONS_CHECKED, endAfterDriverFailure, keepCycle, KillPoints, programPid, sleep } from './crash-support';

const KILLS = Number(process.env.CRASH_KILLS ?? 100);

const REPLAY = `
  const done = arguments[arguments.length - 1];
  const passes = arguments[0];
  const { storageManager, syncManager } = window.__pelmoraAutomation;
  window.__replayed = false;
  (async () => {
    storageManager.setMode('cloud_synced');
    const adapter = storageManager.getAdapter();
    await adapter.init?.();
    if (adapter.mode !== 'cloud_synced') throw new Error('not in the cloud mode: ' + adapter.mode);
    for (let i = 0; i < passes; i++) await syncManager.syncLocalToCloud(adapter);
    window.__replayed = true;
    return String((await syncManager.getQueue()).length);
  })().then(done, (error) => done('error ' + String(error) + ' ' + String(error && error.stack)));`;

it(`kills the program ${KILLS} times while it acts offline and while it replays`, async () => {
  const cloud = await startFakeCloud();
  const { control } = cloud;
  const owner = control.addUser({ email: 'owner@crash.test', password: 'crash-pass-1', first_name: 'سارا', last_name: 'احمدی' });
  const org = Number(control.addOrganization({ name: 'پوشاک نمونه', slug: 'crash' }, owner.id).id);
  const [shop, store2] = control.seed('warehouses', [{ organization_id: org, name: 'فروشگاه', is_default: true }, { organization_id: org, name: 'انبار' }]);
  const [customer] = control.seed('customers', [{ organization_id: org, name: 'مینا', balance: 0 }]);
  const [supplier] = control.seed('suppliers', [{ organization_id: org, name: 'تولیدی نگین', balance: 0 }]);
  const [contractor] = control.seed('contractors', [{ organization_id: org, name: 'خیاطی رضا', specialty: 'sewing', current_balance: 0 }]);
  const [product] = control.seed('products', [{ organization_id: org, title: 'پیراهن کتان' }]);
  const variants = control.seed('product_variants', VARIANTS.map((v) => ({ organization_id: org, product_id: product!.id, sku: `CR-${v}`, price: 150000, cost: 80000 })));
  control.seed('inventory_items', variants.map((v) => ({ organization_id: org, variant_id: v.id, warehouse_id: shop!.id, quantity: START_STOCK, reserved_quantity: 0, damaged_quantity: 0 })));
  const home = mkdtempSync(join(tmpdir(), 'pelmora-crash-cloud-'));
  const configFolder = join(home, 'config');
  const log: ActionEntry[] = [];
  const points = new KillPoints();
  let verdict: Verdict = { acknowledged: 0, lost: [], partial: [], wrong: [], stock: [] };
  let kills = 0;
  let driverFailures = 0;
  const records = (): Records => Object.fromEntries(COLLECTIONS_CHECKED.map((c) => [c, control.items(c) as Record<string, unknown>[]]));

  const kill = () => {
    const pid = programPid(configFolder);
    if (pid === undefined) throw new Error('the program is not running');
    process.kill(pid, 'SIGKILL');
    kills += 1;
  };

  try {
    // Every kill is followed by a whole replay and a check; the run ends on a check.
    for (let round = 1; ; round++) {
      let desktop: Desktop | undefined;
      let cycle: ActionEntry[] = [];
      try {
        desktop = await startDesktop({ binary: resolve('scripts/crash/with-folder.sh'), env: { PELMORA_CRASH_HOME: home } });
        await desktop.waitFor('return !!window.__pelmoraAutomation', 60_000);
        if (round === 1) {
          await signInWithCloud(desktop, cloud.url, 'owner@crash.test', 'crash-pass-1');
          await desktop.execute(`localStorage.setItem('pelmora_active_org_id', String(arguments[0]))`, org);
        }
        control.setDown(false);
        if (round > 1 && round % 3 === 0 && kills < KILLS) {
          // Killed while it replays: the service running, the program sending what it queued.
          void desktop.executeAsync<string>(REPLAY, 3).catch(() => undefined);
          await sleep(Math.random() * 1_500);
          const finished = await desktop.execute<boolean>('return window.__replayed === true').catch(() => false);
          kill();
          points.count(finished ? 'after the replay' : 'during the replay');
          continue;
        }
        // Back online: the replay runs whole, then the service is checked.
        const left = await desktop.executeAsync<string>(REPLAY, 3);
        verdict = checkActions(records(), log, { organization: org, warehouses: [Number(shop!.id), Number(store2!.id)], accountCaches: false });
        const faults = [...verdict.lost, ...verdict.partial, ...verdict.wrong, ...verdict.stock];
        console.log(`kill ${kills}: ${control.items('orders').length} orders in the service, ${verdict.acknowledged} actions acknowledged, queue after replay ${left}` + (faults.length ? ` ${JSON.stringify(verdict).slice(0, 600)}` : ''));
        if (kills >= KILLS) break;

        control.setDown(true);
        await desktop.execute(ACTOR, round, org, shop!.id, store2!.id, customer!.id, supplier!.id, contractor!.id, product!.id);
        await actUntil((script, ...args) => desktop!.execute(script, ...args), Date.now() + Math.random() * 3_000, cycle);
        kill();
        points.countAfter(cycle);
      } catch (error) {
        endAfterDriverFailure(configFolder, error);
        driverFailures += 1;
      } finally {
        await desktop?.quit().catch(() => undefined);
      }
      keepCycle(log, cycle);
      await sleep(300);
    }
  } finally {
    console.log(`cloud: ${tallyLine(kills, verdict)}; kills fell ${points.describe()}` + (driverFailures ? ` (driver failures: ${driverFailures})` : ''));
    await cloud.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
  if (driverFailures > 0) throw new Error(`the driver failed ${driverFailures} times`);
  if (verdict.acknowledged === 0) throw new Error('no action was acknowledged');
  if (verdict.lost.length + verdict.partial.length + verdict.wrong.length + verdict.stock.length > 0) throw new Error('the service does not hold what was asked');
});
