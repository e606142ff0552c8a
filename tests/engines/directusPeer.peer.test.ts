// The cloud engine against a real Directus peer (cloud-peer/): registration by the direct road, sign-in,
// token renewal, sign-out, members, catalog and stock records with paging, pictures, and organizations
// kept apart. The peer is started by the peer project's global set-up.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { expiredAccessToken, newDevice, TINY_PNG, uniqueEmail, use, type Device } from '../support/peer';
import { ACTIVE_ORG_KEY, REFRESH_TOKEN_KEY, TOKEN_KEY } from '../../page/store/cloud/sessionKeys';
import { CloudStorageBase } from '../../page/store/cloud/CloudStorageBase';
import { CloudDirectusAdapter } from '../../page/store/cloud/CloudDirectusAdapter';
import { CloudRequestError, type CloudRecord } from '../../page/store/cloud/directusClient';
import { isRefusal } from '../../page/store/cloud/cloudFailure';
import { LocalStorageAdapter } from '../../page/store/adapter/local-storage-adapter';
import { CloudOrgStorage } from '../../page/account/cloudOrgStorage';
import type { StoredRecord } from '../../page/store/records';

interface Shopkeeper {
  device: Device;
  email: string;
  password: string;
  userId: string;
  orgId: number;
}

async function register(name: string, orgName: string): Promise<Shopkeeper> {
  const device = newDevice();
  const email = uniqueEmail(name);
  const password = `pass-${name}-12345`;
  const answer = await device.client.register({
    first_name: name,
    last_name: 'Tehrani',
    user_phone: '09120000000',
    email,
    password,
    org_name: orgName,
    currency: 'TOMAN',
  });
  const user = answer.user as CloudRecord;
  const organization = answer.organization as CloudRecord;
  return { device, email, password, userId: String(user.id), orgId: Number(organization.id) };
}

/** The frame the cloud domain stores stand on, working for the shopkeeper's device. */
function cloudBase(keeper: Shopkeeper) {
  use(keeper.device);
  return new CloudStorageBase({ client: keeper.device.client, localAdapter: new LocalStorageAdapter() });
}

/** The cloud adapter of the shopkeeper's device, with the catalog and inventory cloud stores. */
function cloudAdapter(keeper: Shopkeeper) {
  return new CloudDirectusAdapter({ base: cloudBase(keeper) });
}

const noFallback = async (): Promise<never> => {
  throw new Error('the local copy answered instead of the peer');
};

function saveToCloud(base: CloudStorageBase, collection: 'products' | 'product_variants' | 'inventory_movements' | 'customers', record: StoredRecord, orgId: number) {
  return base.saveCloudOnly({ collection, record, options: { organization_id: orgId }, saveLocal: noFallback });
}

