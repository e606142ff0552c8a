// Money actions in two real programs of one shop at once, against the real cloud service (the Directus
// peer), each program behind a proxy of its own that takes the service away or cuts connections at random
// moments. Each round both programs act, online with cuts (an action's answer lost half-way) or with the
// service away (the actions go into the queue kept in the program's database), and are killed with -9;
// every third round they are killed while they replay their queues over cut connections instead. Then
// both start again, replay whole, and the service is compared with what every action of both asked for
// (check-actions.ts), account balances included, and every sale line's unit cost as frozen when sold.
// See actions.sh.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { it } from 'vitest';
import { startDesktop, type Desktop } from '../../tests/support/desktop';
import { signInWithCloud } from '../../tests/support/desktopSteps';
import { use } from '../../tests/support/peer';
import { programOf } from '../../tests/support/figuresScenario';
import { ACTOR, actUntil, type ActionEntry } from './actions-driver';
import { checkActions, tallyLine, type Records, type Verdict } from './check-actions';
import { COLLECTIONS_CHECKED, endAfterDriverFailure, keepCycle, KillPoints, programPid, sleep } from './crash-support';
import { openCrashShop, startCrashPeer } from './crash-peer';
import { startCutProxy, type CutProxy } from './cut-proxy';

const KILLS = Number(process.env.CRASH_KILLS ?? 100);
const VARIANT_COST = 80000;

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
    const left = await syncManager.getQueue();
    // What stays queued, named, so a stuck change can be told from one still on its way.
    return [String(left.length), ...left.slice(0, 3).map((e) => [e.action, e.collection, e.stuck ? 'stuck' : '', e.lastError ?? ''].filter(Boolean).join(' '))].join('; ');
  })().then(done, (error) => done('error ' + String(error) + ' ' + String(error && error.stack)));`;

// Each queued change as the kill left it, named in a line that shows beside a fault seen for the first time.
const QUEUED = `
  const done = arguments[arguments.length - 1];
  window.__pelmoraAutomation.syncManager.getQueue().then(
    (q) => done(q.map((e) => [e.action, e.collection, String(e.payload && e.payload.id), e.mayHaveLanded ? 'may have landed' : '', e.stuck ? 'stuck' : ''].filter(Boolean).join(' ')).join(', ')),
    (error) => done('unread: ' + String(error)),
  );`;

interface Program {
  name: string;
  home: string;
  configFolder: string;
  proxy: CutProxy;
  desktop?: Desktop;
  signedIn: boolean;
}

it(`kills two programs of one shop ${KILLS} times while they act online over cut connections, offline, and while they replay`, async () => {
  const peer = await startCrashPeer();
  const proxies: CutProxy[] = [];
  const programs: Program[] = [];
  const log: ActionEntry[] = [];
  const points = new KillPoints();
  let verdict: Verdict = { acknowledged: 0, lost: [], partial: [], wrong: [], stock: [] };
  let kills = 0;
  let driverFailures = 0;
  // Each sale line's unit cost as first seen: it must never change afterwards.
  const frozen = new Map<string, number>();
  let costFaults: string[] = [];
  // Where each program was killed in the last round, printed beside a fault the check sees for the first time.
  let lastRound: string[] = [];
  const seen = new Set<string>();
  try {
    const shop = await openCrashShop(peer.url);
    // The shop's treasury accounts exist before the first sale, as they do once its owner has opened it.
    await programOf(shop.device).getFinancialAccounts({ organization_id: shop.orgId });
    for (const name of ['a', 'b']) {
      const home = mkdtempSync(join(tmpdir(), `pelmora-crash-cloud-${name}-`));
      const proxy = await startCutProxy(peer.url);
      proxies.push(proxy);
      programs.push({ name, home, configFolder: join(home, 'config'), proxy, signedIn: false });
    }
    const records = async (): Promise<Records> => {
      const client = use(shop.device);
      const all = Object.fromEntries(await Promise.all(COLLECTIONS_CHECKED.map(async (c) => [c, await client.getItems<Record<string, unknown>>(c, { limit: -1 })] as const)));
      // The service keeps no account balance: each account as the program reads it, balance worked out by the service's records.
      all.financial_accounts = (await programOf(shop.device).getFinancialAccounts({ organization_id: shop.orgId })) as Record<string, unknown>[];
      return all;
    };
    const frozenCosts = (held: Records): string[] => {
      const faults: string[] = [];
      for (const line of held.order_items ?? []) {
        const id = String(line.id);
        const cost = Number(line.unit_cost);
        if (line.unit_cost === null || line.unit_cost === undefined || !(cost === VARIANT_COST)) faults.push(`order ${String(line.order_id)} line ${id} unit cost ${String(line.unit_cost)}, the variant's cost when sold ${VARIANT_COST}`);
        const first = frozen.get(id);
        if (first === undefined) frozen.set(id, cost);
        else if (first !== cost) faults.push(`order ${String(line.order_id)} line ${id} unit cost ${cost}, frozen at ${first}`);
      }
      return faults;
    };
    const kill = (program: Program) => {
      const pid = programPid(program.configFolder);
      if (pid === undefined) throw new Error(`program ${program.name} is not running`);
      process.kill(pid, 'SIGKILL');
      kills += 1;
    };
    const startProgram = async (program: Program) => {
      program.desktop = await startDesktop({ binary: resolve('scripts/crash/with-folder.sh'), env: { PELMORA_CRASH_HOME: program.home } });
      await program.desktop.waitFor('return !!window.__pelmoraAutomation', 60_000);
      if (!program.signedIn) {
        await signInWithCloud(program.desktop, program.proxy.url, shop.email, shop.password);
        await program.desktop.execute(`localStorage.setItem('pelmora_active_org_id', String(arguments[0]))`, shop.orgId);
        program.signedIn = true;
      }
    };
    // One program's part of a round: killed while it replays, or acts online with cuts or offline, then killed.
    const act = async (program: Program, round: number, replayKilled: boolean, online: boolean, cycle: ActionEntry[]) => {
      const desktop = program.desktop!;
      if (replayKilled) {
        program.proxy.mode = 'cutting';
        void desktop.executeAsync<string>(REPLAY, 3).catch(() => undefined);
        await sleep(Math.random() * 2_000);
        const finished = await desktop.execute<boolean>('return window.__replayed === true').catch(() => false);
        kill(program);
        const point = finished ? 'after the replay' : 'during the replay';
        points.count(point);
        lastRound.push(`${program.name} ${point}`);
        return;
      }
      program.proxy.mode = online ? 'cutting' : 'down';
      await desktop.execute(ACTOR, `${round}${program.name}`, shop.orgId, shop.warehouses[0], shop.warehouses[1], shop.customer, shop.supplier, shop.contractor, shop.product, shop.variants);
      await actUntil((script, ...args) => desktop.execute(script, ...args), Date.now() + Math.random() * (online ? 5_000 : 3_000), cycle);
      kill(program);
      const last = cycle[cycle.length - 1];
      const point = `${online ? 'online' : 'offline'} ${!last ? 'before the first action' : last.done ? `after ${last.kind}` : `during ${last.kind}`}`;
      points.count(point);
      lastRound.push(`${program.name} ${point}${last ? ` (${last.number ?? last.id ?? last.mark ?? ''})` : ''}`);
    };

    // Every round of kills is followed by a whole replay of both and a check; the run ends on a check.
    for (let round = 1; ; round++) {
      const cycles: ActionEntry[][] = programs.map(() => []);
      try {
        for (const p of programs) p.proxy.mode = 'open';
        await Promise.all(programs.map(startProgram));
        if (round > 1 && round % 3 === 0 && kills < KILLS) {
          await Promise.all(programs.map((p, i) => act(p, round, true, true, cycles[i]!)));
        } else {
          // Back online: both replay whole (at once, as two tills do), then the service is checked.
          const queued = await Promise.all(programs.map((p) => p.desktop!.executeAsync<string>(QUEUED).catch((e: unknown) => `unread: ${String(e)}`)));
          const left = await Promise.all(programs.map((p) => p.desktop!.executeAsync<string>(REPLAY, 3)));
          const held = await records();
          verdict = checkActions(held, log, { organization: shop.orgId, warehouses: shop.warehouses, accountCaches: true });
          costFaults = frozenCosts(held);
          verdict.wrong.push(...costFaults);
          const faults = [...verdict.lost, ...verdict.partial, ...verdict.wrong, ...verdict.stock];
          const cuts = proxies.map((p) => `${p.cuts.answers}+${p.cuts.requests}`).join(' ');
          console.log(`kill ${kills}: ${held.orders?.length ?? 0} orders in the service, ${verdict.acknowledged} actions acknowledged, queues after replay ${left.join(' | ')}, cuts (answers+requests) ${cuts}` + (faults.length ? ` ${JSON.stringify(verdict).slice(0, 900)}` : ''));
          const fresh = faults.filter((f) => !seen.has(f));
          for (const f of fresh) seen.add(f);
          if (fresh.length) console.log(`  new after the round before (${lastRound.join('; ')}; queued before the replay: ${programs.map((p, i) => `${p.name} [${queued[i]}]`).join(' ')}): ${fresh.join('; ')}`);
          lastRound = [];
          if (kills >= KILLS) break;
          const online = Math.random() < 2 / 3;
          await Promise.all(programs.map((p, i) => act(p, round, false, online, cycles[i]!)));
        }
      } catch (error) {
        for (const p of programs) endAfterDriverFailure(p.configFolder, error);
        driverFailures += 1;
        if (driverFailures > 5) throw error;
      } finally {
        await Promise.all(programs.map((p) => p.desktop?.quit().catch(() => undefined)));
        for (const p of programs) p.desktop = undefined;
      }
      for (const cycle of cycles) keepCycle(log, cycle);
      await sleep(300);
    }
  } finally {
    const cuts = proxies.reduce((s, p) => ({ answers: s.answers + p.cuts.answers, requests: s.requests + p.cuts.requests }), { answers: 0, requests: 0 });
    console.log(`cloud: ${tallyLine(kills, verdict)}; two programs; cut connections: ${cuts.answers} answers lost, ${cuts.requests} requests dropped; kills fell ${points.describe()}` + (driverFailures ? ` (driver failures: ${driverFailures})` : ''));
    await Promise.all(proxies.map((p) => p.stop()));
    peer.stop();
    for (const p of programs) rmSync(p.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
  if (driverFailures > 0) throw new Error(`the driver failed ${driverFailures} times`);
  if (verdict.acknowledged === 0) throw new Error('no action was acknowledged');
  if (verdict.lost.length + verdict.partial.length + verdict.wrong.length + verdict.stock.length > 0) throw new Error('the service does not hold what was asked');
});
