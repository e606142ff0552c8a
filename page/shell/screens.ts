// The screens the router can draw. Each business area adds its screen here when it lands; a route whose
// screen is missing shows the "not available yet" card inside the layout.
import type { ComponentType } from 'react';
import { SizeGuidesView } from '../sizeguides/SizeGuidesView';
import { OnlineCatalogAdminView } from '../storefront/OnlineCatalogAdminView';
import type { ScreenName } from './routes';
import { ProductsView } from '../catalog/products/ProductsView';
import { VariantsView } from '../catalog/products/VariantsView';
import { BrandsView, CategoriesView, CollectionsView, ColorsView, SeasonsView, SizeGroupsView, SizesView } from '../catalog/attributes';

// Each screen takes the inputs its route row passes (see screen-contracts.ts).
export type Screen = ComponentType<any>;

export const SCREENS: Partial<Record<ScreenName, Screen>> = {
  ProductsView,
  VariantsView,
  CategoriesView,
  CollectionsView,
  BrandsView,
  SeasonsView,
  ColorsView,
  SizeGroupsView,
  SizesView,
  SizeGuidesView,
  OnlineCatalogAdminView,
};
