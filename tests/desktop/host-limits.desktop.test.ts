// Requests and page scripts at the edges of what the host allows: each is refused, and the host goes on.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startDesktop, type Desktop } from '../support/desktop';

const LIMIT = 64 * 1024 * 1024;
const MEDIA = 'media/media_1766000000001_z9y8x7.webp';
const OUTSIDE = 'https://outside.example/';

interface Row {
  name: string;
  /** A function body run in the page; it answers through its last argument. */
  script: string;
  args?: unknown[];
  refused: unknown;
}

const rows: Row[] = [
  ...[
    { size: LIMIT + 1, refused: { status: 413, value: 'the request is larger than the bridge takes (64 MiB)' } },
    { size: LIMIT, refused: { status: 200, value: [{ one: 1 }] } },
  ].map(({ size, refused }) => ({
    name: `a body of ${size} bytes is answered ${refused.status}`,
    script: `const [size, done] = arguments;
      const body = JSON.stringify({ db: 'sqlite:pelmora.db', query: 'SELECT 1 AS one', values: [] });
      const padded = body.slice(0, -1) + ', "pad": "' + 'x'.repeat(size - body.length - 11) + '"}';
      fetch('pelmora-ipc://localhost/' + encodeURIComponent('plugin:sql|select'), {
        method: 'POST', headers: { 'Content-Type': 'application/json' }, body: padded,
      }).then(async (r) => done({ size: padded.length, status: r.status, value: await r.json() }),
              (e) => done(String(e)));`,
    args: [size],
    refused: { size, ...refused },
  })),
  {
    name: 'fs|read with a huge length answers what is left of the file',
    script: `const [path, done] = arguments;
      const call = (command, init) =>
        fetch('pelmora-ipc://localhost/' + encodeURIComponent(command), { method: 'POST', ...init });
      const json = (args) => ({ headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(args) });
      (async () => {
        await call('plugin:fs|mkdir', json({ path: 'media', options: { baseDir: 14, recursive: true } }));
        await call('plugin:fs|write_file', {
          headers: { 'Content-Type': 'application/octet-stream', path: encodeURIComponent(path),
                     options: JSON.stringify({ baseDir: 14 }) },
          body: new Uint8Array(10),
        });
        const rid = await (await call('plugin:fs|open', json({ path, options: { baseDir: 14, read: true } }))).json();
        const read = await call('plugin:fs|read', json({ rid, len: Number.MAX_SAFE_INTEGER }));
        done({ status: read.status, length: (await read.arrayBuffer()).byteLength });
      })().catch((e) => done(String(e)));`,
    args: [MEDIA],
    refused: { status: 200, length: 10 },
  },
  {
    name: 'a page script sending the window to an outside address leaves it on the program',
    script: `const [address, done] = arguments;
      const before = location.href;
      location.href = address;
      setTimeout(() => done({ stayed: location.href === before }), 1000);`,
    args: [OUTSIDE],
    refused: { stayed: true },
  },
  {
    name: 'scripts and connections the policy does not allow are refused',
    script: `const done = arguments[0];
      const seen = new Set();
      document.addEventListener('securitypolicyviolation', (e) => seen.add(e.effectiveDirective));
      const inline = document.createElement('script');
      inline.textContent = 'window.__inlineRan = true';
      document.head.appendChild(inline);
      const outside = document.createElement('script');
      outside.src = 'https://outside.example/x.js';
      document.head.appendChild(outside);
      let evalRan = false;
      try { eval('1'); evalRan = true; } catch {}
      fetch('https://outside.example/api').then(() => 'fetched', () => 'refused').then((fetched) =>
        setTimeout(() => done({ inlineRan: !!window.__inlineRan, evalRan, fetched, seen: [...seen].sort() }), 300));`,
    refused: { inlineRan: false, evalRan: false, fetched: 'refused', seen: ['connect-src', 'script-src', 'script-src-elem'] },
  },
];

describe('the host at its limits', () => {
  let desktop: Desktop;
  beforeAll(async () => {
    desktop = await startDesktop();
    await desktop.waitFor(`return document.readyState === 'complete'`);
    const loaded = await desktop.invoke('plugin:sql|load', { db: 'sqlite:pelmora.db' });
    expect(loaded.ok).toBe(true);
  });
  afterAll(async () => {
    await desktop?.quit();
  });

  it.each(rows)('$name', async ({ script, args = [], refused }) => {
    expect(await desktop.executeAsync(script, ...args)).toEqual(refused);
    expect(await desktop.currentUrl()).toMatch(/^pelmora:\/\/app\//);
    expect((await desktop.invoke('plugin:app|version')).value).toBe('1.1.10');
  });

  it('hands the outside address to the system opener', async () => {
    await expect.poll(() => desktop.openedAddresses(), { timeout: 10_000 }).toContain(OUTSIDE);
  });
});
