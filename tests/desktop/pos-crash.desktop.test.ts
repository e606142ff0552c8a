// A sale at the till survives the program being killed at any moment after the press: the database holds
// the whole sale (order, line, stock movement, lowered stock) or none of it, and a sale whose success
// dialog was shown is always there. Driven through the real window; the program is killed with SIGKILL.
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import Database from 'better-sqlite3';
import { describe, expect, it } from 'vitest';
import type { Desktop } from '../support/desktop';
import { useKeptFolders, useOwnerCloud } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora');
const EMAIL = 'cashier@crash.test';
const STOCK = 40;

/** Milliseconds between the press and the kill; "ack" kills right after the success dialog shows. */
const KILLS: Array<number | 'ack'> = [0, 5, 20, 60, 150, 'ack', 'ack'];

describe.skipIf(!hostBuilt)('a sale at the till and a killed program', () => {
  const shop = useOwnerCloud(EMAIL, { name: 'پوشاک نمونه', slug: 'crash' });
  const folders = useKeptFolders('pelmora-pos-crash-');

  const inPage = async <T,>(desktop: Desktop, body: string): Promise<T> => {
    const answer = await desktop.executeAsync<{ value?: T; error?: string }>(
      `const done = arguments[arguments.length - 1];
       (async () => { ${body} })().then((value) => done({ value }), (error) => done({ error: String(error && error.stack || error) }));`,
    );
    if (answer.error !== undefined) throw new Error(answer.error);
    return answer.value as T;
  };

  /** Starts the program on the kept folders, in the device's own storage, at the till. */
  async function openTill(first: boolean): Promise<Desktop> {
    const { startDesktop } = await import('../support/desktop');
    const desktop = await startDesktop({ env: folders.env });
    if (first) await shop.signIn(desktop);
    await desktop.waitFor(`return !!window.__pelmoraAutomation && !!window.__pelmoraShell && !!document.querySelector('[data-testid=app-layout]')`, 60_000);
    await inPage(
      desktop,
      `const manager = window.__pelmoraAutomation.storageManager;
       manager.setMode('local_offline');
       const adapter = manager.getAdapter();
       await adapter.init();
       if (${first}) {
         const org = Number(localStorage.getItem('pelmora_active_org_id'));
         await adapter.engine.unitOfWork((u) => {
           u.put('warehouses', { id: 1, organization_id: org, name: 'شعبه ونک', code: 'W1', status: 'active' });
           u.put('products', { id: 1, organization_id: org, title: 'پیراهن کتان', status: 'active' });
           u.put('product_variants', { id: 1, organization_id: org, product_id: 1, sku: 'CR-001', barcode: '6260000000017', price: 250000 });
           u.put('inventory_items', { id: 1, organization_id: org, variant_id: 1, warehouse_id: 1, quantity: ${STOCK}, reserved_quantity: 0, damaged_quantity: 0 });
         });
       }
       window.__pelmoraShell.navigate('orders/create');`,
    );
    await desktop.waitFor(`return document.querySelector('[data-testid=pos-card][data-sku="CR-001"]') && !/…/.test(document.querySelector('[data-testid=pos-card]').textContent)`, 60_000);
    return desktop;
  }

  function readDatabase() {
    const db = new Database(join(folders.env.XDG_CONFIG_HOME!, 'com.pelmora.app', 'pelmora.db'));
    try {
      const rows = (table: string) => db.prepare(`SELECT data FROM ${table}`).all().map((r) => JSON.parse((r as { data: string }).data) as Record<string, unknown>);
      return { orders: rows('orders'), items: rows('order_items'), movements: rows('inventory_movements'), stock: rows('inventory_items') };
    } finally {
      db.close();
    }
  }

  it('keeps each sale whole or not at all, and every acknowledged one', async () => {
    let before = 0;
    for (const [round, kill] of KILLS.entries()) {
      const desktop = await openTill(round === 0);
      await inPage(
        desktop,
        `const input = document.querySelector('[data-testid=pos-scan]');
         Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, 'cr-001');
         input.dispatchEvent(new Event('input', { bubbles: true }));
         input.form.requestSubmit();`,
      );
      await desktop.waitFor(`return !!document.querySelector('[data-testid=pos-line][data-sku="CR-001"]')`, 30_000);
      const acknowledged = await inPage<boolean>(
        desktop,
        `document.querySelector('[data-testid=pos-submit]').click();
         const wait = ${JSON.stringify(kill)};
         if (wait === 'ack') {
           const start = performance.now();
           while (!document.querySelector('[data-testid=pos-success]') && performance.now() - start < 30000) await new Promise((r) => setTimeout(r, 5));
         } else await new Promise((r) => setTimeout(r, wait));
         return !!document.querySelector('[data-testid=pos-success]');`,
      );
      const { programTree } = await import('../support/desktopProcess');
      const [program] = programTree(desktop);
      if (program) process.kill(program, 'SIGKILL');
      await desktop.quit().catch(() => undefined);

      const { orders, items, movements, stock } = readDatabase();
      expect(orders.length - before, `round ${round} (kill after ${kill})`).toBeLessThanOrEqual(1);
      if (acknowledged) expect(orders.length, `round ${round}: acknowledged sale lost`).toBe(before + 1);
      before = orders.length;
      // Whole or nothing: each stored order has its line and its one sale movement, and the stock shows them.
      for (const order of orders) {
        expect(items.filter((i) => Number(i.order_id) === Number(order.id))).toHaveLength(1);
        expect(movements.filter((m) => m.reference_type === 'order' && String(m.reference_id) === String(order.id) && m.type === 'sale')).toHaveLength(1);
      }
      expect(stock.find((s) => Number(s.variant_id) === 1)?.quantity).toBe(STOCK - orders.length);
      console.log(`round ${round}: killed ${kill === 'ack' ? 'after the dialog' : `${kill} ms after the press`}, dialog seen: ${acknowledged}, orders: ${orders.length}`);
    }
    // Seven starts of the program take minutes on a busy machine.
  }, 600_000);
});
