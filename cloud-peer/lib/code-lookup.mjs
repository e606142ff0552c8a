// A code scanned at the till, answered in one request: the variants of the organization whose SKU or barcode
// is one of the code's spellings, with the products, colours and sizes their lines name and their stock
// records in every warehouse. The peer reads each list through the member's permissions;
// the fake service reads its rows; both through `read(collection, filter, fields)`.
/** Most spellings of one code (case and digit sets make a few). */
const MOST_SPELLINGS = 20;
const MOST_CODE_LENGTH = 200;

export const CODE_FIELDS = {
  product_variants: ['id', 'organization_id', 'product_id', 'color_id', 'size_id', 'sku', 'barcode', 'price', 'cost', 'image', 'status', 'sort'],
  products: ['id', 'organization_id', 'title'],
  colors: ['id', 'organization_id', 'name'],
  sizes: ['id', 'organization_id', 'name'],
  inventory_items: ['id', 'organization_id', 'variant_id', 'warehouse_id', 'quantity', 'reserved_quantity', 'damaged_quantity'],
};

/** The lookup's question from request parameters (`code` once per spelling), or why it is refused. */
export function codeQuery(params) {
  const given = params.code === undefined ? [] : [params.code].flat();
  const codes = [...new Set(given.filter((c) => typeof c === 'string' && c.trim() !== ''))];
  if (codes.length === 0) return { refused: 'code is required' };
  if (codes.length > MOST_SPELLINGS || codes.some((c) => c.length > MOST_CODE_LENGTH)) return { refused: 'code is too long' };
  return { codes };
}

const ids = (rows, field) => [...new Set(rows.map((r) => Number(r[field])).filter((id) => Number.isSafeInteger(id) && id > 0))];

/** The variants carrying the code and what their lines need, each list as `read` answers it. */
export async function lookUpCode(read, organizationId, { codes }) {
  const own = { organization_id: { _eq: organizationId } };
  const variants = await read('product_variants', { _and: [own, { _or: [{ sku: { _in: codes } }, { barcode: { _in: codes } }] }] }, CODE_FIELDS.product_variants);
  const named = (collection, field) => {
    const wanted = ids(variants, field);
    return wanted.length ? read(collection, { _and: [own, { id: { _in: wanted } }] }, CODE_FIELDS[collection]) : [];
  };
  const variantIds = ids(variants, 'id');
  const [products, colors, sizes, stock] = await Promise.all([
    named('products', 'product_id'),
    named('colors', 'color_id'),
    named('sizes', 'size_id'),
    variantIds.length ? read('inventory_items', { _and: [own, { variant_id: { _in: variantIds } }] }, CODE_FIELDS.inventory_items) : [],
  ]);
  return { variants, products, colors, sizes, stock };
}
