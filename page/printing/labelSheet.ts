// Barcode labels: the five templates, one label's markup, and a whole print job built from the chosen
// variants and their copies. Labels are built only when printing, and one job holds a bounded number.
import { formatCurrency } from '../i18n/formatting';
import { escapeHtml } from '../shared/markup';
import { normalizeId, type StoredRecord } from '../store/records';
import { renderBarcodePath, renderBarcodeSvg } from './barcode';
import { printHtml } from './printService';

export type LabelTemplateKey = 'thermal_50x30' | 'thermal_40x25' | 'hangtag_60x40' | 'a4_sheet_24' | 'a4_sheet_40';

export interface LabelTemplate {
  key: LabelTemplateKey;
  /** Translation key and English text of its option. */
  textKey: string;
  text: string;
  /** One label per page of the label's size; otherwise labels fill A4 sheets. */
  single: boolean;
  /** Page size of a single label, in mm. */
  widthMm: number;
  heightMm: number;
  /** Labels on one sheet. */
  perSheet: number;
  previewWidth: number;
  previewMinHeight: number;
  barHeight: number;
}

export const LABEL_TEMPLATES: readonly LabelTemplate[] = [
  { key: 'thermal_50x30', textKey: 'inventory.templateThermal50x30', text: 'Thermal Single (50x30mm)', single: true, widthMm: 50, heightMm: 30, perSheet: 1, previewWidth: 220, previewMinHeight: 140, barHeight: 26 },
  { key: 'thermal_40x25', textKey: 'inventory.templateThermal40x25', text: 'Thermal Compact (40x25mm)', single: true, widthMm: 40, heightMm: 25, perSheet: 1, previewWidth: 180, previewMinHeight: 120, barHeight: 20 },
  { key: 'hangtag_60x40', textKey: 'inventory.templateHangtag60x40', text: 'Hangtag Card (60x40mm)', single: true, widthMm: 60, heightMm: 40, perSheet: 1, previewWidth: 240, previewMinHeight: 140, barHeight: 26 },
  { key: 'a4_sheet_24', textKey: 'inventory.templateA4Sheet24', text: 'A4 Sheet 3-Column (24 labels)', single: false, widthMm: 70, heightMm: 37, perSheet: 24, previewWidth: 220, previewMinHeight: 140, barHeight: 26 },
  { key: 'a4_sheet_40', textKey: 'inventory.templateA4Sheet40', text: 'A4 Sheet 4-Column (40 labels)', single: false, widthMm: 52.5, heightMm: 29.7, perSheet: 40, previewWidth: 220, previewMinHeight: 140, barHeight: 26 },
];

export function labelTemplate(key: string): LabelTemplate {
  return LABEL_TEMPLATES.find((t) => t.key === key) ?? LABEL_TEMPLATES[0]!;
}

/** More labels than this in one print job would hold the page for too long: the screen refuses them. */
export const MAX_LABELS_PER_PRINT = 5000;

export interface LabelFields {
  storeName: boolean;
  productTitle: boolean;
  colorSize: boolean;
  sku: boolean;
  bars: boolean;
  digits: boolean;
  price: boolean;
}

export const ALL_LABEL_FIELDS: LabelFields = { storeName: true, productTitle: true, colorSize: true, sku: true, bars: true, digits: true, price: true };

/** One variant to label, with its colour and size records where found. */
export interface LabelItem {
  variant: StoredRecord;
  color?: StoredRecord | null;
  size?: StoredRecord | null;
}

export interface LabelJob {
  /** Variants with their copies; printed in ascending order of variant id. */
  items: ReadonlyArray<{ item: LabelItem; copies: number }>;
  template: LabelTemplateKey;
  fields: LabelFields;
  storeName: string;
  currency: string;
  persian: boolean;
  /** "inventory.colorLabel", "inventory.sizeLabel" and "inventory.priceLabel" in the interface language. */
  captions: { color: string; size: string; price: string };
}

export const FALLBACK_BARCODE_VALUE = '626123456789';

const textOf = (value: unknown) => (value === undefined || value === null ? '' : String(value));

/** What a label's bars and digits carry: the barcode, else the SKU, else a placeholder number. */
export function labelValue(variant: StoredRecord): string {
  return textOf(variant.barcode).trim() || textOf(variant.sku).trim() || FALLBACK_BARCODE_VALUE;
}

export function colorNameOf({ variant, color }: LabelItem): string {
  return textOf(variant.color_name).trim() || textOf(color?.name).trim() || '-';
}

export function sizeNameOf({ variant, size }: LabelItem): string {
  return textOf(variant.size_name).trim() || textOf(size?.name).trim() || '-';
}

/** How the screen's preview differs from the printed label. */
export interface LabelPreview {
  /** Shown when the variant has no product title. */
  sampleTitle: string;
}

