// The invoice's customer: a field that searches the store as the cashier types (by name or mobile, in
// either digit set) and shows one page of matches; only the answer to the latest search is shown.
import { useCallback, useEffect, useId, useRef, useState, type KeyboardEvent } from 'react';
import { ChevronDown, Search, UserRound } from 'lucide-react';
import { useDebouncedValue } from '../catalog/products/useDebouncedValue';
import { useLatestRequest } from '../inventory/screens/useLatestRequest';
import { useOutsidePress } from '../shell/useOutsidePress';
import { toPersianDigits, useTranslation } from '../i18n';
import { localText } from '../i18n/localTexts';
import { normalizeId, type StoredRecord } from '../store/records';
import { onListKey } from '../ui/listKeys';
import { pushModal } from '../ui/modalStack';
import { POS_TEXTS } from './posTexts';
import type { SaleEntry } from './useSaleEntry';

type R = StoredRecord;
const SEARCH_WAIT_MS = 200;

type Picker = Pick<SaleEntry, 'customers' | 'selectedCustomerId' | 'searchCustomers' | 'onPickCustomer'>;

export function PosCustomerPicker({ entry, id }: { entry: Picker; id: string }) {
  const { t, locale, isPersian } = useTranslation();
  const listId = useId();
  const box = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const [isOpen, setOpen] = useState(false);
  const [text, setText] = useState('');
  const search = useDebouncedValue(text, SEARCH_WAIT_MS);
  const [found, setFound] = useState<{ items: R[]; total: number } | null>(null);
  const [active, setActive] = useState(0);
  const latest = useLatestRequest();
  const { searchCustomers } = entry;

  useEffect(() => {
    if (!isOpen) return;
    const ticket = latest.start();
    searchCustomers(search)
      .then((page) => latest.isLatest(ticket) && setFound({ items: page.items, total: page.totalCount }))
      .catch((error: unknown) => {
        console.error('[CreateOrderView] Customer search failed:', error);
        if (latest.isLatest(ticket)) setFound({ items: [], total: 0 });
      });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isOpen, search, searchCustomers]);

  useEffect(() => setActive(0), [found]);

  const close = useCallback(() => {
    setOpen(false);
    setText('');
    setFound(null);
  }, []);
  useOutsidePress(box, isOpen, close);
  useEffect(() => {
    if (!isOpen) return;
    field.current?.focus();
    // In the cart sheet, Escape belongs to the dialog stack: the open list joins it and closes first.
    return box.current?.closest('[role="dialog"]') ? pushModal({ close }) : undefined;
  }, [isOpen, close]);
  // Row 0 is the walk-in customer, then the matches.
  const rows: Array<R | null> = [null, ...(found?.items ?? [])];
  const pick = (customer: R | null) => {
    entry.onPickCustomer(customer);
    close();
  };
  const digits = (value: unknown) => (isPersian ? toPersianDigits(String(value), true) : String(value));
  const chosen = entry.selectedCustomerId ? entry.customers.find((c) => normalizeId(c.id) === entry.selectedCustomerId) : undefined;
  const label = (c: R | null | undefined) => (c ? String(c.name ?? '') : t('orders.generalCustomer'));

  // Enter picks the row and never submits the sale form around the field.
  const onKey = (event: KeyboardEvent) => onListKey(event, rows.length, setActive, close, () => found && pick(rows[active] ?? null));

  return (
    <div ref={box} className="relative" onKeyDown={isOpen ? onKey : undefined}>
      <button
        type="button"
        id={id}
        aria-haspopup="listbox"
        aria-expanded={isOpen}
        onClick={() => (isOpen ? close() : setOpen(true))}
        data-testid="pos-customer"
        className="flex h-10 w-full items-center gap-2 rounded-lg border border-slate-300 bg-white px-2 text-start text-sm dark:border-slate-600 dark:bg-slate-800 dark:text-slate-100"
      >
        <UserRound className="h-4 w-4 shrink-0 text-slate-400" aria-hidden />
        <span className="min-w-0 flex-1 truncate">
          {label(chosen)}
          {chosen?.phone ? <span className="ms-1 text-xs text-slate-500" dir="ltr">{digits(chosen.phone)}</span> : null}
        </span>
        <ChevronDown className={`h-4 w-4 shrink-0 text-slate-400 transition-transform ${isOpen ? 'rotate-180' : ''}`} aria-hidden />
      </button>
      {isOpen && (
        <div className="absolute inset-x-0 z-40 mt-1 overflow-hidden rounded-lg border border-slate-200 bg-white shadow-lg dark:border-slate-700 dark:bg-slate-900">
          <div className="relative border-b border-slate-100 p-2 dark:border-slate-800">
            <Search className="pointer-events-none absolute start-4 top-1/2 h-4 w-4 -translate-y-1/2 text-slate-400" aria-hidden />
            <input
              ref={field}
              type="text"
              role="combobox"
              aria-expanded
              aria-controls={listId}
              aria-activedescendant={`${listId}-${active}`}
              aria-label={localText(POS_TEXTS.customerSearch, locale)}
              placeholder={localText(POS_TEXTS.customerSearch, locale)}
              value={text}
              onChange={(e) => setText(e.target.value)}
              data-testid="pos-customer-search"
              className="w-full rounded-md border border-slate-200 bg-slate-50 py-2 pe-2 ps-9 text-sm outline-none focus:border-slate-400 dark:border-slate-700 dark:bg-slate-950"
            />
          </div>
          <ul id={listId} role="listbox" className="max-h-64 overflow-y-auto" data-testid="pos-customer-list">
            {rows.map((c, i) => (
              <li
                key={c ? String(c.id) : 'walk-in'}
                id={`${listId}-${i}`}
                role="option"
                aria-selected={(c ? normalizeId(c.id) : 0) === entry.selectedCustomerId}
                data-testid="pos-customer-option"
                onMouseDown={(e) => e.preventDefault()}
                onMouseEnter={() => setActive(i)}
                onClick={() => pick(c)}
                className={`flex cursor-pointer items-center justify-between gap-2 border-b border-slate-100 px-3 py-2 text-sm dark:border-slate-800 ${i === active ? 'bg-indigo-50 dark:bg-indigo-950/50' : ''}`}
              >
                <span className="truncate">{label(c)}</span>
                {c?.phone ? <span className="shrink-0 text-xs text-slate-500" dir="ltr">{digits(c.phone)}</span> : null}
              </li>
            ))}
          </ul>
          {found && found.items.length === 0 && search.trim() !== '' && <p className="px-3 py-2 text-xs text-slate-500">{localText(POS_TEXTS.noCustomerFound, locale)}</p>}
          {found && found.total > found.items.length && <p className="px-3 py-2 text-xs text-slate-500">{localText(POS_TEXTS.moreCustomers, locale)}</p>}
        </div>
      )}
    </div>
  );
}