describe('sign-in against the peer', () => {
  let owner: Shopkeeper;

  beforeAll(async () => {
    owner = await register('sara', 'فروشگاه سارا');
  });

  it('registers by the direct road with an organization, its owner, a first category and a warehouse', async () => {
    const client = use(owner.device);
    expect(owner.orgId).toBeGreaterThan(0);
    expect(owner.device.storage.getItem(ACTIVE_ORG_KEY)).toBe(String(owner.orgId));
    const scope = { filter: { organization_id: { _eq: owner.orgId } } };
    const [categories, warehouses, members] = await Promise.all([
      client.getItems('categories', scope),
      client.getItems('warehouses', scope),
      client.getItems('organization_users', scope),
    ]);
    expect(categories.map((c) => c.name)).toEqual(['پوشاک عمومی']);
    expect(warehouses).toMatchObject([{ name: 'انبار مرکزی', code: 'WH-MAIN', is_default: true }]);
    expect(members).toMatchObject([{ user_id: owner.userId, role: 'owner', status: 'active' }]);
  });

  it('signs in on another device with the organization and the owner role', async () => {
    const device = newDevice();
    const answer = await device.client.login(owner.email.toUpperCase(), owner.password);
    expect(answer.user).toMatchObject({ id: owner.userId, email: owner.email, user_phone: '09120000000' });
    expect(answer.organizations).toMatchObject([{ id: owner.orgId, name: 'فروشگاه سارا', user_role: 'owner' }]);
    expect(device.storage.getItem(TOKEN_KEY)).toBeTruthy();
    expect(device.storage.getItem(REFRESH_TOKEN_KEY)).toBeTruthy();
  });

  it('refuses a wrong password with the service\'s message', async () => {
    const device = newDevice();
    await expect(device.client.login(owner.email, 'wrong-password')).rejects.toThrow(/invalid user credentials/i);
    expect(device.storage.getItem(TOKEN_KEY)).toBeNull();
  });

  it('renews an expired access token once and repeats the call', async () => {
    const device = newDevice();
    const { user } = await device.client.login(owner.email, owner.password);
    const oldRefresh = device.storage.getItem(REFRESH_TOKEN_KEY);
    const expired = expiredAccessToken(owner.userId, String(user.role));
    device.client.setToken(expired);

    const products = await device.client.getItems('products', { filter: { organization_id: { _eq: owner.orgId } } });

    expect(products).toEqual([]);
    expect(device.client.getToken()).not.toBe(expired);
    expect(device.storage.getItem(REFRESH_TOKEN_KEY)).not.toBe(oldRefresh);
    expect(await device.client.getMe()).toMatchObject({ id: owner.userId });
  });

  it('changes the name and the password on the service', async () => {
    const device = newDevice();
    await device.client.login(owner.email, owner.password);
    const newPassword = `${owner.password}-new`;

    const updated = await device.client.updateMe({ first_name: 'سارا', password: newPassword, current_password: owner.password });

    expect(updated).toMatchObject({ id: owner.userId, first_name: 'سارا' });
    await expect(newDevice().client.login(owner.email, owner.password)).rejects.toThrow(/invalid user credentials/i);
    owner.password = newPassword;
    expect((await newDevice().client.login(owner.email, owner.password)).user).toMatchObject({ first_name: 'سارا' });
  });

  it('signs out here and ends the session on the service', async () => {
    const device = newDevice();
    await device.client.login(owner.email, owner.password);
    const refreshToken = device.storage.getItem(REFRESH_TOKEN_KEY);

    device.client.logout();

    expect(device.storage.getItem(TOKEN_KEY)).toBeNull();
    expect(device.storage.getItem(ACTIVE_ORG_KEY)).toBeNull();
    await vi.waitFor(
      async () => {
        const answer = await fetch(`${device.client.getBaseUrl()}/auth/refresh`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ refresh_token: refreshToken, mode: 'json' }),
        });
        expect(answer.ok).toBe(false);
      },
      { timeout: 10_000, interval: 100 },
    );
  });
});

