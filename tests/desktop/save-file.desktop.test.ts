// Saving a file through the real host: the place the user chose (a test stands in for the dialog), the
// parts written one by one after the head, a second file of the same name beside the first, and a place
// the permission table does not allow refused.
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startDesktop, type Desktop } from '../support/desktop';

/** Saves `parts` after `head` through the bridge, as the page's backup does; answers the host's answers. */
const SAVE = `const [fileName, head, parts, done] = arguments;
  const call = async (command, init) => {
    const response = await fetch('pelmora-ipc://localhost/' + encodeURIComponent(command), { method: 'POST', ...init });
    const text = await response.text();
    return { ok: response.ok, value: text ? JSON.parse(text) : null };
  };
  const json = (args) => ({ headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args) });
  (async () => {
    const begun = await call('plugin:save|begin', json({ fileName }));
    if (!begun.ok) return done({ begun });
    const rid = begun.value.rid;
    for (const part of parts) {
      const written = await call('plugin:save|write', {
        headers: { 'Content-Type': 'application/octet-stream', rid: String(rid) },
        body: new TextEncoder().encode(part),
      });
      if (!written.ok) return done({ begun, written });
    }
    done({ begun, finished: await call('plugin:save|finish', json({ rid, head })) });
  })().catch((error) => done({ error: String(error) }));`;

interface Saved {
  begun: { ok: boolean; value: unknown };
  finished?: { ok: boolean; value: { path: string } };
}

describe('saving a file the user keeps', () => {
  const home = mkdtempSync(join(tmpdir(), 'pelmora-save-home-'));
  let desktop: Desktop;
  beforeAll(async () => {
    mkdirSync(join(home, 'Documents'));
    desktop = await startDesktop({ env: { HOME: home, PELMORA_SAVE_PATH: join(home, 'Documents', 'shop.json') } });
    await desktop.waitFor(`return document.readyState === 'complete'`);
  });
  afterAll(async () => {
    await desktop?.quit();
    rmSync(home, { recursive: true, force: true });
  });

  it('writes the parts after the head to the chosen place, and never over a file already there', async () => {
    const parts = ['"data": {\n', '"products": [{"id": 1, "title": "مانتو"}]', '\n}}'];
    const first = await desktop.executeAsync<Saved>(SAVE, 'pelmora_backup_shop_2026-12-18.json', '{"metadata": {},\n', parts);
    expect(first.begun).toEqual({ ok: true, value: { rid: expect.any(Number), chosenBy: 'dialog' } });
    expect(first.finished).toEqual({ ok: true, value: { path: join(home, 'Documents', 'shop.json') } });
    expect(JSON.parse(readFileSync(join(home, 'Documents', 'shop.json'), 'utf8'))).toEqual({ metadata: {}, data: { products: [{ id: 1, title: 'مانتو' }] } });

    const second = await desktop.executeAsync<Saved>(SAVE, 'pelmora_backup_shop_2026-12-18.json', '{', ['}']);
    expect(second.finished?.value.path).toBe(join(home, 'Documents', 'shop-2.json'));
    expect(readdirSync(join(home, 'Documents')).sort()).toEqual(['shop-2.json', 'shop.json']);
  });

  it('refuses a name that is not a plain backup file name', async () => {
    const answer = await desktop.executeAsync<Saved>(SAVE, '../../.bashrc', '{', ['}']);
    expect(answer.begun.ok).toBe(false);
    expect(readdirSync(home).sort()).toEqual(['Documents']);
  });
});

describe('saving a workbook', () => {
  const home = mkdtempSync(join(tmpdir(), 'pelmora-save-book-'));
  let desktop: Desktop;
  beforeAll(async () => {
    mkdirSync(join(home, 'Documents'));
    // Typed in the dialog without its ending.
    desktop = await startDesktop({ env: { HOME: home, PELMORA_SAVE_PATH: join(home, 'Documents', 'orders') } });
    await desktop.waitFor(`return document.readyState === 'complete'`);
  });
  afterAll(async () => {
    await desktop?.quit();
    rmSync(home, { recursive: true, force: true });
  });

  it('keeps its ending, answers where it went, and never replaces an earlier export', async () => {
    const first = await desktop.executeAsync<Saved>(SAVE, 'pelmora_orders_2026-12-18.xlsx', '', ['PK', '-first']);
    expect(first.finished).toEqual({ ok: true, value: { path: join(home, 'Documents', 'orders.xlsx') } });
    const second = await desktop.executeAsync<Saved>(SAVE, 'pelmora_orders_2026-12-18.xlsx', '', ['PK-second']);
    expect(second.finished?.value.path).toBe(join(home, 'Documents', 'orders-2.xlsx'));
    expect(readFileSync(join(home, 'Documents', 'orders.xlsx'), 'utf8')).toBe('PK-first');
    expect(readdirSync(join(home, 'Documents')).sort()).toEqual(['orders-2.xlsx', 'orders.xlsx']);
  });
});

describe('saving into a place the permission table does not allow', () => {
  let desktop: Desktop;
  beforeAll(async () => {
    // A system folder, as if the user had chosen it in the dialog.
    desktop = await startDesktop({ env: { PELMORA_SAVE_PATH: '/etc/pelmora.json' } });
    await desktop.waitFor(`return document.readyState === 'complete'`);
  });
  afterAll(async () => {
    await desktop?.quit();
  });

  it('is refused and leaves nothing there', async () => {
    const answer = await desktop.executeAsync<Saved>(SAVE, 'pelmora_backup_shop_2026-12-18.json', '{', ['}']);
    expect(answer.begun).toEqual({ ok: false, value: { message: expect.stringContaining('cannot be saved in this place'), kind: 'place' } });
  });
});
