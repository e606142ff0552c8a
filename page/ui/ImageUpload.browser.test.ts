import { readFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startIn, useComponentBrowser } from '../../tests/support/componentPage';

const FIXTURE = 'page/ui/ImageUpload.fixture.tsx';
const SCREENSHOTS = 'test-results/screenshots';
const MB = 1024 * 1024;

const run = useComponentBrowser({ screenshots: SCREENSHOTS });

async function openFixture(query: Record<string, string>, locale: 'fa' | 'en' = 'fa'): Promise<Page> {
  const page = await run.context.newPage();
  await page.setViewportSize({ width: 800, height: 700 });
  await startIn(page, locale);
  await page.goto(run.pages.fixturePage(FIXTURE, query));
  await page.getByTestId('value').waitFor({ state: 'attached' });
  return page;
}

const picker = (page: Page) => page.getByTestId('image-upload-picker');

// A large file is made inside the page: sending megabytes through the automation channel is slow.
async function pickMadeInPage(page: Page, size: number) {
  await picker(page).evaluate((input: HTMLInputElement, bytes) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([new Uint8Array(bytes)], 'huge.png', { type: 'image/png' }));
    input.files = transfer.files;
    input.dispatchEvent(new Event('change', { bubbles: true }));
  }, size);
}

describe('ImageUpload in chromium', () => {
  it.each([
    [{}, 21 * MB, 'fa', 'حجم فایل تصویر نباید بیش از ۲۰ مگابایت باشد.'],
    [{ mode: 'avatar' }, 6 * MB, 'fa', 'حجم فایل تصویر نباید بیش از ۵ مگابایت باشد.'],
    [{ max: '2' }, 3 * MB, 'en', 'Image file size must not exceed 2MB.'],
  ] as const)('refuses an oversized picture (%j) with its limit', async (query, size, locale, message) => {
    const page = await openFixture(query, locale);
    await pickMadeInPage(page, size);
    await expect.poll(() => page.getByRole('alert').textContent()).toBe(message);
    expect(await page.getByTestId('value').textContent()).toBe('');
    await page.close();
  });

  it('compresses a real picture through the media store and reports its file name', async () => {
    const page = await openFixture({});
    await picker(page).setInputFiles({
      name: 'logo.png',
      mimeType: 'image/png',
      buffer: readFileSync('page/public/favicon.png'),
    });
    await expect.poll(() => page.getByTestId('value').textContent(), { timeout: 15_000 }).toMatch(
      /^media_\d+_[0-9a-z]{6}\.(webp|jpg)$/,
    );
    const preview = page.locator('main img');
    expect(await preview.getAttribute('src')).toMatch(/^data:image\/(webp|jpeg);base64,/);
    expect(await page.getByText(/⟵/).textContent()).toMatch(/ ⟵ \d+(\.\d)? (B|KB|MB)$/);
    await page.screenshot({ path: `${SCREENSHOTS}/image-upload-full.png` });
    await page.close();
  });
});
