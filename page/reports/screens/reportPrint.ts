// A report as a printed document: a title, a row of figures and tables, built as markup in which every
// text from the records is escaped, and handed to the print service.
import { escapeHtml, hexColorOr } from '../../shared/markup';
import { printHtml } from '../../printing/printService';

export interface PrintedTable {
  title: string;
  header: readonly string[];
  rows: ReadonlyArray<readonly string[]>;
  /** Shown instead of the table when it has no rows. */
  empty: string;
  /** A colour swatch per row, before its first cell. */
  swatches?: ReadonlyArray<string | null>;
}

export interface PrintedReport {
  title: string;
  subtitle?: string;
  /** Organization, date printed and the like. */
  meta?: string;
  figures: ReadonlyArray<{ label: string; value: string; note?: string }>;
  tables: readonly PrintedTable[];
  dir: 'rtl' | 'ltr';
}

const REPORT_STYLES = `
.pelmora-report { font-size: 11px; color: #111; }
.pelmora-report h1 { font-size: 16px; margin: 0 0 2px; }
.pelmora-report .sub, .pelmora-report .meta { color: #555; margin: 0 0 6px; }
.pelmora-report .figures { display: flex; flex-wrap: wrap; gap: 6px; margin: 8px 0; }
.pelmora-report .figure { border: 1px solid #ccc; border-radius: 4px; padding: 4px 8px; min-width: 120px; }
.pelmora-report .figure b { display: block; font-size: 13px; }
.pelmora-report h2 { font-size: 13px; margin: 10px 0 4px; }
.pelmora-report table { width: 100%; border-collapse: collapse; }
.pelmora-report th, .pelmora-report td { border: 1px solid #ccc; padding: 2px 4px; text-align: start; }
.pelmora-report th { background: #f1f1f1; }
.pelmora-report tr { break-inside: avoid; }
.pelmora-report .swatch { display: inline-block; width: 9px; height: 9px; border: 1px solid #999; margin-inline-end: 4px; }
`;

/** The report's markup; every given text is escaped, colours pass only as hex colours. */
export function reportMarkup(report: PrintedReport): string {
  const e = escapeHtml;
  const figures = report.figures
    .map((f) => `<div class="figure">${e(f.label)}<b>${e(f.value)}</b>${f.note ? `<span>${e(f.note)}</span>` : ''}</div>`)
    .join('');
  const tables = report.tables
    .map((table) => {
      if (table.rows.length === 0) return `<h2>${e(table.title)}</h2><p>${e(table.empty)}</p>`;
      const head = `<tr>${table.header.map((h) => `<th>${e(h)}</th>`).join('')}</tr>`;
      const body = table.rows
        .map((row, i) => {
          const swatch = table.swatches?.[i];
          const cells = row.map((cell, c) => {
            const mark = c === 0 && swatch ? `<span class="swatch" style="background:${hexColorOr(swatch, 'transparent')}"></span>` : '';
            return `<td>${mark}${e(cell)}</td>`;
          });
          return `<tr>${cells.join('')}</tr>`;
        })
        .join('');
      return `<h2>${e(table.title)}</h2><table><thead>${head}</thead><tbody>${body}</tbody></table>`;
    })
    .join('');
  return (
    `<div class="pelmora-report" dir="${report.dir}"><h1>${e(report.title)}</h1>` +
    `${report.subtitle ? `<p class="sub">${e(report.subtitle)}</p>` : ''}${report.meta ? `<p class="meta">${e(report.meta)}</p>` : ''}` +
    `<div class="figures">${figures}</div>${tables}</div>`
  );
}

/** Prints the report; the file name of a PDF is `fileTitle`. */
export function printReport(report: PrintedReport, fileTitle: string): Promise<void> {
  return printHtml(reportMarkup(report), { title: fileTitle, extraStyles: REPORT_STYLES });
}
