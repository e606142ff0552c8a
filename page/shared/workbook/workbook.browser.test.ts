import { readFileSync } from 'node:fs';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Browser, BrowserContext } from 'playwright-core';
import { launchChromium, startComponentPages, type ComponentPages } from '../../../tests/support/componentPage';
import { productSheetRows } from './productsWorkbook';
import { FIXTURE_CATEGORIES, FIXTURE_COLORS, FIXTURE_PRODUCTS, FIXTURE_VARIANTS } from './Workbook.fixture';

const FIXTURE = 'page/shared/workbook/Workbook.fixture.tsx';

let pages: ComponentPages;
let browser: Browser;
// One context for the file: its pages share the HTTP cache, so only the first one waits for the modules.
let context: BrowserContext;

beforeAll(async () => {
  pages = await startComponentPages();
  browser = await launchChromium();
  context = await browser.newContext();
});

afterAll(async () => {
  await browser?.close();
  await pages?.close();
});

describe('workbooks in chromium', () => {
  it('fetch the workbook library only when needed, and read back a downloaded export with the same rows', async () => {
    const page = await context.newPage();
    const requested: string[] = [];
    page.on('request', (request) => requested.push(request.url()));
    await page.goto(pages.fixturePage(FIXTURE));
    await page.getByText('export').waitFor();
    expect(requested.filter((url) => url.includes('exceljs'))).toEqual([]);

    const [download] = await Promise.all([page.waitForEvent('download'), page.getByText('export').click()]);
    expect(download.suggestedFilename()).toMatch(/^pelmora_products_\d{4}-\d{2}-\d{2}\.xlsx$/);
    expect(requested.some((url) => url.includes('exceljs'))).toBe(true);

    const bytes = readFileSync(await download.path());
    await page.getByTestId('workbook-file').setInputFiles({
      name: download.suggestedFilename(),
      mimeType: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
      buffer: bytes,
    });
    await expect.poll(() => page.getByTestId('result').textContent()).not.toBe('');
    const result = JSON.parse((await page.getByTestId('result').textContent())!);

    const written = productSheetRows(FIXTURE_PRODUCTS, FIXTURE_VARIANTS, FIXTURE_CATEGORIES, [], FIXTURE_COLORS, []);
    const withoutEmpty = written.map((row) => Object.fromEntries(Object.entries(row).filter(([, value]) => value !== '')));
    expect(result).toMatchObject({ success: true, importedCount: 3, errors: [] });
    expect(result.items).toEqual(withoutEmpty);
    await page.close();
  });
});
