// What the variant picker searches and shows. Its folding is deliberately lighter than the catalog
// search: a shop owner types or scans part of a SKU or barcode, and the text is looked for as one piece.
import { latinDigits } from '../i18n/numberEntry';
import { normalizeId, type StoredRecord } from '../store/records';

/** Lower case, Latin digits, the Arabic yeh, kaf and teh marbuta as their Persian letters, trimmed. */
export function foldPickerText(value: unknown): string {
  if (value === undefined || value === null) return '';
  return latinDigits(String(value).toLowerCase().replace(/ي/g, 'ی').replace(/ك/g, 'ک').replace(/ة/g, 'ه')).trim();
}

/** "-" is how the store writes a missing name; the picker shows nothing for it. */
export function shownName(value: unknown): string {
  const text = value === undefined || value === null ? '' : String(value);
  return text === '-' ? '' : text;
}

/**
 * How a cart line, a receipt and a cutting split name a variant: "SKU: …", then " | " with the size and
 * " | " with the colour, each where the variant has one, under the captions of the reader's language.
 */
export function variantSpecs(variant: StoredRecord, captions: { size: string; color: string }): string {
  const sku = variant.sku === undefined || variant.sku === null ? '' : String(variant.sku);
  const size = shownName(variant.size_name);
  const color = shownName(variant.color_name);
  return `SKU: ${sku}${size ? ` | ${captions.size}: ${size}` : ''}${color ? ` | ${captions.color}: ${color}` : ''}`;
}

/** The product title of a variant: its own, else its product's from the list, else the fallback. */
export function variantTitle(variant: StoredRecord, products: readonly StoredRecord[], fallback: string): string {
  if (typeof variant.product_title === 'string' && variant.product_title !== '') return variant.product_title;
  const productId = normalizeId(variant.product_id);
  const product = productId === undefined ? undefined : products.find((p) => normalizeId(p.id) === productId);
  return typeof product?.title === 'string' && product.title !== '' ? product.title : fallback;
}

/** The variant whose id is the value taken as a number; none for an empty or unknown value. */
export function chosenVariant(variants: readonly StoredRecord[], value: unknown): StoredRecord | undefined {
  if (value === undefined || value === null || value === '') return undefined;
  const wanted = Number(value);
  if (!Number.isFinite(wanted)) return undefined;
  return variants.find((v) => Number(v.id) === wanted);
}

export interface PickerIndex {
  variants: readonly StoredRecord[];
  /** The folded SKU, title, barcode, colour and size of each variant, in the list's order. */
  texts: readonly (readonly string[])[];
}

/** Folds each variant's searched texts once, so a keystroke only compares. */
export function pickerIndex(variants: readonly StoredRecord[], products: readonly StoredRecord[], fallbackTitle: string): PickerIndex {
  const texts = variants.map((v) =>
    [v.sku, variantTitle(v, products, fallbackTitle), v.barcode, shownName(v.color_name), shownName(v.size_name)].map(foldPickerText),
  );
  return { variants, texts };
}

/** Every variant one of whose texts holds the folded search; all of them, in order, for an empty one. */
export function filterPicker(index: PickerIndex, search: string): StoredRecord[] {
  const needle = foldPickerText(search);
  if (needle === '') return [...index.variants];
  const found: StoredRecord[] = [];
  index.texts.forEach((texts, i) => {
    if (texts.some((text) => text.includes(needle))) found.push(index.variants[i]!);
  });
  return found;
}
