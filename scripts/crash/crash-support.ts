// What the crash runs share: finding the program they started, and counting where the kills fell.
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import { resolve } from 'node:path';
import { HOST_BINARY } from '../../tests/support/desktop';
import type { ActionEntry } from './actions-driver';

export const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** The collections the check reads. */
export const COLLECTIONS_CHECKED = [
  'orders', 'order_items', 'inventory_items', 'inventory_movements', 'treasury_transactions', 'person_transactions',
  'financial_accounts', 'customers', 'suppliers', 'purchase_orders', 'purchase_order_items', 'stock_transfers',
  'stock_transfer_items', 'production_orders', 'production_stages', 'contractors', 'contractor_transactions', 'expenses',
  'pos_shifts', 'product_variants', 'cheques', 'landed_costs', 'landed_cost_allocations',
];

/** The program started on these folders (WebKit's own processes die with it), also after a rebuild replaced its file. */
export function programPid(configFolder: string): number | undefined {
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

/** How many kills fell during each kind of action (or between actions, after one). */
export class KillPoints {
  private readonly counts = new Map<string, number>();

  count(point: string): void {
    this.counts.set(point, (this.counts.get(point) ?? 0) + 1);
  }

  /** Counts a kill by the last action the program had started. */
  countAfter(cycle: readonly ActionEntry[]): void {
    const last = cycle[cycle.length - 1];
    this.count(!last ? 'before the first action' : last.done ? `after ${last.kind}` : `during ${last.kind}`);
  }

  describe(): string {
    return [...this.counts].sort((a, b) => b[1] - a[1]).map(([point, n]) => `${point} ${n}`).join(', ');
  }
}

/** Ends a program whose driver failed (the database is checked as after any kill). */
export function endAfterDriverFailure(configFolder: string, error: unknown): void {
  const pid = programPid(configFolder);
  if (pid !== undefined) process.kill(pid, 'SIGKILL');
  console.log(`  the driver failed (${String(error).slice(0, 160)}); the program was ended`);
}

/** Keeps a run's actions in the log and says which the store refused before the kill. */
export function keepCycle(log: ActionEntry[], cycle: readonly ActionEntry[]): void {
  log.push(...cycle);
  const refused = cycle.filter((e) => e.error);
  if (refused.length) console.log(`  refused before the kill: ${refused.slice(0, 3).map((e) => `${e.kind}: ${e.error}`).join('; ')}`);
}

/** How many actions of each kind the stores acknowledged, so a run shows every kind was exercised. */
export function acknowledgedByKind(log: readonly ActionEntry[]): string {
  const counts = new Map<string, number>();
  for (const e of log) if (e.ack) counts.set(e.kind, (counts.get(e.kind) ?? 0) + 1);
  return [...counts].sort((a, b) => b[1] - a[1]).map(([kind, n]) => `${kind} ${n}`).join(', ');
}
