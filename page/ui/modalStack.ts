// Open dialogs, innermost last. Escape and the scroll lock belong to the stack, not to each dialog, so
// nested dialogs close one at a time and the page stays locked until the last one is gone.
export interface OpenModal {
  close: () => void;
}

const openModals: OpenModal[] = [];

// The full-screen sales terminal keeps the page locked after a dialog opened over it closes.
const SALES_TERMINAL_ID = 'fullscreen-pos-terminal';

export function pushModal(modal: OpenModal): () => void {
  if (openModals.length === 0) {
    setPageScrollLocked(true);
    window.addEventListener('keydown', closeTopmostOnEscape, true);
  }
  openModals.push(modal);
  return () => removeModal(modal);
}

export function isTopmostModal(modal: OpenModal): boolean {
  return openModals[openModals.length - 1] === modal;
}

function removeModal(modal: OpenModal): void {
  const index = openModals.indexOf(modal);
  if (index < 0) return;
  openModals.splice(index, 1);
  if (openModals.length === 0) {
    window.removeEventListener('keydown', closeTopmostOnEscape, true);
    setPageScrollLocked(document.getElementById(SALES_TERMINAL_ID) !== null);
  }
}

// Registered for the capture phase on the window: no other listener of the page sees this Escape.
function closeTopmostOnEscape(event: KeyboardEvent): void {
  if (event.key !== 'Escape' || event.isComposing) return;
  const topmost = openModals[openModals.length - 1];
  if (!topmost) return;
  event.preventDefault();
  event.stopImmediatePropagation();
  topmost.close();
}

function setPageScrollLocked(locked: boolean): void {
  const overflow = locked ? 'hidden' : '';
  document.body.style.overflow = overflow;
  document.documentElement.style.overflow = overflow;
}
