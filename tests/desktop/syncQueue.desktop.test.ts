// The change queue and the cloud's offline copies in the real host: they live in the database file,
// survive a restart, and a queue an older version kept in localStorage moves there once.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora) and its SQL plugin; skipped until the
// host is built.
import { existsSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { Desktop } from '../support/desktop';
import { useKeptFolders } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');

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
  // One set of folders for every start, so the database and the web storage outlive each program run.
  const program = useKeptFolders('pelmora-queue-');

  it('moves an old queue into the database once and keeps the queue and the copies across a restart', async () => {
    let page = await program.start();
    await inPage(
      page,
      `localStorage.setItem('pelmora_sync_queue', JSON.stringify([
         { id: 'sync_1_aaaaa', collection: 'brands', action: 'CREATE', payload: { id: 1000000003, name: 'الف' }, timestamp: '' },
         { id: 'sync_2_bbbbb', collection: 'colors', action: 'UPDATE', payload: { id: 8, hex: '#ff0000' }, timestamp: '' },
       ]));`,
    );
    page = await program.start();
    const moved = await inPage<{ queue: unknown[]; old: string | null }>(
      page,
      `const queue = (await sync.getQueue()).map((e) => [e.collection, e.action, e.payload.id]);
       await sync.enqueue({ action: 'DELETE', collection: 'seasons', payload: { id: 9 } });
       await cloud.base.copies.saveItem('colors', { id: 1000000004, organization_id: 1, name: 'سرمه‌ای' });
       return { queue, old: localStorage.getItem('pelmora_sync_queue') };`,
    );
    expect(moved).toEqual({ queue: [['brands', 'CREATE', 1000000003], ['colors', 'UPDATE', 8]], old: null });

    page = await program.start();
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
