// Backup benchmark and full-size round trip (by hand, too slow for CI): a shop of 10,000 products ×
// 10 variants, 100,000 orders with 300,000 lines and 200,000 stock movements in a real database file
// (through the system's SQLite, as the program links it) is backed up to a file, wiped, and restored
// from that file; every row must come back equal. Prints time, file size and peak memory of each step.
//
//   npx jiti scripts/bench/backup.ts           full size
//   npx jiti scripts/bench/backup.ts --quick   a tenth of it
import '../../page/shell/domainStores';
import Database from 'better-sqlite3';
import { createHash } from 'node:crypto';
import { closeSync, mkdtempSync, openAsBlob, openSync, readSync, rmSync, statSync, unlinkSync, writeSync } from 'node:fs';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { BackupManager } from '../../page/backup/BackupManager';
import type { FileTarget } from '../../page/backup/save-file';
import { setBridgeTransport } from '../../page/platform/bridge';
import { COLLECTIONS } from '../../page/store/collections';
import { QuotaStorage } from './quota-storage';
import { FULL_SIZE, scaled, shopRecords } from './shop-data';
import { buildDatabase, openSqlite, sqliteLibrary } from './shop-storage';
import { requestTime } from './system-sqlite-bridge';

Object.assign(globalThis, { localStorage: new QuotaStorage() });

const quick = process.argv.includes('--quick');
const size = quick ? scaled(FULL_SIZE, 0.1) : FULL_SIZE;
const MB = 1024 * 1024;

/** Runs the step while sampling the process's memory; prints its time and peaks. */
async function step<T>(label: string, work: () => Promise<T>): Promise<T> {
  global.gc?.();
  const base = process.memoryUsage();
  let rss = base.rss;
  let heap = base.heapUsed;
  const sampler = setInterval(() => {
    const now = process.memoryUsage();
    rss = Math.max(rss, now.rss);
    heap = Math.max(heap, now.heapUsed);
  }, 20);
  const started = performance.now();
  const requestsBefore = requestTime();
  try {
    return await work();
  } finally {
    const seconds = (performance.now() - started) / 1000;
    const requests = (requestTime() - requestsBefore) / 1000;
    clearInterval(sampler);
    const now = process.memoryUsage();
    rss = Math.max(rss, now.rss);
    heap = Math.max(heap, now.heapUsed);
    console.log(
      `  ${label.padEnd(34)} ${seconds.toFixed(1).padStart(6)} s (requests ${requests.toFixed(1).padStart(5)} s)   peak RSS ${(rss / MB).toFixed(0).padStart(5)} MB   peak JS heap ${(heap / MB).toFixed(0).padStart(5)} MB`,
    );
  }
}

/** The file as the host writes it: the parts into a file beside it, then the head and the parts. */
function fileTarget(path: string): FileTarget {
  const partPath = `${path}.part`;
  let fd = openSync(partPath, 'w');
  return {
    path,
    async write(text) {
      writeSync(fd, text);
    },
    async restart() {
      closeSync(fd);
      fd = openSync(partPath, 'w');
    },
    async finish(head) {
      closeSync(fd);
      const out = openSync(path, 'wx');
      writeSync(out, head);
      closeSync(out);
      appendFile(path, partPath);
      unlinkSync(partPath);
    },
    async abort() {
      closeSync(fd);
      unlinkSync(partPath);
    },
  };
}

/** Appends one file to another a few megabytes at a time. */
function appendFile(to: string, from: string): void {
  const input = openSync(from, 'r');
  const output = openSync(to, 'a');
  const buffer = Buffer.alloc(4 * MB);
  for (let n = readSync(input, buffer); n > 0; n = readSync(input, buffer)) writeSync(output, buffer, 0, n);
  closeSync(input);
  closeSync(output);
}

