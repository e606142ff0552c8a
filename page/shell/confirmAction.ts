// The one way a screen asks yes or no before a destructive step, or tells something that needs an
// answer-free acknowledgement. The in-app dialog registers itself as the handler; the web view's own box
// answers only when no handler is there or the handler fails.

export interface QuestionOptions {
  /** The yes button's label; a deletion's when not given. */
  yesLabel?: string;
  /** A notice with one button that closes it, in place of a question. */
  notice?: boolean;
}

export type ConfirmHandler = (message: string, title: string, options?: QuestionOptions) => Promise<boolean>;

export const CONFIRM_TITLE = 'تایید عملیات';

let handler: ConfirmHandler | null = null;

export function registerConfirmHandler(next: ConfirmHandler): void {
  handler = next;
}

export async function confirmAction(message: string, title: string = CONFIRM_TITLE, options?: QuestionOptions): Promise<boolean> {
  if (handler) {
    try {
      return await handler(message, title, options);
    } catch (error) {
      console.warn('[confirmAction] UI confirm handler error:', error);
    }
  }
  return window.confirm(message);
}

/** Tells the member something (a refusal, a missing field) in the same dialog; resolves once closed. */
export async function noticeAction(message: string, title = ''): Promise<void> {
  if (handler) {
    try {
      await handler(message, title, { notice: true });
      return;
    } catch (error) {
      console.warn('[confirmAction] UI notice handler error:', error);
    }
  }
  window.alert(message);
}
