// Prints of the accounting pages: only the named element, through the shared print service. A print that
// fails is reported in the interface's language and leaves the page as it was.
import { printElement } from '../printing/printService';
import { noticeAction } from '../shell/confirmAction';

export async function printElementOnly(elementId: string, title: string, failedText: string): Promise<void> {
  try {
    await printElement(elementId, { title });
  } catch (error) {
    console.error('[Accounting] Print failed:', error);
    await noticeAction(failedText);
  }
}
