export { BrandsView } from './BrandsView';
export { CategoriesView } from './CategoriesView';
export { CollectionsView } from './CollectionsView';
export { ColorsView } from './ColorsView';
export { SeasonsView } from './SeasonsView';
export { SizeGroupsView } from './SizeGroupsView';
export { SizesView } from './SizesView';
