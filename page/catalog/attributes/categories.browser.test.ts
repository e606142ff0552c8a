// The categories screen inside the shell on the device's own data (owner by the mode): create, nest,
// edit, delete, and a ring of parents from a restored file that must not hang the screen.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { openFromSidebar, seedLocalShop, useComponentBrowser } from '../../../tests/support/componentPage';

const FIXTURE = 'page/catalog/attributes/AttributeScreens.fixture.tsx';

const run = useComponentBrowser({ screenshots: 'test-results/screenshots' });

async function openCategories(categories: unknown[] = []): Promise<Page> {
  const page = await run.context.newPage();
  await page.setViewportSize({ width: 1280, height: 900 });
  await page.goto(run.pages.fixturePage(FIXTURE));
  await seedLocalShop(page, { categories });
  await page.reload();
  await openFromSidebar(page, 'products', 'products/categories');
  await page.getByTestId('attribute-search').waitFor();
  return page;
}

async function createCategory(page: Page, name: string, parent?: string) {
  await page.getByTestId('attribute-create').click();
  await page.getByTestId('field-name').fill(name);
  if (parent) await page.getByTestId('field-parent').selectOption({ label: parent });
  await page.getByTestId('attribute-save').click();
  await page.locator('.pelmora-modal-backdrop').waitFor({ state: 'detached' });
}

const rowNames = (page: Page) => page.locator('[data-testid=category-row] .font-bold').allTextContents();

describe('the categories screen', () => {
  it('creates, nests, keeps descendants out of the parent choice and deletes after a yes', async () => {
    const page = await openCategories();
    await page.getByText('هیچ دسته‌بندی تاکنون ثبت نشده است', { exact: false }).waitFor();
    await createCategory(page, 'Men Jackets');
    await page.getByText('(men-jackets)').waitFor();
    await createCategory(page, 'Winter', 'Men Jackets');
    await expect.poll(() => rowNames(page)).toEqual(['Men Jackets', 'Winter']);
    await page.screenshot({ path: 'test-results/screenshots/categories-tree.png' });
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('pelmora_db_categories') ?? '[]'));
    const men = stored.find((c: { name: string }) => c.name === 'Men Jackets');
    const winter = stored.find((c: { name: string }) => c.name === 'Winter');
    expect([men.parent_id, men.organization_id, winter.parent_id, winter.organization_id]).toEqual([null, 1, men.id, 1]);

    await page.getByTestId('attribute-edit').first().click();
    const parentChoices = await page.getByTestId('field-parent').locator('option').allTextContents();
    expect(parentChoices).toEqual(['دسته‌بندی اصلی (سطح اول)']);
    await page.getByRole('button', { name: 'انصراف' }).click();

    await page.getByTestId('attribute-delete').last().click();
    await page.getByTestId('confirm-dialog').getByRole('button', { name: /بله، حذف شود/ }).click();
    await expect.poll(() => rowNames(page)).toEqual(['Men Jackets']);
    await page.close();
  });

  it('draws a ring of parents and a self-parent from a restored file, and searches them', async () => {
    const ring = [
      { id: 1, name: 'Ring A', parent_id: 2, organization_id: 1, status: 'active' },
      { id: 2, name: 'Ring B', parent_id: 1, organization_id: 1, status: 'active' },
      { id: 3, name: 'Self', parent_id: 3, organization_id: 1, status: 'odd' },
    ];
    const page = await openCategories(ring);
    await expect.poll(() => rowNames(page)).toEqual(['Ring A', 'Ring B', 'Self']);
    await page.getByTestId('attribute-search').fill('ring b');
    await expect.poll(() => rowNames(page)).toEqual(['Ring B']);
    await page.getByTestId('attribute-search').fill('');
    await page.getByTestId('attribute-edit').last().click();
    expect(await page.getByTestId('field-parent').locator('option').allTextContents()).toEqual(['دسته‌بندی اصلی (سطح اول)', 'Ring A', 'Ring A > Ring B']);
    await page.close();
  });
});
