// The updater tab and the start-up card in Chromium: outside the desktop host a check says the installed
// version is the latest; a card shows its download progress. Persian and English, light and dark.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startIn, useComponentBrowser } from '../../../tests/support/componentPage';

const FIXTURE = 'page/settings/updater/Updater.fixture.tsx';
const SCREENSHOTS = 'test-results/screenshots';
const run = useComponentBrowser({ screenshots: SCREENSHOTS });

async function open(locale: string, theme: string, width: number, card: boolean): Promise<Page> {
  const context = await run.browser.newContext({ viewport: { width, height: 800 } });
  const page = await context.newPage();
  await startIn(page, locale, theme);
  await page.goto(run.pages.fixturePage(FIXTURE, card ? { card: '1' } : {}));
  await page.getByTestId('update-check').waitFor();
  return page;
}

describe('the updater in a plain browser', () => {
  it('says the installed version is the latest, in Persian', async () => {
    const page = await open('fa', 'light', 1280, false);
    await page.getByTestId('update-check').click();
    const line = page.getByTestId('update-line');
    await line.waitFor();
    expect(await line.getAttribute('data-type')).toBe('info');
    expect((await line.textContent())?.replace(/\u200c/g, '')).toContain('شما در حال حاضر از آخرین نسخه برنامه پلمورا (۱.۱.۱۰) استفاده میکنید');
    await page.screenshot({ path: `${SCREENSHOTS}/updater-tab-fa-1280.png` });
    await page.context().close();
  });

  it('shows the card\'s download progress, in English and dark', async () => {
    const page = await open('en', 'dark', 1024, true);
    await page.getByTestId('update-install').click();
    const progress = page.getByTestId('update-progress');
    await progress.getByText('Downloading: 33% (50.0 / 150.0 MB)').waitFor();
    expect(await page.getByText('Please wait until the installation ends...').count()).toBe(1);
    expect(await page.getByRole('button', { name: 'Remind me later' }).count()).toBe(0);
    await page.screenshot({ path: `${SCREENSHOTS}/updater-card-en-dark-1024.png` });
    await page.context().close();
  });
});
