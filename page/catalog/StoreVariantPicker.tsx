// The variant field of screens that may face a shop's whole catalog: each keystroke asks the store for one
// page of the variants its text finds, and only the answer to the latest keystroke is shown.
import { normalizeId, type StoredRecord } from '../store/records';
import { storageManager } from '../store/storage';
import { VariantSearchPicker } from './VariantSearchPicker';
import { foldPickerText } from './variantPicker';

/** Enough to choose from; the search narrows the rest. */
export const PICKER_PAGE = 50;

/** The page with the variants whose SKU or barcode is the typed text itself first: a code typed whole is the one meant. */
export function exactCodesFirst(variants: readonly StoredRecord[], search: string): StoredRecord[] {
  const typed = foldPickerText(search);
  if (!typed) return [...variants];
  const exact = (v: StoredRecord) => foldPickerText(v.sku) === typed || foldPickerText(v.barcode) === typed;
  return [...variants.filter(exact), ...variants.filter((v) => !exact(v))];
}

export interface StoreVariantPickerProps {
  organizationId?: number;
  /** The chosen variant, as a page of this picker gave it (or the caller read it). */
  value: StoredRecord | null;
  onChange: (variant: StoredRecord) => void;
  label?: string;
  placeholder?: string;
  required?: boolean;
  error?: string;
  disabled?: boolean;
}

export function StoreVariantPicker({ organizationId, value, onChange, ...field }: StoreVariantPickerProps) {
  return (
    <VariantSearchPicker
      {...field}
      load={async (typed) => {
        const search = typed.trim();
        const page = await storageManager.getAdapter().getPaginatedVariants({ organization_id: organizationId, page: 1, limit: PICKER_PAGE, ...(search ? { search } : {}) });
        return { items: exactCodesFirst(page.items, search), totalCount: page.totalCount };
      }}
      loadKey={organizationId}
      value={normalizeId(value?.id) ?? null}
      chosenRecord={value}
      onChange={(_id, variant) => onChange(variant)}
    />
  );
}
