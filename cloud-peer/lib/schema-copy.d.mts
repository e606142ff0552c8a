export function serializeEntry(entry: unknown): string;
export function deserializeEntry(text: unknown): unknown;
export function useSchemaCopyForms(store: unknown): Promise<boolean>;
