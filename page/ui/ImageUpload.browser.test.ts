import { mkdirSync, readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, Page } from 'playwright-core';
import { launchChromium, startComponentPages, type ComponentPages } from '../../tests/support/componentPage';

const FIXTURE = 'page/ui/ImageUpload.fixture.tsx';
const SCREENSHOTS = 'test-results/screenshots';
const MB = 1024 * 1024;

let pages: ComponentPages;
let browser: Browser;

beforeAll(async () => {
  pages = await startComponentPages();
  browser = await launchChromium();
  mkdirSync(SCREENSHOTS, { recursive: true });
});

afterAll(async () => {
  await browser?.close();
  await pages?.close();
});

async function openFixture(query: Record<string, string>, locale: 'fa' | 'en' = 'fa'): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 800, height: 700 } });
  await page.addInitScript((stored) => localStorage.setItem('pelmora_locale', stored), locale);
  await page.goto(pages.fixturePage(FIXTURE, query));
  await page.getByTestId('value').waitFor({ state: 'attached' });
  return page;
}

const picker = (page: Page) => page.getByTestId('image-upload-picker');

describe('ImageUpload in chromium', () => {
  it.each([
    [{}, 21 * MB, 'fa', 'حجم فایل تصویر نباید بیش از 20 مگابایت باشد.'],
    [{ mode: 'avatar' }, 6 * MB, 'fa', 'حجم فایل تصویر نباید بیش از 5 مگابایت باشد.'],
    [{ max: '2' }, 3 * MB, 'en', 'Image file size must not exceed 2MB.'],
  ] as const)('refuses an oversized picture (%j) with its limit', async (query, size, locale, message) => {
    const page = await openFixture(query, locale);
    await picker(page).setInputFiles({ name: 'huge.png', mimeType: 'image/png', buffer: Buffer.alloc(size) });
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
