// The product editor in the real host on the SQLite engine: a product with 2 colours × 2 sizes made in the
// editor, saved with its stock, and seen in the products list.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora); skipped until the host is built.
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { click, onDeviceDatabase, present, sidebarTo, TYPE, useDesktopWindow, useOwnerCloud } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');
const EMAIL = 'owner@shop-editor.test';

describe.skipIf(!hostBuilt)('the product editor in the desktop host', () => {
  const shop = useOwnerCloud(EMAIL, { name: 'پوشاک آریا', slug: 'shop-editor' });
  const run = useDesktopWindow();

  it('saves a product with 2 × 2 variants and their stock and lists it', async () => {
    const window = run.window;
    await shop.signIn(window);

    // Work on the device's database, with the colours, sizes and a warehouse of the organization.
    const seeded = await onDeviceDatabase<string>(
      window,
      `await adapter.saveWarehouse({ organization_id: org, name: 'فروشگاه', status: 'active' });
       for (const name of ['مشکی', 'سفید']) await adapter.saveColor({ organization_id: org, name, hex: '#222222' });
       for (const name of ['S', 'M']) await adapter.saveSize({ organization_id: org, name });
       return manager.isDesktopSqlite() ? 'sqlite' : 'other';`,
    );
    expect(seeded).toBe('sqlite');

    await sidebarTo(window, 'products', 'products/all');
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
