// Reading loosely shaped records (stored, cloud or expanded) into cell values.
export type FieldRecord = { readonly [field: string]: unknown };

export function isRecord(value: unknown): value is FieldRecord {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

// "Present" for the exports: there, and neither empty nor 0.
export function isPresent(value: unknown): boolean {
  return value !== undefined && value !== null && value !== '' && value !== 0;
}

export function firstPresent(...values: unknown[]): unknown {
  return values.find(isPresent);
}

export function textOf(value: unknown, fallback: string): string {
  return isPresent(value) ? String(value) : fallback;
}

export function numberOf(value: unknown): number {
  const number = typeof value === 'number' ? value : Number(value);
  return Number.isFinite(number) ? number : 0;
}

// A reference field holds an id or the expanded record.
export function referenceId(value: unknown): unknown {
  return isRecord(value) ? value.id : value;
}

export function findById(records: readonly FieldRecord[], id: unknown): FieldRecord | undefined {
  if (id === undefined || id === null || id === '') return undefined;
  const wanted = String(id);
  return records.find((record) => record.id !== undefined && record.id !== null && String(record.id) === wanted);
}

// The record a reference field points at: from the given list, else the expanded record itself.
export function resolveReference(records: readonly FieldRecord[], value: unknown): FieldRecord | undefined {
  return findById(records, referenceId(value)) ?? (isRecord(value) ? value : undefined);
}
