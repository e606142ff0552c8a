// A shop owner's first day in the real program against the real cloud service (the Directus peer): signs up
// on the form, makes a product with two variants, sells one at the till, finds the order, makes a backup;
// then the service stops: the header says offline, the till finds the product by a scan and a sale completes
// and waits in the queue; the service starts again and the sync lands that sale once. Each step leaves a
// screenshot in test-results/cloud-walk/.
//
// Needs the host window (build/pelmora) and a display; stops and starts the peer this run started, so it is
// skipped when the tests use a peer of their own (PELMORA_PEER_URL).
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, inject, it } from 'vitest';
import { DirectusClient } from '../../page/store/cloud/directusClient';
import type { Desktop } from '../support/desktop';
import { peerCommand } from '../support/peer';
import { click, fill, inPage, nextSale, present, scanAtTill as scan, sellCart as sell, useDesktopWindow } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora') && !!process.env.DISPLAY;
const SHOTS = 'test-results/cloud-walk';
const home = mkdtempSync(join(tmpdir(), 'pelmora-walk-home-'));
const EMAIL = `walk.${process.pid}.${Date.now().toString(36)}@example.com`;
const PASSWORD = 'walk-pass-12345';


let shot = 0;
async function screenshot(desktop: Desktop, name: string): Promise<void> {
  mkdirSync(SHOTS, { recursive: true });
  writeFileSync(join(SHOTS, `${String(++shot).padStart(2, '0')}-${name}.png`), await desktop.screenshot());
}


const navigate = (desktop: Desktop, route: string) => desktop.execute(`window.__pelmoraShell.navigate(${JSON.stringify(route)})`);

