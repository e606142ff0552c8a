// The translation lookup as a pure function over a resource table, so it can be checked with small tables.

export type TranslationTree = { readonly [segment: string]: string | TranslationTree };
export type TranslationTable = { readonly [locale: string]: TranslationTree | undefined };
export type TranslationParams = Readonly<Record<string, unknown>>;

const FALLBACK_LOCALE = 'fa';

function isGroup(value: unknown): value is TranslationTree {
  return typeof value === 'object' && value !== null;
}

function isParams(value: unknown): value is TranslationParams {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** The value at the path, or undefined when a segment is missing. Only own entries count. */
function walk(root: TranslationTree | undefined, segments: readonly string[]): string | TranslationTree | undefined {
  let current: string | TranslationTree | undefined = root;
  for (const segment of segments) {
    if (!isGroup(current) || !Object.hasOwn(current, segment)) return undefined;
    current = current[segment];
  }
  return current;
}

/** Fills "{name}" placeholders in one pass: inserted values are never searched again. */
export function fillPlaceholders(text: string, params: TranslationParams): string {
  return text.replace(/\{([^{}]+)\}/g, (placeholder, name: string) =>
    Object.hasOwn(params, name) ? String(params[name] ?? '') : placeholder,
  );
}

export function translate(
  table: TranslationTable,
  locale: string,
  key: string,
  second?: unknown,
  third?: unknown,
): string {
  const defaultText = typeof second === 'string' ? second : typeof third === 'string' ? third : undefined;
  const params = isParams(second) ? second : undefined;
  const orDefault = defaultText || key;
  const segments = String(key).split('.');
  const own = Object.hasOwn(table, locale) ? walk(table[locale], segments) : undefined;
  let text: string;
  if (own === undefined) {
    const persian = walk(table[FALLBACK_LOCALE], segments);
    text = typeof persian === 'string' ? persian : orDefault;
  } else {
    text = typeof own === 'string' ? own : orDefault;
  }
  return params ? fillPlaceholders(text, params) : text;
}
