// The size chart of one template as a table and as plain text for posting.
import type { TranslateFn } from '../i18n';
import { cellKey, type GuideRecord } from './sizeGuideRecords';

type Id = number | string;
export interface ChartMeasurement { id: Id; name?: unknown; unit?: unknown }
export interface ChartSize { id: Id; name?: unknown }
export interface ChartTemplate { name?: unknown; unit?: unknown; type?: unknown; description?: unknown }

const text = (value: unknown): string => (value === undefined || value === null ? '' : String(value));

export function chartCells(values: GuideRecord[]): Record<string, string> {
  const cells: Record<string, string> = {};
  for (const v of values) {
    if (v?.value === undefined || v.value === null || String(v.value).trim() === '') continue;
    cells[cellKey(v.size_id as Id, v.measurement_id as Id)] = String(v.value);
  }
  return cells;
}

/** The sizes that have a value for at least one measurement; every size when none has. */
export function shownSizes<S extends ChartSize>(sizes: S[], measurements: ChartMeasurement[], cells: Record<string, string>): S[] {
  const withValues = sizes.filter((s) => measurements.some((m) => cellKey(s.id, m.id) in cells));
  return withValues.length > 0 ? withValues : sizes;
}

export function unitLabelKey(unit: unknown): string {
  if (unit === 'in') return 'sizeguides.unitInch';
  if (unit === 'mm') return 'sizeguides.unitMm';
  return 'sizeguides.unitCm';
}

export interface ChartTextInput {
  template: ChartTemplate;
  measurements: ChartMeasurement[];
  sizes: ChartSize[];
  cells: Record<string, string>;
  productTitle?: string;
}

export function chartCopyText({ template, measurements, sizes, cells, productTitle }: ChartTextInput, t: TranslateFn): string {
  const title = `${productTitle ? `${productTitle} - ` : ''}${text(template.name)}`;
  let out = `📏 ${t('sizeguides.title')}: ${title}\n`;
  out += `${t('sizeguides.unit')}: ${t(unitLabelKey(template.unit))}\n\n`;
  for (const size of sizes) {
    out += `• ${t('sizeguides.sizeLabel')} ${text(size.name)}:\n`;
    for (const m of measurements) {
      out += `   - ${text(m.name)}: ${cells[cellKey(size.id, m.id)] ?? '-'} ${text(m.unit)}\n`;
    }
  }
  if (text(template.description)) out += `\n${t('sizeguides.fitmentAdvice')} ${text(template.description)}\n`;
  return `${out}\n${t('sizeguides.generatedByTag')}`;
}
