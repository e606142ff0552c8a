// The product editor's state: the lists it offers, the product's fields, the variant matrix and the
// chosen stock place, and the save. The rules live in productForm, editorRows and saveProductEdit.
import { failureReason } from '../../i18n/failureText';
import { writeRefusalText } from '../../account/writeAccess';
import { useCallback, useEffect, useRef, useState } from 'react';
import { useOrganization } from '../../account/OrganizationProvider';
import { formatNumber, useTranslation } from '../../i18n';
import { confirmAction } from '../../shell/confirmAction';
import type { StorageAdapter } from '../../store/adapter/operations';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import { CatalogWriteDenied, mayWriteCatalog } from '../attributes/catalogWriteGuard';
import { organizationIdOf } from '../attributes/attributeForm';
import {
  barcodesOf,
  carriesStock,
  EMPTY_MATRIX,
  newRowMaker,
  reselect,
  rowKey,
  rowsFromVariants,
  showWarehouse,
  stockedRowsText,
  type EditorRow,
  type Matrix,
} from './editorRows';
import { EMPTY_PRODUCT_FORM, formFromProduct, type ProductForm } from './productForm';
import { MissingTitle, saveProductEdit } from './saveProductEdit';
import { EMPTY_LISTS, loadEditedProduct, loadEditorLists, type EditorLists } from './editorLoad';
import { ValueError, valueErrorText } from '../../store/value-checks';
import { useNumberProblems } from '../../ui/NumberInput';
import { languageText } from '../../i18n/localTexts';

/** Told when the save is held by a number field that refuses its text. */
const HELD_BY_NUMBER = {
  fa: 'عددی که در فرم نوشته‌اید خوانده نمی‌شود؛ پیش از ذخیره، خانه‌ی قرمز را درست کنید.',
  en: 'A number in the form cannot be read; correct the field marked red before saving.',
};

export type { EditorLists };

export type ListName = keyof EditorLists;
export type RowField = 'image' | 'color_id' | 'size_id' | 'sku' | 'barcode' | 'price' | 'cost' | 'stock_quantity' | 'status';
export type BulkValues = { price: number | ''; cost: number | ''; stock: number | '' };

const distinctInOrder = (ids: Array<number | undefined>) => [...new Set(ids.filter((id): id is number => id !== undefined))];

export interface ProductEditorInputs {
  productId?: unknown;
  onBack: () => void;
  onSaved: () => void;
  adapterOf?: () => StorageAdapter;
}

