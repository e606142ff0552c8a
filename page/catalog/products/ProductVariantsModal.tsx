import { useEffect, useRef, useState } from 'react';
import { Pencil, Plus } from 'lucide-react';
import { useOrganization } from '../../account/OrganizationProvider';
import { toPersianDigits, useTranslation, type CurrencyCode } from '../../i18n';
import { Badge, Button, DataTable, Modal } from '../../ui';
import { ProductThumbnail } from '../../ui/ProductThumbnail';
import { normalizeId, type StoredRecord } from '../../store/records';
import { storageManager } from '../../store/storage';
import { ColorSwatch } from '../ColorSwatch';
import { brandNameOf } from './productListQuery';
import { costText, sellingPriceText, variantFigures } from './variantFigures';

export interface ProductVariantsModalProps {
  isOpen: boolean;
  onClose: () => void;
  product?: StoredRecord | null;
  colors: readonly StoredRecord[];
  sizes: readonly StoredRecord[];
  /** Names the brand of a product that refers to it only by id. */
  brands?: readonly StoredRecord[];
  onEditProduct?: (product: StoredRecord) => void;
}

const NONE: readonly StoredRecord[] = [];

/** A read-only look at one product's variants with their stock over every warehouse. */
export function ProductVariantsModal({ isOpen, onClose, product, colors, sizes, brands = NONE, onEditProduct }: ProductVariantsModalProps) {
  const { t, isPersian } = useTranslation();
  const { activeOrganization } = useOrganization();
  const organizationId = activeOrganization?.id;
  const currency = (activeOrganization?.currency as CurrencyCode | undefined) ?? 'TOMAN';
  const [loaded, setLoaded] = useState<{ productId: unknown; variants: StoredRecord[]; stock: StoredRecord[] }>({ productId: undefined, variants: [], stock: [] });
  const [isLoading, setLoading] = useState(false);
  // Only the answer for the product shown now is kept.
  const latest = useRef(0);
  const productId = product?.id;

  useEffect(() => {
    if (!isOpen || productId === undefined) return;
    const ticket = ++latest.current;
    setLoading(true);
    const adapter = storageManager.getAdapter();
    Promise.all([adapter.getVariantsByProductId(productId), adapter.getInventoryItems({ organization_id: organizationId })])
      .then(([loadedVariants, loadedStock]) => {
        if (ticket !== latest.current) return;
        setLoaded({ productId, variants: loadedVariants, stock: loadedStock });
      })
      .catch((error) => console.error('[ProductVariantsModal] Error loading variants:', error))
      .finally(() => {
        if (ticket === latest.current) setLoading(false);
      });
  }, [isOpen, productId, organizationId]);

  if (!product) return null;
  // Another product's lines never show while this one's load.
  const waiting = isLoading || loaded.productId !== productId;
  const { variants, stock } = loaded;
  const figures = variantFigures(variants, stock);
  const digits = (value: number) => (isPersian ? toPersianDigits(String(value), true) : String(value));
  const lookup = (records: readonly StoredRecord[], value: unknown) => {
    const id = normalizeId(value);
    return id === undefined ? undefined : records.find((r) => normalizeId(r.id) === id);
  };
  const edit = onEditProduct
    ? () => {
        onClose();
        onEditProduct(product);
      }
    : undefined;
  const status =
    product.status === 'published' ? <Badge variant="success">{t('products.statusPublished')}</Badge> : product.status === 'archived' ? <Badge variant="neutral">{t('products.statusArchived')}</Badge> : <Badge variant="warning">{t('products.statusDraft')}</Badge>;

  return (
    <Modal
      isOpen={isOpen}
      onClose={onClose}
      maxWidth="4xl"
      title={`${t('products.variantsOf')}: ${String(product.title ?? '')}`}
      footer={<Button variant="outline" onClick={onClose}>{t('common.close')}</Button>}
    >
      <div className="space-y-4" data-testid="product-variants-modal">
        <div className="flex flex-wrap items-center gap-4 rounded-xl border border-neutral-200 bg-neutral-50 p-4 dark:border-neutral-800 dark:bg-neutral-900">
          <ProductThumbnail src={product.main_image} fallbackText={String(product.title ?? '')} className="h-14 w-14 rounded-lg border border-neutral-200 bg-neutral-100 dark:border-neutral-800 dark:bg-neutral-900" />
          <div className="min-w-0 flex-1 space-y-1">
            <div className="flex flex-wrap items-center gap-2">
              <span className="font-semibold text-neutral-900 dark:text-neutral-100">{String(product.title ?? '')}</span>
              {status}
            </div>
            <div className="font-mono text-xs text-neutral-500">{`${t('products.brand')}: ${brandNameOf(product, brands) || t('products.defaultBrand')} | ${t('products.slugHeader')}: ${String(product.slug || '-')}`}</div>
          </div>
          <div className="flex gap-3 text-center">
            <div className="rounded-lg bg-white px-3 py-2 dark:bg-neutral-950">
              <div className="text-xs text-neutral-500">{t('products.skuCount')}</div>
              <div className="font-semibold" data-testid="variants-count">{`${digits(variants.length)} ${t('products.variantUnit', { count: variants.length })}`}</div>
            </div>
            <div className="rounded-lg bg-white px-3 py-2 dark:bg-neutral-950">
              <div className="text-xs text-neutral-500">{t('products.inventoryStock')}</div>
              <div className="font-semibold" data-testid="variants-total-stock">{`${digits(figures.total)} ${t('products.unitItems', { count: figures.total })}`}</div>
            </div>
          </div>
          {edit && (
            <Button variant="outline" icon={<Pencil className="h-4 w-4" />} onClick={edit} data-testid="variants-edit-product">
              {t('products.editProduct')}
            </Button>
          )}
        </div>
        {waiting ? (
          <div role="status" className="py-10 text-center text-sm text-neutral-500">{t('products.loadingVariants')}</div>
        ) : variants.length === 0 ? (
          <div className="flex flex-col items-center gap-3 rounded-xl border border-dashed border-neutral-300 py-10 text-sm text-neutral-500 dark:border-neutral-700">
            {t('products.noVariantsRegistered')}
            {edit && (
              <Button icon={<Plus className="h-4 w-4" />} onClick={edit} data-testid="variants-create-in-editor">
                {t('products.createVariantsInEdit')}
              </Button>
            )}
          </div>
        ) : (
          <DataTable<StoredRecord>
            data={variants}
            keyExtractor={(row) => String(row.id)}
            columns={[
              { key: 'image', header: t('products.image'), render: (row) => <ProductThumbnail src={row.image || product.main_image} fallbackText={String(row.sku ?? '')} /> },
              {
                key: 'color',
                header: t('products.variantColor'),
                render: (row) => {
                  const color = lookup(colors, row.color_id);
                  return (
                    <span className="inline-flex items-center gap-2">
                      <ColorSwatch hex={color?.hex} />
                      {String(color?.name ?? '-')}
                    </span>
                  );
                },
              },
              { key: 'size', header: t('products.variantSize'), render: (row) => String(lookup(sizes, row.size_id)?.name ?? '-') },
              { key: 'sku', header: t('products.variantSku'), render: (row) => <span className="whitespace-nowrap font-mono" dir="ltr">{String(row.sku || '-')}</span> },
              { key: 'barcode', header: t('products.variantBarcode'), render: (row) => <span className="whitespace-nowrap font-mono" dir="ltr">{String(row.barcode || '-')}</span> },
              { key: 'price', header: t('products.sellingPrice'), render: (row) => <span className="whitespace-nowrap">{sellingPriceText(row, currency, isPersian)}</span> },
              { key: 'cost', header: t('products.costPrice'), render: (row) => <span className="whitespace-nowrap" data-testid="variant-cost">{costText(row, currency, isPersian)}</span> },
              {
                key: 'stock',
                header: t('products.inventoryStock'),
                render: (row) => {
                  const quantity = figures.stockOf(row);
                  return <span className={`whitespace-nowrap font-semibold ${quantity > 0 ? 'text-amber-600 dark:text-amber-400' : 'text-red-600 dark:text-red-400'}`} data-testid="variant-stock">{`${digits(quantity)} ${t('products.unitItems', { count: quantity })}`}</span>;
                },
              },
              {
                key: 'status',
                header: t('products.productStatus'),
                render: (row) =>
                  figures.stockOf(row) > 0 ? (
                    <span className="rounded-full bg-green-50 px-2 py-0.5 text-xs text-green-700 dark:bg-green-950 dark:text-green-300" data-testid="variant-availability">{t('products.inStock')}</span>
                  ) : (
                    <span className="rounded-full bg-rose-50 px-2 py-0.5 text-xs text-rose-700 dark:bg-rose-950 dark:text-rose-300" data-testid="variant-availability">{t('products.outOfStock')}</span>
                  ),
              },
            ]}
          />
        )}
      </div>
    </Modal>
  );
}
