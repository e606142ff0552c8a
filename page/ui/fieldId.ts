// A field's id ties its label to it: the given id, else the prefix and the label with each run of
// white space turned into "-".
export function fieldId(prefix: 'input' | 'select', id: string | undefined, label: unknown): string | undefined {
  if (id) return id;
  if (typeof label === 'string' && label !== '') return `${prefix}-${label.replace(/\s+/g, '-')}`;
  return undefined;
}
