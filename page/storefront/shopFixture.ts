// A small shop for the storefront's tests: one published product with a size guide and stock, one draft,
// and secrets a visitor must never see (cost prices, exact stock, a picture by outside address).
export interface ShopSeed {
  orgId: number;
  name: string;
  slug: string;
  productId: number;
  draftId: number;
  sizeId: number;
  templateId: number;
  pictureId: string;
}

type Create = (collection: string, record: Record<string, unknown>) => Promise<{ id: number }>;

let counter = 0;

export async function seedShop(create: Create, label: string, enabled: boolean): Promise<ShopSeed> {
  counter += 1;
  const slug = `${label}-shop-${process.pid}-${counter}-${Date.now().toString(36)}`;
  const name = `Shop ${label}`;
  const pictureId = '0f8fad5b-d9cb-469f-a165-70867728950e';
  const org = await create('organizations', {
    name, slug, phone: '02188776655', status: 'active',
    settings: { bio: 'Hand-made <b>shirts</b>', whatsapp_number: '+98 912-000-1111', instagram: 'shop', catalog_enabled: enabled, secret_note: 'x' },
  });
  const organization_id = org.id;
  const category = await create('categories', { organization_id, name: 'Shirts' });
  await create('categories', { organization_id, name: 'Internal only' });
  const size = await create('sizes', { organization_id, name: 'M' });
  const template = await create('size_guide_templates', { organization_id, name: 'Shirt guide' });
  const chest = await create('size_guide_measurements', { template_id: template.id, name: 'Chest', unit: 'cm' });
  await create('size_guide_values', { template_id: template.id, measurement_id: chest.id, size_id: size.id, value: 100 });
  const product = await create('products', {
    organization_id, title: 'Linen shirt', status: 'published', category_id: category.id, main_image: pictureId,
    size_guide_template_id: template.id, description: 'Soft <i>linen</i>',
  });
  const draft = await create('products', { organization_id, title: 'Secret draft', status: 'draft', category_id: category.id });
  const variant = await create('product_variants', {
    organization_id, product_id: product.id, size_id: size.id, sku: 'LS-M', price: 1_200_000, cost: 400_000,
    buy_price: 390_000, cost_price: 410_000, wholesale_price: 800_000, image: 'https://elsewhere.example/x.png',
  });
  await create('product_variants', { organization_id, product_id: draft.id, sku: 'SD-1', price: 5, cost: 1 });
  await create('inventory_items', { organization_id, variant_id: variant.id, quantity: 7 });
  return { orgId: organization_id, name, slug, productId: product.id, draftId: draft.id, sizeId: size.id, templateId: template.id, pictureId };
}
