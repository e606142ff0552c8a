// The one way a screen asks yes or no before a destructive step. The in-app dialog registers itself as
// the handler; the web view's own box answers only when no handler is there or the handler fails.

export type ConfirmHandler = (message: string, title: string) => Promise<boolean>;

export const CONFIRM_TITLE = 'تایید عملیات';

let handler: ConfirmHandler | null = null;

export function registerConfirmHandler(next: ConfirmHandler): void {
  handler = next;
}

export async function confirmAction(message: string, title: string = CONFIRM_TITLE): Promise<boolean> {
  if (handler) {
    try {
      return await handler(message, title);
    } catch (error) {
      console.warn('[confirmAction] UI confirm handler error:', error);
    }
  }
  return window.confirm(message);
}
