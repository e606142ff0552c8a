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

/** One page of matches and how many there are in all. */
export interface SearchAnswer {
  items: R[];
  totalCount: number;
}

export interface StoreSearchListOptions {
  /** One page of the matches of the typed text; a list held in the page may answer at once. */
  load: (search: string) => SearchAnswer | Promise<SearchAnswer>;
  /** Asks again when it changes (the organization searched, say). */
  loadKey?: unknown;
  /** How long typing must pause before the store is asked (0: at each keystroke). */
  wait?: number;
  /** An option above the answer that stands for no choice (the walk-in customer). */
  none?: R;
  chosenId: number | undefined;
  /** The record picked, or null for no choice. */
  onPick: (record: R | null) => void;
  /** Names the picker in the console when a search fails. */
  name: string;
}

export function useStoreSearchList({ load, loadKey, wait = SEARCH_WAIT_MS, none, chosenId, onPick, name }: StoreSearchListOptions) {
  const box = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const [isOpen, setOpen] = useState(false);
  const [typed, setTyped] = useState('');
  const waited = useDebouncedValue(typed, wait);
  const search = wait === 0 ? typed : waited;
  const [found, setFound] = useState<{ items: R[]; total: number; failed?: boolean } | null>(null);
  const [active, setActive] = useState(0);
  const latest = useLatestRequest();

  useEffect(() => {
    if (!isOpen) return;
    const ticket = latest.start();
    const failed = (failure: unknown) => {
      console.error(`[${name}] Search failed:`, failure);
      if (latest.isLatest(ticket)) setFound({ items: [], total: 0, failed: true });
    };
    const show = (page: SearchAnswer) => latest.isLatest(ticket) && setFound({ items: page.items, total: page.totalCount });
    try {
      const answer = load(search);
      if (answer instanceof Promise) answer.then(show, failed);
      else show(answer);
    } catch (failure) {
      failed(failure);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isOpen, search, loadKey]);

  const rows = found ? (none ? [none, ...found.items] : found.items) : none ? [none] : [];
  // Opening starts at the chosen record (or at no choice) when it is there; a typed search at its first row.
  // Set while drawing the new answer, not in an effect after it, so a key pressed as soon as the rows show
  // is never undone by a late reset.
  const [placedFor, setPlacedFor] = useState(found);
  if (placedFor !== found) {
    setPlacedFor(found);
    const at = search === '' ? rows.findIndex((r) => (r === none ? chosenId === undefined : normalizeId(r.id) === chosenId)) : 0;
    setActive(Math.max(0, at));
  }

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

  const pick = (record: R) => {
    if (record === none) onPick(null);
    else if (normalizeId(record.id) !== undefined) onPick(record);
    else return;
    close();
  };
  // Enter picks a row of the answer (never before it is in) and never submits a form around the field.
  const onKey = (event: KeyboardEvent) => {
    if (event.key === 'Enter' && event.target !== field.current) return;
    onListKey(event, rows.length, setActive, close, () => {
      const record = found ? rows[active] : undefined;
      if (record) pick(record);
    });
  };
  const toggle = () => (isOpen ? close() : setOpen(true));

  return { box, field, isOpen, toggle, close, typed, setTyped, search, found, rows, active, setActive, pick, onKey };
}
