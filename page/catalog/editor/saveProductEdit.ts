// One press of the editor's save: the product, the deletion of dropped variants and every row, as one
// call of the store. Each record the store reports as stored is handed back, so that a save repeated
// after a failure half-way updates what is already there instead of creating it again.
import type { Permissions } from '../../account/roles';
import type { StorageAdapter } from '../../store/adapter/operations';
import type { StoredStep } from '../catalog-operations';
import { normalizeId, type StoredRecord } from '../../store/records';
import { guardedCatalogWrite } from '../attributes/catalogWriteGuard';
import { announceProductsChanged } from '../catalog-records';
import { rowKey, variantRecord, type EditorRow } from './editorRows';
import { productRecord, type ProductForm } from './productForm';

export interface ProductEditSave {
  form: ProductForm;
  rows: readonly EditorRow[];
  deleteIds: readonly number[];
  /** The stored product: the edited one, or the one an earlier failed save already created. */
  productId?: number;
  organizationId: number | undefined;
  warehouseId?: number;
  locationId?: number;
  warehouses: readonly StoredRecord[];
}

export interface SaveProgress {
  productSaved(id: number): void;
  rowSaved(key: string, id: number): void;
  variantDeleted(id: number): void;
}

export class MissingTitle extends Error {
  constructor() {
    super('A product needs a title');
    this.name = 'MissingTitle';
  }
}

/** The chosen warehouse, else the first loaded one, else 1 (the store then picks or makes one). */
export function stockWarehouse(chosen: number | undefined, warehouses: readonly StoredRecord[]): number {
  if (chosen !== undefined && chosen > 0) return chosen;
  return normalizeId(warehouses[0]?.id) ?? 1;
}

export async function saveProductEdit(adapter: StorageAdapter, permissions: Partial<Permissions>, save: ProductEditSave, progress: SaveProgress): Promise<number> {
  if (save.form.title.trim() === '') throw new MissingTitle();
  const product = productRecord(save.form, save.productId, save.organizationId);
  const keys = save.rows.map(rowKey);
  const variants = save.rows.map((row) => variantRecord(row, save.productId, save.organizationId));
  const onStored = (step: StoredStep) => {
    if (step.kind === 'product') {
      const id = normalizeId(step.record.id);
      if (id !== undefined) progress.productSaved(id);
    } else if (step.kind === 'variant') {
      const id = normalizeId(step.record.id);
      const key = keys[step.index];
      if (id !== undefined && key !== undefined) progress.rowSaved(key, id);
    } else if (step.kind === 'deleted') {
      const id = normalizeId(step.id);
      if (id !== undefined) progress.variantDeleted(id);
    } else {
      console.warn('[ProductEditView] Delete variant warning:', step.error);
    }
  };
  const saved = await guardedCatalogWrite(permissions, 'edit', () =>
    adapter.saveProductWithVariants(product, variants, stockWarehouse(save.warehouseId, save.warehouses), save.locationId, {
      deleteVariantIds: save.deleteIds,
      onStored,
    }),
  );
  const productId = normalizeId(saved.id) ?? save.productId!;
  announceProductsChanged({ updatedId: productId });
  return productId;
}
