// Which organization's public storefront the address names, if any. Path forms decide alone; the query and
// the fragment are read only when the path names no storefront at all.

const PATH_PREFIXES = ['/c/', '/catalog/'] as const;
const QUERY_NAMES = ['catalog', 'c'] as const;
const FRAGMENT_PREFIXES = ['#/c/', '#/catalog/'] as const;

type Address = Pick<Location, 'pathname' | 'search' | 'hash'>;

/** The piece after the prefix up to the next "/", taken as it stands in the address. */
function pieceAfter(text: string, prefix: string): string | null {
  const piece = text.slice(prefix.length).split('/')[0] ?? '';
  return piece === '' ? null : piece;
}

export function resolveCatalogSlug(address: Address | null | undefined = globalThis.window?.location): string | null {
  if (!address) return null;
  const path = address.pathname ?? '';
  for (const prefix of PATH_PREFIXES) {
    if (path.startsWith(prefix)) return pieceAfter(path, prefix);
  }
  const query = new URLSearchParams(address.search ?? '');
  for (const name of QUERY_NAMES) {
    const value = query.get(name);
    if (value) return value;
  }
  const fragment = address.hash ?? '';
  for (const prefix of FRAGMENT_PREFIXES) {
    if (fragment.startsWith(prefix)) return pieceAfter(fragment, prefix);
  }
  return null;
}
