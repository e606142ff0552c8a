// The product editor in the real host on the SQLite engine: a product with 2 colours × 2 sizes made in the
// editor, saved with its stock, and seen in the products list.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora); skipped until the host is built.
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startFakeCloud } from '../fake-cloud/server.mjs';
import type { FakeCloud } from '../fake-cloud/server.d.mts';
import { startDesktop, type Desktop } from '../support/desktop';
import { click, present, signInWithCloud, TYPE } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');
const EMAIL = 'owner@shop-editor.test';
const PASSWORD = 'secret-pass-1';

describe.skipIf(!hostBuilt)('the product editor in the desktop host', () => {
  let cloud: FakeCloud;
  let desktop: Desktop | undefined;

  beforeAll(async () => {
    cloud = await startFakeCloud();
    const owner = cloud.control.addUser({ email: EMAIL, password: PASSWORD, first_name: 'سارا', last_name: 'احمدی' });
    cloud.control.addOrganization({ name: 'پوشاک آریا', slug: 'shop-editor' }, owner.id);
    desktop = await startDesktop();
  });

  afterAll(async () => {
    await desktop?.quit();
    await cloud?.stop();
  });

  it('saves a product with 2 × 2 variants and their stock and lists it', async () => {
    const window = desktop!;
    await signInWithCloud(window, cloud.url, EMAIL, PASSWORD);

    // Work on the device's database, with the colours, sizes and a warehouse of the organization.
    const seeded = await window.executeAsync<string>(
      `const done = arguments[arguments.length - 1];
       const manager = window.__pelmoraAutomation.storageManager;
       manager.setMode('local_offline');
       const adapter = manager.getAdapter();
       const org = Number(localStorage.getItem('pelmora_active_org_id'));
       (async () => {
         await adapter.init();
         await adapter.saveWarehouse({ organization_id: org, name: 'فروشگاه', status: 'active' });
         for (const name of ['مشکی', 'سفید']) await adapter.saveColor({ organization_id: org, name, hex: '#222222' });
         for (const name of ['S', 'M']) await adapter.saveSize({ organization_id: org, name });
         return manager.isDesktopSqlite() ? 'sqlite' : 'other';
       })().then(done, (error) => done(String(error)));`,
    );
    expect(seeded).toBe('sqlite');

    await window.execute(click('#tour-nav-products'));
    await window.waitFor(present('[data-route="products/all"]'));
    await window.execute(click('[data-route="products/all"]'));
    await window.waitFor(present('[data-testid=products-create]'), 30_000);
    await window.execute(click('[data-testid=products-create]'));
    await window.waitFor(present('[data-testid=product-title]'), 30_000);
    await window.execute(
      `${TYPE}
       type(document.querySelector('[data-testid=product-title]'), 'Desk Coat');
       for (const chip of document.querySelectorAll('[data-testid=color-chip], [data-testid=size-chip]')) chip.click();`,
    );
    await window.waitFor(`return document.querySelectorAll('[data-testid=variant-edit-row]').length === 4`);
    await window.execute(`${TYPE} for (const cell of document.querySelectorAll('[data-testid=row-stock]')) type(cell, '5');`);
    await window.waitFor(`return document.querySelector('[data-testid=variant-total-stock]').textContent.includes('۲۰')`);
    await window.execute(click('[data-testid=product-save]'));
    await window.waitFor(`return [...document.querySelectorAll('[data-testid=product-row]')].some((row) => row.textContent.includes('Desk Coat'))`, 30_000);
    const shown = await window.execute<string[]>(
      `const row = [...document.querySelectorAll('tr')].find((tr) => tr.querySelector('[data-testid=product-row]')?.textContent.includes('Desk Coat'));
       return [row.querySelector('[data-testid=product-variants-count]').textContent, row.querySelector('[data-testid=product-total-stock]').textContent];`,
    );
    expect(shown).toEqual(['۴', '۲۰']);
    mkdirSync('test-results', { recursive: true });
    writeFileSync('test-results/product-editor-desktop.png', await window.screenshot());
  });
});