/** A digest of every row (id, organization column, record text) of every table. */
function digest(file: string): Map<string, { rows: number; hash: string }> {
  const db = new Database(file, { readonly: true });
  const out = new Map<string, { rows: number; hash: string }>();
  for (const collection of COLLECTIONS) {
    const hash = createHash('sha256');
    let rows = 0;
    for (const row of db.prepare(`SELECT id, organization_id, data FROM ${collection} ORDER BY id`).iterate() as Iterable<{ id: number; organization_id: number; data: string }>) {
      // Key order of a record may differ after a round trip; the values may not.
      hash.update(`${row.id}\u0000${row.organization_id}\u0000${JSON.stringify(sortKeys(JSON.parse(row.data)))}\n`);
      rows++;
    }
    out.set(collection, { rows, hash: hash.digest('hex') });
  }
  db.close();
  return out;
}

function sortKeys(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(sortKeys);
  if (value && typeof value === 'object') return Object.fromEntries(Object.entries(value).sort(([a], [b]) => (a < b ? -1 : 1)).map(([k, v]) => [k, sortKeys(v)]));
  return value;
}

async function main(): Promise<void> {
  const directory = mkdtempSync(join(tmpdir(), 'pelmora-bench-backup-'));
  const backupFile = join(directory, 'backup.json');
  const owner = { isOwner: true };
  try {
    console.log(`Backup and restore: ${size.products.toLocaleString('en')} products × 10 variants, ${size.orders.toLocaleString('en')} orders with ${(size.orders * 3).toLocaleString('en')} lines, ${size.movements.toLocaleString('en')} movements`);
    console.log(`  on ${await sqliteLibrary()}; load average before: ${loadavg().map((n) => n.toFixed(2)).join(' ')} (${(await import('node:os')).cpus().length} CPUs)`);
    buildDatabase(directory, shopRecords(size));
    const databaseFile = join(directory, 'pelmora.db');
    const before = digest(databaseFile);
    const total = [...before.values()].reduce((n, c) => n + c.rows, 0);
    console.log(`  database ${(statSync(databaseFile).size / MB).toFixed(0)} MB, ${total.toLocaleString('en')} records`);

    const { store, close } = await openSqlite(directory);
    const manager = new BackupManager(store, undefined, async () => null, async () => null, async () => fileTarget(backupFile));
    await step('backup (read, write file in parts)', () => manager.exportBackupFile({ id: 1, name: 'فروشگاه پوشاک نمونه', slug: 'sample' }));
    console.log(`  backup file ${(statSync(backupFile).size / MB).toFixed(1)} MB`);
    const file = await openAsBlob(backupFile);
    const inspection = await step('check the file', () => manager.inspectBackupFile(file));
    if (!inspection.valid) throw new Error(`file refused: ${JSON.stringify(inspection.error)}`);
    // As the backup page does it: the file replaces the shop it came from.
    const replaced = await step('restore over the shop (replace)', () => manager.restoreBackup(file, inspection, { organizationId: 1 }, owner));
    if (!replaced.success) throw new Error(`restore failed: ${JSON.stringify(replaced.error)}`);
    const cleared = await step('wipe the organization', () => manager.clearLocalData(1, owner));
    if (!cleared.success) throw new Error(`wipe failed: ${JSON.stringify(cleared.error)}`);
    const restored = await step('restore into the wiped shop', () => manager.restoreBackup(file, inspection, { organizationId: 1 }, owner));
    if (!restored.success) throw new Error(`restore failed: ${JSON.stringify(restored.error)}`);
    close();
    setBridgeTransport(null);
    console.log(`  load average after: ${loadavg().map((n) => n.toFixed(2)).join(' ')}`);

    const after = digest(databaseFile);
    const differing = COLLECTIONS.filter((c) => before.get(c)!.hash !== after.get(c)!.hash);
    if (differing.length > 0) {
      console.log(`  ROUND TRIP FAILED: ${differing.map((c) => `${c} (${before.get(c)!.rows} → ${after.get(c)!.rows} rows)`).join(', ')}`);
      process.exitCode = 1;
    } else console.log(`  round trip lossless: ${restored.restoredCount.toLocaleString('en')} records restored, every row equal`);
  } finally {
    rmSync(directory, { recursive: true, force: true });
  }
}

void main();
