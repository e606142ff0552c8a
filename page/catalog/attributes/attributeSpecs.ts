// How each attribute screen reads its store, fills its form and builds the record it saves.
import { DEFAULT_HEX } from '../catalog-records';
import type { StoredRecord } from '../../store/records';
import { formStatusOf, referenceText, slugOf, sortOf, textOf, type FormValues } from './attributeForm';
import type { AttributeCatalogSpec } from './useAttributeCatalog';

const listOf = (organizationId: unknown) => ({ organization_id: organizationId });
const sortText = (value: unknown) => String(Number.isFinite(Number(value)) && value !== null && value !== '' ? Number(value) : 0);
const texts = (plural: string, singular: string): AttributeCatalogSpec['texts'] => ({
  title: `${plural}Title`,
  subtitle: `${plural}Subtitle`,
  create: `create${singular}`,
  edit: `edit${singular}`,
  search: `search${plural[0]!.toUpperCase()}${plural.slice(1)}`,
  confirmDelete: `confirmDelete${singular}`,
});
const failures = (screen: string, plural: string, singular: string) => ({
  screen,
  loadingFailure: `[${screen}] Error loading ${plural}:`,
  savingFailure: `[${screen}] Error saving ${singular}:`,
});

export const NEW_CATEGORY: FormValues = { name: '', slug: '', parent_id: '', image: '', description: '', sort: '0', status: 'active' };
export const categoriesSpec: AttributeCatalogSpec = {
  ...failures('CategoriesView', 'categories', 'category'),
  texts: texts('categories', 'Category'),
  searchFields: ['slug'],
  list: (adapter, org) => adapter.getCategories(listOf(org)),
  save: (adapter, record) => adapter.saveCategory(record),
  remove: (adapter, id) => adapter.deleteCategory(id),
  formOf: (c) => ({
    name: textOf(c.name),
    slug: textOf(c.slug),
    parent_id: referenceText(c.parent_id),
    image: textOf(c.image),
    description: textOf(c.description),
    sort: sortText(c.sort),
    status: formStatusOf(c.status),
  }),
  build: (v) => ({
    name: v.name!,
    slug: slugOf(v.slug ?? '', v.name!),
    parent_id: v.parent_id ? Number(v.parent_id) : null,
    image: v.image ?? '',
    description: v.description ?? '',
    sort: sortOf(v.sort ?? ''),
    status: v.status,
  }),
};

export const NEW_COLLECTION: FormValues = { name: '', slug: '', image: '', description: '', sort: '0', status: 'active' };
export const collectionsSpec: AttributeCatalogSpec = {
  ...failures('CollectionsView', 'collections', 'collection'),
  texts: texts('collections', 'Collection'),
  searchFields: ['slug'],
  list: (adapter, org) => adapter.getCollections(listOf(org)),
  save: (adapter, record) => adapter.saveCollection(record),
  remove: (adapter, id) => adapter.deleteCollection(id),
  formOf: (c) => ({ name: textOf(c.name), slug: textOf(c.slug), image: textOf(c.image), description: textOf(c.description), sort: sortText(c.sort), status: formStatusOf(c.status) }),
  build: (v) => ({ name: v.name!, slug: slugOf(v.slug ?? '', v.name!), image: v.image ?? '', description: v.description ?? '', sort: sortOf(v.sort ?? ''), status: v.status }),
};

export const NEW_BRAND: FormValues = { name: '', code: '', logo: '', description: '', status: 'active' };
export const brandsSpec: AttributeCatalogSpec = {
  ...failures('BrandsView', 'brands', 'brand'),
  texts: texts('brands', 'Brand'),
  searchFields: ['code'],
  list: (adapter, org) => adapter.getBrands(listOf(org)),
  save: (adapter, record) => adapter.saveBrand(record),
  remove: (adapter, id) => adapter.deleteBrand(id),
  formOf: (b) => ({ name: textOf(b.name), code: textOf(b.code), logo: textOf(b.logo), description: textOf(b.description), status: formStatusOf(b.status) }),
  build: (v) => ({ name: v.name!, code: v.code ?? '', logo: v.logo ?? '', description: v.description ?? '', status: v.status }),
};

