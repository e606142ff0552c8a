// What the memory benchmarks share: the program started on the shop of 10,000 products and 100,000
// variants (built once), signed in to a fake cloud, and each process's PSS written as a figure.
// BENCH_SMAPS=<prefix> also writes each process's /proc/<pid>/smaps at each point.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll } from 'vitest';
import { startFakeCloud } from '../../tests/fake-cloud/server.mjs';
import type { FakeCloud } from '../../tests/fake-cloud/server.d.mts';
import { startDesktop, type Desktop } from '../../tests/support/desktop';
import { programTree, pssMb } from '../../tests/support/desktopProcess';
import { signInWithCloud } from '../../tests/support/desktopSteps';
import { FULL_SIZE, shopRecords } from './shop-data';
import { buildDatabase } from './shop-storage';

const SHOP = 'build/bench/memory-shop';
const EMAIL = 'owner@bench.test';
const PASSWORD = 'secret-pass-1';

export const pause = (ms: number) => new Promise((done) => setTimeout(done, ms));

const field = (rollup: string, name: string) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(rollup)?.[1] ?? 0) / 1024;

/** Starts the program for the file's benchmark and writes its figures to `defaultFigures` at the end. */
export function memoryRun(defaultFigures: string) {
  const figures = process.env.BENCH_FIGURES ?? defaultFigures;
  let cloud: FakeCloud;
  let desktop: Desktop;
  const lines: string[] = [];

  beforeAll(async () => {
    // The shop is built once and copied into each run's fresh configuration folder.
    if (!existsSync(join(SHOP, 'pelmora.db'))) {
      mkdirSync(SHOP, { recursive: true });
      buildDatabase(SHOP, shopRecords({ ...FULL_SIZE, orders: 1000, movements: 1000 }));
    }
    cloud = await startFakeCloud();
    const owner = cloud.control.addUser({ email: EMAIL, password: PASSWORD, first_name: 'سارا', last_name: 'احمدی' });
    cloud.control.addOrganization({ name: 'پوشاک نمونه', slug: 'bench' }, owner.id);
    desktop = await startDesktop({ binary: resolve('scripts/bench/with-database.sh'), env: { PELMORA_BENCH_DB: resolve(SHOP, 'pelmora.db') } });
  });

  afterAll(async () => {
    writeFileSync(figures, `${lines.join('\n')}\n`);
    await desktop?.quit();
    await cloud?.stop();
  });

  /** Each process's PSS (anonymous, file-backed, shared memory) now, under the label. */
  function perProcess(label: string): void {
    const pids = programTree(desktop);
    const rows = pids.map((pid) => {
      const name = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      return `${name} ${field(rollup, 'Pss').toFixed(0)} (anon ${field(rollup, 'Pss_Anon').toFixed(0)}, file ${field(rollup, 'Pss_File').toFixed(0)}, shmem ${field(rollup, 'Pss_Shmem').toFixed(0)}, rss ${field(rollup, 'Rss').toFixed(0)})`;
    });
    if (process.env.BENCH_SMAPS) {
      for (const pid of pids) writeFileSync(`${process.env.BENCH_SMAPS}-${label.replace(/\W+/g, '-')}-${readFileSync(`/proc/${pid}/comm`, 'utf8').trim()}.txt`, readFileSync(`/proc/${pid}/smaps`, 'utf8'));
    }
    const line = `${label}: ${pssMb(pids).toFixed(0)} MB PSS, load ${loadavg()[0]!.toFixed(1)}\n  ${rows.join('\n  ')}`;
    lines.push(line);
    console.log(line);
  }

  /** Opens the device's database (on a fresh one its search tables are filled first); answers the milliseconds. */
  async function openDatabase(): Promise<number> {
    // Opened without waiting in the driver's script, which would time out on the first opening.
    await desktop.execute(
      `const manager = window.__pelmoraAutomation.storageManager;
       manager.setMode('local_offline');
       window.__benchOpened = null;
       manager.getAdapter().init().then(() => (window.__benchOpened = 'ok'), (error) => (window.__benchOpened = String(error)));`,
    );
    const start = Date.now();
    for (let opened: string | null = null; opened === null; await pause(500)) {
      opened = await desktop.execute<string | null>('return window.__benchOpened');
      if (opened !== null && opened !== 'ok') throw new Error(opened);
    }
    return Date.now() - start;
  }

  return {
    desktop: () => desktop,
    signIn: () => signInWithCloud(desktop, cloud.url, EMAIL, PASSWORD),
    perProcess,
    openDatabase,
  };
}
