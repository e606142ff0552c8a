import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { renderInLanguage } from '../../../tests/support/renderInLanguage';
import { ProductVariantsModal } from './ProductVariantsModal';

vi.setConfig({ testTimeout: 30_000 });

const adapter = {
  getVariantsByProductId: vi.fn(),
  getInventoryItems: vi.fn(),
};
vi.mock('../../account/OrganizationProvider', () => ({ useOrganization: () => ({ activeOrganization: { id: 1, currency: 'TOMAN' } }) }));
vi.mock('../../store/storage', () => ({ storageManager: { getAdapter: () => adapter } }));

const PRODUCT = { id: 7, title: 'Linen Shirt', slug: 'linen-shirt', status: 'archived', brand_id: 3 };
const COLORS = [{ id: 1, name: 'Navy', hex: '#001f3f' }, { id: 2, name: 'Odd', hex: 'red; background: url(x)' }];
const SIZES = [{ id: 5, name: 'L' }];
const VARIANTS = [
  // Its own stock_quantity is not what the dialog shows: the stock records are.
  { id: 11, product_id: 7, sku: 'PLM-LS-1', barcode: '6260011', color_id: 1, size_id: 5, price: 1200000, cost: 0, stock_quantity: 99 },
  { id: 12, product_id: 7, sku: 'PLM-LS-2', color_id: 2, price: 0 },
];
const STOCK = [
  { id: 1, variant_id: 11, warehouse_id: 1, quantity: 3 },
  { id: 2, variant_id: '11', warehouse_id: 2, quantity: 2 },
  { id: 3, variant_id: 99, warehouse_id: 1, quantity: 40 },
  { id: 4, variant_id: 12, warehouse_id: 1, quantity: 'lots' },
];

beforeEach(() => {
  adapter.getVariantsByProductId.mockResolvedValue(VARIANTS);
  adapter.getInventoryItems.mockResolvedValue(STOCK);
});

const rowOf = async (sku: string) => screen.getByText(sku).closest('tr') as HTMLElement;

describe('ProductVariantsModal', () => {
  it('sums each variant over the warehouses and shows the product totals', async () => {
    renderInLanguage(<ProductVariantsModal isOpen onClose={() => {}} product={PRODUCT} colors={COLORS} sizes={SIZES} brands={[{ id: 3, name: 'Zagros' }]} />, 'en');
    await screen.findByText('PLM-LS-1');
    expect(adapter.getInventoryItems).toHaveBeenCalledWith({ organization_id: 1 });
    const first = await rowOf('PLM-LS-1');
    expect(within(first).getByTestId('variant-stock').textContent).toBe('5 pcs');
    expect(within(first).getByTestId('variant-availability').textContent).toBe('In Stock');
    expect(within(first).getByTestId('variant-cost').textContent).toBe('0 Toman');
    expect(within(first).getByText('1,200,000 Toman')).toBeTruthy();

    const second = await rowOf('PLM-LS-2');
    expect(within(second).getByTestId('variant-stock').textContent).toBe('0 pcs');
    expect(within(second).getByTestId('variant-availability').textContent).toBe('Out of Stock');
    expect(within(second).getByTestId('variant-cost').textContent).toBe('-');
    // No price, no barcode, no size: "-"; a colour that is not a hex colour draws black.
    expect(within(second).getAllByText('-').length).toBeGreaterThanOrEqual(3);
    const swatch = within(second).getByText('Odd').querySelector('span') as HTMLElement;
    expect(swatch.style.backgroundColor).toMatch(/^(#000000|rgb\(0, 0, 0\))$/);

    expect(screen.getByTestId('variants-count').textContent).toBe('2 variants');
    expect(screen.getByTestId('variants-total-stock').textContent).toBe('5 pcs');
    expect(screen.getByText('Archived')).toBeTruthy();
    expect(screen.getByText(/Brand: Zagros \| Slug: linen-shirt/)).toBeTruthy();
    expect(screen.queryByTestId('variants-edit-product')).toBeNull();
  });

  it('writes counts in Persian digits and offers the editor, closing first', async () => {
    adapter.getVariantsByProductId.mockResolvedValue([]);
    const calls: string[] = [];
    renderInLanguage(
      <ProductVariantsModal isOpen onClose={() => calls.push('close')} product={{ id: 8, title: 'Coat' }} colors={[]} sizes={[]} onEditProduct={(p) => calls.push(`edit ${String(p.id)}`)} />,
    );
    await userEvent.click(await screen.findByTestId('variants-create-in-editor'));
    expect(calls).toEqual(['close', 'edit 8']);
    expect(screen.getByTestId('variants-count').textContent).toBe('۰ تنوع');
    expect(screen.getByText('پیش‌نویس')).toBeTruthy();
    // The product's line names its slug in Persian too.
    expect(screen.getByText('برند: پلمورا | شناسه یکتا (اسلاگ): -')).toBeTruthy();
    expect(screen.queryByText(/Slug/)).toBeNull();
  });
});
