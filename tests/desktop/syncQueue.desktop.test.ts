// The change queue and the cloud's offline copies in the real host: they live in the database file,
// survive a restart, and a queue an older version kept in localStorage moves there once.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora) and its SQL plugin; skipped until the
// host is built.
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

interface Desktop {
  executeAsync<T = unknown>(script: string, ...args: unknown[]): Promise<T>;
  waitFor<T = unknown>(script: string, timeoutMs?: number): Promise<T>;
  quit(): Promise<void>;
}
type StartDesktop = (options: { env?: Record<string, string> }) => Promise<Desktop>;

const SUPPORT = '../support/desktop';
const hostBuilt = existsSync('build/pelmora') && existsSync('tests/support/desktop.ts');

/** Runs `body` (an async function body with `sync` and `cloud` in scope) in the page. */
async function inPage<T>(desktop: Desktop, body: string): Promise<T> {
  const answer = await desktop.executeAsync<{ ok: true; value: T } | { ok: false; error: string }>(
    `const done = arguments[arguments.length - 1];
     const { syncManager: sync, storageManager } = window.__pelmoraAutomation;
     const cloud = storageManager.getCloudAdapter();
     (async () => { ${body} })().then(
       (value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
  );
  if (!answer.ok) throw new Error(answer.error);
  return answer.value;
}

describe.skipIf(!hostBuilt)('the change queue in the desktop host', () => {
  let home = '';
  let env: Record<string, string> = {};
  let desktop: Desktop | undefined;

  beforeAll(() => {
    home = mkdtempSync(join(tmpdir(), 'pelmora-queue-'));
    env = { XDG_CONFIG_HOME: join(home, 'config'), XDG_DATA_HOME: join(home, 'data'), XDG_CACHE_HOME: join(home, 'cache') };
  });

  const start = async (): Promise<Desktop> => {
    await desktop?.quit();
    const { startDesktop } = (await import(/* @vite-ignore */ SUPPORT)) as { startDesktop: StartDesktop };
    desktop = await startDesktop({ env });
    await desktop.waitFor('return !!window.__pelmoraAutomation');
    return desktop;
  };

  afterAll(async () => {
    await desktop?.quit();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  it('moves an old queue into the database once and keeps the queue and the copies across a restart', async () => {
    let page = await start();
    await inPage(
      page,
      `localStorage.setItem('pelmora_sync_queue', JSON.stringify([
         { id: 'sync_1_aaaaa', collection: 'brands', action: 'CREATE', payload: { id: 1000000003, name: 'الف' }, timestamp: '' },
         { id: 'sync_2_bbbbb', collection: 'colors', action: 'UPDATE', payload: { id: 8, hex: '#ff0000' }, timestamp: '' },
       ]));`,
    );
    page = await start();
    const moved = await inPage<{ queue: unknown[]; old: string | null }>(
      page,
      `const queue = (await sync.getQueue()).map((e) => [e.collection, e.action, e.payload.id]);
       await sync.enqueue({ action: 'DELETE', collection: 'seasons', payload: { id: 9 } });
       await cloud.base.copies.saveItem('colors', { id: 1000000004, organization_id: 1, name: 'سرمه‌ای' });
       return { queue, old: localStorage.getItem('pelmora_sync_queue') };`,
    );
    expect(moved).toEqual({ queue: [['brands', 'CREATE', 1000000003], ['colors', 'UPDATE', 8]], old: null });

    page = await start();
    const after = await inPage<{ queue: number; color: unknown; mirror: boolean }>(
      page,
      `return {
         queue: (await sync.getQueue()).length,
         color: await cloud.base.copies.getItemById('colors', 1000000004),
         mirror: (localStorage.getItem('pelmora_db_colors') ?? '').includes('سرمه'),
       };`,
    );
    expect(after).toEqual({ queue: 3, color: { id: 1000000004, organization_id: 1, name: 'سرمه‌ای' }, mirror: false });
  });
});
