// Several instances of the peer on one PostgreSQL database, as a chain of shops runs them behind a proxy:
// each has a data folder of its own, all share one folder (secrets, schema stamp, uploads) and, when given,
// one Redis. The commands are the ones the README gives: `peer.mjs bootstrap` once, `peer.mjs start` each.
import { execFile, execFileSync } from 'node:child_process';
import { promisify } from 'node:util';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { freePort } from './freePort.mjs';

const ROOT = resolve(import.meta.dirname, '../..');
const PEER = join(ROOT, 'cloud-peer', 'peer.mjs');


const run = promisify(execFile);

function peer(command, env) {
  return execFileSync(process.execPath, [PEER, command], { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'inherit'] }).trim();
}

/**
 * Starts `count` instances on the database (PostgreSQL; '' for one instance on SQLite, whose database is
 * copied from `from`) and answers `{ urls, shared, folders, stop() }`. `from` is a data
 * folder already bootstrapped on that database (its secrets and stamp are shared); without it the first
 * instance's folder is bootstrapped here. `env` adds settings (limits, the trusted proxy) to every instance.
 */
export async function startPeerInstances({ count, database, redis = '', from = '', env = {} }) {
  if (!database && count !== 1) throw new Error('several instances need one PostgreSQL database');
  mkdirSync(join(ROOT, '.peer'), { recursive: true });
  const base = mkdtempSync(join(ROOT, '.peer', 'chain-'));
  const shared = join(base, 'shared');
  mkdirSync(shared, { mode: 0o700 });
  const common = { ...process.env, ...env, PELMORA_PEER_SHARED: shared, PELMORA_PEER_REDIS: redis };
  if (database) common.PELMORA_PEER_DATABASE = database;
  else delete common.PELMORA_PEER_DATABASE;
  const folders = Array.from({ length: count }, (_, i) => join(base, `instance-${i + 1}`));
  const started = [];
  const stop = () => {
    for (const folder of started) {
      try {
        peer('stop', { ...common, PELMORA_PEER_DATA: folder });
      } catch {
        // already stopped
      }
    }
    rmSync(base, { recursive: true, force: true });
  };
  try {
    if (from) {
      for (const file of ['secrets.json', 'schema.stamp']) if (existsSync(join(from, file))) copyFileSync(join(from, file), join(shared, file));
      if (!database) {
        mkdirSync(folders[0], { recursive: true, mode: 0o700 });
        copyFileSync(join(from, 'data.db'), join(folders[0], 'data.db'));
      }
    } else {
      peer('bootstrap', { ...common, PELMORA_PEER_DATA: folders[0] });
    }
    const urls = await Promise.all(
      folders.map(async (folder) => {
        started.push(folder);
        const env = { ...common, PELMORA_PEER_DATA: folder, PELMORA_PEER_PORT: String(await freePort()) };
        const { stdout } = await run(process.execPath, [PEER, 'start'], { env, encoding: 'utf8' });
        return stdout.trim();
      }),
    );
    return { urls, shared, folders, stop };
  } catch (error) {
    stop();
    throw error;
  }
}
