// Changes made offline in the real program land in their own shop, for their own person, whole, against
// the real cloud service (the Directus peer): an edit made in one shop and synchronised while another is
// active; a change kept at sign-out that the next account neither sees nor sends; a shift closed and the
// next one opened offline. Each step leaves a screenshot in test-results/queue-owner/.
//
// Needs the host window (build/pelmora) and a display; stops and starts the peer this run started, so it is
// skipped when the tests use a peer of their own (PELMORA_PEER_URL).
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, inject, it } from 'vitest';
import { DirectusClient, type CloudRecord } from '../../page/store/cloud/directusClient';
import type { Desktop } from '../support/desktop';
import { peerCommand } from '../support/peer';
import { click, fill, present, useDesktopWindow } from '../support/desktopSteps';

const hostBuilt = existsSync('build/pelmora') && !!process.env.DISPLAY;
const SHOTS = 'test-results/queue-owner';
const home = mkdtempSync(join(tmpdir(), 'pelmora-queue-home-'));
const stamp = `${process.pid}.${Date.now().toString(36)}`;


/** With the service stopped for the length of `body`. */
async function withoutService<T>(body: () => Promise<T>): Promise<T> {
  peerCommand('stop');
  try {
    return await body();
  } finally {
    peerCommand('start');
  }
}

/** Runs `body` (an async function body with `adapter` and `sync` in scope) in the page and answers its value. */
async function inPage<T>(desktop: Desktop, body: string): Promise<T> {
  const answer = await desktop.executeAsync<{ value?: T; error?: string }>(
    `const done = arguments[arguments.length - 1];
     const { storageManager, syncManager: sync } = window.__pelmoraAutomation;
     const adapter = storageManager.getAdapter();
     (async () => { ${body} })().then((value) => done({ value }), (error) => done({ error: String((error && error.stack) || error) }));`,
  );
  if (answer.error !== undefined) throw new Error(answer.error);
  return answer.value as T;
}

let shot = 0;
async function screenshot(desktop: Desktop, name: string): Promise<void> {
  mkdirSync(SHOTS, { recursive: true });
  writeFileSync(join(SHOTS, `${String(++shot).padStart(2, '0')}-${name}.png`), await desktop.screenshot());
}


interface Person {
  email: string;
  password: string;
  userId: string;
  orgId: number;
  client: DirectusClient;
}

/** A shop owner registered on the service, with a client of its own. */
async function register(name: string, shop: string): Promise<Person> {
  const client = new DirectusClient(inject('peerUrl'));
  const email = `${name}.${stamp}@example.com`;
  const password = `pass-${name}-12345`;
  const answer = await client.register({ first_name: name, last_name: 'Tehrani', user_phone: '09120000000', email, password, org_name: shop, currency: 'TOMAN' });
  await client.login(email, password);
  return { email, password, userId: String((answer.user as CloudRecord).id), orgId: Number((answer.organization as CloudRecord).id), client };
}

async function signIn(desktop: Desktop, person: Person): Promise<void> {
  await desktop.waitFor(present('input[type=email]'), 60_000);
  await fill(desktop, 'پست الکترونیک (ایمیل)', person.email);
  await fill(desktop, 'کلمه عبور', person.password);
  await desktop.execute(click('form button[type=submit]'));
  await desktop.waitFor(present('[data-testid=app-layout]'), 60_000);
  await desktop.waitFor(`return !!window.__pelmoraShell && !!window.__pelmoraAutomation`, 30_000);
}

/** The sync button pressed until the badge is gone (the service's answers after a restart may lag). */
async function syncUntilDone(desktop: Desktop): Promise<void> {
  await desktop.execute(click('[data-testid=sync-button]'));
  await desktop.waitFor(`return !document.querySelector('[data-testid=sync-badge]') && !document.querySelector('[data-testid=connection-offline]') && !document.querySelector('[data-testid=sync-button]').disabled`, 120_000);
}

const badge = (desktop: Desktop) => desktop.execute<string | null>(`return document.querySelector('[data-testid=sync-badge]')?.textContent ?? null`);

