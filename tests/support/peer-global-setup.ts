// Starts the local cloud peer for the peer tests on a free loopback port, from a freshly copied database,
// unless PELMORA_PEER_URL names one that is already running (then PELMORA_PEER_DATA names its folder).
// The bootstrapped database is kept in .peer/template and made again only when the peer's schema changes.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { join, resolve } from 'node:path';
import type { TestProject } from 'vitest/node';

declare module 'vitest' {
  export interface ProvidedContext {
    peerUrl: string;
    peerData: string;
    /** The one address whose X-Forwarded-For the peer believes ('' when unknown). */
    peerTrustedProxy: string;
  }
}

const ROOT = resolve(import.meta.dirname, '../..');
const PEER = join(ROOT, 'cloud-peer', 'peer.mjs');
const TEMPLATE = join(ROOT, '.peer', 'template');
// A loopback address the tests send from as a proxy; the others are visitors connecting directly.
const TRUSTED_PROXY = '127.0.0.3';

function peer(command: string, data: string, extra: Record<string, string> = {}): string {
  return execFileSync(process.execPath, [PEER, command], {
    env: { ...process.env, PELMORA_PEER_DATA: data, ...extra },
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'inherit'],
  }).trim();
}

function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const probe = createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address() as { port: number };
      probe.close(() => resolvePort(port));
    });
  });
}

export default async function setup(project: TestProject) {
  if (process.env.PELMORA_PEER_URL) {
    project.provide('peerUrl', process.env.PELMORA_PEER_URL.replace(/\/+$/, ''));
    project.provide('peerData', process.env.PELMORA_PEER_DATA ?? '');
    project.provide('peerTrustedProxy', process.env.PELMORA_PEER_TRUSTED_PROXIES ?? '');
    return undefined;
  }
  peer('bootstrap', TEMPLATE);
  mkdirSync(join(ROOT, '.peer'), { recursive: true });
  const data = mkdtempSync(join(ROOT, '.peer', 'run-'));
  for (const file of ['data.db', 'secrets.json', 'schema.stamp']) copyFileSync(join(TEMPLATE, file), join(data, file));
  const url = peer('start', data, { PELMORA_PEER_PORT: String(await freePort()), PELMORA_PEER_TRUSTED_PROXIES: TRUSTED_PROXY });
  project.provide('peerUrl', url);
  project.provide('peerTrustedProxy', TRUSTED_PROXY);
  project.provide('peerData', data);
  return () => {
    peer('stop', data);
    rmSync(data, { recursive: true, force: true });
  };
}
