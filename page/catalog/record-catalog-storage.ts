// What the SQLite and localStorage catalog stores share. Every write is a unit of work of the engine:
// a variant with its stock, a product with its variants, a product delete with its variants and stock.
import type { ListOptions, PageOptions } from '../store/adapter/operations';
import type { ProductSaveOptions, VariantCodeCounts } from './catalog-operations';
import type { CollectionName } from '../store/collections';
import { checkFieldName } from '../store/matching';
import { paginate } from '../store/paging';
import type { FieldMatch, Page, RecordReader, RecordStore, UnitOfWork } from '../store/record-store';
import { isOwnRecord, listRecords } from '../store/record-family';
import { RecordInUseError } from '../store/errors';
import { getActiveOrgId, normalizeId, type StoredRecord } from '../store/records';
import { checkedProduct, checkedVariant } from '../store/value-checks';
import type { RecordInventoryStorage } from '../inventory/record-inventory-storage';
import {
  ATTRIBUTE_USERS,
  cleanSeason,
  droppedIds,
  foldReferences,
  NEW_RECORD_DEFAULTS,
  PRODUCT_READ_FIELDS,
  PRODUCT_REFERENCES,
  requestedStock,
  WITHOUT_ORGANIZATION,
  withImageRule,
  withStoredCodes,
  without,
  type AttributeCollection,
  type SizeGuideCollection,
} from './catalog-records';
import {
  byId,
  describeVariant,
  stockByVariant,
  stockByWarehouse,
  stockItemIn,
  variantsByProduct,
  withProductTotals,
} from './catalog-read-fields';
import { setVariantStock } from './variant-stock';
import { carriesCode, CODE_CARRIERS, codeSpellings, freeSku, lookupCode } from './variant-codes';

type R = StoredRecord;
type Id = unknown;

const nowIso = () => new Date().toISOString();

/** Where the two local catalog stores differ. */
export interface CatalogFlavour {
  /** Organization of a new record that names none. */
  defaultOrganization(): number;
  /** Fields a new record of the collection gets besides the shared defaults. */
  newRecordExtras(collection: CollectionName, id: number): R;
  /** Fields an update of the collection stamps. */
  updateStamp(collection: CollectionName): R;
  /** Code of the main warehouse a variant's first stock creates. */
  mainWarehouseCode: string;
  /** Whether deleting a variant also removes its movements from the journal. */
  deletesMovements: boolean;
  /** Whether the measurements and values of no template are all of them (else none). */
  allWithoutTemplate: boolean;
  /** Whether a new product without slug gets "prod-" + its id. */
  slugsNewProducts: boolean;
  /** The variants (id, product) of the products and those variants' stock (variant, quantity), in one read; null when it cannot. */
  variantsWithStock?(productIds: readonly number[], organizationId?: number): Promise<{ variants: R[]; stock: R[] } | null>;
  /** Reads only some fields of a collection's records in scope (an engine that can, does it cheaply). */
  readFields?(collection: CollectionName, fields: readonly string[], organizationId?: number): Promise<R[]>;
  /**
   * Variants whose SKU or barcode is the lower-cased code, through the engine's index, with what describes
   * them (read in the same turn, so they cross to the database together); null when it cannot.
   */
  variantsByCode?(code: string, organizationId?: number): Promise<CodeScan | null>;
}

/** What describes a few variants: their products (title, main image), the colours, sizes and their stock records. */
export interface DescribingReads {
  products: R[];
  colors: R[];
  sizes: R[];
  stock: R[];
}

/** The variants carrying a code (and maybe others), with the reads that describe them. */
export interface CodeScan extends DescribingReads {
  variants: R[];
}

/** Fields of a product and of a stock record that describing a variant reads. */
export const DESCRIBED_PRODUCT_FIELDS = ['title', 'main_image'];
export const DESCRIBED_STOCK_FIELDS = ['id', 'variant_id', 'warehouse_id', 'quantity', 'reserved_quantity', 'damaged_quantity'];

const STOCK_TOTAL_FIELDS = ['variant_id', 'quantity'];
/** A page size that holds every record. */
const EVERY = Number.MAX_SAFE_INTEGER;

