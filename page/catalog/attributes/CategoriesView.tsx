import { useEffect, useMemo, useState } from 'react';
import { ChevronDown, ChevronRight, Folder, FolderOpen } from 'lucide-react';
import { Input, NumberInput, Select } from '../../ui';
import { normalizeId } from '../../store/records';
import { ImageUpload } from '../../ui/ImageUpload';
import { ProductThumbnail } from '../../ui/ProductThumbnail';
import { categoriesSpec, NEW_CATEGORY } from './attributeSpecs';
import { AttributeScreenFrame, Description, required, RowActions, StatusBadge, StatusField } from './AttributeScreenParts';
import { buildCategoryTree, parentOptions, type CategoryNode } from './categoryTree';
import { useAttributeCatalog, type AttributeCatalog } from './useAttributeCatalog';

interface RowProps {
  node: CategoryNode;
  level: number;
  catalog: AttributeCatalog;
  collapsed: ReadonlySet<number>;
  toggle: (id: number) => void;
}

function CategoryRow({ node, level, catalog, collapsed, toggle }: RowProps) {
  const { t, isRtl } = catalog;
  const open = !collapsed.has(node.id);
  const hasChildren = node.children.length > 0;
  const { category } = node;
  const FolderIcon = hasChildren && open ? FolderOpen : Folder;
  return (
    <li data-testid="category-row" data-category-id={node.id}>
      <div className="flex items-center gap-3 rounded-xl border border-neutral-200 bg-white p-3 dark:border-neutral-800 dark:bg-neutral-950">
        <span className="flex h-6 w-6 items-center justify-center">
          {hasChildren && (
            <button type="button" onClick={() => toggle(node.id)} aria-expanded={open} className="rounded p-0.5 text-neutral-500 hover:bg-neutral-100 dark:hover:bg-neutral-800" data-testid="category-toggle">
              {open ? <ChevronDown className="h-4 w-4" /> : <ChevronRight className={`h-4 w-4 ${isRtl ? 'rotate-180' : ''}`} />}
            </button>
          )}
        </span>
        {category.image ? (
          <ProductThumbnail src={category.image} fallbackText={String(category.name ?? '')} />
        ) : (
          <FolderIcon className={`h-6 w-6 ${level === 0 ? 'text-indigo-500' : 'text-neutral-400'}`} />
        )}
        <div className="min-w-0 flex-1">
          <div className="flex flex-wrap items-baseline gap-2">
            <span className="font-bold">{String(category.name ?? '')}</span>
            {category.slug ? <span dir="ltr" className="font-mono text-xs text-neutral-500">({String(category.slug)})</span> : null}
          </div>
          {category.description ? <p className="truncate text-xs text-neutral-500">{String(category.description)}</p> : null}
        </div>
        <StatusBadge status={category.status} t={t} />
        <RowActions catalog={catalog} record={category} />
      </div>
      {hasChildren && open && (
        <ul className="ms-4 mt-2 space-y-2 border-s border-neutral-200 ps-4 dark:border-neutral-800">
          {node.children.map((child) => (
            <CategoryRow key={child.id} node={child} level={level + 1} catalog={catalog} collapsed={collapsed} toggle={toggle} />
          ))}
        </ul>
      )}
    </li>
  );
}

export function CategoriesView() {
  const catalog = useAttributeCatalog(categoriesSpec);
  const { t, isPersian } = catalog;
  const tree = useMemo(() => buildCategoryTree(catalog.records), [catalog.records]);
  // Every load opens the whole tree again.
  const [collapsed, setCollapsed] = useState<ReadonlySet<number>>(new Set());
  useEffect(() => setCollapsed(new Set()), [catalog.records]);
  const toggle = (id: number) =>
    setCollapsed((now) => {
      const next = new Set(now);
      if (!next.delete(id)) next.add(id);
      return next;
    });

  const searching = catalog.search.trim() !== '';
  const nodes = searching
    ? catalog.shown.flatMap((category) => {
        const node = tree.byId.get(normalizeId(category.id) ?? 0);
        return node ? [node] : [];
      })
    : tree.roots;
  const editingId = catalog.form?.editing ? tree.byId.get(Number(catalog.form.editing.id))?.id : undefined;

  let body;
  if (catalog.isLoading && catalog.records.length === 0) body = <p className="py-12 text-center text-sm text-neutral-500">{t('products.loadingCategories')}</p>;
  else if (catalog.records.length === 0) body = <p className="py-12 text-center text-sm text-neutral-500">{t('products.emptyCategories')}</p>;
  else if (nodes.length === 0) body = <p className="py-12 text-center text-sm text-neutral-500">{t('products.noCategoriesFound')}</p>;
  else
    body = (
      <ul className="space-y-2" data-testid="category-tree">
        {nodes.map((node) => (
          <CategoryRow key={node.id} node={node} level={0} catalog={catalog} collapsed={collapsed} toggle={toggle} />
        ))}
      </ul>
    );

  return (
    <AttributeScreenFrame
      catalog={catalog}
      texts={categoriesSpec.texts}
      newForm={() => ({ ...NEW_CATEGORY })}
      fields={(values, setField) => (
        <>
          <Input label={required(t('products.categoryName'))} required value={values.name} onChange={(e) => setField('name', e.target.value)} placeholder={isPersian ? 'مثال: کت و کاپشن مردانه' : "e.g. Men's Jackets"} data-testid="field-name" />
          <Input label={t('products.slugHeader')} dir="ltr" value={values.slug} onChange={(e) => setField('slug', e.target.value)} placeholder="men-jackets" data-testid="field-slug" />
          <Select
            label={t('products.parentCategory')}
            value={values.parent_id}
            onChange={(e) => setField('parent_id', e.target.value)}
            options={[{ value: '', label: t('products.rootCategory') }, ...parentOptions(tree, editingId)]}
            data-testid="field-parent"
          />
          <ImageUpload mode="full" value={values.image} onChange={(id) => setField('image', id)} label={t('products.categoryImage')} helperText={t('products.categoryImageHelper')} />
          <NumberInput label={t('products.sizeOrder')} grouped={false} whole value={values.sort} onValueChange={(value) => setField('sort', value === null ? '' : String(value))} data-testid="field-sort" />
          <StatusField catalog={catalog} values={values} setField={setField} />
          <Description label={t('products.description')} value={values.description ?? ''} onChange={(v) => setField('description', v)} />
        </>
      )}
    >
      {body}
    </AttributeScreenFrame>
  );
}
