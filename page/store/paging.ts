// Page numbers and in-memory paging, shared by the adapters' paged lists and the engines' fallbacks.
import type { Page, PageQuery } from './record-store';
import { compareByField, matchesAnyOf, matchesAtOrBelow, matchesFields, matchesSearch } from './matching';
import type { StoredRecord } from './records';

export const DEFAULT_PAGE_SIZE = 25;

/** Page 0 or missing is page 1; size 0 or missing is 25. */
export function pageNumbers(page: unknown, limit: unknown): { page: number; size: number } {
  return { page: Number(page) || 1, size: Number(limit) || DEFAULT_PAGE_SIZE };
}

export function pageResult<T>(items: T[], totalCount: number, page: number, size: number): Page<T> {
  return { items, totalCount, page, pageSize: size, totalPages: totalCount === 0 ? 1 : Math.ceil(totalCount / size) };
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
  let list = records.filter((r) => matchesFields(r, where) && matchesAnyOf(r, query.whereIn) && matchesAtOrBelow(r, query.atOrBelow));
  if (search) list = list.filter((r) => matchesSearch(search.fields.map((f) => r[f]), search.text, search.fold));
  const field = orderBy?.field ?? 'id';
  const sign = (orderBy?.direction ?? (orderBy ? 'asc' : 'desc')) === 'desc' ? -1 : 1;
  list = [...list].sort((a, b) => sign * compareByField(a, b, field) || sign * compareByField(a, b, 'id'));
  return paginate(list, query);
}