/** A reference to the id as stored: a number or its text. */
const referenceForms = (id: number | undefined) => (id === undefined ? [] : [id, String(id)]);

/** The id a save keeps: a positive whole number given by the caller; none makes a new record. */
export function keptId(record: R): number | undefined {
  const id = normalizeId(record.id);
  return id !== undefined && Number.isInteger(id) ? id : undefined;
}

/** Records whose reference field holds the id, stored as a number or as its text. */
export async function findByReferenceId(reader: RecordReader, collection: CollectionName, field: string, id: number, organizationId?: number): Promise<R[]> {
  const [asNumber, asText] = await Promise.all([
    reader.find(collection, { [field]: id }, organizationId),
    reader.find(collection, { [field]: String(id) }, organizationId),
  ]);
  return [...asNumber, ...asText];
}

const VARIANT_REFERENCES = ['product_id', 'color_id', 'size_id'];
const ATTRIBUTE_REFERENCES = ['parent_id', 'size_group_id', 'template_id', 'size_id', 'measurement_id'];
/** Display fields a caller may hand back with a variant; the readers compute them. */
const VARIANT_CARRIED = ['stock_quantity', 'warehouse_stock', 'product_main_image', 'color', 'size', 'product', '_tempId'];

export abstract class RecordCatalogStorage {
  protected constructor(
    readonly engine: RecordStore,
    protected readonly inventory: RecordInventoryStorage,
    protected readonly flavour: CatalogFlavour,
  ) {}

  /** The list rule of every store: the option's organization, else the active one; none for one not found. */
  private scope(options?: ListOptions): { organizationId?: number; none?: boolean } {
    const organizationId = getActiveOrgId(options);
    return { organizationId, none: organizationId === undefined && !!options && 'organization_id' in options };
  }

  private readFields(collection: CollectionName, fields: readonly string[], organizationId?: number): Promise<R[]> {
    return this.flavour.readFields ? this.flavour.readFields(collection, fields, organizationId) : this.engine.getItems(collection, organizationId);
  }

  // ----- products

  async getProducts(options?: ListOptions): Promise<R[]> {
    const { organizationId, none } = this.scope(options);
    if (none) return [];
    const search = typeof options?.search === 'string' ? options.search.trim() : '';
    const [products, variants, stock, found] = await Promise.all([
      this.engine.getItems('products', organizationId),
      this.readFields('product_variants', ['product_id'], organizationId),
      this.readFields('inventory_items', STOCK_TOTAL_FIELDS, organizationId),
      search ? this.engine.queryPage('products', { organizationId, searched: search, limit: EVERY }) : null,
    ]);
    const variantsOf = variantsByProduct(variants);
    const foundIds = found && new Set(found.items.map((p) => normalizeId(p.id)));
    const kept = foundIds ? products.filter((p) => foundIds.has(normalizeId(p.id))) : products;
    const stockOf = stockByVariant(stock);
    return kept.map((p) => withProductTotals(p, variantsOf, stockOf));
  }

  /** One page of the organization's products: filtered, searched, counted and paged by the engine. */
  async getPaginatedProducts(options: PageOptions): Promise<Page> {
    const { organizationId, none } = this.scope(options);
    const where: FieldMatch = {};
    const category = normalizeId(options.category_id);
    if (category !== undefined) where.category_id = category;
    if (typeof options.status === 'string' && options.status && options.status !== 'all') where.status = options.status;
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    if (none) return paginate([], options);
    const page = await this.engine.queryPage('products', {
      organizationId,
      page: options.page,
      limit: options.limit,
      where,
      orderBy: orderOf(options.sort),
      ...(search ? { searched: search } : {}),
    });
    return { ...page, items: await this.withTotals(page.items, organizationId) };
  }

  /** Totals of a few products from set reads of their variants and those variants' stock. */
  private async withTotals(products: R[], organizationId?: number): Promise<R[]> {
    if (products.length === 0) return [];
    const ids = products.map((p) => normalizeId(p.id)).filter((id): id is number => id !== undefined);
    const { variants, stock } = (await this.flavour.variantsWithStock?.(ids, organizationId)) ?? (await this.variantsWithStock(ids, organizationId));
    return products.map((p) => withProductTotals(p, variantsByProduct(variants), stockByVariant(stock)));
  }

