// A backup in the real program, signed in to the cloud: the shop's records read from the service, the file
// written by the host (no dialog opens in a driven window, so into the Downloads folder), the banner naming
// where it went, and a second backup of the day beside the first instead of over it.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora); skipped until the host is built.
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { click, present, sidebarTo, useDesktopWindow, useOwnerCloud } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');
const home = mkdtempSync(join(tmpdir(), 'pelmora-backup-home-'));

describe.skipIf(!hostBuilt)('a backup in the desktop program in cloud mode', () => {
  const shop = useOwnerCloud('owner@backup.test', { name: 'بوتیک پشتیبان', slug: 'backup-shop' });
  const run = useDesktopWindow({ env: { HOME: home } });
  afterAll(() => rmSync(home, { recursive: true, force: true }));

  it('holds the service’s records, goes to Downloads under a name nothing holds, and says where', async () => {
    const organizationId = shop.cloud.control.items('organizations')[0].id;
    shop.cloud.control.seed('products', [
      { organization_id: organizationId, title: 'مانتو کتان', status: 'active' },
      { organization_id: organizationId, title: 'شلوار جین', status: 'active' },
    ]);
    const window = run.window;
    await shop.signIn(window);
    await sidebarTo(window, 'settings', 'settings/sync');
    await window.waitFor(present('[data-testid=backup-page]'), 30_000);
    // The figures are the service's, not the device's empty database.
    await window.waitFor(`return /[2۲]/.test(document.querySelector('[data-testid=figure-products]').textContent)`, 30_000);

    const name = `pelmora_backup_backup-shop_${new Date().toISOString().slice(0, 10)}`;
    for (const saved of [`${name}.json`, `${name}-2.json`]) {
      await window.execute(click('[data-testid=backup-download]'));
      const path = join(home, 'Downloads', saved);
      await window.waitFor(`return !!document.querySelector('[role=status]')?.textContent.includes(${JSON.stringify(path)})`, 60_000).catch(async (error: Error) => {
        const banners = await window.execute(`return [...document.querySelectorAll('[role=status], [role=alert]')].map((e) => e.textContent)`);
        throw new Error(`${error.message}; banners: ${JSON.stringify(banners)}`);
      });
    }
    expect(readdirSync(join(home, 'Downloads')).sort()).toEqual([`${name}-2.json`, `${name}.json`]);
    const file = JSON.parse(readFileSync(join(home, 'Downloads', `${name}.json`), 'utf8')) as { metadata: { total_records: number }; data: Record<string, Array<{ title?: string }>> };
    expect(file.data.products!.map((p) => p.title).sort()).toEqual(['شلوار جین', 'مانتو کتان']);
    expect(file.metadata.total_records).toBeGreaterThan(2);
  });
});
