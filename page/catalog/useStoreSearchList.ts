// The open list of a picker that the store searches as the user types: one page of matches, shown only for
// the latest search; the keyboard moves through it, an outside press closes it, and inside a dialog Escape
// closes the list first.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useDebouncedValue } from './products/useDebouncedValue';
import { useLatestRequest } from '../inventory/screens/useLatestRequest';
import { useOutsidePress } from '../shell/useOutsidePress';
import { normalizeId, type StoredRecord } from '../store/records';
import { onListKey } from '../ui/listKeys';
import { pushModal } from '../ui/modalStack';

type R = StoredRecord;
const SEARCH_WAIT_MS = 150;

export interface StoreSearchListOptions {
  /** One page of the matches of `search` (trimmed when `trim` is set). */
  load: (search: string) => Promise<{ items: R[]; totalCount: number }>;
  /** Asks again when it changes (the organization searched, say). */
  loadKey?: unknown;
  trim?: boolean;
  chosenId: number | undefined;
  onPick: (record: R) => void;
  /** Names the picker in the console when a search fails. */
  name: string;
}

export function useStoreSearchList({ load, loadKey, trim = false, chosenId, onPick, name }: StoreSearchListOptions) {
  const box = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const [isOpen, setOpen] = useState(false);
  const [typed, setTyped] = useState('');
  const waited = useDebouncedValue(typed, SEARCH_WAIT_MS);
  const search = trim ? waited.trim() : waited;
  const [found, setFound] = useState<{ items: R[]; total: number; failed?: boolean } | null>(null);
  const [active, setActive] = useState(0);
  const latest = useLatestRequest();

  useEffect(() => {
    if (!isOpen) return;
    const ticket = latest.start();
    load(search)
      .then((page) => latest.isLatest(ticket) && setFound({ items: page.items, total: page.totalCount }))
      .catch((failure: unknown) => {
        console.error(`[${name}] Search failed:`, failure);
        if (latest.isLatest(ticket)) setFound({ items: [], total: 0, failed: true });
      });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isOpen, search, loadKey]);

  // A new answer starts at its first row, or at the chosen record when it is there.
  useEffect(() => {
    const at = found?.items.findIndex((r) => normalizeId(r.id) === chosenId) ?? -1;
    setActive(Math.max(0, at));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [found]);

  const close = useCallback(() => {
    setOpen(false);
    setTyped('');
    setFound(null);
  }, []);
  useOutsidePress(box, isOpen, close);
  useEffect(() => {
    if (!isOpen) return;
    field.current?.focus();
    return box.current?.closest('[role="dialog"]') ? pushModal({ close }) : undefined;
  }, [isOpen, close]);

  const rows = found?.items ?? [];
  const pick = (record: R) => {
    if (normalizeId(record.id) === undefined) return;
    onPick(record);
    close();
  };
  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && event.target !== field.current) return;
    onListKey(event, rows.length, setActive, close, () => {
      const record = rows[active];
      if (record) pick(record);
    });
  };
  const toggle = () => (isOpen ? close() : setOpen(true));

  return { box, field, isOpen, toggle, close, typed, setTyped, found, rows, active, setActive, pick, onKey };
}