export function useProductEditor({ productId, onBack, onSaved, adapterOf = () => storageManager.getAdapter() }: ProductEditorInputs) {
  const { t, isPersian } = useTranslation();
  const { activeOrganization, permissions } = useOrganization();
  const organizationId = organizationIdOf(activeOrganization);
  const editedId = normalizeId(productId);

  const [lists, setLists] = useState<EditorLists>(EMPTY_LISTS);
  const [form, setForm] = useState<ProductForm>(EMPTY_PRODUCT_FORM);
  const [matrix, setMatrixState] = useState<Matrix>(EMPTY_MATRIX);
  const [warehouseId, setWarehouseId] = useState<number | undefined>();
  const [locations, setLocations] = useState<StoredRecord[]>([]);
  const [locationId, setLocationId] = useState<number | undefined>();
  const [colorSearch, setColorSearch] = useState('');
  const [sizeSearch, setSizeSearch] = useState('');
  const [isLoading, setLoading] = useState(true);
  const [isSaving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState('');
  // The stored product this editor writes to: the edited one, or the one a failed save already created.
  const [storedProductId, setStoredProductId] = useState<number | undefined>(editedId);
  // Number fields whose text is refused: the save waits until none is, so no earlier value goes out instead.
  const numbers = useNumberProblems();
  const ready = useRef(false);
  // The latest state, for the steps that wait on a question or the store.
  const latest = useRef({ matrix, form, lists, warehouseId });
  latest.current = { matrix, form, lists, warehouseId };
  const setMatrix = (next: Matrix) => {
    latest.current.matrix = next;
    setMatrixState(next);
  };

  useEffect(() => {
    let live = true;
    ready.current = false;
    setLoading(true);
    setStoredProductId(editedId);
    const adapter = adapterOf();
    (async () => {
      try {
        const loadedLists = await loadEditorLists(adapter, activeOrganization?.id);
        if (!live) return;
        setLists(loadedLists);
        latest.current.lists = loadedLists;
        const firstWarehouse = normalizeId(loadedLists.warehouses[0]?.id);
        setWarehouseId(firstWarehouse);
        setLocationId(undefined);
        if (editedId === undefined) {
          setForm(EMPTY_PRODUCT_FORM);
          setMatrix(EMPTY_MATRIX);
        } else {
          const edited = await loadEditedProduct(adapter, editedId);
          if (edited && live) {
            setForm(formFromProduct(edited.product));
            const rows = rowsFromVariants(edited.variants, firstWarehouse);
            setMatrix({
              rows,
              colorIds: distinctInOrder(rows.map((r) => normalizeId(r.color_id))),
              sizeIds: distinctInOrder(rows.map((r) => normalizeId(r.size_id))),
              deleteIds: [],
            });
          }
        }
      } catch (error) {
        console.error('[ProductEditView] Error loading data:', error);
      } finally {
        if (live) {
          ready.current = true;
          setLoading(false);
        }
      }
    })();
    return () => {
      live = false;
    };
    // adapterOf is fixed for the editor's life
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [editedId, activeOrganization?.id]);

  useEffect(() => {
    let live = true;
    if (warehouseId === undefined) {
      setLocations([]);
      return;
    }
    adapterOf()
      .getWarehouseLocations({ warehouse_id: warehouseId })
      .then((found) => live && setLocations(found))
      .catch((error) => {
        console.warn('[ProductEditView] Error loading locations:', error);
        if (live) setLocations([]);
      });
    return () => {
      live = false;
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [warehouseId]);

  const setField = <K extends keyof ProductForm>(name: K, value: ProductForm[K]) => setForm((now) => ({ ...now, [name]: value }));

  /** Applies a new choice of colours and sizes; asks first when rows holding stock would go. */
  const choose = async (colorIds: number[], sizeIds: number[], colors = latest.current.lists.colors, sizes = latest.current.lists.sizes) => {
    if (!ready.current) return;
    const { matrix: now, form: typed } = latest.current;
    const maker = newRowMaker({ organizationId, slug: typed.slug, title: typed.title, colors, sizes, takenBarcodes: barcodesOf(now.rows) });
    const { matrix: next, stockedDrops } = reselect(now, colorIds, sizeIds, maker);
    if (stockedDrops.length > 0 && !(await confirmAction(question.current(stockedDrops)))) return;
    // The matrix may have moved on while the question was open.
    if (latest.current.matrix !== now) return;
    setMatrix(next);
  };

  const toggle = (ids: number[], id: number) => (ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id]);
  const allIds = (records: StoredRecord[]) => distinctInOrder(records.map((r) => normalizeId(r.id)));
  const chosenNow = () => latest.current.matrix;
  const selection = {
    toggleColor: (id: number) => choose(toggle(chosenNow().colorIds, id), chosenNow().sizeIds),
    toggleSize: (id: number) => choose(chosenNow().colorIds, toggle(chosenNow().sizeIds, id)),
    selectAllColors: () => choose(allIds(latest.current.lists.colors), chosenNow().sizeIds),
    deselectAllColors: () => choose([], chosenNow().sizeIds),
    selectAllSizes: () => choose(chosenNow().colorIds, allIds(latest.current.lists.sizes)),
    deselectAllSizes: () => choose(chosenNow().colorIds, []),
  };

  /** A record made by a quick-create dialog joins its list first; a colour or size also joins the choice. */
  const addCreated = (list: ListName, record: StoredRecord) => {
    const id = normalizeId(record.id);
    const old = latest.current.lists[list];
    const grown = list === 'colors' || list === 'sizes' ? [...old, record] : [record, ...old];
    const nextLists = { ...latest.current.lists, [list]: grown };
    latest.current.lists = nextLists;
    setLists(nextLists);
    if (id === undefined) return;
    const chosen: Partial<Record<ListName, keyof ProductForm>> = { categories: 'categoryId', collections: 'collectionId', seasons: 'seasonId', brands: 'brandId' };
    const field = chosen[list];
    if (field) setField(field, id as never);
    // The search that led to the inline add is done: the new one shows among the others.
    if (list === 'colors') setColorSearch('');
    if (list === 'sizes') setSizeSearch('');
    const { colorIds, sizeIds } = latest.current.matrix;
    if (list === 'colors') void choose([...colorIds, id], sizeIds, nextLists.colors, nextLists.sizes);
    if (list === 'sizes') void choose(colorIds, [...sizeIds, id], nextLists.colors, nextLists.sizes);
  };

  const question = useRef<(rows: readonly EditorRow[]) => string>(() => '');
  question.current = (rows) => t('products.confirmDropStockedVariants', stockedRowsText(rows, (n) => formatNumber(n, isPersian), isPersian));

  // Stable, so the table redraws only the line that changed.
  const updateRow = useCallback((index: number, field: RowField, value: unknown) => {
    const now = latest.current.matrix;
    const rows = now.rows.map((row, i) => (i === index ? { ...row, [field]: value, ...(field === 'stock_quantity' ? { _stockChanged: true } : {}) } : row));
    setMatrix({ ...now, rows });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  // Stable too; the question's text comes through a ref so a change of language keeps it stable.
  const deleteRow = useCallback(async (index: number) => {
    const now = latest.current.matrix;
    const row = now.rows[index];
    if (!row) return;
    if (carriesStock(row) && !(await confirmAction(question.current([row])))) return;
    if (latest.current.matrix !== now) return;
    const id = normalizeId(row.id);
    setMatrix({ ...now, rows: now.rows.filter((_, i) => i !== index), deleteIds: id === undefined || now.deleteIds.includes(id) ? now.deleteIds : [...now.deleteIds, id] });
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const applyBulk = ({ price, cost, stock }: BulkValues) => {
    const now = latest.current.matrix;
    const rows = now.rows.map((row) => ({
      ...row,
      ...(price !== '' ? { price } : {}),
      ...(cost !== '' ? { cost } : {}),
      ...(stock !== '' ? { stock_quantity: stock, _stockChanged: true } : {}),
    }));
    setMatrix({ ...now, rows });
  };

  const chooseWarehouse = (id: number | undefined) => {
    setWarehouseId(id);
    setLocationId(undefined);
    setMatrix({ ...latest.current.matrix, rows: showWarehouse(latest.current.matrix.rows, id) });
  };

  const save = async () => {
    if (isSaving) return;
    setSaveError('');
    if (form.title.trim() === '') {
      setSaveError(t('products.pleaseEnterProductTitle'));
      return;
    }
    if (numbers.anyRefused) {
      setSaveError(languageText(HELD_BY_NUMBER, !isPersian));
      return;
    }
    setSaving(true);
    const progress = {
      productSaved: (id: number) => setStoredProductId(id),
      rowSaved: (key: string, id: number) => {
        const now = latest.current.matrix;
        setMatrix({ ...now, rows: now.rows.map((row) => (rowKey(row) === key ? { ...row, id } : row)) });
      },
      variantDeleted: (id: number) => {
        const now = latest.current.matrix;
        setMatrix({ ...now, deleteIds: now.deleteIds.filter((x) => x !== id) });
      },
    };
    try {
      await saveProductEdit(
        adapterOf(),
        permissions,
        { form, rows: matrix.rows, deleteIds: matrix.deleteIds, productId: storedProductId, organizationId, warehouseId, locationId, warehouses: lists.warehouses },
        progress,
      );
      onSaved();
      onBack();
    } catch (error) {
      console.error('[ProductEditView] Error saving product & variants:', error);
      setSaveError(saveFailureText(error, t, isPersian));
    } finally {
      setSaving(false);
    }
  };

  return {
    isLoading,
    isSaving,
    saveError,
    mayEdit: mayWriteCatalog(permissions, 'edit'),
    editedId,
    lists,
    form,
    setField,
    matrix,
    selection,
    colorSearch,
    setColorSearch,
    sizeSearch,
    setSizeSearch,
    addCreated,
    updateRow,
    deleteRow,
    applyBulk,
    warehouseId,
    chooseWarehouse,
    locations,
    locationId,
    setLocationId,
    currency: typeof activeOrganization?.currency === 'string' ? activeOrganization.currency : 'TOMAN',
    organizationId,
    /** Hands a number field's refusals to the save; one name per field. */
    watchNumber: numbers.watch,
    save,
  };
}

export type ProductEditor = ReturnType<typeof useProductEditor>;

type Translate = ReturnType<typeof useTranslation>['t'];

/** The message of a failed save, in the interface's language. */
export function saveFailureText(error: unknown, t: Translate, isPersian: boolean): string {
  if (error instanceof MissingTitle) return t('products.pleaseEnterProductTitle');
  if (error instanceof CatalogWriteDenied) return t('common.accessDenied');
  const refused = writeRefusalText(error, !isPersian);
  if (refused) return refused;
  if (error instanceof ValueError) return valueErrorText(error, isPersian ? 'fa' : 'en');
  const detail = (error instanceof Error && error.message) || typeof error === 'string' ? failureReason(error, isPersian ? 'fa' : 'en') : isPersian ? 'خطای ناشناخته در ذخیره‌سازی' : 'Unknown error';
  return `${t('products.errorSavingProductAndVariants')}: ${detail}`;
}

export type { EditorRow };