export const NEW_SEASON: FormValues = { name: '', code: '', start_date: '', end_date: '', status: 'active' };
const dateOrNull = (value: string | undefined) => (value === undefined || value.trim() === '' ? null : value);
export const seasonsSpec: AttributeCatalogSpec = {
  ...failures('SeasonsView', 'seasons', 'season'),
  texts: texts('seasons', 'Season'),
  searchFields: ['code'],
  list: (adapter, org) => adapter.getSeasons(listOf(org)),
  save: (adapter, record) => adapter.saveSeason(record),
  remove: (adapter, id) => adapter.deleteSeason(id),
  formOf: (s) => ({ name: textOf(s.name), code: textOf(s.code), start_date: textOf(s.start_date), end_date: textOf(s.end_date), status: formStatusOf(s.status) }),
  build: (v) => {
    const season: StoredRecord = { name: v.name!.trim(), start_date: dateOrNull(v.start_date), end_date: dateOrNull(v.end_date), status: v.status };
    const code = (v.code ?? '').trim();
    if (code !== '') season.code = code;
    return season;
  },
};

export const NEW_COLOR: FormValues = { name: '', code: '', hex: DEFAULT_HEX, status: 'active' };
export const colorsSpec: AttributeCatalogSpec = {
  ...failures('ColorsView', 'colors', 'color'),
  texts: texts('colors', 'Color'),
  searchFields: ['code', 'hex'],
  list: (adapter, org) => adapter.getColors(listOf(org)),
  save: (adapter, record) => adapter.saveColor(record),
  remove: (adapter, id) => adapter.deleteColor(id),
  formOf: (c) => ({ name: textOf(c.name), code: textOf(c.code), hex: textOf(c.hex) || DEFAULT_HEX, status: formStatusOf(c.status) }),
  build: (v) => ({ name: v.name!, code: v.code ?? '', hex: v.hex ?? DEFAULT_HEX, status: v.status }),
};

export const NEW_SIZE_GROUP: FormValues = { name: '', category: 'apparel', status: 'active' };
export const sizeGroupsSpec: AttributeCatalogSpec = {
  ...failures('SizeGroupsView', 'size groups', 'size group'),
  texts: texts('sizeGroups', 'SizeGroup'),
  searchFields: [],
  list: (adapter, org) => adapter.getSizeGroups(listOf(org)),
  save: (adapter, record) => adapter.saveSizeGroup(record),
  remove: (adapter, id) => adapter.deleteSizeGroup(id),
  formOf: (g) => ({ name: textOf(g.name), category: textOf(g.category) || 'apparel', status: formStatusOf(g.status) }),
  build: (v) => ({ name: v.name!, category: v.category, status: v.status }),
};

export const newSize = (groupId: string): FormValues => ({ name: '', code: '', size_group_id: groupId, sort: '0', status: 'active' });
export const sizesSpec: AttributeCatalogSpec = {
  ...failures('SizesView', 'sizes', 'size'),
  texts: texts('sizes', 'Size'),
  searchFields: ['code'],
  list: (adapter, org) => adapter.getSizes(listOf(org)),
  related: (adapter, org) => adapter.getSizeGroups(listOf(org)),
  save: (adapter, record) => adapter.saveSize(record),
  remove: (adapter, id) => adapter.deleteSize(id),
  formOf: (s) => ({ name: textOf(s.name), code: textOf(s.code), size_group_id: referenceText(s.size_group_id), sort: sortText(s.sort), status: formStatusOf(s.status) }),
  build: (v) => {
    const size: StoredRecord = { name: v.name!, code: (v.code ?? '') !== '' ? v.code : v.name, sort: sortOf(v.sort ?? ''), status: v.status };
    if (v.size_group_id) size.size_group_id = Number(v.size_group_id);
    return size;
  },
};
