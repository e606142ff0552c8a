// Types of the cloud service's collections, for the TypeScript tests.
export const COLLECTIONS: Record<string, Record<string, string>>;
export const PARENTS: Record<string, string>;
export function referenceTarget(kind: string): string | null;
export function ownerPaths(collection: string): string[][];