  private async variantsWithStock(productIds: readonly number[], organizationId?: number): Promise<{ variants: R[]; stock: R[] }> {
    const variants = await this.engine.findIn('product_variants', 'product_id', productIds.flatMap(referenceForms), organizationId, ['product_id']);
    const variantIds = variants.flatMap((v) => referenceForms(normalizeId(v.id)));
    const stock = variantIds.length > 0 ? await this.engine.findIn('inventory_items', 'variant_id', variantIds, undefined, STOCK_TOTAL_FIELDS) : [];
    return { variants, stock };
  }

  async getProductById(id: Id): Promise<R | null> {
    const wanted = keptId({ id });
    if (wanted === undefined) return null;
    const product = await this.engine.getItemById('products', wanted);
    if (!product || !isOwnRecord(product)) return null;
    const [withFields] = await this.withTotals([product]);
    return withFields ?? null;
  }

  saveProduct(product: R, outer?: UnitOfWork): Promise<R> {
    return this.engine.unitOfWork((unit) => this.saveProductIn(unit, product), outer);
  }

  /** Organization of a new record: the one it names, else the active one; refused without either. */
  private ownerOf(given: R): number {
    return normalizeId(given.organization_id) ?? this.flavour.defaultOrganization();
  }

  private async saveProductIn(unit: UnitOfWork, product: R): Promise<R> {
    product = checkedProduct(product, keptId(product) === undefined);
    const given = foldReferences(without(product, [...PRODUCT_READ_FIELDS, 'variants']), PRODUCT_REFERENCES);
    const kept = keptId(product);
    const stored = kept === undefined ? null : await unit.getItemById('products', kept);
    const id = kept ?? (await unit.nextId('products'));
    const merged: R = stored
      ? { ...stored, ...given, id, date_updated: nowIso() }
      : {
          organization_id: this.ownerOf(given),
          status: 'published',
          date_created: nowIso(),
          ...this.flavour.newRecordExtras('products', id),
          ...given,
          id,
        };
    if (!stored && !merged.slug && this.flavour.slugsNewProducts) merged.slug = `prod-${id}`;
    return unit.put('products', withImageRule(merged, given, 'main_image', stored));
  }

  /**
   * The product, the deletion of dropped variants and its variants as one unit: either all of them are
   * stored or none. Only variants of this product are deleted, and never one that is saved in the same call.
   */
  async saveProductWithVariants(product: R, variants: R[] = [], warehouseId?: Id, locationId?: Id, options: ProductSaveOptions = {}): Promise<R> {
    const deleted: number[] = [];
    const result = await this.engine.unitOfWork(async (unit) => {
      const saved = await this.saveProductIn(unit, product);
      const productId = normalizeId(saved.id);
      for (const id of droppedIds(options.deleteVariantIds, variants)) {
        const stored = await unit.getItemById('product_variants', id);
        if (stored && normalizeId(stored.product_id) !== productId) continue;
        await this.removeVariantIn(unit, id);
        deleted.push(id);
      }
      const savedVariants: R[] = [];
      for (const variant of variants) {
        savedVariants.push(await this.saveVariantIn(unit, { organization_id: saved.organization_id, ...variant, product_id: saved.id }, warehouseId, locationId));
      }
      return { ...saved, variants: savedVariants };
    });
    // Reported only after the commit: before it nothing is stored for good.
    const { variants: savedVariants, ...saved } = result as R & { variants: R[] };
    options.onStored?.({ kind: 'product', record: saved });
    for (const id of deleted) options.onStored?.({ kind: 'deleted', id });
    savedVariants.forEach((record, index) => options.onStored?.({ kind: 'variant', index, record }));
    return result;
  }

  /** Removes the product, its variants (of any organization) and their stock records together. */
  async deleteProduct(id: Id): Promise<boolean> {
    const wanted = keptId({ id });
    await this.engine.unitOfWork(async (unit) => {
      unit.remove('products', id);
      if (wanted === undefined) return;
      for (const variant of await findByReferenceId(unit, 'product_variants', 'product_id', wanted)) {
        await this.removeVariantIn(unit, variant.id);
      }
    });
    return true;
  }