describe.skipIf(!hostBuilt || !!process.env.PELMORA_PEER_URL)('changes made offline in the real program, against the real service', () => {
  const run = useDesktopWindow({ env: { HOME: home } });
  afterAll(() => rmSync(home, { recursive: true, force: true }));
  let owner: Person;
  let stranger: Person;
  let second: number;

  beforeAll(async () => {
    owner = await register('mina', 'پوشاک مینا');
    stranger = await register('reza', 'فروشگاه رضا');
    // A second shop of the owner: its first owner makes the owner an owner too.
    const branch = await register('branch', 'شعبه دوم مینا');
    second = branch.orgId;
    await branch.client.createItem('organization_users', { organization_id: second, user_id: owner.userId, role: 'owner', status: 'active', date_joined: new Date().toISOString() });
    const window = run.window;
    await window.waitFor(present('input[type=email]'), 60_000);
    await window.execute(`localStorage.setItem('pelmora_cloud_url', arguments[0])`, inject('peerUrl'));
    await window.navigate(await window.currentUrl());
  }, 120_000);

  it('an edit made in the first shop offline and synchronised while the second is active lands in the first', async () => {
    const window = run.window;
    await signIn(window, owner);
    const customer = await owner.client.createItem<CloudRecord>('customers', { organization_id: owner.orgId, name: 'مشتری شعبه اول', phone: '09121110000' });
    const [brand, gone] = await Promise.all(['برند شعبه اول', 'برند حذفی'].map((name) => owner.client.createItem<CloudRecord>('brands', { organization_id: owner.orgId, name })));
    await inPage(window, `await adapter.getCustomers({ organization_id: ${owner.orgId} }); await adapter.getBrands({ organization_id: ${owner.orgId} });`);
    await withoutService(async () => {
      // As the customers screen sends an edit: the id and the fields, no organization.
      await inPage(
        window,
        `await adapter.saveCustomer({ id: ${Number(customer.id)}, name: 'ویرایش آفلاین' });
         await adapter.saveBrand({ id: ${Number(brand!.id)}, name: 'برند ویرایش‌شده' });
         await adapter.deleteBrand(${Number(gone!.id)});`,
      );
      await window.waitFor(`return document.querySelector('[data-testid=sync-badge]')?.textContent === '۳'`, 30_000);
      await inPage(window, `localStorage.setItem('pelmora_active_org_id', '${second}');`);
      await screenshot(window, 'switch-edit-queued');
    });
    await owner.client.login(owner.email, owner.password);
    await syncUntilDone(window);
    await screenshot(window, 'switch-synced');
    const [landed] = await owner.client.getItems('customers', { filter: { id: { _eq: customer.id } } });
    expect(landed).toMatchObject({ name: 'ویرایش آفلاین', organization_id: owner.orgId });
    const brands = await owner.client.getItems('brands', { filter: { id: { _in: [brand!.id, gone!.id] } } });
    expect(brands).toEqual([expect.objectContaining({ id: brand!.id, name: 'برند ویرایش‌شده', organization_id: owner.orgId })]);
    await inPage(window, `localStorage.setItem('pelmora_active_org_id', '${owner.orgId}');`);
  }, 300_000);

  it('a change kept at sign-out waits for its person: the next account neither sees nor sends it', async () => {
    const window = run.window;
    await withoutService(async () => {
      await inPage(window, `await adapter.saveCustomer({ organization_id: ${owner.orgId}, name: 'مشتری نگه‌داشته', phone: '09122220000' });`);
      await window.waitFor(`return document.querySelector('[data-testid=sync-badge]')?.textContent === '۱'`, 30_000);
    });
    await window.execute(click('[data-testid=sign-out]'));
    await window.waitFor(present('[data-testid=sign-out-waiting-list]'), 30_000);
    expect(await window.execute<string>(`return document.querySelector('[data-testid=sign-out-waiting-list]').textContent`)).toContain('مشتری نگه‌داشته');
    await screenshot(window, 'sign-out-question');
    await window.execute(click('[data-testid=sign-out-keep]'));

    await signIn(window, stranger);
    await window.waitFor(present('[data-testid=sync-button]'), 30_000);
    expect(await badge(window)).toBeNull();
    expect(await inPage<number>(window, `return (await sync.getQueue()).length + (await sync.getStuck()).length;`)).toBe(0);
    await window.execute(click('[data-testid=sync-button]'));
    await window.waitFor(`return !document.querySelector('[data-testid=sync-button]').disabled`, 60_000);
    await screenshot(window, 'other-account');
    const sent = await owner.client.getItems('customers', { filter: { name: { _eq: 'مشتری نگه‌داشته' } } });
    expect(sent).toEqual([]);

    await window.execute(click('[data-testid=sign-out]'));
    await window.waitFor(present('[data-testid=confirm-sign-out]'), 30_000);
    await window.execute(click('[data-testid=confirm-sign-out]'));
    await signIn(window, owner);
    await window.waitFor(`return document.querySelector('[data-testid=sync-badge]')?.textContent === '۱'`, 30_000);
    await syncUntilDone(window);
    const landed = await owner.client.getItems('customers', { filter: { name: { _eq: 'مشتری نگه‌داشته' } } });
    expect(landed).toEqual([expect.objectContaining({ organization_id: owner.orgId })]);
  }, 300_000);

  it('a shift closed and the next one opened offline both land, each with its own sales', async () => {
    const window = run.window;
    const org = owner.orgId;
    const [warehouse] = await owner.client.getItems<{ id: number }>('warehouses', { filter: { organization_id: { _eq: org } }, fields: 'id' });
    const wh = Number(warehouse!.id);
    await inPage(
      window,
      `await adapter.saveProductWithVariants({ organization_id: ${org}, title: 'شال', code: 'SHIFT-1', status: 'published' },
         [{ organization_id: ${org}, sku: 'SHIFT-1-A', price: 100000, stock_quantity: 20 }], ${wh});`,
    );
    const [variant] = await owner.client.getItems<{ id: number }>('product_variants', { filter: { sku: { _eq: 'SHIFT-1-A' } }, fields: 'id' });
    const sale = (key: string, shift: string) =>
      `await adapter.submitSale({ sale_key: '${key}', organization_id: ${org}, warehouse_id: ${wh}, payment_method: 'cash', user_created: '${owner.userId}', pos_shift_id: ${shift}, lines: [{ variant_id: ${Number(variant!.id)}, quantity: 1, unit_price: 100000 }] });`;
    const first = await inPage<number>(window, `const s = await adapter.savePosShift({ organization_id: ${org}, user_id: '${owner.userId}', warehouse_id: ${wh}, opening_balance: 0 }); ${sale(`s-${stamp}-1`, 's.id')} return s.id;`);
    await withoutService(async () => {
      await inPage(
        window,
        `${sale(`s-${stamp}-2`, String(first))}
         await adapter.closePosShift(${first}, 1250000);
         const next = await adapter.savePosShift({ organization_id: ${org}, user_id: '${owner.userId}', warehouse_id: ${wh}, opening_balance: 100000 });
         ${sale(`s-${stamp}-3`, 'next.id')}`,
      );
      await screenshot(window, 'shift-chain-queued');
    });
    await owner.client.login(owner.email, owner.password);
    await syncUntilDone(window);
    await screenshot(window, 'shift-chain-synced');
    const shifts = await owner.client.getItems<CloudRecord>('pos_shifts', { filter: { organization_id: { _eq: org } }, sort: 'id' });
    expect(shifts).toEqual([
      expect.objectContaining({ id: first, status: 'closed', closing_balance: '1250000', total_orders_count: 2, total_sales_amount: 200000 }),
      expect.objectContaining({ status: 'open' }),
    ]);
    const orders = await owner.client.getItems<CloudRecord>('orders', { filter: { sale_key: { _starts_with: `s-${stamp}-` } }, fields: 'sale_key,pos_shift_id,notes' });
    const shiftOf = (n: number) => Number(orders.find((o) => o.sale_key === `s-${stamp}-${n}`)?.pos_shift_id);
    expect([1, 2, 3].map(shiftOf)).toEqual([first, first, Number(shifts[1]!.id)]);
  }, 300_000);
});
