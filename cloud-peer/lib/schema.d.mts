// Types of the cloud service's collections, for the TypeScript side.
/** Collection → field → kind ("text", "float", "ref:<collection>" …). */
export const COLLECTIONS: Record<string, Record<string, string>>;
export const QUEUED_COLLECTIONS: readonly string[];
export const USER_FIELDS: Record<string, string>;
export const PARENTS: Record<string, string>;
export const MEMBERS_FIELD: string;
export const MEMBERSHIPS_FIELD: string;
export function referenceTarget(kind: string): string | null;
export function ownerPaths(collection: string): string[][];
export function unknownFields(collection: string, payload: Record<string, unknown>): string[];
export function unknownFieldsReason(collection: string, fields: readonly string[]): string;