  // ----- variants

  async getVariants(options?: ListOptions): Promise<R[]> {
    const { organizationId, none } = this.scope(options);
    if (none) return [];
    const [variants, products, colors, sizes, stock] = await Promise.all([
      this.engine.getItems('product_variants', organizationId),
      this.readFields('products', ['title'], organizationId),
      this.engine.getItems('colors', organizationId),
      this.engine.getItems('sizes', organizationId),
      this.readFields('inventory_items', STOCK_TOTAL_FIELDS, organizationId),
    ]);
    const lookups = { products: byId(products), colors: byId(colors), sizes: byId(sizes), stock: stockByVariant(stock) };
    return variants.map((v) => describeVariant(v, lookups));
  }

  async getVariantsByProductId(productId: Id): Promise<R[]> {
    const wanted = normalizeId(productId) ?? Number(productId);
    if (!Number.isFinite(wanted)) return [];
    const organizationId = getActiveOrgId();
    const variants = await findByReferenceId(this.engine, 'product_variants', 'product_id', wanted, organizationId);
    return this.describeFew([...variants].sort((a, b) => Number(a.id) - Number(b.id)), organizationId);
  }

  /** Variants whose SKU or barcode is the code, ignoring case and the digit set (the till's scan). */
  async findVariantsByCode(code: string, options?: ListOptions): Promise<R[]> {
    const { organizationId, none } = this.scope(options);
    const wanted = lookupCode(code);
    if (none || !wanted) return [];
    const scan = await this.flavour.variantsByCode?.(wanted, organizationId);
    let found = scan?.variants;
    if (!found) {
      const spellings = codeSpellings(code);
      const [bySku, byBarcode] = await Promise.all([
        this.engine.findIn('product_variants', 'sku', spellings, organizationId),
        this.engine.findIn('product_variants', 'barcode', spellings, organizationId),
      ]);
      const seen = new Set<unknown>();
      found = [...bySku, ...byBarcode].filter((v) => !seen.has(v.id) && seen.add(v.id));
    }
    const exact = found.filter((v) => carriesCode(v, wanted)).sort((a, b) => Number(a.id) - Number(b.id));
    const warehouse = normalizeId(options?.warehouse_id);
    return scan ? describeWith(exact, scan, warehouse) : this.describeFew(exact, organizationId, warehouse);
  }

  /** Counted by the engine, read together: no variant is read. */
  async countVariantsWithCode(options?: ListOptions): Promise<VariantCodeCounts> {
    const { organizationId, none } = this.scope(options);
    if (none) return { all: 0, withCode: 0 };
    const [all, ...carriers] = await Promise.all(
      [undefined, ...CODE_CARRIERS].map((filled) => this.engine.queryPage('product_variants', { organizationId, limit: 1, ...(filled ? { filled } : {}) })),
    );
    return { all: all!.totalCount, withCode: carriers.reduce((sum, page) => sum + page.totalCount, 0) };
  }

  /**
   * One page of the organization's variants, newest first (`sort: 'id'`: in the order made), searched and
   * paged by the engine, narrowed to a product, or to the products of a brand or category; with
   * `warehouse_id`, each carries its stock record there from the page's own read.
   */
  async getPaginatedVariants(options: PageOptions): Promise<Page> {
    const { organizationId, none } = this.scope(options);
    if (none) return paginate([], options);
    const search = typeof options.search === 'string' ? options.search.trim() : '';
    const products = await this.productsNarrowedTo(options, organizationId);
    const page = await this.engine.queryPage('product_variants', {
      organizationId,
      page: options.page,
      limit: options.limit,
      ...(options.sort === 'id' ? { orderBy: { field: 'id', direction: 'asc' as const } } : {}),
      ...(options.totalCap !== undefined ? { totalCap: options.totalCap } : {}),
      ...(search ? { searched: search } : {}),
      ...(products ? { whereIn: { product_id: products.flatMap(referenceForms) } } : {}),
    });
    return { ...page, items: await this.describeFew(page.items, organizationId, normalizeId(options.warehouse_id)) };
  }

