// The size-guide page in the signed-in shell on the device's own data: a template is defined and filled in,
// the size advisor recommends from it, and the chart card copies it as text.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openFromSidebar, seedLocalShop, useComponentBrowser } from '../../tests/support/componentPage';

const FIXTURE = 'page/sizeguides/SizeGuides.fixture.tsx';
const SIZES = [
  { id: 1, organization_id: 1, name: 'S', status: 'active' },
  { id: 2, organization_id: 1, name: 'M', status: 'active' },
  { id: 3, organization_id: 1, name: 'L', status: 'active' },
];

const run = useComponentBrowser();

async function openSizeGuides(): Promise<Page> {
  const context = await run.browser.newContext();
  await context.grantPermissions(['clipboard-read', 'clipboard-write']);
  const page = await context.newPage();
  await page.setViewportSize({ width: 1366, height: 900 });
  await page.goto(run.pages.fixturePage(FIXTURE));
  await seedLocalShop(page, { sizes: SIZES });
  await page.reload();
  await openFromSidebar(page, 'products', 'products/size-guides');
  await page.getByTestId('size-guides-page').waitFor();
  return page;
}

describe('the size-guide page', () => {
  it('defines a template, fills its chart, advises a size from it and copies it as text', async () => {
    const page = await openSizeGuides();
    await page.getByRole('button', { name: 'ایجاد قالب جدید' }).click();
    const form = page.getByTestId('template-form');
    await form.getByLabel(/نام قالب/).fill('پیراهن مردانه');
    await form.getByRole('button', { name: 'ایجاد' }).click();
    await form.waitFor({ state: 'detached' });
    await expect.poll(() => page.getByTestId('measurements').locator('> span').count()).toBe(5);

    await page.getByRole('button', { name: 'انتخاب سایزها' }).first().click();
    const picker = page.getByTestId('size-picker');
    await picker.getByRole('button', { name: 'انتخاب همه', exact: true }).click();
    await picker.getByRole('button', { name: 'اعمال سایزهای انتخاب شده' }).click();

    const matrix = page.getByTestId('size-matrix');
    for (const [size, chest, length] of [['S', '96', '70'], ['M', '104', '72'], ['L', '112', '74']]) {
      await matrix.getByLabel(`${size} دور سینه`).fill(chest);
      await matrix.getByLabel(`${size} قد لباس`).fill(length);
    }
    await page.getByRole('button', { name: 'ذخیره جدول سایز' }).click();
    await page.getByRole('status').filter({ hasText: 'جدول سایز با موفقیت ذخیره شد.' }).waitFor();
    await page.screenshot({ path: 'test-results/screenshots/sizeguides-page.png', fullPage: true });

    // The advisor starts the chest at the middle value less 4 (100): M has the regular 4 cm of ease.
    await page.getByTestId('open-advisor').click();
    const advisor = page.getByRole('dialog', { name: 'راهنمای هوشمند سایز کالا' });
    await expect.poll(() => advisor.getByTestId('size-advisor-size').textContent()).toBe('سایز M');
    const chest = advisor.getByRole('slider', { name: 'دور سینه' });
    await chest.focus();
    for (let i = 0; i < 6; i++) await page.keyboard.press('ArrowUp');
    await expect.poll(() => chest.inputValue()).toBe('106');
    await expect.poll(() => advisor.getByTestId('size-advisor-size').textContent()).toBe('سایز L');
    await page.screenshot({ path: 'test-results/screenshots/sizeguides-advisor.png' });
    await advisor.getByRole('button', { name: 'انتخاب این سایز' }).click();
    await expect.poll(() => page.getByTestId('chosen-size').textContent()).toBe('L');
    expect(await advisor.count()).toBe(0);

    await page.getByRole('button', { name: 'پیش‌نمایش و چاپ کارت سایز' }).click();
    const card = page.locator('#size-chart-printable-card');
    await page.screenshot({ path: 'test-results/screenshots/sizeguides-chart.png' });
    await card.getByRole('button', { name: 'کپی متن برای شبکه‌های اجتماعی' }).click();
    await card.getByRole('button', { name: 'کپی شد!' }).waitFor();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    const rows = (size: string, chestValue: string, lengthValue: string) => [
      `• سایز ${size}:`,
      `   - دور سینه: ${chestValue} cm`,
      '   - دور کمر: - cm',
      '   - دور باسن: - cm',
      `   - قد لباس: ${lengthValue} cm`,
      '   - قد آستین: - cm',
    ];
    expect(copied.split('\n')).toEqual([
      '📏 راهنما و جداول سایزبندی (پلمورا): پیراهن مردانه',
      'واحد: سانتی‌متر (cm)',
      '',
      ...rows('S', '96', '70'),
      ...rows('M', '104', '72'),
      ...rows('L', '112', '74'),
      '',
      'تهیه شده توسط سیستم پلمورا (PELMORA)',
    ]);

    // The card prints through the print service: its copy alone in the print container, flat, without its buttons.
    await page.evaluate(() => {
      window.print = () => {
        (window as { printedText?: string }).printedText = document.getElementById('pelmora-active-print-portal')?.textContent ?? '';
      };
    });
    await card.getByTestId('size-chart-print').click();
    await expect.poll(() => page.evaluate(() => (window as { printedText?: string }).printedText ?? '')).toContain('پیراهن مردانه');
    await page.emulateMedia({ media: 'print' });
    const printed = await page.evaluate(() => {
      const portal = document.getElementById('pelmora-active-print-portal')!;
      return {
        shell: getComputedStyle(document.querySelector('body > div:not(#pelmora-active-print-portal)')!).display,
        buttons: getComputedStyle(portal.querySelector('.chart-no-print')!).display,
        header: getComputedStyle(portal.querySelector('.chart-header')!).backgroundImage,
        rows: portal.querySelectorAll('tbody tr').length,
      };
    });
    expect(printed).toEqual({ shell: 'none', buttons: 'none', header: 'none', rows: 3 });
    await page.context().close();
  });
});

