// The variant field of screens that may face a shop's whole catalog: each keystroke asks the store for one
// page of the variants its text finds, and only the answer to the latest keystroke is shown.
import { useEffect, useRef, useState } from 'react';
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
  const [search, setSearch] = useState('');
  const [answer, setAnswer] = useState<{ items: StoredRecord[]; total: number }>({ items: [], total: 0 });
  const latest = useRef(0);

  useEffect(() => {
    const ticket = ++latest.current;
    const text = search.trim();
    storageManager
      .getAdapter()
      .getPaginatedVariants({ organization_id: organizationId, page: 1, limit: PICKER_PAGE, ...(text ? { search: text } : {}) })
      .then((page) => {
        if (ticket === latest.current) setAnswer({ items: exactCodesFirst(page.items, text), total: page.totalCount });
      })
      .catch((error: unknown) => console.warn('[StoreVariantPicker] Could not read variants:', error));
  }, [organizationId, search]);

  return (
    <VariantSearchPicker
      {...field}
      variants={answer.items}
      total={answer.total}
      onSearch={setSearch}
      value={normalizeId(value?.id) ?? null}
      chosenRecord={value}
      onChange={(id) => {
        const picked = answer.items.find((v) => normalizeId(v.id) === id);
        if (picked) onChange(picked);
      }}
    />
  );
}
