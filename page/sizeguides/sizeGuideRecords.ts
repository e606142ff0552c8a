// Size-guide templates as the page reads them: presets of a new template, the cell map of the matrix and the
// per-device choice of sizes.
type Id = number | string;
export type GuideRecord = Record<string, unknown>;

export const SIZE_GUIDE_TYPES = ['apparel', 'footwear', 'bags', 'accessories', 'custom'] as const;
export const MEASUREMENT_TYPES = ['length', 'width', 'height', 'depth', 'circumference', 'weight', 'diameter', 'custom'] as const;
export const CHOSEN_SIZES_KEY = 'pelmora_tpl_sizes_';

interface Preset { fa: string; en: string; code: string; type: string }
const preset = (fa: string, en: string, code: string, type: string): Preset => ({ fa, en, code, type });

export const SIZE_GUIDE_PRESETS: Readonly<Record<string, readonly Preset[]>> = {
  apparel: [
    preset('دور سینه', 'Chest', 'chest', 'circumference'),
    preset('دور کمر', 'Waist', 'waist', 'circumference'),
    preset('دور باسن', 'Hip', 'hip', 'circumference'),
    preset('قد لباس', 'Length', 'length', 'length'),
    preset('قد آستین', 'Sleeve', 'sleeve', 'length'),
  ],
  footwear: [
    preset('طول کفی (پا)', 'Insole Length', 'insole_length', 'length'),
    preset('عرض پنجه پا', 'Foot Width', 'foot_width', 'width'),
  ],
  bags: [
    preset('ارتفاع کیف', 'Bag Height', 'height', 'height'),
    preset('عرض کیف', 'Bag Width', 'width', 'width'),
    preset('عمق کیف', 'Bag Depth', 'depth', 'depth'),
  ],
  accessories: [
    preset('طول کل', 'Total Length', 'length', 'length'),
    preset('دور مچ / گردن', 'Wrist / Neck Circumference', 'circumference', 'circumference'),
  ],
  custom: [],
};

/** The measurements a new template starts with, named in the language it is created in. */
export function presetMeasurements(type: string, templateId: Id, locale: string): GuideRecord[] {
  const presets = Object.hasOwn(SIZE_GUIDE_PRESETS, type) ? SIZE_GUIDE_PRESETS[type] : [];
  return presets.map((p) => ({
    template_id: templateId,
    name: locale === 'en' ? p.en : p.fa,
    code: p.code,
    type: p.type,
    unit: 'cm',
    status: 'active',
  }));
}

export interface GuideTemplate extends GuideRecord {
  id: Id;
  name: string;
  type: string;
  unit: string;
  description?: string;
  status?: string;
}

const text = (value: unknown): string => (value === undefined || value === null ? '' : String(value));

export function normaliseTemplate(record: GuideRecord, untitled: string): GuideTemplate {
  return {
    ...record,
    id: record.id as Id,
    name: text(record.name) || text(record.title) || untitled,
    type: text(record.type) || text(record.template_type) || 'apparel',
    unit: text(record.unit) || 'cm',
  };
}

export function templateMatches(template: GuideRecord, search: string, typeFilter: string): boolean {
  const wanted = search.toLowerCase();
  const inText = (field: unknown) => text(field).toLowerCase().includes(wanted);
  const found = !search || inText(template.name || template.title) || inText(template.description);
  return found && (typeFilter === 'all' || template.type === typeFilter);
}

/** The code of a measurement saved without one: its name, lower-cased, spaces as "_". */
export function measurementCode(code: string, name: string): string {
  return code || name.toLowerCase().replace(/\s+/g, '_');
}

export interface Cell { value: string; id?: Id }
export type CellMap = Record<string, Cell>;

export const cellKey = (sizeId: Id, measurementId: Id): string => `${sizeId}_${measurementId}`;

export function cellMapOf(values: GuideRecord[]): CellMap {
  const cells: CellMap = {};
  for (const v of values) {
    if (!v || v.size_id === undefined || v.size_id === null || v.measurement_id === undefined) continue;
    const shown = v.value ?? v.value_exact;
    cells[cellKey(v.size_id as Id, v.measurement_id as Id)] = { value: text(shown), id: v.id as Id | undefined };
  }
  return cells;
}

/** Splits a cell key back into its size and measurement ids (ids are numbers where they read as one). */
export function idsOfKey(key: string): { sizeId: Id; measurementId: Id } {
  const at = key.indexOf('_');
  const asId = (part: string): Id => (/^\d+$/.test(part) ? Number(part) : part);
  return { sizeId: asId(key.slice(0, at)), measurementId: asId(key.slice(at + 1)) };
}

export function readChosenSizes(templateId: Id, values: GuideRecord[]): Id[] {
  try {
    const stored: unknown = JSON.parse(localStorage.getItem(CHOSEN_SIZES_KEY + templateId) ?? 'null');
    if (Array.isArray(stored) && stored.length > 0) return stored as Id[];
  } catch {
    // an unreadable entry counts as missing
  }
  const seen: number[] = [];
  for (const v of values) {
    const id = Number(v?.size_id);
    if (v?.size_id !== null && v?.size_id !== '' && Number.isFinite(id) && !seen.includes(id)) seen.push(id);
  }
  return seen;
}

export function writeChosenSizes(templateId: Id, sizeIds: Id[]): void {
  localStorage.setItem(CHOSEN_SIZES_KEY + templateId, JSON.stringify(sizeIds));
}

export const sameId = (a: unknown, b: unknown): boolean =>
  a !== undefined && a !== null && b !== undefined && b !== null && String(a) === String(b);

/** The chosen sizes that still exist, in the organization's size order. */
export function chosenInOrder<S extends GuideRecord>(sizes: S[], chosen: Id[]): S[] {
  return sizes.filter((s) => chosen.some((id) => sameId(id, s.id)));
}

/** Measurements in the order they were defined (the stores list newest first); ids that are not numbers stay put. */
export function inDefinedOrder(measurements: GuideRecord[]): GuideRecord[] {
  const rank = (m: GuideRecord) => (Number.isFinite(Number(m.id)) ? Number(m.id) : Number.MAX_SAFE_INTEGER);
  return [...measurements].sort((a, b) => rank(a) - rank(b));
}
