// The print style sheet of the print container, and the label and sheet rules it shares with the label
// screen's own container. On screen the container is laid out 800 px wide but never seen; in print it is
// the only thing on the page, right to left, black on white, in Vazirmatn whatever the theme.

/** Label and sheet sizes, for the print container and for the label screen's own container. */
export function labelRules(scope: string, important: boolean): string {
  const i = important ? ' !important' : '';
  const breakAfter = `page-break-after: always${i}; break-after: page${i};`;
  // Label sheets are cut to the whole A4 page (3 × 70 mm by 8 × 37 mm, 4 × 52.5 mm by 10 rows), so a
  // sheet has no padding of its own and each sheet of labels is one page.
  const sheet = `padding: 0mm${i}; width: 210mm${i}; ${breakAfter}`;
  return `
  ${scope} .print-label-item { box-sizing: border-box${i}; page-break-inside: avoid${i}; break-inside: avoid${i}; background: #ffffff${i}; color: #000000${i}; display: flex${i}; flex-direction: column${i}; justify-content: center${i}; text-align: center${i}; overflow: hidden${i}; line-height: 1.15${i}; }
  ${scope} .print-label-item > * { flex-shrink: 0${i}; }
  ${scope} .tpl-thermal_50x30 { width: 50mm${i}; height: 30mm${i}; padding: 2mm${i}; ${breakAfter} }
  ${scope} .tpl-thermal_40x25 { width: 40mm${i}; height: 25mm${i}; padding: 1.5mm${i}; ${breakAfter} }
  ${scope} .tpl-hangtag_60x40 { width: 60mm${i}; height: 40mm${i}; padding: 2.5mm${i}; ${breakAfter} }
  ${scope} .a4-grid-24 { display: grid${i}; grid-template-columns: repeat(3, 70mm)${i}; grid-auto-rows: 37mm${i}; gap: 0mm${i}; ${sheet} }
  ${scope} .a4-grid-40 { display: grid${i}; grid-template-columns: repeat(4, 52.5mm)${i}; grid-auto-rows: 29.6mm${i}; gap: 0mm${i}; ${sheet} }
  ${scope} .a4-grid-24:last-child, ${scope} .a4-grid-40:last-child { page-break-after: auto${i}; break-after: auto${i}; }
  ${scope} .a4-grid-24 > .print-label-item, ${scope} .a4-grid-40 > .print-label-item { width: 100%${i}; height: 100%${i}; padding: 2mm 3mm${i}; }`;
}

const PORTAL = '#pelmora-active-print-portal';

export function printStyleSheet(extraStyles = ''): string {
  return `
@media screen {
  ${PORTAL} { position: fixed !important; left: -100000px !important; top: 0 !important; width: 800px !important; height: auto !important; overflow: visible !important; opacity: 0 !important; pointer-events: none !important; z-index: -99999 !important; }
  /* Boxes as in print, so that a document measured here is as tall as on paper. */
  ${PORTAL} * { box-sizing: border-box !important; }
}
@media print {
  @page { size: auto; margin: 0mm; }
  * { box-sizing: border-box !important; -webkit-print-color-adjust: exact !important; print-color-adjust: exact !important; }
  html, body { margin: 0 !important; padding: 0 !important; background: #ffffff !important; color: #000000 !important; direction: rtl !important; font-family: Vazirmatn, system-ui, -apple-system, sans-serif !important; width: 100% !important; min-height: 100% !important; height: auto !important; overflow: visible !important; }
  body > *:not(${PORTAL}) { display: none !important; visibility: hidden !important; height: 0 !important; max-height: 0 !important; overflow: hidden !important; opacity: 0 !important; }
  ${PORTAL} { display: block !important; visibility: visible !important; position: relative !important; left: 0 !important; top: 0 !important; width: 100% !important; margin: 0 !important; padding: 0 !important; background: #ffffff !important; color: #000000 !important; z-index: 2147483647 !important; overflow: visible !important; opacity: 1 !important; }
  ${PORTAL} .no-print { display: none !important; }
  ${PORTAL} .print-only, ${PORTAL} .print\\:block, ${PORTAL} [class*="print-label-item"], ${PORTAL} [class*="tpl-"] { display: block !important; visibility: visible !important; }
  ${PORTAL} .hidden { display: block !important; visibility: visible !important; }
  /* A column hidden in narrow windows prints as a column, not as a block beside the row. */
  ${PORTAL} td.hidden, ${PORTAL} th.hidden { display: table-cell !important; }
  ${labelRules(PORTAL, true)}
  ${extraStyles}
}`;
}
