// The catalog (products, variants and their value sets, size guides): the operations every storage adapter
// offers for them. Optional members are the operations that not every adapter offers; callers test for them
// first.
import type { ListOptions, SummaryOperations } from '../store/adapter/operations';
import type { StoredRecord } from '../store/records';

type R = StoredRecord;
type Id = unknown;

export interface VariantCodeCounts {
  all: number;
  withCode: number;
}

/** One record a product save has made durable (a store that writes one by one reports each at once). */
export type StoredStep =
  | { kind: 'product'; record: R }
  | { kind: 'variant'; index: number; record: R }
  | { kind: 'deleted'; id: Id }
  | { kind: 'deleteFailed'; id: Id; error: unknown };

export interface ProductSaveOptions {
  /** Variants of the product to delete in the same save. */
  deleteVariantIds?: readonly Id[];
  /** Told of each record once it is stored for good, so a caller can keep the ids if a later step fails. */
  onStored?: (step: StoredStep) => void;
}

export interface CatalogOperations {
  getProducts(options?: ListOptions): Promise<R[]>;
  getProductById(id: Id): Promise<R | null>;
  saveProduct(product: R): Promise<R>;
  /**
   * The product, the deletion of the given variants and the saving of the given variants together:
   * locally all or nothing; the cloud writes them one after another and reports each one it stored.
   */
  saveProductWithVariants(product: R, variants?: R[], warehouseId?: Id, locationId?: Id, options?: ProductSaveOptions): Promise<R>;
  deleteProduct(id: Id): Promise<boolean>;
  getVariants(options?: ListOptions): Promise<R[]>;
  getVariantsByProductId(productId: Id): Promise<R[]>;
  /**
   * Variants whose SKU or barcode is the code (ignoring case and the digit set), through an index. With
   * `warehouse_id`, each carries `warehouse_item`, its stock record there (null: none), from the same read.
   */
  findVariantsByCode(code: string, options?: ListOptions): Promise<R[]>;
  /** How many variants there are, and how many carry a code the shop matches: their SKU, else their barcode. */
  countVariantsWithCode(options?: ListOptions): Promise<VariantCodeCounts>;
  saveVariant(variant: R, warehouseId?: Id, locationId?: Id): Promise<R>;
  deleteVariant(id: Id): Promise<boolean>;
  getCategories(options?: ListOptions): Promise<R[]>;
  saveCategory(category: R): Promise<R>;
  deleteCategory(id: Id): Promise<boolean>;
  getCollections(options?: ListOptions): Promise<R[]>;
  saveCollection(collection: R): Promise<R>;
  deleteCollection(id: Id): Promise<boolean>;
  getBrands(options?: ListOptions): Promise<R[]>;
  saveBrand(brand: R): Promise<R>;
  deleteBrand(id: Id): Promise<boolean>;
  getSeasons(options?: ListOptions): Promise<R[]>;
  saveSeason(season: R): Promise<R>;
  deleteSeason(id: Id): Promise<boolean>;
  getColors(options?: ListOptions): Promise<R[]>;
  saveColor(color: R): Promise<R>;
  deleteColor(id: Id): Promise<boolean>;
  getSizeGroups(options?: ListOptions): Promise<R[]>;
  saveSizeGroup(group: R): Promise<R>;
  deleteSizeGroup(id: Id): Promise<boolean>;
  getSizes(options?: ListOptions): Promise<R[]>;
  saveSize(size: R): Promise<R>;
  deleteSize(id: Id): Promise<boolean>;
  getSizeGuideTemplates(options?: ListOptions): Promise<R[]>;
  /** SQLite and cloud adapters only. */
  getSizeGuideTemplateById?(id: Id): Promise<R | null>;
  saveSizeGuideTemplate(template: R): Promise<R>;
  deleteSizeGuideTemplate(id: Id): Promise<boolean>;
  getSizeGuideMeasurements(templateId?: Id): Promise<R[]>;
  saveSizeGuideMeasurement(measurement: R): Promise<R>;
  deleteSizeGuideMeasurement(id: Id): Promise<boolean>;
  getSizeGuideValues(templateId?: Id): Promise<R[]>;
  saveSizeGuideValue(value: R): Promise<R>;
  deleteSizeGuideValue(id: Id): Promise<boolean>;
}

/** A catalog store may also answer its paged lists itself (a faster path). */
export type CatalogStore = CatalogOperations & Partial<Pick<SummaryOperations, 'getPaginatedProducts' | 'getPaginatedVariants'>>;