  /** The products a variant list is narrowed to by `product_id`, `brand_id` and `category_id`; undefined for all. */
  private async productsNarrowedTo(options: PageOptions, organizationId?: number): Promise<number[] | undefined> {
    const product = normalizeId(options.product_id);
    const brand = normalizeId(options.brand_id);
    const category = normalizeId(options.category_id);
    if (brand === undefined && category === undefined) return product === undefined ? undefined : [product];
    // Products are few beside their variants: those of the category (or brand) are read, the other filters checked on them.
    const [field, id] = category !== undefined ? ['category_id', category] : ['brand_id', brand!];
    const found = await this.engine.findIn('products', field, [id, String(id)], organizationId, ['id', 'brand_id', 'category_id']);
    return found
      .filter((p) => (brand === undefined || normalizeId(p.brand_id) === brand) && (product === undefined || normalizeId(p.id) === product))
      .map((p) => normalizeId(p.id))
      .filter((id): id is number => id !== undefined);
  }

  /**
   * The read-time fields of a few variants: their products' titles, the names and their stock, read
   * together; with a warehouse, also each one's stock record there.
   */
  private async describeFew(variants: R[], organizationId?: number, warehouse?: number): Promise<R[]> {
    if (variants.length === 0) return [];
    const productIds = [...new Set(variants.map((v) => normalizeId(v.product_id)).filter((id): id is number => id !== undefined))];
    const [products, colors, sizes, stock] = await Promise.all([
      this.engine.findIn('products', 'id', productIds, undefined, DESCRIBED_PRODUCT_FIELDS),
      this.engine.getItems('colors', organizationId),
      this.engine.getItems('sizes', organizationId),
      this.engine.findIn('inventory_items', 'variant_id', variants.flatMap((v) => referenceForms(normalizeId(v.id))), undefined, DESCRIBED_STOCK_FIELDS),
    ]);
    return describeWith(variants, { products, colors, sizes, stock }, warehouse);
  }

  /**
   * Saves the variant; a given `stock_quantity` becomes its on-hand stock in one warehouse of its
   * organization, in the same unit of work.
   */
  saveVariant(variant: R, warehouseId?: Id, locationId?: Id, outer?: UnitOfWork): Promise<R> {
    return this.engine.unitOfWork((unit) => this.saveVariantIn(unit, variant, warehouseId, locationId), outer);
  }

  private async saveVariantIn(unit: UnitOfWork, variant: R, warehouseId?: Id, locationId?: Id): Promise<R> {
    const stockWanted = requestedStock(variant.stock_quantity);
    const kept = keptId(variant);
    const organization = normalizeId(variant.organization_id) ?? (kept === undefined ? this.flavour.defaultOrganization() : normalizeId((await unit.getItemById('product_variants', kept))?.organization_id));
    const given = await checkedVariant(withStoredCodes(foldReferences(without(variant, VARIANT_CARRIED), VARIANT_REFERENCES)), kept, async (sku) =>
      (await unit.find('product_variants', { sku }, organization)).filter((v) => normalizeId(v.organization_id) === organization).map((v) => normalizeId(v.id) ?? 0),
    );
    const stored = kept === undefined ? null : await unit.getItemById('product_variants', kept);
    const id = kept ?? (await unit.nextId('product_variants'));
    let merged: R;
    if (stored) {
      const { color_id: _c, size_id: _s, ...rest } = stored;
      merged = { ...rest, ...given, id, product_id: given.product_id ?? stored.product_id, date_updated: nowIso() };
    } else {
      merged = { organization_id: this.ownerOf(given), product_id: 0, status: 'published', date_created: nowIso(), ...given, id };
      if (!merged.sku) merged.sku = await freeSku((code) => this.skuTaken(unit, code, normalizeId(merged.organization_id)));
    }
    const saved = unit.put('product_variants', withImageRule(merged, given, 'image', stored));
    if (stockWanted === null) return saved;
    await setVariantStock(unit, this.inventory, saved, stockWanted, {
      warehouseId,
      locationId,
      mainWarehouse: { code: this.flavour.mainWarehouseCode, organizationDefault: normalizeId(saved.organization_id) ?? this.flavour.defaultOrganization() },
    });
    return { ...saved, stock_quantity: stockWanted };
  }

