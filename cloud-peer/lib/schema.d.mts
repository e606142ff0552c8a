// Types of the peer's schema, for the TypeScript side.
export const COLLECTIONS: Record<string, Record<string, string>>;
export const QUEUED_COLLECTIONS: readonly string[];
export function unknownFields(collection: string, payload: Record<string, unknown>): string[];
export function unknownFieldsReason(collection: string, fields: readonly string[]): string;
