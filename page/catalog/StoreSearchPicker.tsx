// A form field for choosing one record that the store searches as the user types: the closed field shows
// the choice, the open panel a search field, one page of matches, and a line when there are none or more.
// A picker gives the store call, how an option is drawn and what choosing does; the rest is the same here.
import { useId, useRef, type ReactNode } from 'react';
import { Check, ChevronDown, PackageSearch, Search, X } from 'lucide-react';
import { useStoreSearchList, type StoreSearchListOptions } from './useStoreSearchList';
import { normalizeId, type StoredRecord } from '../store/records';
import { useTranslation } from '../i18n';
import { localText } from '../i18n/localTexts';
import { FieldError, FieldLabel } from '../ui/FieldParts';
import { VirtualList } from '../ui/VirtualList';
import { usePanelPlace } from '../ui/usePanelPlace';

type R = StoredRecord;
/** 15rem of the list, at the usual 16-pixel rem. */
const LIST_HEIGHT = 240;

const TEXTS = {
  searching: { fa: 'در حال جستجو…', en: 'Searching…' },
  failed: { fa: 'جستجو انجام نشد. دوباره تلاش کنید.', en: 'Could not search. Try again.' },
  clear: { fa: 'پاک کردن انتخاب', en: 'Clear the choice' },
  clearSearch: { fa: 'پاک کردن جستجو', en: 'Clear the search' },
  close: { fa: 'بستن', en: 'Close' },
} as const;

export interface StoreSearchPickerTexts {
  search: string;
  noMatch: string;
  searching?: string;
  failed?: string;
  /** The line under a page that holds fewer than the matches. */
  more?: (count: number) => string;
  /** The line under every answer, counting its matches. */
  count?: (total: number) => string;
}

/** What a form gives any picker field. */
export interface PickerFieldProps {
  label?: string;
  required?: boolean;
  error?: string;
  disabled?: boolean;
  className?: string;
  id?: string;
  'aria-label'?: string;
}

export interface StoreSearchPickerProps extends PickerFieldProps, Pick<StoreSearchListOptions, 'load' | 'loadKey' | 'wait' | 'none' | 'onPick'> {
  /** How an option is drawn in the list. */
  option: (record: R) => ReactNode;
  /** What the closed field shows: the choice, or `PickerPlaceholder`. */
  face: ReactNode;
  chosenId?: number;
  /** Whether the choice can be cleared back to none (a filter); clearing picks null. */
  clearable?: boolean;
  /** Rows of this one height are drawn only while in view, so a long answer stays light. */
  rowHeight?: number;
  texts: StoreSearchPickerTexts;
  /** Names the field's parts for tests and the console ("product-picker"). */
  testId: string;
}

/** What the closed field says while nothing is chosen. */
export function PickerPlaceholder({ text }: { text: string }) {
  return (
    <>
      <Search className="h-4 w-4 shrink-0 text-neutral-400" aria-hidden />
      <span className="flex-1 truncate text-neutral-400">{text}</span>
    </>
  );
}

