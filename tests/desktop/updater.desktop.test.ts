// Self-update in the real host against a local HTTPS server whose certificate comes from a certificate
// authority made for this run, with files signed by minisign: a bad signature replaces nothing and shows
// the card's error, a manifest without Linux says so plainly, a good update is installed and restarts.
//
// Needs the host built with the test update-server setting (any build but Release), openssl and minisign.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:https';
import type { AddressInfo } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { HOST_BINARY, startDesktop, type Desktop } from '../support/desktop';
import { click, present, sidebarTo, useOwnerCloud } from '../support/desktopSteps';

// A Release build has no test update server setting; there is nothing to run then.
const cache = existsSync('build/CMakeCache.txt') ? readFileSync('build/CMakeCache.txt', 'utf8') : '';
const hostBuilt = existsSync(HOST_BINARY) && cache.includes('PELMORA_TEST_UPDATE_SERVER:BOOL=ON');
const EMAIL = 'owner@shop-a.test';
const sleep = (ms: number) => new Promise((done) => setTimeout(done, ms));

/** A certificate authority, a server certificate for 127.0.0.1 signed by it, and a minisign key pair. */
function makeKeys(folder: string) {
  const run = (command: string, args: string[]) => execFileSync(command, args, { cwd: folder, stdio: 'pipe' });
  run('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-keyout', 'ca.key', '-out', 'ca.pem', '-days', '1', '-subj', '/CN=Pelmora test authority']);
  run('openssl', ['req', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-keyout', 'server.key', '-out', 'server.csr', '-subj', '/CN=127.0.0.1']);
  writeFileSync(join(folder, 'server.ext'), 'subjectAltName=IP:127.0.0.1\n');
  run('openssl', ['x509', '-req', '-in', 'server.csr', '-CA', 'ca.pem', '-CAkey', 'ca.key', '-CAcreateserial', '-out', 'server.pem', '-days', '1', '-extfile', 'server.ext']);
  for (const keys of ['keys', 'other-keys']) {
    mkdirSync(join(folder, keys));
    execFileSync('minisign', ['-G', '-W', '-f', '-p', 'key.pub', '-s', 'key.sec'], { cwd: join(folder, keys), stdio: 'pipe' });
  }
}

/** The minisign signature of `file`, base64 as update manifests carry it. */
function sign(folder: string, file: string, keys: string): string {
  execFileSync('minisign', ['-S', '-s', join(folder, keys, 'key.sec'), '-m', file, '-x', `${file}.minisig`, '-t', 'pelmora 1.2.0'], { stdio: 'pipe' });
  return Buffer.from(readFileSync(`${file}.minisig`)).toString('base64');
}

describe.skipIf(!hostBuilt)('updating the desktop program', () => {
  let folder: string;
  let server: Server;
  const shop = useOwnerCloud(EMAIL, { name: 'پوشاک آریا', slug: 'shop-a' });
  let desktop: Desktop | undefined;
  let program: string;
  const files = new Map<string, Buffer | string>();
  let base = '';

  const newProgram = (marker: string) => `#!/bin/sh\necho "restarted with $*" > '${marker}'\n`;
  const manifest = (platforms: Record<string, unknown>) =>
    JSON.stringify({ version: '1.2.0', notes: 'پرو آنلاین\nرفع اشکال چاپ', pub_date: '2026-12-01T10:00:00Z', platforms });

  beforeAll(async () => {
    folder = mkdtempSync(join(tmpdir(), 'pelmora-update-'));
    makeKeys(folder);
    server = createServer({ key: readFileSync(join(folder, 'server.key')), cert: readFileSync(join(folder, 'server.pem')) }, (request, response) => {
      const body = files.get(request.url ?? '');
      if (body === undefined) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': Buffer.byteLength(body) }).end(body);
    });
    await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
    base = `https://127.0.0.1:${(server.address() as AddressInfo).port}`;

    // The program that runs is a copy, so the update replaces the copy and not the build.
    mkdirSync(join(folder, 'bin'));
    program = join(folder, 'bin', 'pelmora');
    copyFileSync(HOST_BINARY, program);
    execFileSync('chmod', ['755', program]);

    // A signed program that cannot be trusted: its signature is another key's.
    const signedElsewhere = join(folder, 'other-program');
    writeFileSync(signedElsewhere, newProgram(join(folder, 'never')));
    files.set('/other-program', readFileSync(signedElsewhere));
    files.set('/latest.json', manifest({ 'linux-x86_64': { url: `${base}/other-program`, signature: sign(folder, signedElsewhere, 'other-keys') } }));

    desktop = await startDesktop({
      binary: program,
      env: {
        PELMORA_TEST_UPDATE_URL: `${base}/latest.json`,
        PELMORA_TEST_UPDATE_PUBKEY: readFileSync(join(folder, 'keys', 'key.pub')).toString('base64'),
        PELMORA_TEST_UPDATE_CA: join(folder, 'ca.pem'),
      },
    });
  });

  afterAll(async () => {
    await desktop?.quit().catch(() => {});
    server?.close();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it('refuses a wrongly signed update, says when Linux has none, and installs a good one and restarts', async () => {
    const window = desktop!;
    const original = readFileSync(program);
    mkdirSync('test-results', { recursive: true });

    // The start-up check finds 1.2.0, already on the sign-in page.
    await window.waitFor(present('[data-testid=update-card]'), 30_000);
    expect(await window.execute<string>(`return document.querySelector('[data-testid=update-card]').innerText`)).toContain('رفع اشکال چاپ');
    await window.execute(click('[data-testid=update-install]'));
    await window.waitFor(present('[data-testid=update-error]'), 60_000);
    expect(await window.execute<string>(`return document.querySelector('[data-testid=update-error]').innerText`)).toContain(
      'امضای فایل به‌روزرسانی معتبر نیست',
    );
    writeFileSync('test-results/updater-bad-signature.png', await window.screenshot());
    expect(readFileSync(program).equals(original)).toBe(true);
    await window.execute(`[...document.querySelectorAll('[data-testid=update-card] button')].find((b) => b.innerText.includes('بعداً')).click()`);

    // A release without a Linux file: the manual check says so plainly.
    files.set('/latest.json', manifest({ 'windows-x86_64': { url: `${base}/setup.exe`, signature: 'x' } }));
    await shop.signIn(window);
    await sidebarTo(window, 'settings', 'settings/updater');
    await window.waitFor(present('[data-testid=update-check]'));
    // In a 1024 px window every settings tab, the updater's too, stays in view.
    await window.resize(1024, 768);
    await window.waitFor('return innerWidth === 1024');
    expect(
      await window.execute<string[]>(
        `const list = document.querySelector('[role=tablist]').getBoundingClientRect();
         return [...document.querySelectorAll('[role=tab]')]
           .filter((tab) => { const box = tab.getBoundingClientRect(); return box.left < list.left - 1 || box.right > list.right + 1; })
           .map((tab) => tab.innerText.trim());`,
      ),
    ).toEqual([]);
    expect(await window.execute<number>(`return document.querySelectorAll('[role=tab]').length`)).toBe(5);
    await window.resize(1280, 800);
    await window.execute(click('[data-testid=update-check]'));
    await window.waitFor(present('[data-testid=update-line]'), 30_000);
    expect(await window.execute<string[]>(`const line = document.querySelector('[data-testid=update-line]'); return [line.dataset.type, line.innerText.trim()]`)).toEqual([
      'info',
      'برای این سیستم‌عامل (لینوکس) هنوز نسخه جدیدی منتشر نشده است (نسخه فعلی: ۱.۱.۱۰).',
    ]);
    expect(await window.execute<boolean>(`return document.querySelector('[data-testid=update-card]') === null`)).toBe(true);

    // A good release: the card comes back, the program is replaced by the signed file and restarted.
    const marker = join(folder, 'restarted.txt');
    const signedProgram = join(folder, 'pelmora-1.2.0');
    writeFileSync(signedProgram, newProgram(marker));
    files.set('/pelmora-1.2.0', readFileSync(signedProgram));
    files.set('/latest.json', manifest({ 'linux-x86_64': { url: `${base}/pelmora-1.2.0`, signature: sign(folder, signedProgram, 'keys') } }));
    await window.execute(click('[data-testid=update-check]'));
    await window.waitFor(present('[data-testid=update-card]'), 30_000);
    writeFileSync('test-results/updater-card.png', await window.screenshot());
    await window.execute(click('[data-testid=update-install]'));
    for (let tries = 0; tries < 300 && !existsSync(marker); tries++) await sleep(100);
    expect(readFileSync(marker, 'utf8').trim()).toBe('restarted with --automation');
    expect(readFileSync(program, 'utf8')).toBe(newProgram(marker));
  });
});
