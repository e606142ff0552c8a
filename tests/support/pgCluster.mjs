// A throwaway PostgreSQL cluster from Debian's package (/usr/lib/postgresql/<version>/bin) for tests and
// benchmarks: a data folder in a temporary folder, a free loopback port, trust for loopback connections only.
// PostgreSQL refuses to run as root: as root, the cluster runs as the package's `postgres` user (or a system
// user made for it).
import { execFileSync, spawnSync } from 'node:child_process';
import { chmodSync, chownSync, existsSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { freePort } from './freePort.mjs';

const FALLBACK_USER = 'pelmora-pg';

export function postgresBin() {
  const base = '/usr/lib/postgresql';
  const versions = existsSync(base) ? readdirSync(base).filter((v) => existsSync(join(base, v, 'bin', 'initdb'))) : [];
  if (versions.length === 0) throw new Error('PostgreSQL is not installed (Debian package postgresql)');
  versions.sort((a, b) => Number(b) - Number(a));
  return join(base, versions[0], 'bin');
}

function userExists(name) {
  return spawnSync('id', ['-u', name], { stdio: 'ignore' }).status === 0;
}

/** The account the cluster runs as: none (this one) unless this process is root. */
function clusterUser() {
  if (process.getuid?.() !== 0) return null;
  if (userExists('postgres')) return 'postgres';
  if (!userExists(FALLBACK_USER)) {
    // Another run may make it at the same moment: only its absence afterwards is a failure.
    spawnSync('useradd', ['--system', '--no-create-home', '--shell', '/usr/sbin/nologin', FALLBACK_USER], { stdio: 'ignore' });
    if (!userExists(FALLBACK_USER)) throw new Error(`could not make the system user ${FALLBACK_USER}`);
  }
  return FALLBACK_USER;
}

function idsOf(user) {
  const uid = Number(execFileSync('id', ['-u', user], { encoding: 'utf8' }).trim());
  const gid = Number(execFileSync('id', ['-g', user], { encoding: 'utf8' }).trim());
  return { uid, gid };
}


function runAs(user, command, args) {
  const [file, argv] = user ? ['runuser', ['-u', user, '--', command, ...args]] : [command, args];
  const result = spawnSync(file, argv, { encoding: 'utf8', cwd: tmpdir() });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')} failed (${result.status}):\n${result.stdout}${result.stderr}`);
  return result.stdout;
}

/**
 * Starts a cluster and answers `{ port, url(database), createDatabase(name), stop() }`; `url` names a database
 * as a connection string for the superuser `postgres`.
 */
export async function startPostgresCluster() {
  const bin = postgresBin();
  const user = clusterUser();
  const folder = mkdtempSync(join(tmpdir(), 'pelmora-pg-'));
  chmodSync(folder, 0o700);
  if (user) {
    const { uid, gid } = idsOf(user);
    chownSync(folder, uid, gid);
  }
  const data = join(folder, 'data');
  const port = await freePort();
  const stop = () => {
    if (existsSync(join(data, 'postmaster.pid'))) {
      try {
        runAs(user, join(bin, 'pg_ctl'), ['-D', data, '-m', 'immediate', '-w', 'stop']);
      } catch {
        // already stopped
      }
    }
    rmSync(folder, { recursive: true, force: true });
  };
  try {
    runAs(user, join(bin, 'initdb'), ['-D', data, '-U', 'postgres', '-A', 'trust', '-E', 'UTF8', '--no-locale', '--no-sync']);
    // Loopback only, no durability (it is thrown away), and room for several instances' connection pools.
    const options = `-p ${port} -k ${folder} -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200`;
    runAs(user, join(bin, 'pg_ctl'), ['-D', data, '-l', join(folder, 'postgres.log'), '-o', options, '-w', '-t', '60', 'start']);
  } catch (error) {
    stop();
    throw error;
  }
  const url = (database) => `postgres://postgres@127.0.0.1:${port}/${database}`;
  return {
    port,
    folder,
    url,
    createDatabase(name) {
      execFileSync(join(bin, 'createdb'), ['-h', '127.0.0.1', '-p', String(port), '-U', 'postgres', name], { stdio: 'pipe' });
      return url(name);
    },
    stop,
  };
}
