import { chmodSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { HOST_BINARY, startDesktop, type Desktop } from '../support/desktop';

const WINDOW_TITLE = 'PELMORA (پلمورا) - مدیریت پوشاک و انبارداری';
// The program's own page has drawn its first face (the splash, the sign-in page or a storefront).
const START_PAGE = `return (document.getElementById('root')?.childElementCount ?? 0) > 0`;

// Text of a page address as the window fetches it.
const fetchText = (desktop: Desktop, url: string) =>
  desktop.executeAsync<string>(
    `const [url, done] = arguments;
     fetch(url).then((r) => r.arrayBuffer()).then((b) => done(Array.from(new Uint8Array(b)).join(',')));`,
    url,
  );

describe('the host window', () => {
  let desktop: Desktop;
  beforeAll(async () => {
    desktop = await startDesktop({ printToPdf: true });
    await desktop.waitFor(START_PAGE);
  });
  afterAll(async () => {
    await desktop?.quit();
  });

  it('opens "main" centred at 1280 × 800 with the program title, on the start page', async () => {
    expect(await desktop.currentUrl()).toBe('pelmora://app/index.html');
    expect((await desktop.invoke('plugin:window|title')).value).toBe(WINDOW_TITLE);
    expect((await desktop.invoke('plugin:window|inner_size')).value).toEqual({ width: 1280, height: 800 });
    const [screenWidth, screenHeight] = await desktop.execute<number[]>('return [screen.width, screen.height]');
    const { x, y } = (await desktop.invoke('plugin:window|outer_position')).value as { x: number; y: number };
    const { width, height } = (await desktop.invoke('plugin:window|outer_size')).value as Record<string, number>;
    expect(Math.abs(x - (screenWidth - width) / 2)).toBeLessThanOrEqual(1);
    expect(Math.abs(y - (screenHeight - height) / 2)).toBeLessThanOrEqual(1);

    mkdirSync('test-results', { recursive: true });
    writeFileSync('test-results/host-window.png', await desktop.screenshot());
  });

  it('serves the start page for "/", "/index.html" and any address that names no file', async () => {
    const index = await fetchText(desktop, 'pelmora://app/index.html');
    expect(index.length).toBeGreaterThan(0);
    expect(await fetchText(desktop, 'pelmora://app/')).toBe(index);
    expect(await fetchText(desktop, 'pelmora://app/c/some-shop')).toBe(index);
    expect(await fetchText(desktop, 'pelmora://app/favicon.png')).toBe(
      await fetchText(desktop, 'pelmora://app/logo-dark.png'),
    );

    await desktop.navigate('pelmora://app/c/some-shop');
    await desktop.waitFor(START_PAGE);
    expect(await desktop.currentUrl()).toBe('pelmora://app/c/some-shop');
  });

  it('refuses unknown and ungranted commands with the exact texts', async () => {
    const cases: Array<[string, string]> = [
      ['no_such_command', 'Command no_such_command not found'],
      ['Print_window', 'Command Print_window not found'],
      ['print_window ', 'Command print_window  not found'],
      ['plugin:fs|size', 'Command plugin:fs|size not allowed by ACL'],
    ];
    for (const [command, text] of cases) {
      expect(await desktop.invoke(command)).toEqual({ ok: false, status: 400, value: text });
    }
  });

  it('answers print_window with null at once and prints each of several asked in a row', async () => {
    const printed = () => (existsSync(desktop.pdfFolder) ? readdirSync(desktop.pdfFolder).length : 0);
    const before = printed();
    // Asked while the ones before are still being printed: each waits for its turn rather than being lost.
    const answers = await Promise.all([undefined, { any: 'argument' }, undefined, undefined].map((args) => desktop.invoke('print_window', args)));
    expect(answers).toEqual(Array(4).fill({ ok: true, status: 200, value: null }));
    await expect.poll(printed, { timeout: 60_000 }).toBe(before + 4);
  });
});

describe('closing the window', () => {
  it('ends the program with exit code 0', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'pelmora-exit-'));
    const wrapper = join(folder, 'pelmora-wrapper');
    const exitFile = join(folder, 'exit-code');
    writeFileSync(wrapper, `#!/bin/sh\n"${HOST_BINARY}" "$@"\necho $? > "${exitFile}"\n`);
    chmodSync(wrapper, 0o755);
    try {
      const desktop = await startDesktop({ binary: wrapper });
      await desktop.waitFor(START_PAGE);
      await desktop.quit(); // the driver closes the window
      await expect.poll(() => existsSync(exitFile), { timeout: 20_000 }).toBe(true);
      expect(readFileSync(exitFile, 'utf8').trim()).toBe('0');
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
