// The ledger's print: only the named element is printed, under the given title. Kept in one place until
// the shared print service takes it over.
const STYLE_ID = 'pelmora-print-only';

export function printElementOnly(elementId: string, title: string): void {
  const style = document.createElement('style');
  style.id = STYLE_ID;
  style.textContent =
    `@media print { body * { visibility: hidden !important; } #${elementId}, #${elementId} * { visibility: visible !important; } ` +
    `#${elementId} { position: absolute; inset: 0 auto auto 0; width: 100%; } .no-print { display: none !important; } }`;
  const before = document.title;
  document.head.appendChild(style);
  document.title = title;
  try {
    window.print();
  } finally {
    document.title = before;
    style.remove();
  }
}
