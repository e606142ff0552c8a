// Whether a table's row actions can be reached where the table is drawn.
import type { Page } from 'playwright-core';

/**
 * The labels of the buttons in the last cell of a table row that do not show whole inside both the
 * window and the table's own box (reachable only by a sideways scroll, or not at all). Empty when every
 * row action is in view.
 */
export function rowActionsOutOfView(page: Page): Promise<string[]> {
  return page.evaluate(() =>
    [...document.querySelectorAll('table tr > td:last-child button')].flatMap((button) => {
      const box = button.closest('table')!.parentElement!.getBoundingClientRect();
      const own = button.getBoundingClientRect();
      const inside = own.left >= Math.max(0, box.left) && own.right <= Math.min(window.innerWidth, box.right);
      return inside ? [] : [button.getAttribute('aria-label') ?? button.textContent ?? ''];
    }),
  );
}
