// The frame every attribute screen shares: header with the new-record button, search, the list, and the
// form dialog with its status field, error line and footer.
import type { FormEvent, ReactNode } from 'react';
import { Pencil, Plus, Search, Trash2 } from 'lucide-react';
import { Badge, Button, DataTable, Input, Modal, PageHeader, Select, type DataTableColumn } from '../../ui';
import { TABLE_MEDIA_QUERY } from '../../ui/DataTable';
import { useMediaQuery } from '../../ui/useMediaQuery';
import type { StoredRecord } from '../../store/records';
import type { FormValues } from './attributeForm';
import type { AttributeCatalog } from './useAttributeCatalog';

interface FrameProps {
  catalog: AttributeCatalog;
  texts: { title: string; subtitle: string; create: string; edit: string; search: string };
  newForm: () => FormValues;
  /** Filters or other controls beside the search. */
  toolbar?: ReactNode;
  children: ReactNode;
  fields: (values: FormValues, setField: (name: string, value: string) => void) => ReactNode;
}

export function AttributeScreenFrame({ catalog, texts, newForm, toolbar, children, fields }: FrameProps) {
  const { t, form } = catalog;
  const key = (name: string) => t(`products.${name}`);
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    void catalog.submit();
  };
  return (
    <div className="space-y-6">
      <PageHeader
        title={key(texts.title)}
        subtitle={key(texts.subtitle)}
        action={
          catalog.mayEdit && (
            <Button icon={<Plus className="h-4 w-4" />} onClick={() => catalog.openForm(newForm())} data-testid="attribute-create">
              {key(texts.create)}
            </Button>
          )
        }
      />
      <div className="flex flex-col gap-3 sm:flex-row">
        <div className="flex-1">
          <Input
            type="search"
            icon={<Search className="h-4 w-4" />}
            placeholder={key(texts.search)}
            value={catalog.search}
            onChange={(event) => catalog.setSearch(event.target.value)}
            data-testid="attribute-search"
          />
        </div>
        {toolbar}
      </div>
      {catalog.deleteError && (
        <div role="alert" className="flex items-start justify-between gap-3 rounded-lg border border-red-200 bg-red-50 px-4 py-3 text-sm text-red-700 dark:border-red-900 dark:bg-red-950 dark:text-red-300" data-testid="attribute-delete-error">
          <span>{catalog.deleteError}</span>
          <button type="button" className="shrink-0 font-medium underline" onClick={catalog.dismissDeleteError}>
            {t('common.close', 'بستن')}
          </button>
        </div>
      )}
      {children}
      <Modal
        isOpen={form !== null}
        onClose={catalog.closeForm}
        title={key(form?.editing ? texts.edit : texts.create)}
        maxWidth="md"
        footer={
          <>
            <Button variant="outline" type="button" onClick={catalog.closeForm}>
              {t('common.cancel', 'انصراف')}
            </Button>
            <Button type="submit" form="attribute-form" isLoading={catalog.isSaving} data-testid="attribute-save">
              {t('common.save', 'ذخیره')}
            </Button>
          </>
        }
      >
        {form && (
          <form id="attribute-form" onSubmit={onSubmit} className="space-y-4">
            {fields(form.values, catalog.setField)}
            {catalog.saveError && (
              <p role="alert" className="text-sm text-red-600 dark:text-red-400">
                {catalog.saveError}
              </p>
            )}
          </form>
        )}
      </Modal>
    </div>
  );
}

export function StatusField({ catalog, values, setField }: { catalog: AttributeCatalog; values: FormValues; setField: (n: string, v: string) => void }) {
  const { t } = catalog;
  return (
    <Select
      label={t('products.productStatus')}
      value={values.status}
      onChange={(event) => setField('status', event.target.value)}
      options={[
        { value: 'active', label: t('products.statusActive', 'فعال') },
        { value: 'inactive', label: t('products.statusInactive', 'غیرفعال') },
      ]}
    />
  );
}

export function StatusBadge({ status, t }: { status: unknown; t: AttributeCatalog['t'] }) {
  return status === 'active' ? (
    <Badge variant="success">{t('products.statusActive', 'فعال')}</Badge>
  ) : (
    <Badge variant="neutral">{t('products.statusInactive', 'غیرفعال')}</Badge>
  );
}

