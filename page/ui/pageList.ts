export type PageListEntry = number | 'gap';

// Every page up to seven; beyond that the first, the last, the current one with its neighbours, and a
// gap mark wherever pages are left out.
export function pageList(totalPages: number, currentPage: number): PageListEntry[] {
  const pages: PageListEntry[] = [];
  if (totalPages <= 7) {
    for (let page = 1; page <= totalPages; page++) pages.push(page);
    return pages;
  }
  pages.push(1);
  if (currentPage > 3) pages.push('gap');
  for (let page = Math.max(2, currentPage - 1); page <= Math.min(totalPages - 1, currentPage + 1); page++) {
    pages.push(page);
  }
  if (currentPage < totalPages - 2) pages.push('gap');
  pages.push(totalPages);
  return pages;
}