describe.skipIf(!hostBuilt || !!process.env.PELMORA_PEER_URL)('a first day against the real cloud service', () => {
  const run = useDesktopWindow({ env: { HOME: home } });
  afterAll(() => rmSync(home, { recursive: true, force: true }));

  it('signs up, sells, backs up, sells without the service and lands that sale once when it is back', async () => {
    const window = run.window;
    const service = new DirectusClient(inject('peerUrl'));

    // Sign-up on the form, against the peer.
    await window.waitFor(present('input[type=email]'), 30_000);
    await window.execute(`localStorage.setItem('pelmora_cloud_url', arguments[0])`, inject('peerUrl'));
    await window.navigate(await window.currentUrl());
    await window.waitFor(present('[role=tab]'), 30_000);
    await window.execute(`[...document.querySelectorAll('[role=tab]')].find((t) => t.textContent.includes('ثبت‌نام')).click()`);
    await window.waitFor(present('input[autocomplete=tel]'));
    await fill(window, 'نام', 'سارا');
    await fill(window, 'نام خانوادگی', 'احمدی');
    await fill(window, 'شماره موبایل', '09121234567');
    await fill(window, 'نام فروشگاه یا برند (سازمان)', 'بوتیک سارا');
    await fill(window, 'نام انگلیسی سازمان (Slug)', `sara-${Date.now().toString(36)}`);
    await fill(window, 'پست الکترونیک (ایمیل)', EMAIL);
    await fill(window, 'کلمه عبور', PASSWORD);
    await fill(window, 'تکرار کلمه عبور', PASSWORD);
    await screenshot(window, 'sign-up');
    await window.execute(click('form button[type=submit]'));
    await window.waitFor(present('[data-testid=app-layout]'), 60_000);
    await window.waitFor(`return !!window.__pelmoraShell && !!window.__pelmoraAutomation`, 30_000);
    await window.waitFor(present('[data-testid=dashboard]'), 30_000);
    await screenshot(window, 'dashboard-after-sign-up');
    await service.login(EMAIL, PASSWORD);
    const [org] = await service.getItems<{ id: number }>('organizations', { fields: 'id' });

    // A product with two variants and stock in the shop's warehouse.
    const warehouse = await inPage<number>(
      window,
      `const adapter = window.__pelmoraAutomation.storageManager.getAdapter();
       const [first] = await adapter.getWarehouses({ organization_id: ${org!.id} });
       await adapter.saveProductWithVariants(
         { organization_id: ${org!.id}, title: 'پیراهن کتان', code: 'WALK-1', status: 'published' },
         [{ organization_id: ${org!.id}, sku: 'WALK-1-M', barcode: '6260000000901', price: 250000, stock_quantity: 5 },
          { organization_id: ${org!.id}, sku: 'WALK-1-L', barcode: '6260000000918', price: 260000, stock_quantity: 4 }],
         first.id);
       return first.id;`,
    );
    await navigate(window, 'products/all');
    await window.waitFor(`return document.body.textContent.includes('پیراهن کتان')`, 30_000);
    await screenshot(window, 'product-list');
    const variants = await service.getItems<{ id: number; sku: string }>('product_variants', { filter: { organization_id: { _eq: org!.id } }, fields: 'id,sku' });
    expect(variants.map((v) => v.sku).sort()).toEqual(['WALK-1-L', 'WALK-1-M']);

    // A sale at the till, and the order in the list.
    await navigate(window, 'orders/create');
    await window.waitFor(`return !!document.querySelector('[data-testid=pos-card][data-sku="WALK-1-M"]:not([disabled])')`, 60_000);
    await scan(window, 'walk-1-m');
    await window.waitFor(present('[data-testid=pos-line][data-sku="WALK-1-M"]'), 30_000);
    await screenshot(window, 'till-cart');
    const firstNumber = await sell(window);
    await screenshot(window, 'till-sold');
    await nextSale(window);
    const orders = async () => (await service.getItems<{ order_number: string }>('orders', { filter: { organization_id: { _eq: org!.id } }, fields: 'order_number' })).map((o) => o.order_number);
    expect(await orders()).toEqual([firstNumber]);
    await navigate(window, 'orders/all');
    await window.waitFor(`return document.body.textContent.includes(${JSON.stringify(firstNumber)})`, 30_000);
    await screenshot(window, 'orders-list');

    // A backup: written to Downloads (no dialog opens in a driven window), the banner names the file.
    await navigate(window, 'settings/sync');
    await window.waitFor(present('[data-testid=backup-page]'), 30_000);
    await window.waitFor(`return /[2۲]/.test(document.querySelector('[data-testid=figure-product_variants]').textContent)`, 30_000);
    await window.execute(click('[data-testid=backup-download]'));
    await window.waitFor(`return !!document.querySelector('[role=status]')?.textContent.includes('Downloads')`, 60_000);
    await screenshot(window, 'backup-saved');
    const [saved] = readdirSync(join(home, 'Downloads'));
    const backup = JSON.parse(readFileSync(join(home, 'Downloads', saved!), 'utf8')) as { data: Record<string, Array<Record<string, unknown>>> };
    expect(backup.data.orders!.map((o) => o.order_number)).toEqual([firstNumber]);
    expect(backup.data.product_variants!.map((v) => v.sku).sort()).toEqual(['WALK-1-L', 'WALK-1-M']);

    // The service stops.
    peerCommand('stop');
    let offlineNumber = '';
    try {
      await navigate(window, 'dashboard');
      await window.waitFor(present('[data-testid=connection-offline]'), 60_000);
      await window.waitFor(`return !document.querySelector('[data-testid=dashboard] .animate-spin')`, 30_000).catch(() => undefined);
      // The figures kept from the first visit (an empty shop) offer no demo data to a shop that has records.
      expect(await window.execute<boolean>(`return !!document.querySelector('[data-testid=demo-offer]')`)).toBe(false);
      await screenshot(window, 'offline-header');
      await navigate(window, 'orders/create');
      await window.waitFor(`return !!document.querySelector('[data-testid=pos-card][data-sku="WALK-1-L"]:not([disabled])')`, 60_000);
      await scan(window, '6260000000918');
      await window.waitFor(present('[data-testid=pos-line][data-sku="WALK-1-L"]'), 30_000);
      await screenshot(window, 'offline-till-cart');
      offlineNumber = await sell(window);
      await screenshot(window, 'offline-sold');
      await nextSale(window);
      const queue = await inPage<unknown[]>(window, `return (await window.__pelmoraAutomation.syncManager.getQueue()).map((e) => [e.action, e.collection, e.payload.order_number])`);
      expect(queue).toEqual([['CREATE', 'orders', offlineNumber]]);
      await screenshot(window, 'offline-queued');
    } finally {
      peerCommand('start');
    }

    // Back: the sync lands the sale once; stock follows both sales.
    await service.login(EMAIL, PASSWORD);
    await window.execute(click('[data-testid=sync-button]'));
    await window.waitFor(`return !document.querySelector('[data-testid=sync-badge]') && !document.querySelector('[data-testid=connection-offline]')`, 90_000);
    await window.execute(click('[data-testid=sync-button]'));
    await window.waitFor(`return !document.querySelector('[data-testid=sync-button]').disabled`, 30_000);
    const numbers = await orders();
    expect(numbers).toHaveLength(2);
    expect(numbers.filter((n) => n === firstNumber)).toHaveLength(1);
    const stock = await service.getItems<{ variant_id: number; quantity: number }>('inventory_items', { filter: { warehouse_id: { _eq: warehouse } }, fields: 'variant_id,quantity' });
    const bySku = Object.fromEntries(variants.map((v) => [v.sku, stock.find((s) => Number(s.variant_id) === v.id)?.quantity]));
    expect(bySku).toEqual({ 'WALK-1-M': 4, 'WALK-1-L': 3 });
    await navigate(window, 'orders/all');
    await window.waitFor(`return ${JSON.stringify([firstNumber, offlineNumber])}.every((n) => document.body.textContent.includes(n))`, 30_000);
    await screenshot(window, 'orders-after-sync');
  }, 420_000);
});
