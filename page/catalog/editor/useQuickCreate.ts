// The editor's six quick-create dialogs: a missing category, collection, season, brand, colour or size is
// made without leaving the product. Each write checks the member's flag where it is made.
import { useState } from 'react';
import { useOrganization } from '../../account/OrganizationProvider';
import type { StorageAdapter } from '../../store/adapter/operations';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import { CatalogWriteDenied, guardedCatalogWrite } from '../attributes/catalogWriteGuard';
import { safeHex } from '../attributes/attributeForm';
import type { ListName } from './useProductEditor';

export type QuickKind = 'color' | 'size' | 'category' | 'collection' | 'season' | 'brand';

export interface QuickInputs {
  colorName: string;
  colorHex: string;
  sizeName: string;
  categoryName: string;
  categoryParentId: number | '';
  collectionName: string;
  seasonName: string;
  seasonCode: string;
  brandName: string;
}

const EMPTY_INPUTS: QuickInputs = {
  colorName: '',
  colorHex: '#000000',
  sizeName: '',
  categoryName: '',
  categoryParentId: '',
  collectionName: '',
  seasonName: '',
  seasonCode: '',
  brandName: '',
};

interface QuickSpec {
  list: ListName;
  nameField: keyof QuickInputs;
  failure: string;
  record(inputs: QuickInputs): StoredRecord;
  save(adapter: StorageAdapter, record: StoredRecord): Promise<StoredRecord>;
  /** Inputs emptied after a success. */
  clears: Array<keyof QuickInputs>;
}

export const QUICK_SPECS: Record<QuickKind, QuickSpec> = {
  color: {
    list: 'colors',
    nameField: 'colorName',
    failure: 'Error creating inline color:',
    // Only a checked hex colour is stored, so it can later reach a style.
    record: (i) => ({ name: i.colorName.trim(), hex: safeHex(i.colorHex.trim()), status: 'active' }),
    save: (a, r) => a.saveColor(r),
    clears: ['colorName'],
  },
  size: {
    list: 'sizes',
    nameField: 'sizeName',
    failure: 'Error creating inline size:',
    record: (i) => ({ name: i.sizeName.trim(), status: 'active' }),
    save: (a, r) => a.saveSize(r),
    clears: ['sizeName'],
  },
  category: {
    list: 'categories',
    nameField: 'categoryName',
    failure: 'Error creating inline category:',
    record: (i) => ({ name: i.categoryName.trim(), ...(i.categoryParentId !== '' ? { parent_id: Number(i.categoryParentId) } : {}) }),
    save: (a, r) => a.saveCategory(r),
    clears: ['categoryName', 'categoryParentId'],
  },
  collection: {
    list: 'collections',
    nameField: 'collectionName',
    failure: 'Error creating inline collection:',
    record: (i) => ({ name: i.collectionName.trim() }),
    save: (a, r) => a.saveCollection(r),
    clears: ['collectionName'],
  },
  season: {
    list: 'seasons',
    nameField: 'seasonName',
    failure: 'Error creating inline season:',
    record: (i) => ({ name: i.seasonName.trim(), ...(i.seasonCode.trim() ? { code: i.seasonCode.trim() } : {}), status: 'active', start_date: null, end_date: null }),
    save: (a, r) => a.saveSeason(r),
    clears: ['seasonName', 'seasonCode'],
  },
  brand: {
    list: 'brands',
    nameField: 'brandName',
    failure: 'Error creating inline brand:',
    record: (i) => ({ name: i.brandName.trim(), status: 'active' }),
    save: (a, r) => a.saveBrand(r),
    clears: ['brandName'],
  },
};

export function useQuickCreate(onCreated: (list: ListName, record: StoredRecord) => void, adapterOf: () => StorageAdapter = () => storageManager.getAdapter()) {
  const { activeOrganization, permissions } = useOrganization();
  const [open, setOpen] = useState<QuickKind | null>(null);
  const [busy, setBusy] = useState<QuickKind | null>(null);
  const [inputs, setInputs] = useState<QuickInputs>(EMPTY_INPUTS);
  const [failed, setFailed] = useState<'denied' | 'error' | null>(null);

  const setInput = <K extends keyof QuickInputs>(name: K, value: QuickInputs[K]) => setInputs((now) => ({ ...now, [name]: value }));

  /** Opens a dialog; a starting name (the chip search's text) replaces the name typed before. */
  const openDialog = (kind: QuickKind, startName?: string) => {
    if (startName !== undefined) setInput(QUICK_SPECS[kind].nameField, startName);
    setFailed(null);
    setOpen(kind);
  };

  const create = async (kind: QuickKind) => {
    const spec = QUICK_SPECS[kind];
    if (busy || String(inputs[spec.nameField]).trim() === '') return;
    setBusy(kind);
    setFailed(null);
    try {
      const record = { organization_id: normalizeId(activeOrganization?.id), ...spec.record(inputs) };
      const saved = await guardedCatalogWrite(permissions, 'edit', () => spec.save(adapterOf(), record));
      setInputs((now) => ({ ...now, ...Object.fromEntries(spec.clears.map((field) => [field, EMPTY_INPUTS[field]])) }));
      setOpen(null);
      onCreated(spec.list, saved);
    } catch (error) {
      console.error(spec.failure, error);
      setFailed(error instanceof CatalogWriteDenied ? 'denied' : 'error');
    } finally {
      setBusy(null);
    }
  };

  return { open, busy, failed, inputs, setInput, openDialog, close: () => setOpen(null), create };
}

export type QuickCreate = ReturnType<typeof useQuickCreate>;
