// Sales in the real program's cloud engine while the service is down, killed with -9 at random moments.
// Each restart brings the service back and replays the queue (kept in the program's database); then the
// service must hold every acknowledged sale exactly once and whole, no partial sale, nothing booked under
// an order it does not hold, and stock equal to the start minus the sales. See sales.sh.
import { mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { it } from 'vitest';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import type { FakeRecord } from '../../tests/fake-cloud/server.d.mts';
import { HOST_BINARY, startDesktop, type Desktop } from '../../tests/support/desktop';
import { signInWithCloud } from '../../tests/support/desktopSteps';

const KILLS = Number(process.env.CRASH_KILLS ?? 100);
const START_STOCK = 1_000_000;
const LINES = 3;
const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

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

// Sells until killed; each sale the store answered is acknowledged in window.__acks.
const SELL = `
  const [cycle, org, warehouse, customer] = arguments;
  const adapter = window.__pelmoraAutomation.storageManager.getAdapter();
  const methods = ['cash', 'pos', 'card_to_card', 'credit'];
  window.__acks = [];
  window.__failures = [];
  (async () => {
    for (let i = 0; ; i++) {
      const key = 'crash-' + cycle + '-' + i;
      const lines = [0, 1, 2].map((n) => ({ variant_id: ((i + n) % 5) + 1, quantity: 1 + ((i + n) % 2), unit_price: 150000 }));
      try {
        await adapter.submitSale({ sale_key: key, organization_id: org, warehouse_id: warehouse, payment_method: methods[i % 4], customer_id: i % 2 ? customer : undefined, lines, tax_rate: 9 });
        window.__acks.push(key);
      } catch (error) {
        window.__failures.push(key + ': ' + String(error));
      }
    }
  })();
  return 'selling';`;

it(`kills the program ${KILLS} times while it sells offline, and replays after each restart`, async () => {
  const cloud = await startFakeCloud();
  const { control } = cloud;
  const owner = control.addUser({ email: 'owner@crash.test', password: 'crash-pass-1', first_name: 'سارا', last_name: 'احمدی' });
  const org = control.addOrganization({ name: 'پوشاک نمونه', slug: 'crash' }, owner.id);
  const orgId = Number(org.id);
  const [warehouse] = control.seed('warehouses', [{ organization_id: orgId, name: 'فروشگاه' }]);
  const [customer] = control.seed('customers', [{ organization_id: orgId, name: 'مینا', balance: 0 }]);
  control.seed('inventory_items', [1, 2, 3, 4, 5].map((variant) => ({ organization_id: orgId, variant_id: variant, warehouse_id: warehouse!.id, quantity: START_STOCK, reserved_quantity: 0, damaged_quantity: 0 })));
  const home = mkdtempSync(join(tmpdir(), 'pelmora-crash-cloud-'));
  const configFolder = join(home, 'config');
  const acknowledged: string[] = [];
  const tally = { kills: 0, acknowledged: 0, lost: 0, partial: 0, mismatches: 0, failures: 0 };

  const check = () => {
    const orders = control.items('orders').filter((o) => String(o.sale_key ?? '').startsWith('crash-'));
    const ids = new Set(orders.map((o) => String(o.id)));
    const under = (collection: string) => {
      const by = new Map<string, FakeRecord[]>();
      for (const r of control.items(collection)) if (r.reference_type === 'order') by.set(String(r.reference_id), [...(by.get(String(r.reference_id)) ?? []), r]);
      return by;
    };
    const lines = new Map<string, FakeRecord[]>();
    for (const l of control.items('order_items')) lines.set(String(l.order_id), [...(lines.get(String(l.order_id)) ?? []), l]);
    const [movements, deposits, entries] = [under('inventory_movements'), under('treasury_transactions'), under('person_transactions')];
    const whole = (o: FakeRecord) => {
      const id = String(o.id);
      const named = o.customer_id !== undefined && o.customer_id !== null;
      const paid = o.payment_status === 'paid';
      return (lines.get(id)?.length ?? 0) === LINES
        && (movements.get(id) ?? []).filter((m) => m.type === 'sale').length === LINES
        && (deposits.get(id)?.length ?? 0) === (paid ? 1 : 0)
        && (entries.get(id)?.length ?? 0) === (named ? (paid ? 2 : 1) : 0);
    };
    const byKey = new Map<string, FakeRecord[]>();
    for (const o of orders) byKey.set(String(o.sale_key), [...(byKey.get(String(o.sale_key)) ?? []), o]);
    const lost = acknowledged.filter((k) => byKey.get(k)?.length !== 1 || !whole(byKey.get(k)![0]!));
    const partial = [
      ...orders.filter((o) => !whole(o)).map((o) => `order ${o.id}`),
      ...[...byKey].filter(([, found]) => found.length > 1).map(([k]) => `twice ${k}`),
      ...[movements, deposits, entries, lines].flatMap((by) => [...by.keys()].filter((ref) => !ids.has(ref) && by.get(ref)!.length > 0).map((ref) => `orphan of ${ref}`)),
    ];
    const sold = new Map<number, number>();
    for (const o of orders) for (const l of lines.get(String(o.id)) ?? []) sold.set(Number(l.variant_id), (sold.get(Number(l.variant_id)) ?? 0) + Number(l.quantity));
    const mismatches = control.items('inventory_items').filter((r) => r.organization_id === orgId && Number(r.quantity) !== START_STOCK - (sold.get(Number(r.variant_id)) ?? 0));
    return { orders: orders.length, lost, partial, mismatches: mismatches.map((m) => m.variant_id) };
  };

  try {
    for (let kill = 1; kill <= KILLS + 1; kill++) {
      const desktop: Desktop = await startDesktop({ binary: resolve('scripts/crash/with-folder.sh'), env: { PELMORA_CRASH_HOME: home } });
      try {
        await desktop.waitFor('return !!window.__pelmoraAutomation', 60_000);
        if (kill === 1) {
          await signInWithCloud(desktop, cloud.url, 'owner@crash.test', 'crash-pass-1');
          await desktop.execute(`localStorage.setItem('pelmora_active_org_id', String(arguments[0]))`, orgId);
        }
        // Back online: what the last run queued is replayed, then the service is checked.
        control.setDown(false);
        const replayed = await desktop.executeAsync<string>(
          `const done = arguments[arguments.length - 1];
           const { storageManager, syncManager } = window.__pelmoraAutomation;
           (async () => {
             storageManager.setMode('cloud_synced');
             const adapter = storageManager.getAdapter();
             await adapter.init?.();
             if (adapter.mode !== 'cloud_synced') throw new Error('not in the cloud mode: ' + adapter.mode);
             for (let i = 0; i < 3; i++) await syncManager.syncLocalToCloud(adapter);
             return String((await syncManager.getQueue()).length);
           })().then(done, (error) => done('error ' + String(error) + ' ' + String(error && error.stack)));`,
        );
        const found = check();
        tally.acknowledged = acknowledged.length;
        tally.lost = found.lost.length;
        tally.partial = found.partial.length;
        tally.mismatches = found.mismatches.length;
        if (kill > 1) console.log(`kill ${kill - 1}: ${found.orders} sales in the service, ${acknowledged.length} acknowledged, queue after replay ${replayed}` + (found.lost.length + found.partial.length + found.mismatches.length ? ` ${JSON.stringify(found).slice(0, 400)}` : ''));
        if (kill > KILLS) break;

        control.setDown(true);
        await desktop.execute(SELL, kill, orgId, warehouse!.id, customer!.id);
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
      } finally {
        await desktop.quit().catch(() => undefined);
      }
      await sleep(300);
    }
  } finally {
    console.log(`cloud: kills ${tally.kills}, acknowledged ${tally.acknowledged}, lost ${tally.lost}, partial ${tally.partial}, stock mismatches ${tally.mismatches}` + (tally.failures ? ` (sales refused while running: ${tally.failures})` : ''));
    await cloud.stop();
    rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
});