describe('records of an organization on the peer', () => {
  let owner: Shopkeeper;
  let seller: Shopkeeper;
  let stranger: Shopkeeper;
  let productIds: number[];
  let imageId: string;
  let categoryId: number;
  let warehouseId: number;

  beforeAll(async () => {
    owner = await register('nima', 'پوشاک نیما');
    seller = await register('leila', 'فروشگاه لیلا');
    stranger = await register('omid', 'فروشگاه امید');

    const base = cloudBase(owner);
    const client = base.client;
    await new CloudOrgStorage(base).saveOrganizationUser({
      organization_id: owner.orgId,
      user_id: seller.userId,
      role: 'sales',
      status: 'active',
      date_joined: new Date().toISOString(),
    });
    imageId = String((await client.uploadFile(new Blob([TINY_PNG], { type: 'image/png' }), 'shirt.png')).id);
    const shop = cloudAdapter(owner);
    const [category] = await shop.getCategories();
    categoryId = Number(category.id);
    [warehouseId] = (await shop.getWarehouses()).map((w) => Number(w.id));
    productIds = [];
    for (const [title, status] of [['پیراهن', 'published'], ['شلوار', 'published'], ['کاپشن', 'draft']] as const) {
      const product = await shop.saveProduct({ title, slug: `p-${title}`, status, main_image: imageId, category_id: title === 'کاپشن' ? null : String(categoryId) });
      productIds.push(Number(product.id));
    }
    for (const [size, price, stock] of [['M', 450_000, 5], ['L', 470_000, 0]] as const) {
      await shop.saveVariant({ product_id: String(productIds[0]), sku: `SH-${size}`, price, stock_quantity: stock, status: 'published' }, warehouseId);
    }
  });

  it('adds a member that then finds the organization among its own', async () => {
    const members = await new CloudOrgStorage(cloudBase(owner)).getOrganizationUsers({ organization_id: owner.orgId });
    expect(members.map((m) => [m.email, m.role])).toEqual([
      [seller.email, 'sales'],
      [owner.email, 'owner'],
    ]);

    const organizations = await use(seller.device).getOrganizations();
    expect(organizations.map((o) => [o.id, o.user_role]).sort()).toEqual(
      [
        [owner.orgId, 'sales'],
        [seller.orgId, 'owner'],
      ].sort(),
    );
  });

  it('names the colour and size of a variant found by its code, as a scanned cart line and its receipt show them', async () => {
    // A shop of its own, so the lists of the shop above keep their records.
    const keeper = await register('sara', 'پوشاک سارا');
    const shop = cloudAdapter(keeper);
    const color = await shop.saveColor({ name: 'سرمه‌ای', hex: '#1f2a44' });
    const size = await shop.saveSize({ name: 'XL' });
    const product = await shop.saveProduct({ title: 'مانتو', slug: 'p-manto', status: 'published' });
    const [warehouse] = await shop.getWarehouses();
    await shop.saveVariant({ product_id: String(product.id), sku: 'MN-XL', color_id: color.id, size_id: size.id, price: 900_000, stock_quantity: 2, status: 'published' }, warehouse!.id);
    const asked = vi.spyOn(keeper.device.client, 'request');
    const reads = vi.spyOn(keeper.device.client, 'getItems');
    const found = await shop.findVariantsByCode('mn-xl', { organization_id: keeper.orgId, warehouse_id: warehouse!.id });
    expect(found).toMatchObject([{ sku: 'MN-XL', product_title: 'مانتو', color_name: 'سرمه‌ای', size_name: 'XL', stock_quantity: 2, warehouse_item: { quantity: 2 } }]);
    // One request answers a scan: the till waits for it.
    expect([asked.mock.calls.map(([path]) => String(path).split('?')[0]), reads.mock.calls.length]).toEqual([['/dashboard/code'], 0]);
    asked.mockRestore();
    reads.mockRestore();
    // Another shop's member is refused it, and a question without a code is refused.
    const stranger = await register('omid', 'پوشاک امید');
    await expect(use(stranger.device).request(`/dashboard/code?organization_id=${keeper.orgId}&code=MN-XL`)).rejects.toMatchObject({ status: 403 });
    await expect(use(keeper.device).request(`/dashboard/code?organization_id=${keeper.orgId}`)).rejects.toMatchObject({ status: 400 });
  });

  it('counts the variants and those carrying a code on the service, a code of spaces as none', async () => {
    // A shop of its own, so the lists of the shop above keep their records.
    const keeper = await register('reza', 'پوشاک رضا');
    const client = cloudBase(keeper).client;
    // A failed count answers from the local copy and warns: that would hide a refused filter here.
    const warned = vi.spyOn(console, 'warn');
    const product = await cloudAdapter(keeper).saveProduct({ title: 'کت', slug: 'p-kot', status: 'published' });
    // [sku, barcode]: the first three carry a code
    const variants: Array<[string | null, string | null]> = [['KT-1', null], ['', '62601'], [null, ' 62602'], ['   ', '62603'], [null, '  '], ['', null]];
    for (const [sku, barcode] of variants) {
      await client.createItem('product_variants', { organization_id: keeper.orgId, product_id: product.id, sku, barcode });
    }
    expect(await cloudAdapter(keeper).countVariantsWithCode({ organization_id: keeper.orgId })).toEqual({ all: 6, withCode: 3 });
    expect(warned).not.toHaveBeenCalled();
    warned.mockRestore();
  });

  describe('through the catalog and inventory stores', () => {
    // A store that fails on the service answers from the local copy or logs and goes on: both would hide a fault here.
    let complaints: MockInstance[];
    beforeEach(() => {
      complaints = [vi.spyOn(console, 'warn'), vi.spyOn(console, 'error')];
    });
    afterEach(() => {
      const heard = complaints.flatMap((complaint) => complaint.mock.calls);
      for (const complaint of complaints) complaint.mockRestore();
      expect(heard).toEqual([]);
    });

    it('reads products a page at a time with filters, sort and paging figures', async () => {
      const shop = cloudAdapter(owner);
      const page = (options: Record<string, unknown>) => shop.getPaginatedProducts({ organization_id: owner.orgId, ...options });

      const second = await page({ page: 2, limit: 2, sort: 'title' });
      expect(second).toMatchObject({ totalCount: 3, page: 2, pageSize: 2, totalPages: 2 });
      expect(second.items.map((p) => p.title)).toEqual(['کاپشن']);

      const cases: Array<[string, Record<string, unknown>, string[]]> = [
        ['newest first', {}, ['کاپشن', 'شلوار', 'پیراهن']],
        ['drafts', { status: 'draft' }, ['کاپشن']],
        ['of a category', { category_id: categoryId }, ['شلوار', 'پیراهن']],
        ['by a word of the title', { search: 'شلو' }, ['شلوار']],
      ];
      for (const [name, options, titles] of cases) {
        const answer = await page(options);
        expect(answer.items.map((p) => p.title), name).toEqual(titles);
        expect(answer, name).toMatchObject({ totalCount: titles.length, page: 1, pageSize: 25, totalPages: 1 });
      }

      const [, , shirt] = (await page({})).items;
      expect(shirt).toMatchObject({ id: productIds[0], category_id: categoryId, main_image: imageId, variants_count: 2, total_stock: 5 });
    });

    it('pages and searches variants on the service: a SKU in any case, a word of the product title, narrowed to a product or category', async () => {
      const shop = cloudAdapter(owner);
      const page = (options: Record<string, unknown>) => shop.getPaginatedVariants({ organization_id: owner.orgId, ...options });
      const cases: Array<[string, Record<string, unknown>, string[]]> = [
        ['newest first', {}, ['SH-L', 'SH-M']],
        ['by a SKU in lower case', { search: 'sh-m' }, ['SH-M']],
        ['by a word of the title', { search: 'پیرا' }, ['SH-L', 'SH-M']],
        ['by another product', { search: 'شلوار' }, []],
        ['in the order made', { sort: 'id' }, ['SH-M', 'SH-L']],
        ['of the product', { product_id: productIds[0], sort: 'id' }, ['SH-M', 'SH-L']],
        ['of another product', { product_id: productIds[1] }, []],
        ['of the products of a category, searched', { category_id: categoryId, search: 'sh-l' }, ['SH-L']],
        ['of a category the product is not in', { category_id: categoryId, product_id: productIds[2] }, []],
      ];
      for (const [name, options, skus] of cases) {
        const answer = await page(options);
        expect(answer.items.map((v) => v.sku), name).toEqual(skus);
        expect(answer.totalCount, name).toBe(skus.length);
      }
      const first = await page({ page: 1, limit: 1 });
      expect(first).toMatchObject({ totalCount: 2, page: 1, pageSize: 1, totalPages: 2 });
      expect(first.items).toMatchObject([{ sku: 'SH-L', product_title: 'پیراهن' }]);
    });

    it('keeps variants with their product and their stock, and a movement with its warehouse', async () => {
      const shop = cloudAdapter(owner);
      const variants = await shop.getVariantsByProductId(productIds[0]);
      const bySku = Object.fromEntries(variants.map((v) => [v.sku, v]));
      expect(Object.keys(bySku).sort()).toEqual(['SH-L', 'SH-M']);
      expect(bySku['SH-M']).toMatchObject({ product_id: productIds[0], product_title: 'پیراهن', price: 450_000, stock_quantity: 5 });
      expect(bySku['SH-L']).toMatchObject({ price: 470_000, stock_quantity: 0 });

      const shelf = await shop.saveLocation({ warehouse_id: warehouseId, name: 'قفسه', code: 'A-1', type: 'shelf', status: 'active' });
      expect(await shop.saveLocation({ ...shelf, name: 'قفسه الف' })).toMatchObject({ id: shelf.id, name: 'قفسه الف' });
      expect((await shop.getLocationsByWarehouseId(warehouseId)).map((l) => [l.id, l.name])).toEqual([[shelf.id, 'قفسه الف']]);

      const movement = await shop.recordMovement({
        variant_id: bySku['SH-L'].id, warehouse_id: warehouseId, location_id: shelf.id, type: 'purchase', quantity: 12, reference_type: 'manual', note: 'رسید اول',
      });
      expect(movement.created_at).toEqual(expect.any(String));

      const received = await shop.getPaginatedInventoryMovements({ warehouse_id: warehouseId, type: 'purchase', page: 1, limit: 10 });
      expect(received).toMatchObject({ totalCount: 1, page: 1, pageSize: 10, totalPages: 1 });
      expect(received.items).toMatchObject([{ id: movement.id, quantity: 12, type: 'purchase', note: 'رسید اول', sku: 'SH-L', warehouse_name: 'انبار مرکزی' }]);

      const journal = await shop.getPaginatedInventoryMovements({ warehouse_id: warehouseId, page: 1, limit: 1 });
      expect(journal).toMatchObject({ totalCount: 2, pageSize: 1, totalPages: 2 });
      expect(journal.items.map((m) => m.id)).toEqual([movement.id]);

      const stock = await shop.getInventoryItems({ warehouse_id: warehouseId });
      expect(stock.map((s) => [s.sku, s.quantity, s.warehouse_name, s.location_name]).sort()).toEqual([
        ['SH-L', 12, 'انبار مرکزی', 'قفسه الف'],
        ['SH-M', 5, 'انبار مرکزی', '-'],
      ]);
      expect((await shop.getVariantsByProductId(productIds[0])).find((v) => v.sku === 'SH-L')).toMatchObject({ stock_quantity: 12 });
    });
  });

  it('shows an uploaded picture through its asset address', async () => {
    const client = use(owner.device);
    const [product] = await client.getItems('products', { filter: { id: { _eq: productIds[0] } } });
    const address = client.getAssetUrl(product.main_image);
    expect(address).toBe(`${client.getBaseUrl()}/assets/${imageId}`);
    const picture = await fetch(address);
    expect(picture.headers.get('content-type')).toBe('image/png');
    expect(Buffer.from(await picture.arrayBuffer())).toEqual(TINY_PNG);

    // A visitor gets the picture by its address but no list of pictures.
    const listing = (await (await fetch(`${client.getBaseUrl()}/files?fields=id`)).json()) as { data: unknown[] };
    expect(listing.data).toEqual([]);
  });

  it('lets the member work on the organization\'s records its role allows', async () => {
    const base = cloudBase(seller);
    const products = await base.readList('products', { organization_id: owner.orgId }, { sort: 'id' }, noFallback);
    expect(products.map((p) => Number(p.id))).toEqual(productIds);
    const customer = await saveToCloud(base, 'customers', { name: 'مریم', phone: '09121112233' }, owner.orgId);
    expect(customer).toMatchObject({ name: 'مریم', organization_id: owner.orgId });
    await expect(saveToCloud(base, 'products', { id: productIds[1], title: 'شلوار جین' }, owner.orgId)).rejects.toBeInstanceOf(CloudRequestError);
  });

  it('shows a user of another organization none of them and refuses its writes', async () => {
    const client = use(stranger.device);
    const everything = { filter: { organization_id: { _eq: owner.orgId } } };
    for (const collection of ['products', 'product_variants', 'inventory_movements', 'categories', 'warehouses', 'organization_users']) {
      expect(await client.getItems(collection, everything), collection).toEqual([]);
    }
    expect((await client.getOrganizations()).map((o) => o.id)).toEqual([stranger.orgId]);
    expect(await client.getItems('organizations', { filter: { id: { _eq: owner.orgId } } })).toEqual([]);
    expect((await client.request<CloudRecord[]>('/users?fields=id')).map((u) => u.id)).toEqual([stranger.userId]);

    const refusals = [
      () => client.createItem('products', { organization_id: owner.orgId, title: 'جعلی' }),
      () => client.updateItem('products', productIds[0], { title: 'جعلی' }),
      () => client.updateItem('products', productIds[0], { organization_id: stranger.orgId }),
      () => client.deleteItem('products', productIds[0]),
      () => client.createItem('organization_users', { organization_id: owner.orgId, user_id: stranger.userId, role: 'owner' }),
    ];
    // Refusals, not a service out of reach: nothing of them is kept on the device or queued.
    for (const refusal of refusals) await expect(refusal()).rejects.toSatisfy((error) => error instanceof CloudRequestError && isRefusal(error));

    const [product] = await use(owner.device).getItems('products', { filter: { id: { _eq: productIds[0] } } });
    expect(product).toMatchObject({ title: 'پیراهن', organization_id: owner.orgId });
  });

  it('changes and deletes one record whatever filter the request carries (the fake service answers the same)', async () => {
    const client = use(seller.device);
    const customer = await client.createItem<CloudRecord>('customers', { organization_id: seller.orgId, name: 'مشتری لیلا' });
    // The filter names the other shop the seller belongs to: the change lands all the same, answered with no content.
    await expect(client.updateItem('customers', Number(customer.id), { name: 'تغییر کرد' }, { organization_id: { _eq: owner.orgId } })).resolves.toEqual({});
    const [changed] = await client.getItems('customers', { filter: { id: { _eq: customer.id } } });
    expect(changed).toMatchObject({ name: 'تغییر کرد', organization_id: seller.orgId });
    // A change naming the other shop would move the record there: refused.
    await expect(client.updateItem('customers', Number(customer.id), { organization_id: owner.orgId })).rejects.toSatisfy(isRefusal);
    await client.deleteItem('customers', Number(customer.id), { organization_id: { _eq: owner.orgId } });
    expect(await client.getItems('customers', { filter: { id: { _eq: customer.id } } })).toEqual([]);
  });

  it('answers a delete of a record the organization does not hold as done, and leaves another organization\'s record', async () => {
    const base = cloudBase(owner);
    // The service answers a missing record as forbidden; there is nothing left to delete.
    await expect(base.deleteCloudOnly({ collection: 'products', id: 999_999, options: { organization_id: owner.orgId }, deleteLocal: async () => true })).resolves.toBe(true);
    const strangers = cloudBase(stranger);
    await expect(strangers.deleteCloudOnly({ collection: 'products', id: productIds[0], options: { organization_id: stranger.orgId }, deleteLocal: async () => true })).resolves.toBe(true);
    const [kept] = await use(owner.device).getItems('products', { filter: { id: { _eq: productIds[0] } } });
    expect(kept).toMatchObject({ organization_id: owner.orgId });
  });
});
