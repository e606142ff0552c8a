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
