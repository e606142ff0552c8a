// The account dialogs in chromium, signed in against the fake cloud service.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser } from 'playwright-core';
import { launchChromium, startComponentPages, type ComponentPages } from '../../tests/support/componentPage';
import { OWNER, seedShop } from '../../tests/support/cloud';
import { signedInPage } from '../../tests/support/signedInPage';
import { startFakeCloud, type FakeCloud } from '../../tests/fake-cloud/server.mjs';

const FIXTURE = 'page/account/AccountDialogs.fixture.tsx';

let pages: ComponentPages;
let browser: Browser;
let fake: FakeCloud;

beforeAll(async () => {
  [fake, pages, browser] = await Promise.all([startFakeCloud(), startComponentPages(), launchChromium()]);
  seedShop(fake);
});

afterAll(async () => {
  await browser?.close();
  await pages?.close();
  await fake?.stop();
});

describe('FeedbackModal in chromium', () => {
  it('sends the subject behind its type prefix to the cloud service', async () => {
    const page = await signedInPage(browser, fake, OWNER.email);
    await page.goto(pages.fixturePage(FIXTURE, { dialog: 'feedback' }));
    await expect.poll(() => page.getByTestId('session').textContent(), { timeout: 20_000 }).toBe(OWNER.email);
    await page.getByRole('button', { name: 'open dialog' }).click();

    await page.getByRole('button', { name: 'تجربه کاربری' }).click();
    await page.getByLabel(/^موضوع/).fill('  dark mode too dim ');
    await page.getByLabel(/^متن پیام/).fill('the sales table is hard to read');
    await page.getByRole('button', { name: /ارسال بازخورد/ }).click();
    await page.getByText('بازخورد شما با موفقیت ارسال شد').waitFor({ timeout: 20_000 });

    const [request] = fake.control.requestsTo('/feedback', 'POST');
    expect(request.body).toMatchObject({ subject: '[تجربه کاربری] dark mode too dim', status: 'unread' });
    const [stored] = fake.control.items('feedbacks');
    expect(stored.subject).toBe('[تجربه کاربری] dark mode too dim');
    expect(stored.message).toMatch(/^the sales table is hard to read\n\n---\n\[اطلاعات سیستم: نسخه \S+ \| کاربر: owner@shop\.test\]$/);
    await page.context().close();
  });
});

describe('CreateOrganizationModal in chromium', () => {
  it.each([
    ['Nova', 'My  Shop 2', 'my-shop-2'],
    ['Tara', '   ', /^org-[0-9a-z]+$/],
  ])('creates "%s" from the slug field %j and makes it the active organization', async (name, typed, slug) => {
    const page = await signedInPage(browser, fake, OWNER.email);
    await page.goto(pages.fixturePage(FIXTURE, { dialog: 'create-organization' }));
    await expect.poll(() => page.getByTestId('session').textContent(), { timeout: 20_000 }).toBe(OWNER.email);
    await expect.poll(() => page.getByTestId('active-organization').textContent()).toBe('blue-shop');
    await page.getByRole('button', { name: 'open dialog' }).click();

    await page.getByLabel(/^نام سازمان/).fill(name);
    await page.getByLabel(/^شناسه یکتا/).fill(typed);
    await page.getByRole('button', { name: /ایجاد و فعال‌سازی سازمان/ }).click();
    await expect.poll(() => page.getByTestId('active-organization').textContent(), { timeout: 20_000 }).toMatch(slug);

    const sent = fake.control.requestsTo('/auth/create-org', 'POST').map((request) => request.body as Record<string, unknown>);
    expect(sent.find((body) => body.name === name)).toMatchObject({ slug: expect.stringMatching(slug), currency: 'TOMAN', timezone: 'Asia/Tehran' });
    expect(fake.control.items('organizations').find((org) => org.name === name)?.slug).toMatch(slug);
    await page.context().close();
  });
});
