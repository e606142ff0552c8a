// The product editor's general fields: what a stored product fills in, and the record a save sends.
import { normalizeId, type StoredRecord } from '../../store/records';
import { PRODUCT_STATUSES, type ProductStatus } from '../catalog-records';

export type RefId = number | '';

export interface ProductForm {
  title: string;
  slug: string;
  brandId: RefId;
  categoryId: RefId;
  collectionId: RefId;
  seasonId: RefId;
  sizeGuideTemplateId: RefId;
  mainImage: string;
  tags: string;
  sort: number | '';
  description: string;
  status: ProductStatus;
}

export const EMPTY_PRODUCT_FORM: ProductForm = {
  title: '',
  slug: '',
  brandId: '',
  categoryId: '',
  collectionId: '',
  seasonId: '',
  sizeGuideTemplateId: '',
  mainImage: '',
  tags: '',
  sort: 0,
  description: '',
  status: 'published',
};

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/** A reference as the form holds it: a number, an expanded record by its id, else empty. */
export function refIdOf(value: unknown): RefId {
  if (value && typeof value === 'object') return normalizeId((value as StoredRecord).id) ?? '';
  return normalizeId(value) ?? '';
}

/** A media reference as text: a text unchanged, an object by its id. */
export function mediaRefOf(value: unknown): string {
  if (typeof value === 'string') return value;
  if (value && typeof value === 'object' && (value as StoredRecord).id !== undefined) return String((value as StoredRecord).id);
  return '';
}

export function formFromProduct(product: StoredRecord): ProductForm {
  const sort = Number(product.sort);
  return {
    title: text(product.title),
    slug: text(product.slug),
    brandId: refIdOf(product.brand_id),
    categoryId: refIdOf(product.category_id),
    collectionId: refIdOf(product.collection_id),
    seasonId: refIdOf(product.season_id),
    sizeGuideTemplateId: refIdOf(product.size_guide_template_id),
    mainImage: mediaRefOf(product.main_image),
    tags: text(product.tags),
    sort: product.sort === undefined || product.sort === null || !Number.isFinite(sort) ? 0 : sort,
    description: text(product.description),
    status: (PRODUCT_STATUSES as readonly string[]).includes(String(product.status)) ? (product.status as ProductStatus) : 'published',
  };
}

/** The typed slug, else the title lower-cased with each run of white space made one "-". */
export function slugFor(slug: string, title: string): string {
  const typed = slug.trim();
  return typed !== '' ? typed : title.trim().toLowerCase().replace(/\s+/g, '-');
}

const positive = (id: RefId) => (typeof id === 'number' && id > 0 ? id : undefined);

/** The record a save sends: empty references, tags and description are left out. */
export function productRecord(form: ProductForm, productId: number | undefined, organizationId: number | undefined): StoredRecord {
  const record: StoredRecord = {
    ...(productId !== undefined ? { id: productId } : {}),
    organization_id: organizationId,
    title: form.title.trim(),
    slug: slugFor(form.slug, form.title),
  };
  const references: Array<[string, RefId]> = [
    ['brand_id', form.brandId],
    ['category_id', form.categoryId],
    ['collection_id', form.collectionId],
    ['season_id', form.seasonId],
    ['size_guide_template_id', form.sizeGuideTemplateId],
  ];
  for (const [field, id] of references) if (positive(id) !== undefined) record[field] = positive(id);
  record.main_image = form.mainImage.trim() || null;
  if (form.tags.trim()) record.tags = form.tags.trim();
  record.sort = form.sort === '' ? 0 : Number(form.sort) || 0;
  if (form.description.trim()) record.description = form.description.trim();
  record.status = form.status;
  return record;
}

/** A size-guide template's label: its name, else title, else template name, else "Template #" and the id. */
export function templateLabel(template: StoredRecord, isPersian: boolean): string {
  for (const field of ['name', 'title', 'template_name']) {
    const value = template[field];
    if (typeof value === 'string' && value !== '') return value;
  }
  return `${isPersian ? 'قالب شماره' : 'Template #'} ${String(template.id)}`;
}
