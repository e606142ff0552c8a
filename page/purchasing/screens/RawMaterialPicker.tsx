// A form field for choosing one raw material: the list searches the store as the user types (name, code,
// unit or category, either digit set, Persian or Arabic letters) and shows one page of matches; only the
// answer to the latest search is shown.
import { PickerPlaceholder, StoreSearchPicker, type PickerFieldProps } from '../../catalog/StoreSearchPicker';
import { storageManager } from '../../store/storage';
import { normalizeId, type StoredRecord } from '../../store/records';
import { useMoney } from '../../production/screens/productionParts';
import { usePurchasingTexts } from './purchasingTexts';

type R = StoredRecord;
const PAGE_SIZE = 50;

export interface RawMaterialPickerProps extends PickerFieldProps {
  /** The chosen material's id, or none. */
  value?: number | string | null;
  /** The chosen material's record, shown while the list is closed. */
  chosen?: R | null;
  onChange: (id: number, material: R) => void;
  placeholder?: string;
  id?: string;
}

export function RawMaterialPicker({ value, chosen, onChange, placeholder, ...field }: RawMaterialPickerProps) {
  const text = usePurchasingTexts();
  const { money, digits } = useMoney();
  const chosenId = normalizeId(value);

  const unitCost = (m: R) => (Number(m.unit_cost) > 0 ? text('rawCost', { cost: money(m.unit_cost) }) : '');
  const code = (m: R) => (m.code ? <span className="shrink-0 rounded bg-neutral-100 px-1.5 py-0.5 font-mono text-xs text-neutral-700 dark:bg-neutral-800 dark:text-neutral-200" dir="ltr">{String(m.code)}</span> : null);
  const shown = chosen && normalizeId(chosen.id) === chosenId ? chosen : null;

  return (
    <StoreSearchPicker
      {...field}
      testId="material-picker"
      load={(search) => storageManager.getAdapter().getPaginatedRawMaterials({ search, page: 1, limit: PAGE_SIZE })}
      chosenId={chosenId}
      onPick={(material) => material && onChange(normalizeId(material.id)!, material)}
      texts={{ search: text('rawSearchPlaceholder'), searching: text('rawSearching'), noMatch: text('rawNoMatch'), failed: text('rawSearchFailed'), more: (count) => text('rawMore', { count: digits(count) }) }}
      face={
        shown ? (
          <span className="min-w-0 flex-1" data-testid="material-picker-chosen">
            <span className="flex items-center gap-2">
              <span className="truncate font-medium text-neutral-900 dark:text-neutral-100">{String(shown.name ?? '')}</span>
              {code(shown)}
            </span>
            <span className="block truncate text-xs text-neutral-500">{[text('rawUnit', { unit: String(shown.unit ?? '') }), unitCost(shown)].filter(Boolean).join(' · ')}</span>
          </span>
        ) : (
          <PickerPlaceholder text={placeholder || text('rawPickerPlaceholder')} />
        )
      }
      option={(m) => (
        <span className="min-w-0 flex-1">
          <span className="flex items-center gap-2">
            <span className="truncate text-sm text-neutral-900 dark:text-neutral-100">{String(m.name ?? '')}</span>
            {code(m)}
          </span>
          <span className="mt-0.5 block truncate text-xs text-neutral-500">
            {[text('rawUnit', { unit: String(m.unit ?? '') }), text('stockWord', { stock: digits(m.current_stock) }), unitCost(m)].filter(Boolean).join(' · ')}
          </span>
        </span>
      )}
    />
  );
}