/** Label text with the required mark. */
export const required = (label: string) => `${label} *`;

export function RowActions({ catalog, record, labelled = false }: { catalog: AttributeCatalog; record: StoredRecord; labelled?: boolean }) {
  const { t } = catalog;
  return (
    <div className="flex items-center gap-1">
      {catalog.mayEdit && (
        <button type="button" className="flex items-center gap-1 rounded-lg p-2 text-neutral-500 hover:bg-neutral-100 dark:hover:bg-neutral-800" title={t('common.edit', 'ویرایش')} aria-label={t('common.edit', 'ویرایش')} onClick={() => catalog.openEdit(record)} data-testid="attribute-edit">
          <Pencil className="h-4 w-4" />
          {labelled && <span className="text-sm">{t('common.edit', 'ویرایش')}</span>}
        </button>
      )}
      {catalog.mayDelete && (
        <button type="button" className="rounded-lg p-2 text-red-500 hover:bg-red-50 dark:hover:bg-red-950" title={t('common.delete', 'حذف')} aria-label={t('common.delete', 'حذف')} onClick={() => void catalog.remove(record)} data-testid="attribute-delete">
          <Trash2 className="h-4 w-4" />
        </button>
      )}
    </div>
  );
}

export function Description({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <label className="block text-sm">
      <span className="mb-1 block font-medium text-neutral-700 dark:text-neutral-300">{label}</span>
      <textarea rows={3} value={value} placeholder="..." onChange={(e) => onChange(e.target.value)} className="w-full rounded-lg border border-neutral-300 bg-white px-3 py-2 dark:border-neutral-700 dark:bg-neutral-900" />
    </label>
  );
}

/** The screen's list: its own columns, then the status, with each row's edit and delete buttons. */
export function AttributeTable({ catalog, rows = catalog.shown, columns }: { catalog: AttributeCatalog; rows?: StoredRecord[]; columns: DataTableColumn<StoredRecord>[] }) {
  const { t } = catalog;
  const wide = useMediaQuery(TABLE_MEDIA_QUERY);
  const [head, ...rest] = columns;
  const content = (column: DataTableColumn<StoredRecord>, row: StoredRecord) => (column.render ? column.render(row) : String(row[column.key] ?? '-'));
  return (
    <DataTable<StoredRecord>
      data={rows}
      isLoading={catalog.isLoading}
      keyExtractor={(row) => String(row.id)}
      actions={(row) => <RowActions catalog={catalog} record={row} labelled={!wide} />}
      // Narrow windows: the name with its picture or sample and the status on top, the other fields as chips.
      card={
        head
          ? (row) => (
              <div className="space-y-2" data-testid="attribute-card">
                <div className="flex items-start justify-between gap-2">
                  {content(head, row)}
                  <StatusBadge status={row.status} t={t} />
                </div>
                {rest.length > 0 && (
                  <div className="flex flex-wrap gap-1.5">
                    {rest.map((column) => (
                      <span key={column.key} className="inline-flex items-center gap-1 rounded-full bg-neutral-100 px-2 py-0.5 text-xs dark:bg-neutral-900">
                        <span className="text-neutral-500">{column.header}:</span>
                        {content(column, row)}
                      </span>
                    ))}
                  </div>
                )}
              </div>
            )
          : undefined
      }
      columns={[...columns, { key: 'status', header: t('products.productStatus'), render: (row) => <StatusBadge status={row.status} t={t} /> }]}
    />
  );
}

/** A record's name in bold, an optional picture or icon before it and a small line below it. */
export function NameCell({ name, icon, detail, detailClassName = '' }: { name: unknown; icon?: ReactNode; detail?: ReactNode; detailClassName?: string }) {
  return (
    <div className="flex items-center gap-3">
      {icon}
      <div>
        <div className="font-semibold">{String(name ?? '')}</div>
        {detail ? <div className={`text-xs text-neutral-500 ${detailClassName}`.trim()}>{detail}</div> : null}
      </div>
    </div>
  );
}
