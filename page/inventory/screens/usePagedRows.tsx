// A list paged in the store: the page the member is on, its size, the rows of the latest request only,
// and back to the first page whenever a filter changes.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { Page } from '../../store/record-store';
import type { StoredRecord } from '../../store/records';
import { Pagination } from '../../ui';
import { useLatestRequest } from './useLatestRequest';

export interface PagedRows {
  rows: StoredRecord[];
  total: number;
  page: number;
  setPage: (page: number) => void;
  pageSize: number;
  setPageSize: (size: number) => void;
  isLoading: boolean;
  reload: () => Promise<void>;
  /** The store's sum over every row the filters find, when it gives one. */
  sum?: number;
}

/** `filters` are what the read depends on besides the page; `failure` is logged with a failed read. */
export function usePagedRows(filters: readonly unknown[], read: (page: number, limit: number) => Promise<Page>, failure: string): PagedRows {
  const [rows, setRows] = useState<StoredRecord[]>([]);
  const [total, setTotal] = useState(0);
  const [sum, setSum] = useState<number | undefined>(undefined);
  const [page, setPage] = useState(1);
  const [pageSize, setPageSize] = useState(25);
  const [isLoading, setLoading] = useState(true);
  const request = useLatestRequest();
  const latest = useRef(read);
  latest.current = read;

  const reload = useCallback(async () => {
    const ticket = request.start();
    setLoading(true);
    try {
      const answer = await latest.current(page, pageSize);
      if (!request.isLatest(ticket)) return;
      setRows(answer.items);
      setTotal(answer.totalCount || answer.items.length);
      setSum(answer.sum);
    } catch (error) {
      console.error(failure, error);
    } finally {
      if (request.isLatest(ticket)) setLoading(false);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [...filters, page, pageSize]);

  useEffect(() => void reload(), [reload]);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useEffect(() => setPage(1), filters);

  return { rows, total, page, setPage, pageSize, setPageSize, isLoading, reload, sum };
}

/** The pager under a paged list, once it has rows. */
export function PagedFooter({ list }: { list: PagedRows }) {
  if (list.total <= 0) return null;
  return (
    <Pagination
      currentPage={list.page}
      totalPages={Math.max(1, Math.ceil(list.total / list.pageSize))}
      totalItems={list.total}
      pageSize={list.pageSize}
      onPageChange={list.setPage}
      onPageSizeChange={list.setPageSize}
    />
  );
}
