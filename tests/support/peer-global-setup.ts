// Starts the local cloud peer for the peer tests on a free loopback port, from a freshly copied database,
// unless PELMORA_PEER_URL names one that is already running (then PELMORA_PEER_DATA names its folder).
// The bootstrapped database is kept in .peer/template and made again only when the peer's schema changes.
// With PELMORA_PEER_TEST_DATABASE=postgres the peer runs on a throwaway PostgreSQL cluster instead, made and
// bootstrapped here and removed afterwards.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import type { TestProject } from 'vitest/node';
import { startPostgresCluster } from './pgCluster.mjs';
import { freePort } from './freePort.mjs';
import { builtStorefrontSite } from './storefrontSite';

declare module 'vitest' {
  export interface ProvidedContext {
    peerUrl: string;
    peerData: string;
    /** The one address whose X-Forwarded-For the peer believes ('' when unknown). */
    peerTrustedProxy: string;
    /** The PostgreSQL connection the peer runs on ('' for SQLite). */
    peerDatabase: string;
  }
}

const ROOT = resolve(import.meta.dirname, '../..');
const PEER = join(ROOT, 'cloud-peer', 'peer.mjs');
const TEMPLATE = join(ROOT, '.peer', 'template');
// A loopback address the tests send from as a proxy; the others are visitors connecting directly.
const TRUSTED_PROXY = '127.0.0.3';
// The suites sign up, sign in and visit the storefront far more often than a person: the limits per address
// are raised for them (the tests of the limits start instances with limits of their own). Uploads are
// bounded low, so their tests need only small files.
export const TEST_PEER_SETTINGS: Record<string, string> = {
  PELMORA_PEER_RATE_LIMIT: '100000',
  PELMORA_PEER_SIGN_IN_LIMIT: '100000',
  PELMORA_PEER_SIGN_UP_LIMIT: '100000',
  PELMORA_PEER_PUBLIC_LIMIT: '100000',
  PELMORA_PEER_UPLOAD_MAX_MB: '1',
  PELMORA_PEER_UPLOAD_QUOTA_MB: '3',
};

function peer(command: string, data: string, extra: Record<string, string> = {}): string {
  return execFileSync(process.execPath, [PEER, command], {
    env: { ...process.env, PELMORA_PEER_DATA: data, ...extra },
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'inherit'],
  }).trim();
}


export default async function setup(project: TestProject) {
  if (process.env.PELMORA_PEER_URL) {
    project.provide('peerUrl', process.env.PELMORA_PEER_URL.replace(/\/+$/, ''));
    project.provide('peerData', process.env.PELMORA_PEER_DATA ?? '');
    project.provide('peerTrustedProxy', process.env.PELMORA_PEER_TRUSTED_PROXIES ?? '');
    project.provide('peerDatabase', process.env.PELMORA_PEER_DATABASE ?? '');
    return undefined;
  }
  mkdirSync(join(ROOT, '.peer'), { recursive: true });
  // The storefront page as this tree builds it, served by the peer at "/c/<slug>".
  const site = await builtStorefrontSite(mkdtempSync(join(ROOT, '.peer', 'storefront-')));
  const started = { PELMORA_PEER_TRUSTED_PROXIES: TRUSTED_PROXY, PELMORA_STOREFRONT_DIR: site, ...TEST_PEER_SETTINGS };
  if (process.env.PELMORA_PEER_TEST_DATABASE === 'postgres') {
    const cluster = await startPostgresCluster();
    const data = mkdtempSync(join(ROOT, '.peer', 'run-pg-'));
    try {
      const database = cluster.createDatabase('pelmora');
      peer('bootstrap', data, { PELMORA_PEER_DATABASE: database });
      const url = peer('start', data, { PELMORA_PEER_PORT: String(await freePort()), ...started });
      project.provide('peerUrl', url);
      project.provide('peerTrustedProxy', TRUSTED_PROXY);
      project.provide('peerData', data);
      project.provide('peerDatabase', database);
    } catch (error) {
      cluster.stop();
      throw error;
    }
    return () => {
      peer('stop', data);
      cluster.stop();
      rmSync(data, { recursive: true, force: true });
      rmSync(site, { recursive: true, force: true });
    };
  }
  peer('bootstrap', TEMPLATE);
  const data = mkdtempSync(join(ROOT, '.peer', 'run-'));
  for (const file of ['data.db', 'secrets.json', 'schema.stamp']) copyFileSync(join(TEMPLATE, file), join(data, file));
  const url = peer('start', data, { PELMORA_PEER_PORT: String(await freePort()), ...started });
  project.provide('peerUrl', url);
  project.provide('peerTrustedProxy', TRUSTED_PROXY);
  project.provide('peerData', data);
  project.provide('peerDatabase', '');
  return () => {
    peer('stop', data);
    rmSync(data, { recursive: true, force: true });
    rmSync(site, { recursive: true, force: true });
  };
}
