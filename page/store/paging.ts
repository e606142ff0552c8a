// Page numbers and in-memory paging, shared by the adapters' paged lists and the engines' fallbacks.
import type { Page, PageQuery } from './record-store';
import { compareByField, fieldsMatcher, matchesAnyOf, matchesAtOrBelow, matchesFilled, matchesSearch } from './matching';
import type { StoredRecord } from './records';

export const DEFAULT_PAGE_SIZE = 25;

/** Page 0 or missing is page 1; size 0 or missing is 25. */
export function pageNumbers(page: unknown, limit: unknown): { page: number; size: number } {
  return { page: Number(page) || 1, size: Number(limit) || DEFAULT_PAGE_SIZE };
}

export function pageResult<T>(items: T[], totalCount: number, page: number, size: number): Page<T> {
  return { items, totalCount, page, pageSize: size, totalPages: totalCount === 0 ? 1 : Math.ceil(totalCount / size) };
}

/**
 * How far a capped total counts: the cap, or the end of the page asked when that is further, so a page
 * past the cap still has a total that holds it. Undefined when the total is exact.
 */
export function countLimit(query: { page?: unknown; limit?: unknown; totalCap?: unknown }): number | undefined {
  const cap = Number(query.totalCap);
  if (!(cap > 0)) return undefined;
  const { page, size } = pageNumbers(query.page, query.limit);
  return Math.max(Math.floor(cap), page * size);
}

/** A page whose total, past the limit, becomes the limit with `totalIsCapped` (a count may stop at limit + 1). */
export function capTotal<T>(page: Page<T>, limit: number | undefined): Page<T> {
  if (limit === undefined || page.totalCount <= limit) return page;
  return { ...pageResult(page.items, limit, page.page, page.pageSize), totalIsCapped: true };
}

/** Cuts one page out of a whole list. */
export function paginate<T>(list: readonly T[], options: { page?: unknown; limit?: unknown }): Page<T> {
  const { page, size } = pageNumbers(options.page, options.limit);
  const start = (page - 1) * size;
  return pageResult(list.slice(start, start + size), list.length, page, size);
}

/** Filters, orders and pages records held in memory, with the meaning the SQL path gives a query. */
export function pageOfRecords(records: readonly StoredRecord[], query: PageQuery): Page {
  const { where, search, orderBy } = query;
  const matches = where ? fieldsMatcher(where) : () => true;
  let list = records.filter((r) => matches(r) && matchesAnyOf(r, query.whereIn) && matchesAtOrBelow(r, query.atOrBelow) && matchesFilled(r, query.filled));
  if (search) list = list.filter((r) => matchesSearch(search.fields.map((f) => r[f]), search.text, search.fold));
  const field = orderBy?.field ?? 'id';
  const sign = (orderBy?.direction ?? (orderBy ? 'asc' : 'desc')) === 'desc' ? -1 : 1;
  list = [...list].sort((a, b) => sign * compareByField(a, b, field) || sign * compareByField(a, b, 'id'));
  const page = capTotal(paginate(list, query), countLimit(query));
  return query.sum ? { ...page, sum: sumOf(list, query.sum) } : page;
}

/** A number field added up over the records; a value that is not a number counts 0. */
export function sumOf(records: readonly StoredRecord[], field: string): number {
  return records.reduce((total, r) => total + (Number(r[field]) || 0), 0);
}
