// The life of an attribute screen: load the organization's records, search them, and create, edit and
// delete them through a dialog. Writes check the member's flags where they are made.
import { cloudFailureKind, cloudFailureKindText } from '../../i18n/failureText';
import { writeRefusalText } from '../../account/writeAccess';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatNumber, useTranslation, type TranslateFn } from '../../i18n';
import { RecordInUseError } from '../../store/errors';
import { confirmAction } from '../../shell/confirmAction';
import type { StorageAdapter } from '../../store/adapter/operations';
import { storageManager } from '../../store/storage';
import type { StoredRecord } from '../../store/records';
import { matchesAttributeSearch, organizationIdOf, type FormValues } from './attributeForm';
import { CatalogWriteDenied, guardedCatalogWrite, mayWriteCatalog } from './catalogWriteGuard';

export interface AttributeTexts {
  title: string;
  subtitle: string;
  create: string;
  edit: string;
  search: string;
  confirmDelete: string;
}

export interface AttributeCatalogSpec {
  /** Screen name, the tag of its log lines. */
  screen: string;
  texts: AttributeTexts;
  loadingFailure: string;
  savingFailure: string;
  /** Fields searched besides the name. */
  searchFields: readonly string[];
  list(adapter: StorageAdapter, organizationId: unknown): Promise<StoredRecord[]>;
  /** Records the screen also needs (the sizes' groups), loaded together with the list. */
  related?(adapter: StorageAdapter, organizationId: unknown): Promise<StoredRecord[]>;
  save(adapter: StorageAdapter, record: StoredRecord): Promise<StoredRecord>;
  remove(adapter: StorageAdapter, id: unknown): Promise<boolean>;
  /** The form of a stored record. */
  formOf(record: StoredRecord): FormValues;
  /** The fields the form writes (without id and organization). */
  build(values: FormValues): StoredRecord;
}

const IN_USE_KEYS: Record<string, string> = {
  product_variants: 'products.inUseByVariants',
  products: 'products.inUseByProducts',
  sizes: 'products.inUseBySizes',
  categories: 'products.inUseBySubcategories',
};

/** What a failed delete tells the user: who still uses the record and how many, else the general failure. */
export function deleteFailureText(error: unknown, t: TranslateFn, isPersian: boolean): string {
  if (error instanceof CatalogWriteDenied) return t('common.accessDenied', 'عدم دسترسی به این بخش');
  const refused = writeRefusalText(error, !isPersian);
  if (refused) return refused;
  if (error instanceof RecordInUseError && IN_USE_KEYS[error.usedBy]) return t(IN_USE_KEYS[error.usedBy]!, { count: formatNumber(error.count, isPersian) });
  return cloudFailureTextOf(error, isPersian) ?? t('common.errorOccurred', 'خطایی رخ داد. لطفاً دوباره تلاش کنید.');
}

/** What a cloud failure means (no connection, a refusal), in the user's language; undefined for another error. */
function cloudFailureTextOf(error: unknown, isPersian: boolean): string | undefined {
  const cloud = cloudFailureKind(error);
  return cloud ? cloudFailureKindText(cloud.kind, isPersian ? 'fa' : 'en', cloud.detail) : undefined;
}

export interface AttributeForm {
  editing: StoredRecord | null;
  values: FormValues;
}

export function useAttributeCatalog(spec: AttributeCatalogSpec, adapterOf: () => StorageAdapter = () => storageManager.getAdapter()) {
  const { t, isPersian, isRtl } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const [records, setRecords] = useState<StoredRecord[]>([]);
  const [related, setRelated] = useState<StoredRecord[]>([]);
  const [isLoading, setLoading] = useState(true);
  const [search, setSearch] = useState('');
  const [form, setForm] = useState<AttributeForm | null>(null);
  const [isSaving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState('');
  const [deleteError, setDeleteError] = useState('');
  const specRef = useRef(spec);
  specRef.current = spec;
  const organizationId = activeOrganization?.id;

  const reload = useCallback(async () => {
    setLoading(true);
    try {
      const { list, related: relatedOf } = specRef.current;
      const adapter = adapterOf();
      const [loaded, loadedRelated] = await Promise.all([list(adapter, organizationId), relatedOf?.(adapter, organizationId) ?? []]);
      setRecords(loaded);
      setRelated(loadedRelated);
    } catch (error) {
      console.error(specRef.current.loadingFailure, error);
    } finally {
      setLoading(false);
    }
    // adapterOf is fixed for the screen's life
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [organizationId]);

  useEffect(() => {
    void reload();
  }, [reload]);

  const shown = useMemo(
    () => records.filter((record) => matchesAttributeSearch(record, search, spec.searchFields)),
    [records, search, spec.searchFields],
  );

  const openForm = (values: FormValues, editing: StoredRecord | null = null) => {
    setSaveError('');
    setForm({ editing, values });
  };
  const openEdit = (record: StoredRecord) => openForm(spec.formOf(record), record);
  const closeForm = () => setForm(null);
  const setField = (name: string, value: string) => setForm((open) => (open ? { ...open, values: { ...open.values, [name]: value } } : open));

  const submit = async () => {
    if (!form || isSaving || (form.values.name ?? '').trim() === '') return;
    setSaving(true);
    setSaveError('');
    const record: StoredRecord = { ...spec.build(form.values), organization_id: organizationIdOf(activeOrganization) };
    if (form.editing) record.id = form.editing.id;
    try {
      await guardedCatalogWrite(permissions, 'edit', () => spec.save(adapterOf(), record));
      setForm(null);
      await reload();
    } catch (error) {
      console.error(spec.savingFailure, error);
      setSaveError(
        error instanceof CatalogWriteDenied
          ? t('common.accessDenied', 'عدم دسترسی به این بخش')
          : writeRefusalText(error, !isPersian) ?? cloudFailureTextOf(error, isPersian) ?? t('common.errorOccurred', 'خطایی رخ داد. لطفاً دوباره تلاش کنید.'),
      );
    } finally {
      setSaving(false);
    }
  };

  const remove = async (record: StoredRecord) => {
    setDeleteError('');
    if (!(await confirmAction(t(`products.${spec.texts.confirmDelete}`)))) return;
    try {
      await guardedCatalogWrite(permissions, 'delete', () => spec.remove(adapterOf(), record.id));
      await reload();
    } catch (error) {
      console.error(`[${spec.screen}] Error deleting:`, error);
      setDeleteError(deleteFailureText(error, t, isPersian));
    }
  };

  return {
    t,
    isPersian,
    isRtl,
    records,
    related,
    shown,
    isLoading,
    search,
    setSearch,
    form,
    openForm,
    openEdit,
    closeForm,
    setField,
    submit,
    isSaving,
    saveError,
    remove,
    deleteError,
    dismissDeleteError: () => setDeleteError(''),
    mayEdit: mayWriteCatalog(permissions, 'edit'),
    mayDelete: mayWriteCatalog(permissions, 'delete'),
  };
}

export type AttributeCatalog = ReturnType<typeof useAttributeCatalog>;
