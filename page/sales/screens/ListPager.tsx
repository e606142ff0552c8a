import { Pagination } from '../../ui';

/** The pager under a store-paged list: hidden while nothing matches; a new page size starts at page 1. */
export function ListPager({ page, pageSize, total, onPage, onPageSize }: { page: number; pageSize: number; total: number; onPage: (page: number) => void; onPageSize: (size: number) => void }) {
  if (total <= 0) return null;
  return (
    <Pagination
      currentPage={page}
      totalPages={Math.max(1, Math.ceil(total / pageSize))}
      totalItems={total}
      pageSize={pageSize}
      onPageChange={onPage}
      onPageSizeChange={(size) => {
        onPageSize(size);
        onPage(1);
      }}
    />
  );
}
