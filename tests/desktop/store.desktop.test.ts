// The record store in the real host: records survive a restart of the program, and with localStorage
// full, saves still succeed and a restart shows every record.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora) and its SQL plugin; skipped until the
// host is built.
import { existsSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { Desktop } from '../support/desktop';
import { useKeptFolders } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');

/** Runs `body` (an async function body with `manager`, `adapter` and `args` in scope) in the page. */
async function inPage<T>(desktop: Desktop, body: string, ...args: unknown[]): Promise<T> {
  const answer = await desktop.executeAsync<{ ok: true; value: T } | { ok: false; error: string }>(
    `const done = arguments[arguments.length - 1];
     const args = Array.from(arguments).slice(0, -1);
     const manager = window.__pelmoraAutomation.storageManager;
     const adapter = manager.getSqliteAdapter();
     (async () => { await adapter.init(); ${body} })().then(
       (value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
    ...args,
  );
  if (!answer.ok) throw new Error(answer.error);
  return answer.value;
}

describe.skipIf(!hostBuilt)('the record store in the desktop host', () => {
  // One set of folders for every start, so the database and the web storage outlive each program run.
  const program = useKeptFolders('pelmora-store-');

  it('works on the database file and keeps records across a restart', async () => {
    let page = await program.start();
    const opened = await inPage<{ database: boolean; sqliteActive: boolean }>(
      page,
      'return { database: adapter.engine.hasDatabase, sqliteActive: manager.isDesktopSqlite() };',
    );
    expect(opened).toEqual({ database: true, sqliteActive: true });

    await inPage(
      page,
      `await adapter.engine.unitOfWork((u) => {
         for (let id = 1; id <= 30; id++) u.put('products', { id, organization_id: 1, title: 'پیراهن ' + id });
       });
       await adapter.saveItem('customers', { id: 1, organization_id: 1, name: 'سارا' });
       await adapter.engine.flushMirrors();`,
    );

    page = await program.start();
    const after = await inPage<{ products: number; customer: unknown }>(
      page,
      `return {
         products: (await adapter.getItems('products', 1)).length,
         customer: await adapter.getItemById('customers', 1),
       };`,
    );
    expect(after).toEqual({ products: 30, customer: { id: 1, organization_id: 1, name: 'سارا' } });
  });

  it('with localStorage full, saves still succeed and a restart shows every record', async () => {
    let page = program.current ?? (await program.start());
    const saved = await inPage<{ saved: number; stillFull: boolean }>(
      page,
      `for (const size of [256 * 1024, 16 * 1024, 1024, 64]) {
         const chunk = 'x'.repeat(size);
         for (let i = 0; ; i++) { try { localStorage.setItem('pelmora_fill_' + size + '_' + i, chunk); } catch { break; } }
       }
       let saved = 0;
       for (let id = 1; id <= 50; id++) {
         await adapter.saveItem('orders', { id, organization_id: 1, order_number: 'ORD-' + (100000 + id), total: id * 1000 });
         saved++;
       }
       await adapter.saveItem('products', { id: 1, organization_id: 1, title: 'پیراهن ویرایش‌شده' });
       await adapter.engine.flushMirrors();
       let stillFull = false;
       try { localStorage.setItem('pelmora_probe', 'x'.repeat(4096)); } catch { stillFull = true; }
       return { saved, stillFull };`,
    );
    expect(saved).toEqual({ saved: 50, stillFull: true });

    page = await program.start();
    const after = await inPage<{ orders: number; title: unknown }>(
      page,
      `return {
         orders: (await adapter.getItems('orders', 1)).length,
         title: (await adapter.getItemById('products', 1)).title,
       };`,
    );
    // The stale local copy of products is not copied over the database's newer record at start.
    expect(after).toEqual({ orders: 50, title: 'پیراهن ویرایش‌شده' });
  });
});
