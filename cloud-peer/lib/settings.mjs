// Where the peer keeps its data and how Directus is configured. Everything secret (KEY, SECRET, the admin
// password unless one is given) is generated once per data folder and kept there, readable by its owner only.
import { randomBytes, randomUUID } from 'node:crypto';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { storefrontSiteDir } from './storefront-site.mjs';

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

/**
 * The files of a data folder. Several instances of one service each have a data folder of their own (its
 * process, its log) and name one shared folder (PELMORA_PEER_SHARED, a mount every instance reaches) for
 * what they must have alike: the secrets, the schema stamp and the uploads.
 */
export function paths(folder, env = process.env) {
  const shared = env.PELMORA_PEER_SHARED ? resolve(env.PELMORA_PEER_SHARED) : folder;
  return {
    folder,
    shared,
    database: join(folder, 'data.db'),
    uploads: join(shared, 'uploads'),
    secrets: join(shared, 'secrets.json'),
    pid: join(folder, 'peer.pid'),
    log: join(folder, 'peer.log'),
    schemaStamp: join(shared, 'schema.stamp'),
  };
}

/** Reads the folder's secrets, creating them (and the folder) the first time. */
export function loadSecrets(folder, env = process.env) {
  const p = paths(folder, env);
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  mkdirSync(p.uploads, { recursive: true, mode: 0o700 });
  chmodSync(folder, 0o700);
  chmodSync(p.shared, 0o700);
  let secrets = existsSync(p.secrets) ? JSON.parse(readFileSync(p.secrets, 'utf8')) : null;
  if (!secrets) {
    secrets = {
      key: randomUUID(),
      secret: randomBytes(32).toString('base64url'),
      adminEmail: env.PELMORA_PEER_ADMIN_EMAIL || 'admin@example.com',
      adminPassword: env.PELMORA_PEER_ADMIN_PASSWORD || randomBytes(18).toString('base64url'),
      // A folder made for a PostgreSQL database stays bound to it (the connection may hold a password).
      ...(env.PELMORA_PEER_DATABASE ? { database: env.PELMORA_PEER_DATABASE } : {}),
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

/**
 * The database the peer keeps its data in: SQLite in the data folder (the default), or the PostgreSQL database
 * named by PELMORA_PEER_DATABASE (a postgres:// connection string) or by the folder when it was made with one.
 */
export function databaseSettings(folder, secrets, env = process.env) {
  const connection = env.PELMORA_PEER_DATABASE || secrets?.database || '';
  if (!connection) return { DB_CLIENT: 'sqlite3', DB_FILENAME: paths(folder, env).database };
  if (!/^postgres(ql)?:\/\//i.test(connection)) throw new Error('PELMORA_PEER_DATABASE must be a postgres:// connection string');
  return { DB_CLIENT: 'pg', DB_CONNECTION_STRING: connection };
}

export function usesPostgres(folder, secrets, env = process.env) {
  return databaseSettings(folder, secrets, env).DB_CLIENT === 'pg';
}

function positive(env, name, fallback) {
  const raw = env[name];
  if (raw === undefined || raw === '') return fallback;
  const value = Number(raw);
  if (!Number.isInteger(value) || value < 1) throw new Error(`Bad ${name}: ${raw}`);
  return value;
}

/**
 * The bounds a member or visitor meets. Requests per address are counted by Directus for every endpoint
 * (PELMORA_PEER_RATE_LIMIT a second) and, tighter, for sign-in, sign-up and the storefront
 * (PELMORA_PEER_SIGN_IN_LIMIT, …_SIGN_UP_LIMIT, …_PUBLIC_LIMIT a minute). Uploads: at most
 * PELMORA_PEER_UPLOAD_MAX_MB each, pictures and the program's own files only, and PELMORA_PEER_UPLOAD_QUOTA_MB
 * for all the uploads of one organization's members.
 */
export function limits(env = process.env) {
  return {
    requestsPerSecond: positive(env, 'PELMORA_PEER_RATE_LIMIT', 500),
    signInPerMinute: positive(env, 'PELMORA_PEER_SIGN_IN_LIMIT', 20),
    signUpPerMinute: positive(env, 'PELMORA_PEER_SIGN_UP_LIMIT', 5),
    publicPerMinute: positive(env, 'PELMORA_PEER_PUBLIC_LIMIT', 120),
    uploadMaxMb: positive(env, 'PELMORA_PEER_UPLOAD_MAX_MB', 10),
    uploadQuotaMb: positive(env, 'PELMORA_PEER_UPLOAD_QUOTA_MB', 500),
  };
}

/** What may be uploaded: pictures (no SVG, which can carry scripts) and the program's JSON files. */
export const UPLOAD_TYPES = ['image/jpeg', 'image/png', 'image/webp', 'image/gif', 'application/json'];

/**
 * Where Directus keeps what its instances must share (PELMORA_PEER_REDIS, a redis:// connection string): the
 * synchronization, the rate limiters' counts, the cache and the messages between instances. Without it each
 * process keeps its own, which is right for one instance only.
 */
export function sharedStoreSettings(env = process.env) {
  const redis = env.PELMORA_PEER_REDIS || '';
  if (!redis) return { REDIS_ENABLED: 'false', SYNCHRONIZATION_STORE: 'memory', RATE_LIMITER_STORE: 'memory', CACHE_STORE: 'memory' };
  if (!/^rediss?:\/\//i.test(redis)) throw new Error('PELMORA_PEER_REDIS must be a redis:// connection string');
  return { REDIS_ENABLED: 'true', REDIS: redis, SYNCHRONIZATION_STORE: 'redis', RATE_LIMITER_STORE: 'redis', CACHE_STORE: 'redis' };
}

/** The environment Directus runs with. */
export function directusEnv(folder, port, secrets, env = process.env) {
  const p = paths(folder, env);
  const bounds = limits(env);
  const host = env.PELMORA_PEER_HOST || '127.0.0.1';
  return {
    PATH: env.PATH,
    HOME: env.HOME,
    NODE_ENV: 'production',
    CONFIG_PATH: join(folder, 'directus.env'),
    ...databaseSettings(folder, secrets, env),
    KEY: secrets.key,
    SECRET: secrets.secret,
    ADMIN_EMAIL: secrets.adminEmail,
    ADMIN_PASSWORD: secrets.adminPassword,
    HOST: host,
    PORT: String(port),
    PUBLIC_URL: env.PELMORA_PEER_PUBLIC_URL || peerUrl(port),
    STORAGE_LOCATIONS: 'local',
    STORAGE_LOCAL_ROOT: p.uploads,
    EXTENSIONS_PATH: join(PEER_ROOT, 'extensions'),
    EXTENSIONS_AUTO_RELOAD: 'false',
    // The built storefront page customers are shown at "/c/<slug>".
    PELMORA_STOREFRONT_DIR: storefrontSiteDir(env),
    ACCESS_TOKEN_TTL: env.PELMORA_PEER_ACCESS_TOKEN_TTL || '15m',
    REFRESH_TOKEN_TTL: env.PELMORA_PEER_REFRESH_TOKEN_TTL || '7d',
    // The program runs from its own origin (pelmora://app, a Vite server): it sends bearer tokens, no cookies.
    CORS_ENABLED: 'true',
    CORS_ORIGIN: 'true',
    TELEMETRY: 'false',
    WEBSOCKETS_ENABLED: 'false',
    // Directus reads the member role's permissions from the database on every request unless its cache is on;
    // with it on they are kept in its system cache (in Redis when the instances share one), which a change of
    // permissions through the API clears. Answers to reads are never kept (pelmora-guard marks each one), so
    // no member is shown a stale stock or balance. The bound makes a clear raced by a request's own read of
    // the old permissions last minutes at most.
    CACHE_ENABLED: 'true',
    CACHE_AUTO_PURGE: 'false',
    CACHE_PERMISSIONS: 'true',
    CACHE_SCHEMA: 'true',
    CACHE_SYSTEM_TTL: '5m',
    ...sharedStoreSettings(env),
    RATE_LIMITER_ENABLED: 'true',
    RATE_LIMITER_POINTS: String(bounds.requestsPerSecond),
    RATE_LIMITER_DURATION: '1',
    PELMORA_SIGN_IN_LIMIT: String(bounds.signInPerMinute),
    PELMORA_SIGN_UP_LIMIT: String(bounds.signUpPerMinute),
    PELMORA_PUBLIC_LIMIT: String(bounds.publicPerMinute),
    PELMORA_UPLOAD_QUOTA_MB: String(bounds.uploadQuotaMb),
    FILES_MAX_UPLOAD_SIZE: `${bounds.uploadMaxMb}mb`,
    FILES_MIME_TYPE_ALLOW_LIST: UPLOAD_TYPES.join(','),
    // Uploads from an address (a visitor could name one on this machine) are not offered to members.
    TUS_ENABLED: 'false',
    // Directus believes every X-Forwarded-For unless told otherwise.
    IP_TRUST_PROXY: trustedProxies(env).length ? `array:${trustedProxies(env).join(',')}` : 'false',
    LOG_LEVEL: env.PELMORA_PEER_LOG_LEVEL || 'warn',
    LOG_STYLE: 'raw',
  };
}