  private async skuTaken(unit: UnitOfWork, sku: string, organizationId?: number): Promise<boolean> {
    return (await unit.find('product_variants', { sku }, organizationId)).length > 0;
  }

  async deleteVariant(id: Id): Promise<boolean> {
    await this.engine.unitOfWork((unit) => this.removeVariantIn(unit, id));
    return true;
  }

  /** The variant and its stock records go; its movements stay in the journal unless the flavour removes them. */
  private async removeVariantIn(unit: UnitOfWork, id: Id): Promise<void> {
    unit.remove('product_variants', id);
    const wanted = keptId({ id });
    if (wanted === undefined) return;
    for (const record of await findByReferenceId(unit, 'inventory_items', 'variant_id', wanted)) unit.remove('inventory_items', record.id);
    if (!this.flavour.deletesMovements) return;
    for (const movement of await findByReferenceId(unit, 'inventory_movements', 'variant_id', wanted)) unit.remove('inventory_movements', movement.id);
  }

  // ----- attribute and size-guide records

  private getAttributes(collection: AttributeCollection | 'size_guide_templates', options?: ListOptions): Promise<R[]> {
    return listRecords(this.engine, collection, options);
  }

  /** Updates the stored record with the given fields, or creates one from the defaults. */
  protected saveRecord(collection: AttributeCollection | SizeGuideCollection, record: R): Promise<R> {
    return this.engine.unitOfWork(async (unit) => {
      const given = foldReferences(collection === 'seasons' ? cleanSeason(record) : record, ATTRIBUTE_REFERENCES);
      const kept = keptId(record);
      const stored = kept === undefined ? null : await unit.getItemById(collection, kept);
      const id = kept ?? (await unit.nextId(collection));
      if (stored) return unit.put(collection, { ...stored, ...given, ...this.flavour.updateStamp(collection), id });
      const owner = WITHOUT_ORGANIZATION.has(collection) ? {} : { organization_id: this.ownerOf(given) };
      const fresh: R = { ...owner, ...NEW_RECORD_DEFAULTS[collection], ...this.flavour.newRecordExtras(collection, id), ...given, id };
      if (collection === 'size_guide_templates' && !fresh.date_created) fresh.date_created = nowIso();
      return unit.put(collection, fresh);
    });
  }

  private deleteRecord(collection: SizeGuideCollection, id: Id): Promise<boolean> {
    return this.engine.deleteItem(collection, id);
  }

  /**
   * Deletes an attribute that no record refers to; one in use is kept and the refusal says by how many
   * records of which kind. Check and delete are one unit, so no variant can take it up in between.
   */
  private deleteAttribute(collection: AttributeCollection, id: Id): Promise<boolean> {
    return this.engine.unitOfWork(async (unit) => {
      const use = await this.attributeUse(unit, collection, id);
      if (use) throw new RecordInUseError(collection, id, use.collection, use.count);
      unit.remove(collection, id);
      return true;
    });
  }

  /** The first kind of record that refers to the attribute, with how many do; null when none does. */
  async attributeUse(reader: RecordReader, collection: AttributeCollection, id: Id): Promise<{ collection: string; count: number } | null> {
    const wanted = keptId({ id });
    if (wanted === undefined) return null;
    for (const user of ATTRIBUTE_USERS[collection]) {
      const users = await findByReferenceId(reader, user.collection, user.field, wanted);
      if (users.length > 0) return { collection: user.collection, count: users.length };
    }
    return null;
  }

