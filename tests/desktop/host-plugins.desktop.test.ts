import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startDesktop, type Desktop } from '../support/desktop';

const DB = 'sqlite:pelmora.db';
const INSERT = 'INSERT INTO products (id, organization_id, data) VALUES ($1, $2, $3)';
const MEDIA = 'media/media_1766000000000_a1b2c3.webp';

describe('the host plugins through the real bridge', () => {
  let desktop: Desktop;
  beforeAll(async () => {
    desktop = await startDesktop();
    await desktop.waitFor(`return document.readyState === 'complete'`);
  });
  afterAll(async () => {
    await desktop?.quit();
  });

  it('keeps rows in the database file of the configuration folder', async () => {
    const sql = async (command: string, args: Record<string, unknown>) => {
      const answer = await desktop.invoke(`plugin:sql|${command}`, { db: DB, ...args });
      expect(answer.ok, JSON.stringify(answer.value)).toBe(true);
      return answer.value;
    };
    expect(await sql('load', {})).toBe(DB);
    await sql('execute', {
      query:
        'CREATE TABLE IF NOT EXISTS products (id INTEGER PRIMARY KEY, organization_id INTEGER, data TEXT NOT NULL)',
      values: [],
    });
    expect(await sql('execute', { query: INSERT, values: [1001, 1, '{"title":"پیراهن"}'] })).toEqual([1, 1001]);
    expect(
      await sql('execute_batch', {
        statements: [
          { query: INSERT, values: [1002, 1, '{"title":"شلوار"}'] },
          { query: 'UPDATE products SET data = $2 WHERE id = $1', values: [1001, '{"title":"پیراهن آبی"}'] },
        ],
      }),
    ).toEqual([[1, 1002], [1, 1002]]);
    const rows = await sql('select', {
      query: 'SELECT id, data FROM products WHERE organization_id = $1 ORDER BY id',
      values: [1],
    });
    expect(rows).toEqual([
      { id: 1001, data: '{"title":"پیراهن آبی"}' },
      { id: 1002, data: '{"title":"شلوار"}' },
    ]);
    const failed = await desktop.invoke('plugin:sql|execute', {
      db: DB,
      query: 'INSERT INTO nowhere VALUES (1)',
      values: [],
    });
    expect(failed).toEqual({ ok: false, status: 400, value: 'no such table: nowhere' });
    expect(existsSync(join(desktop.configFolder, 'com.pelmora.app', 'pelmora.db'))).toBe(true);
  });

  it('writes a media file as raw bytes and reads it back', async () => {
    const bytes = [82, 73, 70, 70, 0, 255, 87, 69, 66, 80];
    const answer = await desktop.executeAsync<{ made: unknown; written: number; read: number[] }>(
      `const [path, bytes, done] = arguments;
       const call = (command, init) =>
         fetch('pelmora-ipc://localhost/' + encodeURIComponent(command), { method: 'POST', ...init });
       const json = (args) => ({ headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args) });
       (async () => {
         const folder = json({ path: 'media', options: { baseDir: 14, recursive: true } });
         const made = await (await call('plugin:fs|mkdir', folder)).json();
         const written = (await call('plugin:fs|write_file', {
           headers: {
             'Content-Type': 'application/octet-stream',
             path: encodeURIComponent(path),
             options: JSON.stringify({ baseDir: 14 }),
           },
           body: new Uint8Array(bytes),
         })).status;
         const read = await (await call('plugin:fs|read_file', json({ path, options: { baseDir: 14 } }))).arrayBuffer();
         done({ made, written, read: Array.from(new Uint8Array(read)) });
       })().catch((error) => done({ made: String(error), written: 0, read: [] }));`,
      MEDIA,
      bytes,
    );
    expect(answer).toEqual({ made: null, written: 200, read: bytes });
    expect([...readFileSync(join(desktop.dataFolder, 'com.pelmora.app', MEDIA))]).toEqual(bytes);
  });

  it("refuses the web view's own data and answers the program's version", async () => {
    const refused = await desktop.invoke('plugin:fs|read_file', { path: 'EBWebView/x', options: { baseDir: 15 } });
    expect(refused.ok).toBe(false);
    expect(String(refused.value)).toMatch(/^forbidden path: /);
    expect((await desktop.invoke('plugin:app|version')).value).toBe('1.1.10');
    expect((await desktop.invoke('plugin:opener|open_url', { url: 'file:///etc/passwd' })).value).toBe(
      'Not allowed to open url file:///etc/passwd',
    );
  });
});
