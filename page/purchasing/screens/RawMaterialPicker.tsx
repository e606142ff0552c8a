// A form field for choosing one raw material: the list searches the store as the user types (name, code,
// unit or category, either digit set, Persian or Arabic letters) and shows one page of matches; only the
// answer to the latest search is shown.
import { useId } from 'react';
import { Check, ChevronDown, PackageSearch, Search, X } from 'lucide-react';
import { useStoreSearchList } from '../../catalog/useStoreSearchList';
import { storageManager } from '../../store/storage';
import { normalizeId, type StoredRecord } from '../../store/records';
import { FieldError, FieldLabel } from '../../ui/FieldParts';
import { useMoney } from '../../production/screens/productionParts';
import { usePurchasingTexts } from './purchasingTexts';

type R = StoredRecord;
const PAGE_SIZE = 50;

export interface RawMaterialPickerProps {
  /** The chosen material's id, or none. */
  value?: number | string | null;
  /** The chosen material's record, shown while the list is closed. */
  chosen?: R | null;
  onChange: (id: number, material: R) => void;
  label?: string;
  placeholder?: string;
  required?: boolean;
  error?: string;
  disabled?: boolean;
  className?: string;
  id?: string;
}

export function RawMaterialPicker({ value, chosen, onChange, label, placeholder, required, error, disabled, className = '', id }: RawMaterialPickerProps) {
  const text = usePurchasingTexts();
  const { money, digits } = useMoney();
  const fallbackId = useId();
  const controlId = id ?? fallbackId;
  const listId = `${controlId}-list`;
  const chosenId = normalizeId(value);
  const { box, field, isOpen, toggle, typed, setTyped, found, rows, active, setActive, pick, onKey } = useStoreSearchList({
    load: (search) => storageManager.getAdapter().getPaginatedRawMaterials({ search, page: 1, limit: PAGE_SIZE }),
    chosenId,
    onPick: (material) => onChange(normalizeId(material.id)!, material),
    name: 'RawMaterialPicker',
  });

  const unitCost = (m: R) => (Number(m.unit_cost) > 0 ? text('rawCost', { cost: money(m.unit_cost) }) : '');
  const code = (m: R) => (m.code ? <span className="shrink-0 rounded bg-neutral-100 px-1.5 py-0.5 font-mono text-xs text-neutral-700 dark:bg-neutral-800 dark:text-neutral-200" dir="ltr">{String(m.code)}</span> : null);
  const shown = chosen && normalizeId(chosen.id) === chosenId ? chosen : null;
  const border = error ? 'border-[#ee0000]' : isOpen ? 'border-neutral-900 ring-2 ring-neutral-900/10 dark:border-neutral-300 dark:ring-neutral-100/10' : 'border-neutral-300 dark:border-neutral-700';

  return (
    <div ref={box} className={`relative w-full ${className}`} onKeyDown={isOpen ? onKey : undefined}>
      {label && (
        <FieldLabel htmlFor={controlId}>
          {label}
          {required && <span className="ms-0.5 text-[#ee0000]">*</span>}
        </FieldLabel>
      )}
      <button
        type="button"
        id={controlId}
        disabled={disabled}
        aria-haspopup="listbox"
        aria-expanded={isOpen}
        aria-invalid={error ? true : undefined}
        onClick={toggle}
        data-testid="material-picker"
        className={`flex min-h-[42px] w-full items-center gap-3 rounded-lg border bg-white px-3 py-1.5 text-start text-sm transition disabled:cursor-not-allowed disabled:opacity-50 dark:bg-neutral-950 ${border}`}
      >
        {shown ? (
          <span className="min-w-0 flex-1" data-testid="material-picker-chosen">
            <span className="flex items-center gap-2">
              <span className="truncate font-medium text-neutral-900 dark:text-neutral-100">{String(shown.name ?? '')}</span>
              {code(shown)}
            </span>
            <span className="block truncate text-xs text-neutral-500">{[text('rawUnit', { unit: String(shown.unit ?? '') }), unitCost(shown)].filter(Boolean).join(' · ')}</span>
          </span>
        ) : (
          <>
            <Search className="h-4 w-4 shrink-0 text-neutral-400" aria-hidden />
            <span className="flex-1 truncate text-neutral-400">{placeholder || text('rawPickerPlaceholder')}</span>
          </>
        )}
        <ChevronDown className={`h-4 w-4 shrink-0 text-neutral-400 transition-transform ${isOpen ? 'rotate-180' : ''}`} aria-hidden />
      </button>
      {isOpen && (
        <div className="absolute inset-x-0 z-50 mt-1 overflow-hidden rounded-lg border border-neutral-200 bg-white shadow-lg dark:border-neutral-700 dark:bg-neutral-900" data-testid="material-picker-panel">
          <div className="relative border-b border-neutral-100 p-2 dark:border-neutral-800">
            <Search className="pointer-events-none absolute start-4 top-1/2 h-4 w-4 -translate-y-1/2 text-neutral-400" aria-hidden />
            <input
              ref={field}
              type="text"
              role="combobox"
              aria-expanded
              aria-controls={listId}
              aria-label={text('rawSearchPlaceholder')}
              aria-activedescendant={rows.length > 0 ? `${listId}-${active}` : undefined}
              value={typed}
              onChange={(e) => setTyped(e.target.value)}
              placeholder={text('rawSearchPlaceholder')}
              data-testid="material-picker-search"
              className="w-full rounded-md border border-neutral-200 bg-neutral-50 py-2 pe-8 ps-9 text-sm text-neutral-900 outline-none focus:border-neutral-400 dark:border-neutral-700 dark:bg-neutral-950 dark:text-neutral-100"
            />
            {typed && (
              <button type="button" className="absolute end-4 top-1/2 -translate-y-1/2 p-0.5 text-neutral-400 hover:text-neutral-700 dark:hover:text-neutral-200" title={text('clearSearch')} aria-label={text('clearSearch')} onClick={() => { setTyped(''); field.current?.focus(); }}>
                <X className="h-4 w-4" />
              </button>
            )}
          </div>
          {rows.length > 0 ? (
            <ul id={listId} role="listbox" className="max-h-64 overflow-y-auto">
              {rows.map((m, i) => {
                const isChosen = normalizeId(m.id) === chosenId;
                return (
                  <li
                    key={String(m.id)}
                    id={`${listId}-${i}`}
                    role="option"
                    aria-selected={isChosen}
                    data-testid="material-picker-option"
                    onMouseDown={(e) => e.preventDefault()}
                    onMouseEnter={() => setActive(i)}
                    onClick={() => pick(m)}
                    className={`flex cursor-pointer items-center gap-3 border-b border-neutral-100 px-3 py-2 dark:border-neutral-800 ${i === active ? 'bg-blue-50 dark:bg-blue-950/50' : ''} ${isChosen ? 'font-semibold' : ''}`}
                  >
                    <span className="min-w-0 flex-1">
                      <span className="flex items-center gap-2">
                        <span className="truncate text-sm text-neutral-900 dark:text-neutral-100">{String(m.name ?? '')}</span>
                        {code(m)}
                      </span>
                      <span className="mt-0.5 block truncate text-xs text-neutral-500">
                        {[text('rawUnit', { unit: String(m.unit ?? '') }), text('stockWord', { stock: digits(m.current_stock) }), unitCost(m)].filter(Boolean).join(' · ')}
                      </span>
                    </span>
                    {isChosen && <Check className="h-4 w-4 shrink-0 text-green-600 dark:text-green-400" aria-hidden />}
                  </li>
                );
              })}
            </ul>
          ) : found ? (
            <div className="flex flex-col items-center gap-2 px-4 py-6 text-sm text-neutral-500" data-testid="material-picker-empty" role={found.failed ? 'alert' : undefined}>
              <PackageSearch className="h-8 w-8 text-neutral-300 dark:text-neutral-600" aria-hidden />
              {found.failed ? text('rawSearchFailed') : text('rawNoMatch')}
            </div>
          ) : (
            <p className="px-4 py-6 text-center text-sm text-neutral-500">{text('rawSearching')}</p>
          )}
          {found && found.total > rows.length && <p className="border-t border-neutral-100 px-3 py-2 text-xs text-neutral-500 dark:border-neutral-800" data-testid="material-picker-more">{text('rawMore', { count: digits(found.total - rows.length) })}</p>}
        </div>
      )}
      <FieldError error={error} />
    </div>
  );
}
