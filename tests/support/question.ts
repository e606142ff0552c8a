// The in-app question and notice (GlobalConfirmDialog) as a test answers them.
import type { Page } from 'playwright-core';

/**
 * Waits for the page's question or notice, answers it (yes, or the notice's only button; no with
 * `yes` false) and gives its message.
 */
export async function answerQuestion(page: Page, yes = true): Promise<string> {
  const dialog = page.getByTestId('confirm-dialog');
  await dialog.waitFor();
  const message = (await dialog.locator('#pelmora-confirm-message').textContent()) ?? '';
  const buttons = dialog.getByRole('button');
  await (yes ? buttons.last() : buttons.first()).click();
  // Gone, or followed at once by the next one (a refusal told after a yes).
  await page.waitForFunction((answered) => document.querySelector('#pelmora-confirm-message')?.textContent !== answered, message);
  return message;
}
