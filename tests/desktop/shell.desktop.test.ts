// The application shell in the real host: sign in against the fake cloud service, move through the sidebar,
// sign out after the question.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora); skipped until the host is built.
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { click, present, sidebarTo, useDesktopWindow, useOwnerCloud } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');
const EMAIL = 'owner@shop-a.test';

describe.skipIf(!hostBuilt)('the shell in the desktop host', () => {
  const shop = useOwnerCloud(EMAIL, { name: 'پوشاک آریا', slug: 'shop-a' });
  const run = useDesktopWindow();

  it('signs in, moves through the sidebar and signs out', async () => {
    const window = run.window;
    await shop.signIn(window);
    expect(await window.execute<string>(`return localStorage.getItem('pelmora_storage_mode')`)).toBe('cloud_synced');

    await sidebarTo(window, 'inventory', 'inventory/movements');
    await window.waitFor(present('[data-testid=page-area][data-route="inventory/movements"]'));
    await sidebarTo(window, 'products', 'products/colors');
    // The screen's own code may still be loading when its route is shown.
    await window.waitFor(present('[data-testid=page-area][data-route="products/colors"] h1'));
    mkdirSync('test-results', { recursive: true });
    writeFileSync('test-results/shell-desktop.png', await window.screenshot());

    await window.execute(click('[data-testid=sign-out]'));
    await window.waitFor(present('[data-testid=confirm-sign-out]'));
    await window.execute(click('[data-testid=confirm-sign-out]'));
    await window.waitFor(present('input[type=email]'), 30_000);
    expect(
      await window.execute<unknown[]>(`return [localStorage.getItem('pelmora_directus_token'), localStorage.getItem('pelmora_storage_mode')]`),
    ).toEqual([null, 'local_offline']);
  });
});