/** The inside of one label: each part only while its switch is on. */
export function labelContentHtml(item: LabelItem, job: Omit<LabelJob, 'items'>, preview?: LabelPreview): string {
  const { fields, persian, captions } = job;
  const template = labelTemplate(job.template);
  const value = labelValue(item.variant);
  const parts: string[] = [];
  if (fields.storeName) {
    parts.push(`<div style="font-size:8pt;font-weight:bold;border-bottom:0.5px solid #ccc;padding-bottom:1px;margin-bottom:1px">${escapeHtml(job.storeName)}</div>`);
  }
  if (fields.productTitle) {
    const title = textOf(item.variant.product_title) || (preview?.sampleTitle ?? '');
    parts.push(`<div style="font-size:7.5pt;font-weight:bold;white-space:nowrap;overflow:hidden;text-overflow:ellipsis">${escapeHtml(title)}</div>`);
  }
  if (fields.colorSize) {
    parts.push(
      `<div style="display:flex;justify-content:space-between;font-size:7pt;border-top:0.5px solid #eee;border-bottom:0.5px solid #eee"><span>${escapeHtml(captions.color)}: ${escapeHtml(colorNameOf(item))}</span><b>${escapeHtml(captions.size)}: ${escapeHtml(sizeNameOf(item))}</b></div>`,
    );
  }
  if (fields.sku) parts.push(`<div style="font-size:6.5pt;font-family:monospace">${escapeHtml(item.variant.sku)}</div>`);
  if (fields.bars) {
    const height = preview ? 28 : template.barHeight;
    const drawing = preview ? renderBarcodeSvg(value, { height, barWidth: 1.3 }) : renderBarcodePath(value, { height, barWidth: 1.2 });
    parts.push(`<div style="margin:1px 0">${drawing}</div>`);
  }
  if (fields.digits) {
    // The code as stored, in Latin digits, as a scanner and a person checking it against one read it.
    const shown = preview ? textOf(item.variant.barcode).trim() || textOf(item.variant.sku) : value;
    parts.push(`<div dir="ltr" style="font-size:7pt;font-weight:bold;font-family:monospace;letter-spacing:1px">${escapeHtml(shown)}</div>`);
  }
  const hasPrice = Object.prototype.hasOwnProperty.call(item.variant, 'price');
  if (fields.price && (hasPrice || preview)) {
    // The preview shows "-" for a missing or zero price; a printed label prints 0 as an amount.
    const price = item.variant.price;
    const amount = preview && (!price || Number(price) === 0) ? '-' : formatCurrency(price, job.currency, persian);
    parts.push(`<div style="font-size:8pt;font-weight:bold;margin-top:2px;border-top:0.5px solid #ccc">${escapeHtml(captions.price)}: ${escapeHtml(amount)}</div>`);
  }
  return parts.join('');
}

const byVariantId = (a: { item: LabelItem }, b: { item: LabelItem }) =>
  (normalizeId(a.item.variant.id) ?? 0) - (normalizeId(b.item.variant.id) ?? 0);

export function labelCount(items: LabelJob['items']): number {
  return items.reduce((sum, entry) => sum + Math.max(0, Math.floor(entry.copies)), 0);
}

export class TooManyLabelsError extends Error {
  constructor(readonly count: number) {
    super(`A print job holds at most ${MAX_LABELS_PER_PRINT} labels; ${count} were asked for`);
    this.name = 'TooManyLabelsError';
  }
}

/** The whole job's markup: single labels one per page, sheet labels in sheets of the template's size. */
export function renderLabelSheetHtml(job: LabelJob): string {
  const count = labelCount(job.items);
  if (count > MAX_LABELS_PER_PRINT) throw new TooManyLabelsError(count);
  const template = labelTemplate(job.template);
  const labels: string[] = [];
  for (const { item, copies } of [...job.items].sort(byVariantId)) {
    // Copies share one drawing: the bars are made once per variant.
    const label = `<div class="print-label-item tpl-${template.key} font-sans">${labelContentHtml(item, job)}</div>`;
    for (let i = 0; i < Math.floor(copies); i++) labels.push(label);
  }
  if (template.single) return `<div>${labels.join('')}</div>`;
  const sheets: string[] = [];
  for (let start = 0; start < labels.length; start += template.perSheet) {
    sheets.push(`<div class="a4-grid-${template.perSheet}">${labels.slice(start, start + template.perSheet).join('')}</div>`);
  }
  return sheets.join('');
}

/** The paper of a single label is the label itself; sheets print on A4. */
export function labelPaper(key: LabelTemplateKey): { widthMm: number; heightMm: number } {
  const template = labelTemplate(key);
  return template.single ? { widthMm: template.widthMm, heightMm: template.heightMm } : { widthMm: 210, heightMm: 297 };
}

export function printLabels(job: LabelJob): Promise<void> {
  let html: string;
  try {
    html = renderLabelSheetHtml(job);
  } catch (error) {
    return Promise.reject(error);
  }
  return printHtml(html, { title: 'print_labels', paper: labelPaper(job.template) });
}