describe('a chart value the grid cannot read', () => {
  it.each([['"۱۰۴,۵"', '۱۰۴,۵'], ['"1/2"', '1/2']])('%s holds the save and the readable start is never stored', async (_case, typed) => {
    const page = await openSizeGuides();
    await page.getByRole('button', { name: 'ایجاد قالب جدید' }).click();
    const form = page.getByTestId('template-form');
    await form.getByLabel(/نام قالب/).fill('مانتو');
    await form.getByRole('button', { name: 'ایجاد' }).click();
    await form.waitFor({ state: 'detached' });
    await page.getByRole('button', { name: 'انتخاب سایزها' }).first().click();
    const picker = page.getByTestId('size-picker');
    await picker.getByRole('button', { name: 'انتخاب همه', exact: true }).click();
    await picker.getByRole('button', { name: 'اعمال سایزهای انتخاب شده' }).click();

    const cell = page.getByTestId('size-matrix').getByLabel('M دور سینه');
    await cell.pressSequentially(typed);
    await page.getByRole('button', { name: 'ذخیره جدول سایز' }).click();
    await expect.poll(() => page.getByText('خانه‌ی قرمز را درست کنید').count()).toBe(1);
    const values = () => page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_size_guide_values') ?? '[]') as Array<Record<string, unknown>>);
    expect(await values()).toEqual([]);

    await cell.fill('۱۰۴٫۵');
    await page.getByRole('button', { name: 'ذخیره جدول سایز' }).click();
    await page.getByRole('status').filter({ hasText: 'جدول سایز با موفقیت ذخیره شد.' }).waitFor();
    expect((await values()).map((v) => Number(v.value))).toEqual([104.5]);
    await page.close();
  });
});
