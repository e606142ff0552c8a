// Types of the cloud service's role table, for the TypeScript tests.
export const ROLE_NAMES: readonly string[];
export const PERMISSION_FLAGS: readonly string[];
export const ROLE_FLAGS: Readonly<Record<string, Readonly<Record<string, boolean>>>>;
export const ANY_MEMBER: string;
export const ACTIONS: readonly string[];
export const COLLECTION_ACCESS: Record<string, Partial<Record<'read' | 'write' | 'create' | 'update' | 'delete', string[]>>>;
export const BOOKED_EFFECTS: readonly string[];
export const EFFECT_REFERENCES: Record<string, { collection: string | null; flags: string[] }>;
export const BOOKED_FIGURES: Record<string, { flags: string[]; fields: string[] }>;
export const OWN_SHIFT: { collection: string; flags: string[]; owner: string };
export const SECRET_FIELDS: Record<string, string[]>;
export function roleKey(name: unknown): string;
export function roleMay(role: unknown, flags: readonly string[]): boolean;
export function isActiveMember(member: { status?: unknown } | null | undefined): boolean;
export function flagsFor(collection: string, action: string): string[];
