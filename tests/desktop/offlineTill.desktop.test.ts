// The till in cloud mode when the service goes away, in the real host: signed in and after one sale, the
// service stops answering; the header says offline, the grid still shows the products from the device's
// copy in the database file, a scan finds the code (also of a product made on the device before), a sale
// completes and is queued. When the service is
// back the sync button lands the queued sale once.
//
// Needs the host window (tests/support/desktop.ts, build/pelmora); skipped until the host is built.
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { Desktop } from '../support/desktop';
import { inPage, nextSale, present, scanAtTill as scan, sellCart, useDesktopWindow, useOwnerCloud } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');
const EMAIL = 'owner@offline.test';
const STOCK = 12;

/** Sells what the cart holds and closes the success dialog; answers the sale's number (and what the dialog said of it). */
async function sell(desktop: Desktop, told?: { waits?: string | null }): Promise<string> {
  const number = await sellCart(desktop);
  if (told) told.waits = await desktop.execute<string | null>(`return document.querySelector('[data-testid=pos-success-waits]')?.textContent ?? null`);
  await nextSale(desktop);
  return number;
}

const cardReady = `return !!document.querySelector('[data-testid=pos-card][data-sku="OF-001"]:not([disabled])')`;

describe.skipIf(!hostBuilt)('the till in cloud mode without the service', () => {
  const shop = useOwnerCloud(EMAIL, { name: 'پوشاک آفلاین', slug: 'offline-shop' });
  const run = useDesktopWindow();

  it('sells from the device copy while the service is away and lands the queued sale once', async () => {
    const window = run.window;
    const control = shop.cloud.control;
    const org = control.items('organizations')[0]!.id;
    const [warehouse] = control.seed('warehouses', [{ organization_id: org, name: 'شعبه ونک', code: 'VNK', status: 'active' }]);
    control.seed('financial_accounts', [{ organization_id: org, name: 'صندوق', type: 'cash', is_default: true, opening_balance: 0, status: 'active' }]);
    const [product] = control.seed('products', [{ organization_id: org, title: 'پیراهن کتان', status: 'published' }]);
    const [variant] = control.seed('product_variants', [{ organization_id: org, product_id: product!.id, sku: 'OF-001', barcode: '6260000000109', price: 250000 }]);
    control.seed('inventory_items', [{ organization_id: org, variant_id: variant!.id, warehouse_id: warehouse!.id, quantity: STOCK, reserved_quantity: 0, damaged_quantity: 0 }]);

    await shop.signIn(window);
    await window.waitFor(`return !!window.__pelmoraShell`, 30_000);
    await window.execute(`window.__pelmoraShell.navigate('orders/create')`);
    await window.waitFor(cardReady, 60_000);
    await scan(window, 'of-001');
    await window.waitFor(present('[data-testid=pos-line][data-sku="OF-001"]'), 30_000);
    await sell(window);
    expect(control.items('orders')).toHaveLength(1);
    // A product made on this device while the service answers.
    await inPage(
      window,
      `await window.__pelmoraAutomation.storageManager.getAdapter().saveProductWithVariants(
         { organization_id: ${org}, title: 'شلوار جین', status: 'published' },
         [{ organization_id: ${org}, sku: 'OF-NEW', barcode: '6260000000208', price: 480000, stock_quantity: 3 }],
         ${warehouse!.id});`,
    );

    // The service goes away; the till is opened again and reads everything from the device.
    control.setDown(true);
    await window.execute(`window.__pelmoraShell.navigate('dashboard')`);
    await window.waitFor(present('[data-testid=connection-offline]'), 30_000);
    await window.execute(`window.__pelmoraShell.navigate('orders/create')`);
    await window.waitFor(cardReady, 60_000);
    expect(await window.execute<string>(`return document.querySelector('[data-testid=pos-connection]').dataset.online`)).toBe('false');
    await scan(window, '6260000000109');
    await window.waitFor(present('[data-testid=pos-line][data-sku="OF-001"]'), 30_000);
    await scan(window, 'of-new');
    await window.waitFor(present('[data-testid=pos-line][data-sku="OF-NEW"]'), 30_000);
    const told: { waits?: string | null } = {};
    const offlineNumber = await sell(window, told);
    // The close of the sale says it waits on the device, not that it reached the shop.
    expect(told.waits).toContain('فروش روی همین دستگاه ثبت شد و در صف ارسال است.');
    expect(await window.execute<string>(`return document.querySelector('[data-testid=storage-label]').dataset.state`)).toBe('waiting');
    mkdirSync('test-results', { recursive: true });
    writeFileSync('test-results/offline-till-desktop.png', await window.screenshot());

    const device = await inPage<{ queue: unknown[]; stock: unknown }>(
      window,
      `const { syncManager, storageManager } = window.__pelmoraAutomation;
       const copies = storageManager.getCloudAdapter().base.copies;
       const stock = (await copies.getItems('inventory_items')).find((r) => Number(r.variant_id) === ${variant!.id});
       return { queue: (await syncManager.getQueue()).map((e) => [e.action, e.collection, e.payload.order_number]), stock: stock && stock.quantity };`,
    );
    // Queued, and already out of the device's stock.
    expect(device).toEqual({ queue: [['CREATE', 'orders', offlineNumber]], stock: STOCK - 2 });
    expect(control.items('orders')).toHaveLength(1);

    // Back: the user's sync lands the sale once, and the header no longer says offline.
    control.setDown(false);
    // Noticed by itself within seconds: the header offers to send what waits, in Persian digits.
    await window.waitFor(present('[data-testid=back-online]'), 30_000);
    expect(await window.execute<string>(`return document.querySelector('[data-testid=back-online]').textContent`)).toContain('اتصال برقرار شد، ۱ تغییر منتظر');
    expect(await window.execute<string>(`return document.querySelector('[data-testid=sync-badge]').textContent`)).toBe('۱');
    await window.execute(`document.querySelector('[data-testid=back-online-send]').click()`);
    await window.waitFor(`return !document.querySelector('[data-testid=sync-badge]') && !document.querySelector('[data-testid=connection-offline]')`, 60_000);
    await window.execute(`document.querySelector('[data-testid=sync-button]').click()`);
    await window.waitFor(`return !document.querySelector('[data-testid=sync-button]').disabled`, 30_000);
    const numbers = control.items('orders').map((o) => o.order_number);
    expect(numbers).toHaveLength(2);
    expect(numbers.filter((n) => n === offlineNumber)).toHaveLength(1);
    expect(control.items('inventory_items').find((r) => r.variant_id === variant!.id)?.quantity).toBe(STOCK - 2);
    const made = control.items('product_variants').find((v) => v.sku === 'OF-NEW');
    expect(control.items('inventory_items').find((r) => r.variant_id === made!.id)?.quantity).toBe(2);
    expect(await inPage<number>(window, `return (await window.__pelmoraAutomation.syncManager.getQueue()).length`)).toBe(0);
  }, 240_000);
});