  getCategories(options?: ListOptions) { return this.getAttributes('categories', options); }
  saveCategory(record: R) { return this.saveRecord('categories', record); }
  deleteCategory(id: Id) { return this.deleteAttribute('categories', id); }
  getCollections(options?: ListOptions) { return this.getAttributes('collections', options); }
  saveCollection(record: R) { return this.saveRecord('collections', record); }
  deleteCollection(id: Id) { return this.deleteAttribute('collections', id); }
  getBrands(options?: ListOptions) { return this.getAttributes('brands', options); }
  saveBrand(record: R) { return this.saveRecord('brands', record); }
  deleteBrand(id: Id) { return this.deleteAttribute('brands', id); }
  getSeasons(options?: ListOptions) { return this.getAttributes('seasons', options); }
  saveSeason(record: R) { return this.saveRecord('seasons', record); }
  deleteSeason(id: Id) { return this.deleteAttribute('seasons', id); }
  getColors(options?: ListOptions) { return this.getAttributes('colors', options); }
  saveColor(record: R) { return this.saveRecord('colors', record); }
  deleteColor(id: Id) { return this.deleteAttribute('colors', id); }
  getSizeGroups(options?: ListOptions) { return this.getAttributes('size_groups', options); }
  saveSizeGroup(record: R) { return this.saveRecord('size_groups', record); }
  deleteSizeGroup(id: Id) { return this.deleteAttribute('size_groups', id); }
  getSizes(options?: ListOptions) { return this.getAttributes('sizes', options); }
  saveSize(record: R) { return this.saveRecord('sizes', record); }
  deleteSize(id: Id) { return this.deleteAttribute('sizes', id); }

  getSizeGuideTemplates(options?: ListOptions) { return this.getAttributes('size_guide_templates', options); }
  saveSizeGuideTemplate(record: R) { return this.saveRecord('size_guide_templates', record); }
  /** Deleting a template leaves its measurements and values in place. */
  deleteSizeGuideTemplate(id: Id) { return this.deleteRecord('size_guide_templates', id); }
  saveSizeGuideMeasurement(record: R) { return this.saveRecord('size_guide_measurements', record); }
  deleteSizeGuideMeasurement(id: Id) { return this.deleteRecord('size_guide_measurements', id); }
  saveSizeGuideValue(record: R) { return this.saveRecord('size_guide_values', record); }
  deleteSizeGuideValue(id: Id) { return this.deleteRecord('size_guide_values', id); }

  /** The template of the active organization with that id, else null. */
  async getSizeGuideTemplateById(id: Id): Promise<R | null> {
    const wanted = keptId({ id });
    if (wanted === undefined) return null;
    const template = await this.engine.getItemById('size_guide_templates', wanted);
    return template && isOwnRecord(template) ? template : null;
  }

  getSizeGuideMeasurements(templateId?: Id): Promise<R[]> {
    return this.ofTemplate('size_guide_measurements', templateId);
  }

  /** A value stored as `value_exact` alone reads as its value. */
  async getSizeGuideValues(templateId?: Id): Promise<R[]> {
    const rows = await this.ofTemplate('size_guide_values', templateId);
    return rows.map((row) => (row.value === undefined || row.value === null) && row.value_exact !== undefined ? { ...row, value: Number(row.value_exact) } : row);
  }

  private async ofTemplate(collection: 'size_guide_measurements' | 'size_guide_values', templateId?: Id): Promise<R[]> {
    const wanted = normalizeId(templateId);
    if (wanted === undefined) return this.flavour.allWithoutTemplate ? this.engine.getItems(collection) : [];
    return findByReferenceId(this.engine, collection, 'template_id', wanted);
  }
}

/**
 * The read-time fields of variants from reads that hold at least their products and stock records: the
 * product's title, the names, the stock in all and per warehouse; with a warehouse, the stock record there.
 */
function describeWith(variants: R[], reads: DescribingReads, warehouse?: number): R[] {
  const { products, colors, sizes, stock } = reads;
  const lookups = { products: byId(products), colors: byId(colors), sizes: byId(sizes), stock: stockByVariant(stock) };
  const perWarehouse = stockByWarehouse(stock);
  return variants.map((v) => ({
    ...describeVariant(v, lookups),
    warehouse_stock: perWarehouse.get(normalizeId(v.id) ?? -1) ?? {},
    ...(warehouse !== undefined ? { warehouse_item: stockItemIn(stock, v.id, warehouse) } : {}),
  }));
}

/** The engine's order for a sort option ("-id", "title"…); unknown fields sort newest first. */
function orderOf(sort: unknown): { field: string; direction: 'asc' | 'desc' } | undefined {
  if (typeof sort !== 'string' || sort === '' || sort === '-id') return undefined;
  const desc = sort.startsWith('-');
  const field = desc ? sort.slice(1) : sort;
  try {
    return { field: checkFieldName(field), direction: desc ? 'desc' : 'asc' };
  } catch {
    return undefined;
  }
}
