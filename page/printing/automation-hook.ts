// Under WebDriver (navigator.webdriver), end-to-end tests print documents through the window to check the
// PDFs the host writes. Nothing is exposed to an ordinary session.
import { printInvoice } from './printInvoice';
import { printLabels } from './labelSheet';
import { printHtml } from './printService';

declare global {
  interface Window {
    __pelmoraPrinting?: { printHtml: typeof printHtml; printInvoice: typeof printInvoice; printLabels: typeof printLabels };
  }
}

export function exposePrintingToAutomation(): void {
  if (typeof window !== 'undefined' && typeof navigator !== 'undefined' && navigator.webdriver === true) {
    window.__pelmoraPrinting = { printHtml, printInvoice, printLabels };
  }
}
