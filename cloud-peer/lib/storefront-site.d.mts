export const SITE_BASE: string;
export function storefrontSiteDir(env?: Record<string, string | undefined>): string;
export function storefrontSlugOf(path: string): string | null;
export function publicCallPath(url: string): string | null;
export function decodedSlug(piece: string): string | null;
export function siteFile(dir: string, path: string): { body: Buffer; type: string } | null;
export function sitePage(dir: string): string | null;
export const SITE_HEADERS: Record<string, string>;