export function StoreSearchPicker({ load, loadKey, wait, none, onPick, option, face, chosenId, clearable = false, rowHeight, texts, testId, label, required, error, disabled, className = '', id, 'aria-label': ariaLabel }: StoreSearchPickerProps) {
  const { locale } = useTranslation();
  const say = (key: keyof typeof TEXTS) => localText(TEXTS[key], locale);
  const fallbackId = useId();
  const controlId = id ?? fallbackId;
  const listId = `${controlId}-list`;
  const trigger = useRef<HTMLButtonElement>(null);
  const { box, field, isOpen, toggle, typed, setTyped, search, found, rows, active, setActive, pick, onKey } = useStoreSearchList({ load, loadKey, wait, none, chosenId, onPick, name: testId });
  const shown = found?.items.length ?? 0;
  // The search line and the count under the list come on top of the list's own height.
  const panelPlace = usePanelPlace(isOpen, trigger, LIST_HEIGHT + 72);
  const border = error ? 'border-[#ee0000]' : isOpen ? 'border-neutral-900 ring-2 ring-neutral-900/10 dark:border-neutral-300 dark:ring-neutral-100/10' : 'border-neutral-300 dark:border-neutral-700';
  const clearSearch = () => {
    setTyped('');
    field.current?.focus();
  };
  const chosen = (record: R) => (record === none ? chosenId === undefined : normalizeId(record.id) === chosenId);
  const canClear = clearable && chosenId !== undefined && !disabled;

  const row = (i: number) => {
    const record = rows[i]!;
    const isChosen = chosen(record);
    const Row = rowHeight ? 'div' : 'li';
    return (
      <Row
        key={record === none ? 'none' : String(record.id)}
        id={`${listId}-${i}`}
        role="option"
        aria-selected={isChosen}
        data-testid={`${testId}-option`}
        onMouseDown={(e) => e.preventDefault()}
        onMouseEnter={() => setActive(i)}
        onClick={() => pick(record)}
        className={`flex cursor-pointer items-center gap-3 border-b border-neutral-100 px-3 dark:border-neutral-800 ${rowHeight ? 'h-full' : 'py-2'} ${i === active ? 'bg-blue-50 dark:bg-blue-950/50' : ''} ${isChosen ? 'font-semibold' : ''}`}
      >
        {option(record)}
        {isChosen && <Check className="h-4 w-4 shrink-0 text-green-600 dark:text-green-400" aria-hidden />}
      </Row>
    );
  };
  // With an option for no choice, an empty answer to no text is no news.
  const saysNoMatch = found && shown === 0 && !(none && search.trim() === '');

  return (
    <div ref={box} className={`relative w-full ${className}`} onKeyDown={isOpen ? onKey : undefined}>
      {label && (
        <FieldLabel htmlFor={controlId}>
          {label}
          {required && <span className="ms-0.5 text-[#ee0000]">*</span>}
        </FieldLabel>
      )}
      <div className="relative">
        <button
          ref={trigger}
          type="button"
          id={controlId}
          disabled={disabled}
          aria-haspopup="listbox"
          aria-expanded={isOpen}
          aria-label={ariaLabel}
          aria-invalid={error ? true : undefined}
          onClick={toggle}
          data-testid={testId}
          className={`flex min-h-[42px] w-full items-center gap-3 rounded-lg border bg-white px-3 py-1.5 text-start text-sm transition disabled:cursor-not-allowed disabled:opacity-50 dark:bg-neutral-950 ${border}`}
        >
          {face}
          <ChevronDown className={`h-4 w-4 shrink-0 text-neutral-400 transition-transform ${isOpen ? 'rotate-180' : ''} ${canClear ? 'me-6' : ''}`} aria-hidden />
        </button>
        {canClear && (
          <button type="button" className="absolute end-3 top-1/2 -translate-y-1/2 p-0.5 text-neutral-400 hover:text-neutral-700 dark:hover:text-neutral-200" title={say('clear')} aria-label={say('clear')} onClick={() => onPick(null)} data-testid={`${testId}-clear`}>
            <X className="h-4 w-4" />
          </button>
        )}
      </div>
      {isOpen && (
        <div style={panelPlace} className="absolute inset-x-0 z-[60] mt-1 overflow-hidden rounded-lg border border-neutral-200 bg-white shadow-lg dark:border-neutral-700 dark:bg-neutral-900" data-testid={`${testId}-panel`}>
          <div className="relative border-b border-neutral-100 p-2 dark:border-neutral-800">
            <Search className="pointer-events-none absolute start-4 top-1/2 h-4 w-4 -translate-y-1/2 text-neutral-400" aria-hidden />
            <input
              ref={field}
              type="text"
              role="combobox"
              aria-expanded
              aria-controls={listId}
              aria-label={texts.search}
              aria-activedescendant={rows.length > 0 ? `${listId}-${active}` : undefined}
              value={typed}
              onChange={(e) => setTyped(e.target.value)}
              placeholder={texts.search}
              data-testid={`${testId}-search`}
              className="w-full rounded-md border border-neutral-200 bg-neutral-50 py-2 pe-8 ps-9 text-sm text-neutral-900 outline-none focus:border-neutral-400 dark:border-neutral-700 dark:bg-neutral-950 dark:text-neutral-100"
            />
            {typed && (
              <button type="button" className="absolute end-4 top-1/2 -translate-y-1/2 p-0.5 text-neutral-400 hover:text-neutral-700 dark:hover:text-neutral-200" title={say('clearSearch')} aria-label={say('clearSearch')} onClick={clearSearch}>
                <X className="h-4 w-4" />
              </button>
            )}
          </div>
          {rows.length > 0 &&
            (rowHeight ? (
              <VirtualList id={listId} role="listbox" count={rows.length} rowHeight={rowHeight} maxHeight={LIST_HEIGHT} renderRow={row} activeIndex={active} />
            ) : (
              <ul id={listId} role="listbox" className="max-h-64 overflow-y-auto" data-testid={`${testId}-list`}>
                {rows.map((_, i) => row(i))}
              </ul>
            ))}
          {saysNoMatch ? (
            <div className="flex flex-col items-center gap-2 px-4 py-6 text-sm text-neutral-500" data-testid={`${testId}-empty`} role={found.failed ? 'alert' : undefined}>
              <PackageSearch className="h-8 w-8 text-neutral-300 dark:text-neutral-600" aria-hidden />
              {found.failed ? (texts.failed ?? say('failed')) : texts.noMatch}
              {typed && (
                <button type="button" className="text-xs text-blue-600 hover:underline dark:text-blue-400" onClick={clearSearch}>
                  {say('clearSearch')}
                </button>
              )}
            </div>
          ) : (
            !found && rows.length === 0 && <p className="px-4 py-6 text-center text-sm text-neutral-500">{texts.searching ?? say('searching')}</p>
          )}
          {found && texts.more && found.total > shown && <p className="border-t border-neutral-100 px-3 py-2 text-xs text-neutral-500 dark:border-neutral-800" data-testid={`${testId}-more`}>{texts.more(found.total - shown)}</p>}
          {texts.count && (
            <div className="flex items-center justify-between border-t border-neutral-100 px-3 py-1.5 text-xs text-neutral-500 dark:border-neutral-800" data-testid={`${testId}-count`}>
              <span>{texts.count(found?.total ?? 0)}</span>
              <span dir="ltr">{`ESC: ${say('close')}`}</span>
            </div>
          )}
        </div>
      )}
      <FieldError error={error} />
    </div>
  );
}
