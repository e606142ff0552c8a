// Where the peer keeps its data and how Directus is configured. Everything secret (KEY, SECRET, the admin
// password unless one is given) is generated once per data folder and kept there, readable by its owner only.
import { randomBytes, randomUUID } from 'node:crypto';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

export const PEER_ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '..');

/** The role given to every member; fixed (in a file the run script reads too) so that a build can name it. */
export const MEMBER_ROLE_ID = readFileSync(join(PEER_ROOT, 'member-role-id'), 'utf8').trim();

export function dataFolder(env = process.env) {
  if (env.PELMORA_PEER_DATA) return resolve(env.PELMORA_PEER_DATA);
  const base = env.XDG_DATA_HOME || join(homedir(), '.local', 'share');
  return join(base, 'pelmora-cloud-peer');
}

export function peerPort(env = process.env) {
  const port = Number(env.PELMORA_PEER_PORT || 8055);
  if (!Number.isInteger(port) || port < 1 || port > 65535) throw new Error(`Bad PELMORA_PEER_PORT: ${env.PELMORA_PEER_PORT}`);
  return port;
}

export function peerUrl(port) {
  return `http://127.0.0.1:${port}`;
}

export function paths(folder) {
  return {
    folder,
    database: join(folder, 'data.db'),
    uploads: join(folder, 'uploads'),
    secrets: join(folder, 'secrets.json'),
    pid: join(folder, 'peer.pid'),
    log: join(folder, 'peer.log'),
    schemaStamp: join(folder, 'schema.stamp'),
  };
}

/** Reads the folder's secrets, creating them (and the folder) the first time. */
export function loadSecrets(folder, env = process.env) {
  const p = paths(folder);
  mkdirSync(p.uploads, { recursive: true, mode: 0o700 });
  chmodSync(folder, 0o700);
  let secrets = existsSync(p.secrets) ? JSON.parse(readFileSync(p.secrets, 'utf8')) : null;
  if (!secrets) {
    secrets = {
      key: randomUUID(),
      secret: randomBytes(32).toString('base64url'),
      adminEmail: env.PELMORA_PEER_ADMIN_EMAIL || 'admin@example.com',
      adminPassword: env.PELMORA_PEER_ADMIN_PASSWORD || randomBytes(18).toString('base64url'),
    };
    writeFileSync(p.secrets, JSON.stringify(secrets, null, 2) + '\n', { mode: 0o600 });
  }
  return secrets;
}

/**
 * The proxies whose X-Forwarded-For the peer believes (PELMORA_PEER_TRUSTED_PROXIES, addresses or ranges
 * separated by commas); none by default, so a visitor is counted by the address it connects from.
 */
export function trustedProxies(env = process.env) {
  return String(env.PELMORA_PEER_TRUSTED_PROXIES ?? '')
    .split(',')
    .map((address) => address.trim())
    .filter(Boolean);
}

/** The environment Directus runs with. */
export function directusEnv(folder, port, secrets, env = process.env) {
  const p = paths(folder);
  return {
    PATH: env.PATH,
    HOME: env.HOME,
    NODE_ENV: 'production',
    CONFIG_PATH: join(folder, 'directus.env'),
    DB_CLIENT: 'sqlite3',
    DB_FILENAME: p.database,
    KEY: secrets.key,
    SECRET: secrets.secret,
    ADMIN_EMAIL: secrets.adminEmail,
    ADMIN_PASSWORD: secrets.adminPassword,
    HOST: '127.0.0.1',
    PORT: String(port),
    PUBLIC_URL: peerUrl(port),
    STORAGE_LOCATIONS: 'local',
    STORAGE_LOCAL_ROOT: p.uploads,
    EXTENSIONS_PATH: join(PEER_ROOT, 'extensions'),
    EXTENSIONS_AUTO_RELOAD: 'false',
    ACCESS_TOKEN_TTL: env.PELMORA_PEER_ACCESS_TOKEN_TTL || '15m',
    REFRESH_TOKEN_TTL: env.PELMORA_PEER_REFRESH_TOKEN_TTL || '7d',
    // The program runs from its own origin (pelmora://app, a Vite server): it sends bearer tokens, no cookies.
    CORS_ENABLED: 'true',
    CORS_ORIGIN: 'true',
    TELEMETRY: 'false',
    WEBSOCKETS_ENABLED: 'false',
    CACHE_ENABLED: 'false',
    RATE_LIMITER_ENABLED: 'false',
    // Directus believes every X-Forwarded-For unless told otherwise.
    IP_TRUST_PROXY: trustedProxies(env).length ? `array:${trustedProxies(env).join(',')}` : 'false',
    LOG_LEVEL: env.PELMORA_PEER_LOG_LEVEL || 'warn',
    LOG_STYLE: 'raw',
  };
}
