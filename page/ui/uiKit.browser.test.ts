import { describe, expect, it } from 'vitest';
import { useComponentBrowser } from '../../tests/support/componentPage';

const FIXTURE = 'page/ui/UiKit.fixture.tsx';
const SCREENSHOTS = 'test-results/screenshots';

const run = useComponentBrowser({ screenshots: SCREENSHOTS });

describe('UI kit in chromium', () => {
  it('stacks the dialog above the sales terminal, locks the page and hands focus to the field', async () => {
    const page = await run.context.newPage();
    await page.setViewportSize({ width: 1024, height: 700 });
    await page.goto(run.pages.fixturePage(FIXTURE));
    await page.getByText('open dialog').click();
    const backdrop = page.locator('.pelmora-modal-backdrop');
    expect(await backdrop.evaluate((element) => getComputedStyle(element).zIndex)).toBe('100000');
    expect(await page.evaluate(() => document.elementFromPoint(5, 5)?.classList.contains('pelmora-modal-backdrop'))).toBe(true);
    expect(await page.evaluate(() => getComputedStyle(document.body).overflow)).toBe('hidden');
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('input-Stock-count');
    await page.screenshot({ path: `${SCREENSHOTS}/ui-kit-dialog.png` });

    await page.keyboard.press('Escape');
    expect(await backdrop.count()).toBe(0);
    expect(await page.evaluate(() => getComputedStyle(document.body).overflow)).toBe('visible');
    await page.close();
  });

  it.each([
    [767, 0, 1],
    [768, 1, 0],
  ])('at %d px wide draws %d tables and %d card lists', async (width, tables, cardLists) => {
    const page = await run.context.newPage();
    await page.setViewportSize({ width, height: 700 });
    await page.goto(run.pages.fixturePage(FIXTURE));
    await page.getByText('M-100-S').first().waitFor();
    expect([await page.locator('table').count(), await page.getByTestId('data-cards').count()]).toEqual([tables, cardLists]);
    await page.screenshot({ path: `${SCREENSHOTS}/ui-kit-list-${width}.png` });
    await page.close();
  });
});
