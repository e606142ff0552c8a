// The application shell in the real host: sign in against the fake cloud service, move through the sidebar,
// sign out after the question.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora); skipped until the host is built.
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeCloud } from '../fake-cloud/server.mjs';
import type { FakeCloud } from '../fake-cloud/server.d.mts';
import { startDesktop, type Desktop } from '../support/desktop';
import { click, present, signInWithCloud } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');
const EMAIL = 'owner@shop-a.test';
const PASSWORD = 'secret-pass-1';

describe.skipIf(!hostBuilt)('the shell in the desktop host', () => {
  let cloud: FakeCloud;
  let desktop: Desktop | undefined;

  beforeAll(async () => {
    cloud = await startFakeCloud();
    const owner = cloud.control.addUser({ email: EMAIL, password: PASSWORD, first_name: 'سارا', last_name: 'احمدی' });
    cloud.control.addOrganization({ name: 'پوشاک آریا', slug: 'shop-a' }, owner.id);
    desktop = await startDesktop();
  });

  afterAll(async () => {
    await desktop?.quit();
    await cloud?.stop();
  });

  it('signs in, moves through the sidebar and signs out', async () => {
    const window = desktop!;
    await signInWithCloud(window, cloud.url, EMAIL, PASSWORD);
    expect(await window.execute<string>(`return localStorage.getItem('pelmora_storage_mode')`)).toBe('cloud_synced');

    await window.execute(click('#tour-nav-inventory'));
    await window.waitFor(present('[data-route="inventory/movements"]'));
    await window.execute(click('[data-route="inventory/movements"]'));
    await window.waitFor(present('[data-testid=page-area][data-route="inventory/movements"]'));
    await window.execute(click('#tour-nav-products'));
    await window.waitFor(present('[data-route="products/colors"]'));
    await window.execute(click('[data-route="products/colors"]'));
    await window.waitFor(present('[data-testid=page-area][data-route="products/colors"]'));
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
