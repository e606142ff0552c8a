// Starting, watching and stopping the Directus process of a data folder.
import { spawn } from 'node:child_process';
import { existsSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { fileURLToPath } from 'node:url';
import { paths, peerUrl } from './settings.mjs';

// The API's own entry, not the `directus` wrapper, which asks the network for updates first.
const directusCli = () => fileURLToPath(import.meta.resolve('@directus/api/cli/run.js'));

/** Runs a Directus command (such as `bootstrap`) to its end. */
export function runDirectus(args, env, cwd) {
  return new Promise((resolveRun, reject) => {
    const child = spawn(process.execPath, [directusCli(), ...args], { env, cwd, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    child.stdout.on('data', (chunk) => (output += chunk));
    child.stderr.on('data', (chunk) => (output += chunk));
    child.on('error', reject);
    child.on('exit', (code) =>
      code === 0 ? resolveRun(output) : reject(new Error(`directus ${args.join(' ')} failed (${code}):\n${output}`)),
    );
  });
}

function isAlive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

/** The pid of the folder's running server, or null (a stale pid file is removed). */
export function runningPid(folder) {
  const file = paths(folder).pid;
  if (!existsSync(file)) return null;
  const [pidText] = readFileSync(file, 'utf8').split('\n');
  const pid = Number(pidText);
  if (Number.isInteger(pid) && pid > 0 && isAlive(pid)) return pid;
  rmSync(file, { force: true });
  return null;
}

export function runningPort(folder) {
  const file = paths(folder).pid;
  if (!existsSync(file)) return null;
  return Number(readFileSync(file, 'utf8').split('\n')[1]) || null;
}

export async function waitForHealth(url, pid, timeoutMs = 90_000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (pid && !isAlive(pid)) throw new Error('the peer stopped while starting');
    try {
      const answer = await fetch(`${url}/server/health`);
      if (answer.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 300));
  }
  throw new Error(`the peer did not answer at ${url} within ${timeoutMs / 1000} s`);
}

export function portIsFree(port) {
  return new Promise((resolveFree) => {
    const probe = createServer();
    probe.once('error', () => resolveFree(false));
    probe.listen(port, '127.0.0.1', () => probe.close(() => resolveFree(true)));
  });
}

/** Starts the server in the background; its output goes to the folder's log. */
export async function startServer(folder, port, env, cwd) {
  if (!(await portIsFree(port))) throw new Error(`port ${port} on 127.0.0.1 is taken`);
  const p = paths(folder);
  const log = openSync(p.log, 'a');
  const child = spawn(process.execPath, [directusCli(), 'start'], { env, cwd, detached: true, stdio: ['ignore', log, log] });
  child.unref();
  writeFileSync(p.pid, `${child.pid}\n${port}\n`);
  try {
    await waitForHealth(peerUrl(port), child.pid);
  } catch (error) {
    await stopServer(folder);
    throw new Error(`${error.message}; see ${p.log}`);
  }
  return child.pid;
}

export async function stopServer(folder) {
  const pid = runningPid(folder);
  if (pid) {
    process.kill(pid, 'SIGTERM');
    for (let i = 0; i < 100 && isAlive(pid); i++) await new Promise((r) => setTimeout(r, 100));
    if (isAlive(pid)) process.kill(pid, 'SIGKILL');
  }
  rmSync(paths(folder).pid, { force: true });
  return pid;
}
