import { describe, expect, it } from 'vitest';
import { startIn, useComponentBrowser } from '../../tests/support/componentPage';

const FIXTURE = 'page/shell/StuckChanges.fixture.tsx';
const SCREENSHOTS = 'test-results/screenshots';

const run = useComponentBrowser({ screenshots: SCREENSHOTS });

describe('stuck changes in chromium', () => {
  it.each([
    ['fa', 'light', 1280, 'تلاش دوباره'],
    ['fa', 'dark', 1024, 'تلاش دوباره'],
    ['en', 'light', 1024, 'Try again'],
    ['en', 'dark', 1280, 'Try again'],
  ] as const)('lists them with their errors (%s, %s, %d px)', async (locale, theme, width, retry) => {
    const page = await run.browser.newPage({ viewport: { width, height: 700 } });
    await startIn(page, locale, theme);
    await page.goto(run.pages.fixturePage(FIXTURE));
    await page.getByTestId('sync-stuck').click();
    await page.getByText('سرمه‌ای').waitFor();
    expect(await page.getByRole('button', { name: retry, exact: true }).count()).toBe(3);
    await page.screenshot({ path: `${SCREENSHOTS}/stuck-changes-${locale}-${theme}-${width}.png` });
    await page.close();
  });
});
