// Bootstrap: database, admin and schema for a data folder. The schema is applied through the REST API with
// a short-lived server of its own, and again whenever the schema files change (a stamp keeps their hash).
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { join } from 'node:path';
import { applyAccess } from './access.mjs';
import { AdminApi } from './admin-api.mjs';
import { applySchema } from './apply-schema.mjs';
import { applyHardening } from './hardening.mjs';
import { PEER_ROOT, directusEnv, loadSecrets, paths, peerUrl } from './settings.mjs';
import { runDirectus, runningPid, runningPort, startServer, stopServer } from './server.mjs';

const SCHEMA_FILES = ['lib/schema.mjs', 'lib/access.mjs', 'lib/roles.mjs', 'lib/apply-schema.mjs', 'lib/hardening.mjs', 'member-role-id'];

function schemaHash() {
  const hash = createHash('sha256');
  for (const file of SCHEMA_FILES) hash.update(readFileSync(join(PEER_ROOT, file)));
  return hash.digest('hex');
}

export function isCurrent(folder) {
  const stamp = paths(folder).schemaStamp;
  return existsSync(stamp) && readFileSync(stamp, 'utf8').trim() === schemaHash();
}

// A port the system picks: two bootstraps at once (two checkouts on one machine) that both scanned up from
// one fixed port took the same one, and one of them then talked to the other's server.
function freePort() {
  return new Promise((resolvePort, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolvePort(port));
    });
  });
}

async function applyTo(url, secrets) {
  const api = new AdminApi(url);
  await api.login(secrets.adminEmail, secrets.adminPassword);
  await applySchema(api);
  await applyAccess(api);
  await applyHardening(api);
}

export async function bootstrap(folder) {
  const secrets = loadSecrets(folder);
  const running = runningPid(folder);
  if (running) {
    await applyTo(peerUrl(runningPort(folder)), secrets);
  } else {
    const port = await freePort();
    // The schema is applied by many requests in a row from one address: its private server counts none.
    const env = { ...directusEnv(folder, port, secrets), RATE_LIMITER_ENABLED: 'false', PELMORA_SIGN_IN_LIMIT: '1000' };
    await runDirectus(['bootstrap'], env, PEER_ROOT);
    await startServer(folder, port, env, PEER_ROOT);
    try {
      await applyTo(peerUrl(port), secrets);
    } finally {
      await stopServer(folder);
    }
  }
  writeFileSync(paths(folder).schemaStamp, schemaHash() + '\n');
}

/** Starts the folder's peer (bootstrapping it first when needed) and answers its address. */
export async function startPeer(folder, port) {
  if (runningPid(folder)) return peerUrl(runningPort(folder));
  if (!isCurrent(folder)) await bootstrap(folder);
  const secrets = loadSecrets(folder);
  await startServer(folder, port, directusEnv(folder, port, secrets), PEER_ROOT);
  return peerUrl(port);
}
