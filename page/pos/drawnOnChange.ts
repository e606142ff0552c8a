// The till's panels all take the whole sale entry, which is a new object on every keystroke, scan and
// stock answer. A panel made with drawnOnChangeOf names the entry fields it never reads and draws again
// only when another field (or another prop) changes; whatever it may read is still compared.
import { memo, type FunctionComponent } from 'react';
import type { SaleEntry } from './useSaleEntry';

export function drawnOnChangeOf<P extends { entry: SaleEntry }>(Panel: FunctionComponent<P>, unread: ReadonlyArray<keyof SaleEntry>) {
  const skipped = new Set<string>(unread);
  return memo(Panel, (before, after) => {
    const [a, b] = [before as Record<string, unknown>, after as Record<string, unknown>];
    if (Object.keys(b).some((key) => key !== 'entry' && a[key] !== b[key])) return false;
    const [was, now] = [before.entry as unknown as Record<string, unknown>, after.entry as unknown as Record<string, unknown>];
    return Object.keys(now).every((key) => skipped.has(key) || was[key] === now[key]);
  });
}

/** What the till's cart, checkout and header never show: the typed search and the grid's stock. */
export const SEARCH_AND_STOCK: ReadonlyArray<keyof SaleEntry> = ['productSearch', 'stock', 'stockVersion'];
